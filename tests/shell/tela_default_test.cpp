// Form defaults of the main window on embedded Firebird: the saved-values text of each kind of control, the
// row in GER_DEFAULT, restoring with entries missing or unreadable, and the read-only switch of a panel.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "components/calculadora.h"
#include "components/date_picker.h"
#include "components/db_combo_box_zubo.h"
#include "components/db_controles.h"
#include "components/db_date_picker.h"
#include "components/db_edit_numero.h"
#include "components/edit_sel_registro.h"
#include "platform/data/client_dataset.h"
#include "startup_fixture.h"

namespace {

// Creates a widget of type T owned by pai and names it; the default routines key each saved entry
// by this object name, as in "edtCliente||123".
template <class T> T* Novo(QWidget* pai, const char* nome) {
    auto* w = new T(pai);
    w->setObjectName(nome);
    return w;
}

// Gives every test a form named frmFiltro holding the panel pnlFiltro, which is the part that is
// walked, and a lookup source (chaves through fonte) with two key rows for the lookup combo.
class TelaDefault : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // The name has to be frmFiltro, because Linha reads the GER_DEFAULT row by FORMULARIO =
        // 'frmFiltro'.
        form.setObjectName("frmFiltro");
        painel = Novo<QWidget>(&form, "pnlFiltro");
        Novo<QLineEdit>(&form, "edtFora"); // not under the panel: left alone
        // Fields are defined before CreateDataSet, and rows are appended only after it.
        chaves.FieldDefs().Add("CODIGO", dal::ftInteger);
        chaves.FieldDefs().Add("NOME", dal::ftString, 20);
        chaves.CreateDataSet();
        // The keys 10 "Novos" and 20 "Usados" are the values the lookup combo is later set to and
        // restored to.
        for (const auto& [codigo, nome] : {std::pair{10, "Novos"}, {20, "Usados"}}) {
            chaves.Append();
            chaves.FieldByName("CODIGO")->SetAsInteger(codigo);
            chaves.FieldByName("NOME")->SetAsString(nome);
            chaves.Post();
        }
        // The lookup combo reaches the rows only through this source, by way of SetListSource.
        fonte.SetDataSet(&chaves);
    }
    // Returns one column, as text, of the GER_DEFAULT row for company, dealer and user 1 and this
    // form.
    QString Linha(const char* coluna) {
        return Texto(QString("select %1 from GER_DEFAULT where EMPRESA = 1 and REVENDA = 1 and USUARIO = 1 "
                             "and FORMULARIO = 'frmFiltro'")
                         .arg(coluna));
    }
    QWidget form;
    QWidget* painel;
    dal::TClientDataSet chaves;
    TDataSource fonte;
};

// Shows the saved text: one "name||value;;" entry per control in walk order, with check boxes
// written as True or False.
TEST_F(TelaDefault, SavedTextsOfTheExamples) {
    Novo<QLineEdit>(painel, "edtCliente")->setText("123");
    Novo<QCheckBox>(painel, "chkAtivo")->setChecked(true);
    // Config is emptied before each walk, so the check sees only that walk's text.
    tela->Config.clear();
    // The first argument is the form and the second is the container whose children are walked.
    tela->ObjetoToDefault(&form, painel);
    EXPECT_EQ(tela->Config, "edtCliente||123;;chkAtivo||True;;");

    QWidget outro;
    outro.setObjectName("frmOutro");
    auto* lista = Novo<QListWidget>(&outro, "clbTipos");
    for (int i = 0; i < 3; ++i) {
        auto* item = new QListWidgetItem(QString("Tipo %1").arg(i), lista);
        item->setCheckState(i == 1 ? Qt::Checked : Qt::Unchecked);
    }
    tela->Config.clear();
    // Form and container are the same widget here, so every child of outro is walked.
    tela->ObjetoToDefault(&outro, &outro);
    // A check list gives one entry per item, indexed from 0 and valued by that item's check state;
    // only item 1 is checked.
    EXPECT_EQ(tela->Config, "clbTipos[0]||False;;clbTipos[1]||True;;clbTipos[2]||False;;");

    // Dates as date-time texts: a day alone at midnight, with its time otherwise.
    auto* dia = Novo<TDatePicker>(painel, "dtpDia");
    dia->SetDate(rtl::EncodeDate(2026, 12, 13));
    auto* quando = Novo<QDateTimeEdit>(painel, "dteQuando");
    quando->setDateTime(QDateTime(QDate(2026, 12, 13), QTime(10, 30, 5)));
    tela->Config.clear();
    tela->ObjetoToDefault(&form, painel);
    // Entries follow the children's creation order, so the two date controls come after the edit
    // and the check box.
    EXPECT_EQ(tela->Config, "edtCliente||123;;chkAtivo||True;;dtpDia||13/12/2026;;dteQuando||13/12/2026 10:30:05;;");
}

