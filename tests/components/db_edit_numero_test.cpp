// The data-aware numeric edit on a client data set: browse-state typing, clearing, leaving, the conversion
// error, the display format while unfocused, the calculator, and the edit without data or on a text field.

#include "components/data_source.h"
#include "components/db_edit_numero.h"
#include "platform/data/client_dataset.h"
#include "tests/components/numeric_fixture.h"

using namespace numtest;

namespace {

class DBEditNumeroTest : public JanelaComControle<TDBEditNumero> {
protected:
    void Liga(const QString& mascara, const QVariant& valor, const QString& campo = "VALOR") {
        dados = gridtest::Dados(&dono, {{"VALOR", dal::ftFloat}, {"NOME", dal::ftString, 10}}, {{valor, "A"}});
        fonte.SetDataSet(dados);
        controle->SetMascaraEdicao(mascara);
        controle->SetDataField(campo);
        controle->SetDataSource(&fonte);
    }
    QVariant Campo() const { return dados->FieldByName("VALOR")->Value(); }

    QObject dono;
    TDataSource fonte;
    dal::TClientDataSet* dados = nullptr;
};

TEST_F(DBEditNumeroTest, UnfocusedTheMaskIsTheFieldsDisplayFormat) {
    Sai();
    Liga("#,##0.00", 1234.5);
    EXPECT_EQ(dados->FieldByName("VALOR")->DisplayFormat, "#,##0.00");
    EXPECT_EQ(controle->text(), "1.234,50");
    EXPECT_TRUE(controle->alignment() & Qt::AlignRight);
    // Focused, the field's value without thousands signs.
    Entra();
    EXPECT_EQ(controle->text(), "1234,5");
    EXPECT_EQ(dados->State(), dal::dsBrowse);
}

TEST_F(DBEditNumeroTest, TypingOverTheSelectedTextInBrowseStateReplacesTheValue) {
    struct Caso {
        QString teclas;
        const char* durante;
        const char* depois;
        QVariant campo;
    } casos[] = {
        {QString(kTodos) + "7", "7", "7,00", 7.0},
        {QString(kTodos) + "-5", "-5", "-5,00", -5.0},
        {QString(kTodos) + ",5", ",5", "0,50", 0.5},
        {QString(kTodos) + kDel, "", "", QVariant()},
        {QString(kTodos) + "\b", "", "", QVariant()},
        {"\b", "12,", "12,00", 12.0}, // no selection: an ordinary Backspace
    };
    EmCadaLocale([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.teclas.toStdString());
            Sai();
            Liga("##0.00", 12.5);
            Entra();
            controle->end(false);
            Digita(controle, c.teclas);
            EXPECT_EQ(controle->text(), c.durante);
            EXPECT_EQ(dados->State(), dal::dsEdit);
            Sai();
            EXPECT_EQ(controle->text(), c.depois);
            EXPECT_EQ(Campo(), c.campo);
        }
    });
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(DBEditNumeroTest, TypingFollowsTheMask) {
    struct Caso {
        const char* mascara;
        QString teclas;
        const char* durante;
        const char* depois;
        double campo;
    } casos[] = {
        {"##0.00", "1234", "123", "123,00", 123},
        {"##0.00", "12,345", "12,34", "12,34", 12.34},
        {"##0.00", "1a.2", "12", "12,00", 12},  // letters and "." are not a number's characters here
        {"##0.00", "12-", "12", "12,00", 12},   // a late "-" is taken back
        {"##0", "12,5", "12,", "12", 12},       // no decimals in the mask: a "," is kept, no digit after it
        {"#,##0.00", "1234,5", "1234,5", "1234,50", 1234.5}, // left without thousands signs
    };
    EmCadaLocale([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.mascara) + " / " + c.teclas.toStdString());
            Sai();
            Liga(c.mascara, QVariant());
            Entra();
            Digita(controle, c.teclas);
            EXPECT_EQ(controle->text(), c.durante);
            Sai();
            EXPECT_EQ(controle->text(), c.depois);
            EXPECT_DOUBLE_EQ(Campo().toDouble(), c.campo);
        }
    });
    // Once posted, unfocused, the field shows through its display format (the mask) again.
    dados->Post();
    EXPECT_EQ(controle->text(), "1.234,50");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(DBEditNumeroTest, DotsAreDroppedWhileEditing) {
    Liga("#,##0.00", 5.0);
    Entra();
    dados->Edit();
    controle->selectAll();
    controle->insert("1.234,5");
    gridtest::Processa();
    EXPECT_EQ(controle->text(), "1234,5");
    Sai();
    EXPECT_DOUBLE_EQ(Campo().toDouble(), 1234.5);
}

TEST_F(DBEditNumeroTest, ATextThatDoesNotConvertShowsTheErrorAndTypingGoesOn) {
    Liga("##0.00", 3.0);
    Entra();
    Digita(controle, QString(kTodos) + ",");
    EXPECT_EQ(controle->text(), ",");
    Sai();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_EQ(dialogs->shown()[0].text, "',' is not a valid floating point value");
    // The field keeps its value; the edit takes the focus back and still takes keys.
    EXPECT_DOUBLE_EQ(Campo().toDouble(), 3);
    EXPECT_TRUE(controle->hasFocus());
    controle->end(false);
    Digita(controle, "5");
    EXPECT_EQ(controle->text(), ",5");
    Sai();
    EXPECT_DOUBLE_EQ(Campo().toDouble(), 0.5);
    EXPECT_EQ(controle->text(), "0,50");
    EXPECT_EQ(dialogs->shown().size(), 1u);
}

TEST_F(DBEditNumeroTest, WithoutDataSourceOrOnATextFieldNothingIsWritten) {
    controle->SetMascaraEdicao("##0.00");
    Entra();
    Digita(controle, "1234");
    EXPECT_EQ(controle->text(), "123");
    Sai();
    EXPECT_EQ(controle->text(), "123,00");

    Liga("##0.00", 1.0, "NOME");
    EXPECT_EQ(controle->text(), "A");
    Entra();
    Digita(controle, QString(kTodos) + "12");
    Sai();
    EXPECT_EQ(dados->State(), dal::dsBrowse);
    EXPECT_EQ(dados->FieldByName("NOME")->AsString(), "A");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(DBEditNumeroTest, CalculatorPutsTheRecordInEditModeFirst) {
    Liga("##0.00", 10.0);
    Entra();
    NaCalculadora("*3=");
    CtrlCtrl();
    EXPECT_EQ(dados->State(), dal::dsEdit);
    EXPECT_EQ(controle->text(), "30");
    Sai();
    EXPECT_DOUBLE_EQ(Campo().toDouble(), 30);
    // Above the mask's largest value: "Número inválido!" and the edit is cleared.
    Entra();
    NaCalculadora("C1000");
    CtrlCtrl();
    EXPECT_EQ(dialogs->texts(), QStringList{"Número inválido!"});
    EXPECT_EQ(controle->text(), "");
    EXPECT_EQ(controle->QtdVezesTeclaCtrl(), 0);
    Sai();
    EXPECT_TRUE(Campo().isNull());
}

} // namespace
