// The environment dialog on embedded Firebird: the dealer list by group, the preselection, the labels, the
// stock-count refusal, the seller, department and cash box of the new dealer, the session row, and the whole
// change through the main menu.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include "components/date_picker.h"
#include "shell/frm_mnt_ambiente.h"
#include "startup_fixture.h"
#include "tests/support/fecha_modal.h"

namespace {

// Adds company 2 with dealer 2.1, then works as a group-0 user with a fixed processing date and an
// open session row for user 1. The tests show that this row starts at 1.1.
class MntAmbiente : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        Sql("insert into GER_EMPRESA (EMPRESA) values (2)");
        Sql("insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL) values (2, 1, 'NORTE VEICULOS')");
        aplicacao->SetLoginUsuario("ANA");
        aplicacao->SetGrupoUsu(0);
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2026, 11, 30));
        conexao->IncluiSessaoUsuario(1);
    }
    // Each entry reads "[company.dealer] name".
    QStringList Entradas(const TfrmMntAmbiente& f) const {
        QStringList e;
        for (int i = 0; i < f.lstRevenda->count(); ++i)
            e << f.lstRevenda->item(i)->text();
        return e;
    }
    // Chooses the entry of company and dealer and presses OK; the dialog's result.
    int Confirma(TfrmMntAmbiente& f, const QString& prefixo) {
        // Exactly one entry must match. Otherwise the mismatch is recorded and OK is pressed with
        // whatever selection the form already had.
        const auto achados = f.lstRevenda->findItems(prefixo, Qt::MatchStartsWith);
        EXPECT_EQ(achados.size(), 1) << prefixo.toStdString();
        if (achados.size() == 1) f.lstRevenda->setCurrentItem(achados.first());
        f.btnOKClick();
        return f.result();
    }
    // The session id comes back as a double and is cast to qint64, so arg prints it as a plain
    // integer.
    QString SessaoRow() {
        return Texto(QString("select EMPRESA || '.' || REVENDA from GER_SESSAO_USUARIO where ID = %1")
                         .arg(qint64(conexao->RetornaIDSessaoUsuario())));
    }
};

TEST_F(MntAmbiente, GroupZeroSeesEveryDealerOthersTheirLinksAndTheSessionDealerIsChosen) {
    TfrmMntAmbiente todos;
    // The session dealer is 1.2, which is row 1 of the group-0 list.
    aplicacao->SetRevenda(2);
    todos.FormShow();
    EXPECT_EQ(todos.windowTitle(), "Ambiente");
    EXPECT_EQ(Entradas(todos),
              QStringList({"[1.1] AUTO SUL LTDA", "[1.2] AUTO SUL CANOAS", "[2.1] NORTE VEICULOS"}));
    EXPECT_EQ(todos.lstRevenda->currentRow(), 1);
    EXPECT_EQ(todos.dtpDataProcessamento->Date(), rtl::EncodeDate(2026, 11, 30));
    EXPECT_TRUE(todos.btnOK->isEnabled());

    // Another group: only the user's links, in the order the database gives them; the session's dealer is
    // not among them, so the first entry is chosen.
    Sql("insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO) values (7, 'BIA', 'BEATRIZ', 3)");
    Sql("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (7, 2, 1)");
    Sql("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (7, 1, 2)");
    aplicacao->SetUsuario(7);
    aplicacao->SetLoginUsuario("BIA");
    aplicacao->SetGrupoUsu(3);
    aplicacao->SetRevenda(1);
    TfrmMntAmbiente ligadas;
    ligadas.FormShow();
    EXPECT_EQ(Entradas(ligadas), QStringList({"[2.1] NORTE VEICULOS", "[1.2] AUTO SUL CANOAS"}));
    EXPECT_EQ(ligadas.lstRevenda->currentRow(), 0);

    // Links removed after the login: nothing to choose, OK stays disabled and pressing it changes nothing.
    Sql("delete from GER_USUARIO_REVENDA where USUARIO = 7");
    TfrmMntAmbiente vazia;
    vazia.FormShow();
    EXPECT_EQ(vazia.lstRevenda->count(), 0);
    EXPECT_FALSE(vazia.btnOK->isEnabled());
    // OK with an empty list leaves NovaEmpresa at 0 and does not move the session row.
    vazia.btnOKClick();
    EXPECT_EQ(vazia.NovaEmpresa, 0);
    EXPECT_EQ(SessaoRow(), "1.1");
}

