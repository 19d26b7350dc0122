// The recipient picker (each option with and without inactive users, groups and dealers, ticking, OK and
// Cancel) and the mail options dialog (stored value, restart message, refused row).
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "mail/frm_opcoes_correio.h"
#include "mail/frm_sel_usuario.h"
#include "tests/mail/fixture.h"

namespace {

class SelUsuario : public CorreioFixture {
protected:
    void SetUp() override {
        CorreioFixture::SetUp();
        // CAIO, inactive, is also logged in and receives corrective actions.
        Sql("update GER_USUARIO set IP = '10.0.0.7', RECEBE_ACAO_CORRETIVA = 'S' where USUARIO = 3");
    }
    void TearDown() override {
        sel.reset();
        CorreioFixture::TearDown();
    }
    TfrmSelUsuario* Abre() {
        sel = std::make_unique<TfrmSelUsuario>();
        sel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sel.get()));
        return sel.get();
    }
    void Inativos(bool marcado) {
        if (sel->chkInativos->isChecked() != marcado) sel->chkInativos->click();
    }
    std::unique_ptr<TfrmSelUsuario> sel;
};

TEST_F(SelUsuario, EachOptionWithAndWithoutInactiveUsers) {
    Abre();
    EXPECT_EQ(sel->windowTitle(), "Seleção de Usuários");
    // Shown as "Todos" lists them, no option marked.
    EXPECT_EQ(sel->Logins(), QStringList({"ANA", "BRUNO"}));
    for (QRadioButton* r : {sel->rbTodos, sel->rbLogados, sel->rbGrupo, sel->rbRevenda, sel->rbAcaoCorretiva})
        EXPECT_FALSE(r->isChecked());
    EXPECT_FALSE(sel->cmbGrupo->isEnabled());
    EXPECT_FALSE(sel->cmbRevenda->isEnabled());
    // With no option marked, the inactive box changes nothing.
    Inativos(true);
    EXPECT_EQ(sel->Logins(), QStringList({"ANA", "BRUNO"}));
    Inativos(false);

    struct Caso {
        QRadioButton* opcao;
        QStringList ativos, comInativos;
    };
    const Caso casos[] = {
        {sel->rbTodos, {"ANA", "BRUNO"}, {"ANA", "BRUNO", "CAIO"}},
        {sel->rbLogados, {"BRUNO"}, {"BRUNO", "CAIO"}},
        {sel->rbAcaoCorretiva, {"BRUNO"}, {"BRUNO", "CAIO"}},
        {sel->rbGrupo, {"ANA", "BRUNO"}, {"ANA", "BRUNO"}}, // the session's group, VENDAS
    };
    for (const Caso& c : casos) {
        Inativos(false);
        c.opcao->click();
        EXPECT_EQ(sel->Logins(), c.ativos) << c.opcao->text().toStdString();
        Inativos(true);
        EXPECT_EQ(sel->Logins(), c.comInativos) << c.opcao->text().toStdString();
    }
    EXPECT_TRUE(sel->cmbGrupo->isEnabled());
    EXPECT_FALSE(sel->cmbRevenda->isEnabled());
    EXPECT_EQ(sel->cmbGrupo->currentText(), "VENDAS");

    // Another group: its active users, then, with inactive users, the same group with CAIO.
    Inativos(false);
    sel->cmbGrupo->setCurrentText("OFICINA");
    sel->cmbGrupoChange();
    EXPECT_EQ(sel->Logins(), QStringList());
    Inativos(true);
    EXPECT_EQ(sel->cmbGrupo->currentText(), "OFICINA");
    EXPECT_EQ(sel->Logins(), QStringList({"CAIO"}));
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join("|").toStdString();
}

TEST_F(SelUsuario, DealersKeepOnlyLinkedUsers) {
    Abre();
    sel->rbRevenda->click();
    EXPECT_TRUE(sel->cmbRevenda->isEnabled());
    EXPECT_FALSE(sel->cmbGrupo->isEnabled());
    // Every dealer of the companies below 100 in company and dealer order; the session's dealer code 1 is
    // shared by two companies: the last one is chosen (it has no users).
    QStringList revendas;
    for (int i = 0; i < sel->cmbRevenda->count(); ++i)
        revendas << sel->cmbRevenda->itemText(i);
    EXPECT_EQ(revendas, QStringList({"MATRIZ", "FILIAL", "OUTRA MATRIZ"}));
    EXPECT_EQ(sel->cmbRevenda->currentText(), "OUTRA MATRIZ");
    EXPECT_EQ(sel->Logins(), QStringList());
    sel->cmbRevenda->setCurrentText("MATRIZ");
    sel->cmbRevendaChange();
    EXPECT_EQ(sel->Logins(), QStringList({"ANA"})); // CAIO is inactive
    // FILIAL: BRUNO; ANA, active but not linked, is left out; CAIO only with the inactive users.
    aplicacao->SetRevenda(2);
    sel->rbRevenda->click();
    EXPECT_EQ(sel->cmbRevenda->currentText(), "FILIAL");
    EXPECT_EQ(sel->Logins(), QStringList({"BRUNO"}));
    Inativos(true);
    EXPECT_EQ(sel->Logins(), QStringList({"BRUNO", "CAIO"}));
}