// Saves every kind of control into GER_DEFAULT, changes each one, and then restores them all from
// the row.
TEST_F(TelaDefault, EveryKindIsSavedAndRestoredThroughTheRow) {
    auto* edit = Novo<QLineEdit>(painel, "edtCliente");
    auto* memo = Novo<QPlainTextEdit>(painel, "memObs");
    auto* grupo = Novo<TDBRadioGroup>(painel, "rgpTipo");
    grupo->SetItems({"Novo", "Usado"}, {"N", "U"});
    auto* lookup = Novo<TDBLookupComboBox>(painel, "lcbMarca");
    lookup->KeyField = "CODIGO";
    lookup->ListField = "NOME";
    lookup->SetListSource(&fonte);
    lookup->CarregaLista();
    auto* combo = Novo<QComboBox>(painel, "cboOrdem");
    combo->addItems({"Nome", "Código", "Data"});
    auto* caixa = Novo<QGroupBox>(painel, "grpOpcoes");
    auto* check = Novo<QCheckBox>(caixa, "chkAtivo"); // inside a group box: walked in place
    auto* spin = Novo<QSpinBox>(caixa, "speDias");
    auto* abas = Novo<QTabWidget>(painel, "pgcAbas");
    // The page has no parent at first; addTab puts it inside the tab widget, so its children lie
    // under the panel and are walked.
    auto* pagina = Novo<QWidget>(nullptr, "tabPrincipal");
    abas->addTab(pagina, "Principal");
    auto* marcas = Novo<QListWidget>(pagina, "clbTipos");
    for (int i = 0; i < 3; ++i) (new QListWidgetItem(QString::number(i), marcas))->setCheckState(Qt::Unchecked);
    auto* data = Novo<TDatePicker>(pagina, "dtpInicio");
    auto* lista = Novo<QListWidget>(pagina, "lstItens");
    auto* chave = Novo<TEditSelRegistro>(pagina, "edtSelCliente");

    // The text holds both separators, ";;" and "||", yet it must come back whole after restoring;
    // the saved-text check below therefore looks only at its prefix.
    edit->setText("a;;b||c");
    memo->setPlainText("linha 1\nlinha 2");
    // Radio groups are saved by item index (rgpTipo||1), not by the value "U".
    grupo->SetItemIndex(1);
    // The lookup combo is saved by its key value (20), not by the shown name.
    lookup->SetKeyValue(20);
    combo->setCurrentIndex(2);
    check->setChecked(true);
    spin->setValue(45);
    marcas->item(2)->setCheckState(Qt::Checked);
    data->SetDate(rtl::EncodeDate(2026, 1, 31));
    lista->addItems({"PNEU", "FILTRO"});
    chave->SetText("77");
    // True writes the row; the same call with false deletes it.
    tela->GravaDefault(&form, painel, true);
    EXPECT_EQ(Linha("CONTADOR"), "0");
    const QString salvo = Linha("CONFIGURACAO");
    EXPECT_TRUE(salvo.startsWith("edtCliente||")) << salvo.toStdString();
    // These entries are contiguous: the group box's children follow cboOrdem in place, ahead of
    // the tab widget's page.
    EXPECT_TRUE(salvo.contains("rgpTipo||1;;lcbMarca||20;;cboOrdem||2;;chkAtivo||True;;speDias||45;;"))
        << salvo.toStdString();
    // edtFora sits on the form but outside the panel, so it has no entry.
    EXPECT_FALSE(salvo.contains("edtFora"));

    edit->setText("outro");
    memo->clear();
    grupo->SetItemIndex(0);
    lookup->SetKeyValue(10);
    combo->setCurrentIndex(0);
    check->setChecked(false);
    spin->setValue(1);
    marcas->item(2)->setCheckState(Qt::Unchecked);
    data->SetDate(rtl::EncodeDate(2020, 5, 5));
    // The list gets a different content, one item, so the restore has to replace the whole list to
    // give back PNEU and FILTRO.
    lista->clear();
    lista->addItem("X");
    chave->SetText("1");
    tela->RestauraDefault(&form, painel);
    EXPECT_EQ(edit->text(), "a;;b||c");
    EXPECT_EQ(memo->toPlainText(), "linha 1\nlinha 2");
    EXPECT_EQ(grupo->ItemIndex(), 1);
    EXPECT_EQ(lookup->KeyValue().toInt(), 20);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(spin->value(), 45);
    EXPECT_EQ(marcas->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(data->Date(), rtl::EncodeDate(2026, 1, 31));
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->item(1)->text(), "FILTRO");
    EXPECT_EQ(chave->Text(), "77");

    // Saving again edits the one row; PGravar False deletes it, and with no row does nothing.
    spin->setValue(46);
    tela->GravaDefault(&form, painel, true);
    // A second save updates the existing row and adds none.
    EXPECT_EQ(Inteiro("select count(*) from GER_DEFAULT"), 1);
    EXPECT_TRUE(Linha("CONFIGURACAO").contains("speDias||46;;"));
    tela->GravaDefault(&form, painel, false);
    EXPECT_EQ(Inteiro("select count(*) from GER_DEFAULT"), 0);
    // Deleting when no row exists leaves the count at zero and raises nothing.
    tela->GravaDefault(&form, painel, false);
    EXPECT_EQ(Inteiro("select count(*) from GER_DEFAULT"), 0);
    // Without a row nothing is restored.
    edit->setText("fica");
    tela->RestauraDefault(&form, painel);
    EXPECT_EQ(edit->text(), "fica");
}

