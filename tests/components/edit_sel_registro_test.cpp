/*
 * Exercises the key-lookup edit against the TST_COR and TST_UF tables, once per connection path
 * chosen by the test parameter. Entra puts focus in the edit's own field and Sai moves it to a
 * sibling QLineEdit; the lookup, its dialogs and OnAfterFind are expected to happen on leaving,
 * while typing only shapes the text and label. A SQL monitor attached to the fixture's connection
 * lets tests count the statements sent, such as how often rows are read again. The scripted
 * dialogs guard records every message so each test can check what was shown.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "components/edit_sel_registro.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "tests/components/picker_fixture.h"

using namespace pickertest;

namespace {

// A window with a key edit and a plain edit to move the focus to.
class EditSelRegistroTest : public PickerTest, public ::testing::WithParamInterface<bool> {
protected:
    // When the parameter is true, UsaDataSnap runs before the edit is created, so Cria's Open
    // already uses that path. The window is shown and must become active so that the focus moves
    // in Entra and Sai deliver real focus events. Focus starts on outro so the first Entra is a
    // true entry. The monitor is started only after Cria has opened the edit, so Consultas counts
    // only statements traced from then on.
    void SetUp() override {
        PickerTest::SetUp();
        if (GetParam()) UsaDataSnap();
        janela = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(janela.get());
        edit = Cria<TEditSelRegistro>();
        outro = new QLineEdit(janela.get());
        outro->setObjectName("outro");
        layout->addWidget(edit);
        layout->addWidget(outro);
        janela->show();
        janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
        outro->setFocus();
        monitor.SetSQLConnection(conn.get());
        monitor.SetActive(true);
    }
    // Steps run in reverse of SetUp. The monitor stops and the window with its child edits is
    // destroyed before the base fixture tears down.
    void TearDown() override {
        monitor.SetActive(false);
        janela.reset();
        PickerTest::TearDown();
    }
    // Serves both TEditSelRegistro and TDBEditSelRegistro. Each edit is parented to the window,
    // which deletes it, but only the one made in SetUp is placed in the layout. The command, key,
    // label field and two columns are set before Open.
    template <class T> T* Cria() {
        auto* e = new T(janela.get());
        e->Connection = conn.get();
        e->CommandText = "select COR, DES_COR from TST_COR";
        e->FieldIndex = "COR";
        e->FieldLabel = "DES_COR";
        e->Columns().Add("Código", 6, true, "");
        e->Columns().Add("Descrição", 30, false, "");
        e->Open();
        return e;
    }
    // Switches the edit to the text-keyed TST_UF table. Columns are cleared first, or the two new
    // columns would be added after the two color ones. No Open is called: the changed command
    // makes the next lookup read rows again.
    void Estados() {
        edit->CommandText = "select UF, NOME from TST_UF";
        edit->FieldIndex = "UF";
        edit->FieldLabel = "NOME";
        edit->Columns().Clear();
        edit->Columns().Add("UF", 2, true, "");
        edit->Columns().Add("Nome", 30, false, "");
    }
    // processEvents delivers the focus change, so the edit's enter or exit handling has run before
    // the caller's next check.
    void Entra() {
        edit->EditCampo->setFocus();
        QCoreApplication::processEvents();
    }
    void Sai() {
        outro->setFocus();
        QCoreApplication::processEvents();
    }
    // Each traced statement counts once, however often it contains the text. Matching ignores
    // case.
    int Consultas(const QString& trecho) const {
        int n = 0;
        for (const QString& t : monitor.TraceList)
            n += t.contains(trecho, Qt::CaseInsensitive) ? 1 : 0;
        return n;
    }

    std::unique_ptr<QWidget> janela;
    TEditSelRegistro* edit;
    QLineEdit* outro;
    dal::TSQLMonitor monitor;
};

// With a numeric key, the trailing "a" of "12a" is dropped and the description appears while
// typing. OnAfterFind fires only when the focus leaves.
TEST_P(EditSelRegistroTest, TypingANumericKeyDropsTrailingNonDigitsAndShowsTheDescription) {
    int achados = 0;
    edit->OnAfterFind = [&](QObject*) { ++achados; };
    Entra();
    QTest::keyClicks(edit->EditCampo, "12a");
    EXPECT_EQ(edit->Text(), "12");
    EXPECT_EQ(edit->LabelCaption(), "Prata");
    EXPECT_EQ(achados, 0);
    Sai();
    EXPECT_EQ(edit->LabelCaption(), "Prata");
    EXPECT_EQ(achados, 1);
    EXPECT_TRUE(dialogs->shown().empty());

    // A text key keeps what was typed.
    Estados();
    edit->SetText("");
    Entra();
    QTest::keyClicks(edit->EditCampo, "r1");
    EXPECT_EQ(edit->Text(), "r1");
    EXPECT_EQ(edit->LabelCaption(), "");
    edit->EditCampo->clear();
    QTest::keyClicks(edit->EditCampo, "RJ");
    EXPECT_EQ(edit->LabelCaption(), "Rio de Janeiro");
    Sai();
    EXPECT_EQ(edit->LabelCaption(), "Rio de Janeiro");
    EXPECT_EQ(achados, 2);
}

// Key 99 does not exist. Leaving shows one error dialog, empties text and label, and keeps focus
// in EditCampo, so the next keyClicks need no Entra. With LiberaInvalidos set, 98 is kept
// silently.
TEST_P(EditSelRegistroTest, AnUnknownKeyIsRefusedUnlessInvalidKeysAreAllowed) {
    Entra();
    QTest::keyClicks(edit->EditCampo, "99");
    Sai();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].text, "Registro não encontrado!");
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(edit->LabelCaption(), "");
    EXPECT_TRUE(edit->EditCampo->hasFocus());

    dialogs->clear();
    edit->LiberaInvalidos = true;
    QTest::keyClicks(edit->EditCampo, "98");
    Sai();
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(edit->Text(), "98");
    EXPECT_EQ(edit->LabelCaption(), "");
}

// OnBeforeFind runs on every entry and writes the command back. The same command read twice gives
// one query; a new where clause gives a second one with three rows. After Close, even the same
// command is read a third time.
TEST_P(EditSelRegistroTest, RowsAreReadAgainOnlyWhenTheCommandChanged) {
    QString comando = "select COR, DES_COR from TST_COR";
    int antes = 0;
    edit->OnBeforeFind = [&](QObject*) {
        ++antes;
        edit->CommandText = comando;
    };
    Entra();
    Sai();
    Entra();
    Sai();
    EXPECT_EQ(Consultas("from TST_COR"), 1);
    EXPECT_EQ(antes, 2);
    comando = "select COR, DES_COR from TST_COR where COR > 1";
    Entra();
    EXPECT_EQ(Consultas("from TST_COR"), 2);
    EXPECT_EQ(edit->Copia()->RecordCount(), 3);
    edit->Close();
    Sai();
    Entra();
    EXPECT_EQ(Consultas("from TST_COR"), 3);
}

// Runs once with the numeric color key and once with the text state key. Responde scripts the find
// form: it checks the check column is hidden, records the key the form opened on and focuses row
// 0. Selecionados quotes the text key ('MG') but not the numeric one (1).
TEST_P(EditSelRegistroTest, TheSearchButtonPutsTheChosenKeyInTheEdit) {
    for (bool texto : {false, true}) {
        SCOPED_TRACE(texto);
        if (texto) Estados();
        edit->SetText(texto ? "RJ" : "2");
        QString atual;
        Responde([&](TfrmFindRegistro* f) {
            EXPECT_FALSE(f->columnCheck->Visible);
            atual = f->cdsConsRegistro->Fields()[0]->AsString();
            f->cxgrdbtblvwConsulta->SetFocusedRow(0);
        });
        QTest::mouseClick(edit->Botao, Qt::LeftButton);
        EXPECT_EQ(atual, texto ? "RJ" : "2"); // the form opens on the key of the edit
        EXPECT_EQ(edit->Text(), texto ? "MG" : "1");
        EXPECT_EQ(edit->LabelCaption(), texto ? "Minas Gerais" : "Branco");
        EXPECT_EQ(edit->Selecionados, texto ? "'MG'" : "1");
        EXPECT_EQ(edit->DescSelecionados, "");
    }
    EXPECT_TRUE(dialogs->shown().empty());
}

// The find text decides what the search button chooses: the first row it leaves, or nothing when it leaves none.
TEST_P(EditSelRegistroTest, TheSearchButtonTakesTheRowTheFindTextLeavesOrNothing) {
    // "prata" leaves the row whose key is 12 to be chosen. "zzz" leaves no row, so the edit keeps
    // "2".
    for (const auto& [texto, chave] : {std::pair{"prata", "12"}, std::pair{"zzz", "2"}}) {
        SCOPED_TRACE(texto);
        edit->SetText("2");
        Responde([texto = QString(texto)](TfrmFindRegistro* f) { f->cxgrdbtblvwConsulta->SetFindText(texto); });
        QTest::mouseClick(edit->Botao, Qt::LeftButton);
        EXPECT_EQ(edit->Text(), chave);
    }
}

// SetText alone loads the rows and shows the description. An unknown key leaves the label empty.
TEST_P(EditSelRegistroTest, SettingTheTextShowsItsDescriptionOnceLoaded) {
    edit->SetText("3");
    EXPECT_EQ(edit->LabelCaption(), "Azul");
    edit->SetText("77");
    EXPECT_EQ(edit->LabelCaption(), "");
}

// The GER_MENU query runs once for menu 501 even when a second edit loads its own rows. Under 501
// the where clause yields two rows. After changing to menu 502 and closing, reloading queries
// GER_MENU again and yields three rows.
TEST_P(EditSelRegistroTest, TheScreenTypeIsAskedOncePerMenuForAllKeyEdits) {
    iPbMenuAtual = 501;
    Entra();
    EXPECT_EQ(Consultas("from GER_MENU"), 1);
    auto* segundo = Cria<TEditSelRegistro>();
    segundo->CommandText = "select COR, DES_COR from TST_COR where COR < 10";
    segundo->CarregaDados();
    EXPECT_EQ(Consultas("from GER_MENU"), 1);
    EXPECT_EQ(segundo->Copia()->RecordCount(), 2); // Branco is inactive
    iPbMenuAtual = 502;
    segundo->Close();
    segundo->CarregaDados();
    EXPECT_EQ(Consultas("from GER_MENU"), 2);
    EXPECT_EQ(segundo->Copia()->RecordCount(), 3);
}

// The edit is first loaded with four rows. A key field missing from the command then makes entry
// show one dialog naming CODIGO, while the earlier rows and text stay. A missing column NADA fails
// the same way through the search button.
TEST_P(EditSelRegistroTest, AFailingLoadIsShownAtTheHandlerAndChangesNothing) {
    edit->SetText("3"); // loaded
    ASSERT_TRUE(edit->Carregado());
    edit->FieldIndex = "CODIGO";
    edit->CommandText = "select COR, DES_COR from TST_COR where COR > 0";
    Entra();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->shown()[0].text.contains("CODIGO")) << dialogs->shown()[0].text.toStdString();
    EXPECT_EQ(edit->Copia()->RecordCount(), 4); // the rows read before
    EXPECT_EQ(edit->Text(), "3");

    dialogs->clear();
    edit->FieldIndex = "COR";
    edit->CommandText = "select COR, NADA from TST_COR";
    QTest::mouseClick(edit->Botao, Qt::LeftButton);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->shown()[0].text.contains("NADA")) << dialogs->shown()[0].text.toStdString();
}

// An in-memory data set with keys 2 and 12 feeds the data-aware edit bound to COR, so its text
// follows the cursor. Clearing the field puts the data set in dsEdit with COR null. Typing "3x"
// writes 3 at once and drops the "x". After Post, the second record reads 3.
TEST_P(EditSelRegistroTest, TheDataAwareEditWritesTheKeyIntoTheFieldAtOnce) {
    TDataSource fonte;
    dal::TClientDataSet dados;
    dados.FieldDefs().Add("COR", dal::ftInteger);
    dados.FieldDefs().Add("NOME", dal::ftString, 20);
    dados.CreateDataSet();
    for (auto [cor, nome] : {std::pair{2, "um"}, std::pair{12, "dois"}}) {
        dados.Append();
        dados.FieldByName("COR")->SetAsInteger(cor);
        dados.FieldByName("NOME")->SetAsString(nome);
        dados.Post();
    }
    dados.First();
    fonte.SetDataSet(&dados);
    auto* db = Cria<TDBEditSelRegistro>();
    db->SetDataField("COR");
    db->SetDataSource(&fonte);
    EXPECT_EQ(db->Text(), "2");
    EXPECT_EQ(db->LabelCaption(), "Preto");
    dados.Next();
    EXPECT_EQ(db->Text(), "12");
    EXPECT_EQ(dados.State(), dal::dsBrowse);

    db->EditCampo->setFocus();
    db->EditCampo->clear();
    EXPECT_EQ(dados.State(), dal::dsEdit);
    EXPECT_TRUE(dados.FieldByName("COR")->IsNull());
    QTest::keyClicks(db->EditCampo, "3x");
    EXPECT_EQ(db->Text(), "3");
    EXPECT_EQ(dados.FieldByName("COR")->AsInteger(), 3);
    EXPECT_EQ(db->LabelCaption(), "Azul");
    dados.Post();
    dados.First();
    EXPECT_EQ(db->Text(), "2");
    dados.Last();
    EXPECT_EQ(db->Text(), "3");
    EXPECT_TRUE(dialogs->shown().empty());
}

// The test parameter is false for the direct path, "Direta", and true for the path set up by
// UsaDataSnap, which suffixes the other test names.
INSTANTIATE_TEST_SUITE_P(Vias, EditSelRegistroTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DataSnap" : "Direta"; });

// With the defaults, the edit is at x 1 with width 42, the button at 45 (1 + 42 + 2) and the label
// at 70 (45 + 23 + 2). SetEditWidth(60) moves the button to 63 and the label to 88, and the label
// loses the 18 pixels the edit gained. Resizing to 400 keeps the label's right edge on the
// control's edge. SetCampoChave drops the accent from "Descrição".
TEST(EditSelRegistroLayoutTest, ConstructorNumbersAndEditWidthMoves) {
    TEditSelRegistro e;
    EXPECT_EQ(e.size(), QSize(299, 23));
    EXPECT_EQ(e.EditCampo->geometry(), QRect(1, 0, 42, 22));
    EXPECT_EQ(e.Botao->geometry(), QRect(45, 0, 23, 22));
    EXPECT_EQ(e.Rotulo->x(), 70);
    EXPECT_EQ(e.Rotulo->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(e.MensagemInvalido, "Registro não encontrado!");
    const int largura = e.Rotulo->width();
    e.SetEditWidth(60);
    EXPECT_EQ(e.EditCampo->width(), 60);
    EXPECT_EQ(e.Botao->x(), 63);
    EXPECT_EQ(e.Rotulo->x(), 88);
    EXPECT_EQ(e.Rotulo->width(), largura - 18);
    e.show();
    e.resize(400, 23);
    QCoreApplication::processEvents();
    EXPECT_EQ(e.Rotulo->x() + e.Rotulo->width(), 400);
    e.SetCampoChave("Descrição");
    EXPECT_EQ(e.CampoChave(), "Descricao");
    EXPECT_TRUE(EhNumerico(" 1.234,5 "));
    EXPECT_FALSE(EhNumerico("  "));
    EXPECT_FALSE(EhNumerico("12a"));
}

} // namespace