TEST_F(SelUsuario, TickingOkAndCancel) {
    Sql("update GER_USUARIO set NOME = 'Aaron' where USUARIO = 2"); // by name BRUNO comes first: the list sorts
    Abre();
    EXPECT_EQ(sel->Logins(), QStringList({"ANA", "BRUNO"}));
    QTest::mouseClick(sel->btnMarcaTodos, Qt::LeftButton);
    QTest::mouseClick(sel->btnDesmarcaTodos, Qt::LeftButton);
    sel->clbUsuarios->item(1)->setCheckState(Qt::Checked);
    sel->lstUsuarios = QStringList{"ANTES"};
    QTest::mouseClick(sel->btnCancelar, Qt::LeftButton);
    EXPECT_EQ(sel->result(), QDialog::Rejected);
    EXPECT_EQ(sel->lstUsuarios, QStringList{"ANTES"});
    Abre();
    QTest::mouseClick(sel->btnMarcaTodos, Qt::LeftButton);
    QTest::mouseClick(sel->btnOK, Qt::LeftButton);
    EXPECT_EQ(sel->result(), QDialog::Accepted);
    EXPECT_EQ(sel->lstUsuarios, QStringList({"ANA", "BRUNO"}));
    // The user list is left without the picker's filter.
    EXPECT_FALSE(geral->cdsUsuarioCon->Filtered());
    EXPECT_EQ(geral->cdsUsuarioCon->RecordCount(), 3);
}

class OpcoesCorreio : public CorreioFixture {
protected:
    std::unique_ptr<TfrmOpcoesCorreio> Abre() {
        auto o = std::make_unique<TfrmOpcoesCorreio>();
        o->show();
        return o;
    }
};

TEST_F(OpcoesCorreio, StoresTheIntervalAndAsksForARestart) {
    Sql("update GER_USUARIO set INTERVALO_MSG = 5 where USUARIO = 1");
    auto o = Abre();
    EXPECT_EQ(o->windowTitle(), "Opções de Correio Eletrônico");
    EXPECT_EQ(o->speIntervalo->value(), 5);
    EXPECT_EQ(o->speIntervalo->minimum(), 1);
    EXPECT_EQ(o->speIntervalo->maximum(), 99);
    EXPECT_FALSE(o->btnOK->isEnabled());
    o->speIntervalo->setValue(12);
    EXPECT_TRUE(o->btnOK->isEnabled());
    QTest::mouseClick(o->btnOK, Qt::LeftButton);
    EXPECT_EQ(Inteiro("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1"), 12);
    EXPECT_EQ(Inteiro("select INTERVALO_MSG from GER_USUARIO where USUARIO = 2"), 0);
    EXPECT_EQ(dialogs->texts(), QStringList{"A aplicação precisa ser reinicializada para que as novas configurações "
                                            "sejam aplicadas."});
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Information);
    EXPECT_EQ(o->result(), QDialog::Accepted);

    // Cancel stores nothing.
    o = Abre();
    EXPECT_EQ(o->speIntervalo->value(), 12);
    o->speIntervalo->setValue(30);
    QTest::mouseClick(o->btnCancelar, Qt::LeftButton);
    EXPECT_EQ(Inteiro("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1"), 12);
}

TEST_F(OpcoesCorreio, ARefusedValueKeepsTheDialogOpenWithoutTheRestartMessage) {
    Sql("create exception EX_INTERVALO 'Intervalo recusado'");
    Sql("create trigger TRG_RECUSA_INTERVALO for GER_USUARIO before update as begin "
        "if (new.INTERVALO_MSG = 50) then exception EX_INTERVALO; end");
    auto o = Abre();
    o->speIntervalo->setValue(50);
    QTest::mouseClick(o->btnOK, Qt::LeftButton);
    EXPECT_TRUE(o->isVisible());
    EXPECT_EQ(Texto("select coalesce(INTERVALO_MSG, 0) from GER_USUARIO where USUARIO = 1"), "0");
    ASSERT_FALSE(dialogs->shown().empty());
    EXPECT_TRUE(dialogs->texts().at(0).contains("Intervalo recusado")) << dialogs->texts().join("|").toStdString();
    EXPECT_FALSE(dialogs->texts().join("|").contains("reinicializada"));
    // A value the database takes closes it.
    dialogs->clear();
    o->speIntervalo->setValue(20);
    QTest::mouseClick(o->btnOK, Qt::LeftButton);
    EXPECT_EQ(Inteiro("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1"), 20);
    EXPECT_EQ(o->result(), QDialog::Accepted);
}

} // namespace