// DefaultToObjeto applies tela->Config directly, with no database row involved.
TEST_F(TelaDefault, RestoringKeepsWhatHasNoEntryOrDoesNotConvert) {
    auto* edit1 = Novo<QLineEdit>(painel, "Edit1");
    auto* xedit1 = Novo<QLineEdit>(painel, "xEdit1");
    auto* semEntrada = Novo<QLineEdit>(painel, "edtSem");
    auto* data = Novo<TDatePicker>(painel, "dtpInicio");
    auto* quando = Novo<QDateTimeEdit>(painel, "dteQuando");
    auto* spin = Novo<QSpinBox>(painel, "speDias");
    auto* lista = Novo<QListWidget>(painel, "lstItens");
    semEntrada->setText("antes");
    data->SetDate(rtl::EncodeDate(2026, 3, 1));
    spin->setValue(5);
    lista->addItem("velho");
    // A name that ends another's takes its own entry; unreadable values keep their controls.
    tela->Config = "xEdit1||de x;;Edit1||meu;;dtpInicio||31/02/2026;;speDias||cinco;;"
                   "dteQuando||13/12/2026 08:15:00;;";
    // "Edit1||" appears inside "xEdit1||de x", which comes first in the text, yet Edit1 gets "meu"
    // and xEdit1 gets "de x".
    tela->DefaultToObjeto(&form, painel);
    EXPECT_EQ(edit1->text(), "meu");
    EXPECT_EQ(xedit1->text(), "de x");
    // edtSem has no entry, so it keeps its text.
    EXPECT_EQ(semEntrada->text(), "antes");
    // 31/02/2026 is not a date, so the picker keeps 1 March 2026.
    EXPECT_EQ(data->Date(), rtl::EncodeDate(2026, 3, 1));
    // "cinco" is not a number, so the spin box keeps 5.
    EXPECT_EQ(spin->value(), 5);
    EXPECT_EQ(quando->dateTime(), QDateTime(QDate(2026, 12, 13), QTime(8, 15)));
    EXPECT_EQ(lista->count(), 0); // cleared without an entry
}

// Turning a panel off makes text controls read-only, makes check boxes, combos and radio groups
// ignore input, and disables the other kinds shown; btnFechar stays enabled.
TEST_F(TelaDefault, ReadOnlySwitchOfAPanel) {
    auto* edit = Novo<QLineEdit>(painel, "edtCliente");
    auto* numero = Novo<TDBEditNumero>(painel, "edtValor");
    auto* memo = Novo<QPlainTextEdit>(painel, "memObs");
    auto* combo = Novo<QComboBox>(painel, "cboOrdem");
    combo->addItems({"A", "B"});
    auto* check = Novo<QCheckBox>(painel, "chkAtivo");
    auto* grupo = Novo<TDBRadioGroup>(painel, "rgpTipo");
    grupo->SetItems({"Novo", "Usado"}, {"N", "U"});
    auto* zubo = Novo<TDBComboBoxZubo>(painel, "cbzNatureza");
    auto* data = Novo<TDBDatePicker>(painel, "dtpData");
    auto* filtrar = Novo<QToolButton>(painel, "btnFiltrar");
    auto* fechar = Novo<QToolButton>(painel, "btnFechar");
    // The form is shown so that the simulated clicks and keys reach its widgets.
    form.show();

    tela->HabilitaDesabilitaCampos(painel, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(numero->isReadOnly());
    EXPECT_TRUE(memo->isReadOnly());
    // Clicking while switched off leaves the box unchecked.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(check->isChecked());
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 0);
    // Botao("U") is the radio button for the value U; nothing gets selected, so the index stays
    // -1.
    QTest::mouseClick(grupo->Botao("U"), Qt::LeftButton);
    EXPECT_EQ(grupo->ItemIndex(), -1);
    EXPECT_FALSE(zubo->isEnabled());
    EXPECT_FALSE(data->isEnabled());
    EXPECT_FALSE(filtrar->isEnabled());
    // Both are tool buttons, but only btnFiltrar is disabled.
    EXPECT_TRUE(fechar->isEnabled());

    // After switching back on, the same click and key now take effect: the box checks and Down
    // moves the combo to index 1.
    tela->HabilitaDesabilitaCampos(painel, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(memo->isReadOnly());
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(check->isChecked());
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(zubo->isEnabled());
    EXPECT_TRUE(data->isEnabled());
    EXPECT_TRUE(filtrar->isEnabled());
}

} // namespace