// The database-kind label shows the kind as set. The local-user label puts the Oracle user before
// the path for ORACLE, and "Zubo" for the other kinds.
TEST_F(MntAmbiente, LabelsShowTheDatabaseKindAndWhere) {
    const struct {
        const char* banco;
        const char* usuarioLocal;
    } casos[] = {{"ORACLE", "ZUBO_ORA - "}, {"INTERBASE", "Zubo - "}, {"MSSQL", "Zubo - "}};
    aplicacao->SetUsuarioOracle("ZUBO_ORA");
    for (const auto& c : casos) {
        aplicacao->SetBancoDados(c.banco);
        TfrmMntAmbiente f;
        f.FormShow();
        EXPECT_EQ(f.lblBancoDados->text(), c.banco);
        EXPECT_EQ(f.lblUsuarioLocal->text(), c.usuarioLocal + db.path()) << c.banco;
    }
    aplicacao->SetBancoDados("INTERBASE");
}

TEST_F(MntAmbiente, StockCountOfTheChosenDealerRefusesOthersAndAsksUserZero) {
    Sql("insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO) values (15, 'CAL', 'CARLOS ALBERTO', 0)");
    // A session of another user, id 900, with ACERTA_ESTOQUE 'S' in dealer 1.2; it is the stock
    // count that blocks moving into 1.2.
    Sql("insert into GER_SESSAO_USUARIO (ID, USUARIO, EMPRESA, REVENDA, ACERTA_ESTOQUE) values (900, 15, 1, 2, 'S')");
    const QString texto = "O usuário CARLOS ALBERTO está executando o processo de Apuração de quantidades e saldos "
                          "do estoque, para todo o estoque.";
    {
        TfrmMntAmbiente f;
        f.FormShow();
        // A normal user is refused with an Information message. The dialog is rejected and the
        // session row stays at 1.1.
        EXPECT_EQ(Confirma(f, "[1.2]"), QDialog::Rejected);
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Information);
        EXPECT_EQ(dialogs->shown()[0].text, texto + " Troca de ambiente não permitida.");
        EXPECT_EQ(f.NovaEmpresa, 0);
        EXPECT_EQ(SessaoRow(), "1.1");
    }
    // Another dealer is free.
    {
        TfrmMntAmbiente f;
        f.FormShow();
        EXPECT_EQ(Confirma(f, "[2.1]"), QDialog::Accepted);
        EXPECT_EQ(SessaoRow(), "2.1");
    }
    // User 0 is asked: No cancels, Yes goes on.
    aplicacao->SetUsuario(0);
    for (int resposta : {ui::mrNo, ui::mrYes}) {
        dialogs->clear();
        dialogs->queueAnswer(resposta);
        TfrmMntAmbiente f;
        f.FormShow();
        EXPECT_EQ(Confirma(f, "[1.2]"), resposta == ui::mrYes ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
        EXPECT_EQ(dialogs->shown()[0].buttons, ui::mbYesNo);
        EXPECT_EQ(dialogs->shown()[0].text, texto + " Continuar a troca de ambiente?");
        EXPECT_EQ(SessaoRow(), resposta == ui::mrYes ? "1.2" : "2.1");
    }
}

TEST_F(MntAmbiente, OkSetsTheResultsTheSellerAndCashBoxAndMovesTheSessionRow) {
    // Dealer 1.2 has a link with cash box 7 and a seller row (44, department 3) for user 1.
    Sql("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA) values (1, 1, 2, 7)");
    Sql("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, DEPARTAMENTO, USUARIO) values (1, 2, 44, 3, 1)");
    // Different starting values, so that each overwrite is visible.
    aplicacao->SetVendedorUsuario(9);
    aplicacao->SetDepartamentoUsuario(8);
    aplicacao->SetCaixaUsuarioRevenda(5);
    {
        TfrmMntAmbiente f;
        f.FormShow();
        // A date changed before OK comes back as NovaData.
        f.dtpDataProcessamento->SetDate(rtl::EncodeDate(2026, 12, 1));
        EXPECT_EQ(Confirma(f, "[1.2]"), QDialog::Accepted);
        EXPECT_EQ(f.NovaData, rtl::EncodeDate(2026, 12, 1));
        EXPECT_EQ(f.NovaEmpresa, 1);
        EXPECT_EQ(f.NovaRevenda, 2);
        EXPECT_EQ(aplicacao->VendedorUsuario(), 44);
        EXPECT_EQ(aplicacao->DepartamentoUsuario(), 3);
        EXPECT_EQ(aplicacao->CaixaUsuarioRevenda(), 7);
        // The session row moved at once; the session's own dealer is the caller's to change.
        EXPECT_EQ(SessaoRow(), "1.2");
        EXPECT_EQ(aplicacao->Revenda(), 1);
    }
    // No seller row and no link: seller and department 0, the cash box kept.
    TfrmMntAmbiente f;
    f.FormShow();
    EXPECT_EQ(Confirma(f, "[2.1]"), QDialog::Accepted);
    EXPECT_EQ(aplicacao->VendedorUsuario(), 0);
    EXPECT_EQ(aplicacao->DepartamentoUsuario(), 0);
    EXPECT_EQ(aplicacao->CaixaUsuarioRevenda(), 7);
    EXPECT_EQ(SessaoRow(), "2.1");
}

TEST_F(MntAmbiente, AFailedMoveOfTheSessionRowCancelsAndLeavesTheSessionAlone) {
    Sql("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, DEPARTAMENTO, USUARIO) values (1, 2, 44, 3, 1)");
    Sql("create exception E_TESTE_SESSAO 'sessao recusada'");
    // The trigger refuses any update that moves the session row to dealer 2.
    Sql("create trigger TESTE_SESSAO for GER_SESSAO_USUARIO before update as "
        "begin if (new.REVENDA = 2) then exception E_TESTE_SESSAO; end");
    aplicacao->SetVendedorUsuario(9);
    aplicacao->SetCaixaUsuarioRevenda(5);
    TfrmMntAmbiente f;
    f.FormShow();
    // The refusal rejects the dialog with an Error message carrying the database text. Seller and
    // cash box keep 9 and 5, and the row stays at 1.1.
    EXPECT_EQ(Confirma(f, "[1.2]"), QDialog::Rejected);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->shown()[0].text.contains("sessao recusada")) << dialogs->shown()[0].text.toStdString();
    EXPECT_EQ(aplicacao->VendedorUsuario(), 9);
    EXPECT_EQ(aplicacao->CaixaUsuarioRevenda(), 5);
    EXPECT_EQ(SessaoRow(), "1.1");
}

// The whole change from the main menu, after a real login.
class MntAmbienteMenu : public StartupFixture {
protected:
    QString SessaoRow() {
        return Texto(QString("select EMPRESA || '.' || REVENDA from GER_SESSAO_USUARIO where ID = %1")
                         .arg(qint64(conexao->RetornaIDSessaoUsuario())));
    }
};

TEST_F(MntAmbienteMenu, MenuCommandChangesTheDealerAndARefusedDealerPutsTheSessionRowBack) {
    // Automatic login lets EfetuaLogin complete without showing the login form.
    aplicacao->SetELoginAutomatico(true);
    ASSERT_TRUE(tela->EfetuaLogin("ANA", "SEGREDO1", {}, {})) << LogLogin().join('|').toStdString();

    Sql("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, DEPARTAMENTO, USUARIO) values (1, 2, 44, 3, 1)");
    {
        // FechaModal is given what to do with the TfrmMntAmbiente that ChamaMenu(11000) shows:
        // pick row 1 (dealer 1.2 in the group-0 list) and press OK.
        testsupport::FechaModal<TfrmMntAmbiente> escolhe([](TfrmMntAmbiente* f) {
            f->lstRevenda->setCurrentRow(1);
            f->btnOKClick();
        });
        tela->ChamaMenu(11000);
    }
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join('|').toStdString();
    EXPECT_EQ(aplicacao->Revenda(), 2);
    EXPECT_EQ(tela->Panels[3]->text(), "Empresa/Revenda [1.2] - AUTO SUL CANOAS");
    EXPECT_EQ(SessaoRow(), "1.2");
    EXPECT_EQ(aplicacao->VendedorUsuario(), 44);

    // A processing date before the closing month makes the main window's reload refuse dealer 1.1: the session,
    // its seller, department and cash box and the session row go back to dealer 1.2.
    {
        // Picks row 0 (dealer 1.1) with a processing date long before the closing month, which the
        // reload after the change refuses.
        testsupport::FechaModal<TfrmMntAmbiente> escolhe([](TfrmMntAmbiente* f) {
            f->dtpDataProcessamento->SetDate(rtl::EncodeDate(2000, 1, 3));
            f->lstRevenda->setCurrentRow(0);
            f->btnOKClick();
        });
        tela->ChamaMenu(11000);
    }
    // The refusal shows at least one message.
    EXPECT_FALSE(dialogs->shown().empty());
    EXPECT_EQ(aplicacao->Empresa(), 1);
    EXPECT_EQ(aplicacao->Revenda(), 2);
    EXPECT_EQ(aplicacao->VendedorUsuario(), 44);
    EXPECT_EQ(aplicacao->DepartamentoUsuario(), 3);
    EXPECT_EQ(SessaoRow(), "1.2");
}

} // namespace
