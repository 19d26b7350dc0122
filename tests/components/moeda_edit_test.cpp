// The currency edit typed like a cash register, its formats, colours and drop-down calculator, and its
// properties class; the tables run under the C and the Brazilian process locale.

#include "components/moeda_edit.h"
#include "platform/rtl/sysutils.h"
#include "tests/components/numeric_fixture.h"
#include "tests/components/tabela_orm_fixture.h"

using namespace numtest;

namespace {

using MoedaEditTest = JanelaComControle<TcxMoedaEdit>;

// Negative values are shown by a pure red Text palette role.
bool Vermelho(const TcxMoedaEdit* e) {
    return e->palette().color(QPalette::Text) == QColor(Qt::red);
}

// Before any typing: zero with two decimals, and turning the symbol on prefixes both the shown
// text and the edit format with R$.
TEST_F(MoedaEditTest, StartsAtZeroWithTwoDecimalsAlignedRight) {
    EXPECT_EQ(controle->text(), "0,00");
    EXPECT_EQ(controle->Value(), 0);
    EXPECT_TRUE(controle->NegativoVermelho);
    EXPECT_FALSE(controle->AceitaNegativo);
    EXPECT_TRUE(controle->alignment() & Qt::AlignRight);
    EXPECT_EQ(controle->Properties()->DisplayFormat, ",0.00;-,0.00");
    EXPECT_EQ(controle->ActiveProperties(), controle->Properties());
    EXPECT_TRUE(controle->Properties()->ImmediatePost);
    controle->SetMostrarSimboloMoeda(true);
    EXPECT_EQ(controle->text(), "R$ 0,00");
    EXPECT_EQ(controle->Properties()->EditFormat, "R$ ,0.00;R$ -,0.00");
}

TEST_F(MoedaEditTest, CashRegisterTyping) {
    struct Caso {
        bool simbolo;
        bool negativo; // AceitaNegativo
        double inicial;
        QString teclas;
        const char* texto;
        double valor;
        bool vermelho;
    } casos[] = {
        {false, false, 0, "1", "0,01", 0.01, false},
        {false, false, 0, "12", "0,12", 0.12, false},
        {false, false, 0, "123", "1,23", 1.23, false},
        {false, false, 0, "123\b", "0,12", 0.12, false},
        {false, false, 0, "1\b\b\b", "0,00", 0, false},
        {false, true, 1.23, ".", "-1,23", -1.23, true},
        {false, true, -1.23, ".", "1,23", 1.23, false},
        {false, false, 1.23, ".", "1,23", 1.23, false},       // the sign stays without AceitaNegativo
        {false, true, -1.5, "2", "-15,02", -15.02, true},
        {false, false, 1234.56, "7", "12.345,67", 12345.67, false}, // typing over thousands signs
        {false, false, 1234.56, "\b", "123,45", 123.45, false},
        {true, false, 1234.56, "7", "R$ 12.345,67", 12345.67, false},
        {true, true, -1.5, "2", "R$ -15,02", -15.02, true},
        {true, false, 0, "5", "R$ 0,05", 0.05, false},
        {false, false, 12.34, QString(kEsc), "0,00", 0, false},
        {false, false, 12.34, QString(kDel), "0,00", 0, false},
        {false, true, -12.34, QString(kEsc), "0,00", 0, false},
        {false, false, 12.34, QString(kTodos) + "5", "0,05", 0.05, false}, // a digit over everything starts again
        {false, false, 12.34, "abc", "12,34", 12.34, false},   // other characters are taken and dropped
        // 19 characters without the symbol, 22 with it: no more digits, but Backspace still works.
        {false, false, 1234567890123.45, "6", "1.234.567.890.123,45", 1234567890123.45, false},
        {false, false, 1234567890123.45, "\b", "123.456.789.012,34", 123456789012.34, false},
        {false, false, 123456789012.34, "9", "1.234.567.890.123,49", 1234567890123.49, false},
        {true, false, 1234567890123.45, "6", "R$ 1.234.567.890.123,45", 1234567890123.45, false},
        {true, false, 1234567890123.45, "\b", "R$ 123.456.789.012,34", 123456789012.34, false},
    };
    // Both locale passes expect the same texts, so the comma decimal and point thousands hold
    // under the C locale as well.
    EmCadaLocale([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.teclas.toStdString() + " on " + std::to_string(c.inicial) + (c.simbolo ? " R$" : ""));
            controle->SetMostrarSimboloMoeda(c.simbolo);
            controle->AceitaNegativo = c.negativo;
            controle->SetValue(c.inicial);
            Entra();
            // Cursor after the last character with nothing selected; after typing it must still be
            // at the end.
            controle->end(false);
            Digita(controle, c.teclas);
            EXPECT_EQ(controle->text(), c.texto);
            EXPECT_DOUBLE_EQ(controle->Value(), c.valor);
            EXPECT_EQ(Vermelho(controle), c.vermelho);
            EXPECT_EQ(controle->cursorPosition(), controle->text().size());
        }
    });
}

TEST_F(MoedaEditTest, ColourFollowsEveryValueChangeUnlessDisabled) {
    controle->SetValue(-5);
    EXPECT_TRUE(Vermelho(controle));
    controle->SetValue(5);
    EXPECT_FALSE(Vermelho(controle));
    // With NegativoVermelho off a negative value keeps the normal colour, while the minus sign is
    // still shown.
    controle->NegativoVermelho = false;
    controle->SetValue(-5);
    EXPECT_FALSE(Vermelho(controle));
    EXPECT_EQ(controle->text(), "-5,00");
}

TEST_F(MoedaEditTest, ReadOnlyTakesNoKeys) {
    controle->SetValue(7);
    controle->Properties()->ReadOnly = true;
    Entra();
    // Digits, the sign key, Escape, Delete and the '+' that would open the calculator all leave
    // the value and keep the drop-down closed.
    Digita(controle, QString("1.") + kEsc + kDel + "+");
    EXPECT_EQ(controle->text(), "7,00");
    EXPECT_FALSE(controle->DroppedDown());
}

// An operator key opens the calculator with that operation pending on the edit's value, so the
// typed operand and a closing key compute, e.g. 10 + 5 = 15 and 10 * 2,5 = 25. Then 3 - 8 = -5 is
// stored as 5 without AceitaNegativo, division by zero gives 0, and Escape keeps 10.
TEST_F(MoedaEditTest, OperatorKeysDropTheCalculatorDown) {
    struct Caso {
        double inicial;
        bool negativo;
        char operador;
        const char* teclas; // typed into the calculator
        int fim;            // Enter, Escape, or '=' with QuickClose
        const char* texto;
        double valor;
    } casos[] = {
        {10, false, '+', "5", Qt::Key_Return, "15,00", 15},
        {10, false, '*', "2,5", Qt::Key_Return, "25,00", 25},
        {3, false, '-', "8", Qt::Key_Return, "5,00", 5},    // -5 without AceitaNegativo: positive
        {3, true, '-', "8", Qt::Key_Return, "-5,00", -5},
        {10, false, '/', "0", Qt::Key_Return, "0,00", 0},   // the calculator's error: 0
        {10, false, '+', "5", Qt::Key_Escape, "10,00", 10}, // closed without taking the value
        {10, false, '+', "1", '=', "11,00", 11},
    };
    EmCadaLocale([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(1, c.operador) + c.teclas);
            controle->AceitaNegativo = c.negativo;
            // QuickClose is on only for the case that ends on '=', which then closes the drop-down
            // by itself.
            controle->Properties()->QuickClose = c.fim == '=';
            controle->SetValue(c.inicial);
            Entra();
            Digita(controle, QString(c.operador));
            ASSERT_TRUE(controle->DroppedDown());
            TCalculadora* calc = controle->Calculadora()->Calculadora;
            // Under the edit, holding the edit's value and the key that opened it.
            EXPECT_GE(controle->Calculadora()->y(), controle->mapToGlobal(QPoint(0, controle->height())).y());
            Digita(calc, c.teclas);
            if (c.fim == '=')
                Aperta(calc, "=");
            else
                QTest::keyClick(calc, Qt::Key(c.fim));
            gridtest::Processa();
            EXPECT_FALSE(controle->DroppedDown());
            EXPECT_EQ(controle->text(), c.texto);
            EXPECT_DOUBLE_EQ(controle->Value(), c.valor);
            // AutoSelect: the whole text is selected.
            EXPECT_EQ(controle->selectedText(), controle->text());
        }
    });
    // The drop-down button opens it on the value with nothing pending.
    controle->SetValue(4);
    // The edit's first action is its drop-down button; it opens on 4 with no operator waiting, and
    // Escape closes it again.
    controle->actions().first()->trigger();
    ASSERT_TRUE(controle->DroppedDown());
    EXPECT_EQ(controle->Calculadora()->Calculadora->Display(), "4");
    QTest::keyClick(controle->Calculadora()->Calculadora, Qt::Key_Escape);
}

// Typed values are written to the property NomeCampo of the binder's table object.
TEST_F(MoedaEditTest, TypedValuesReachTheBindersTableObject) {
    // The binder is found through its Tabela dynamic property, holding a pointer to the table
    // object; each key writes at once, so after 12345 VALOR holds 123.45 and one more 6 puts the
    // text 1234,56 into TEXTO.
    TabelaTeste tabela;
    QObject binder;
    binder.setProperty("Tabela", QVariant::fromValue<QObject*>(&tabela));
    controle->TabelaORM = &binder;
    controle->NomeCampo = "VALOR";
    Entra();
    Digita(controle, "12345");
    EXPECT_DOUBLE_EQ(tabela.valor, 123.45);
    controle->NomeCampo = "TEXTO";
    Digita(controle, "6");
    EXPECT_EQ(tabela.texto, "1234,56");
    // An unknown property, or no table object in force, is ignored.
    controle->NomeCampo = "NADA";
    // Escape resets to 0 with NADA as the name; then the Tabela property is cleared so the next
    // key has no table to write to.
    Digita(controle, QString(kEsc));
    binder.setProperty("Tabela", QVariant());
    Digita(controle, "1");
    EXPECT_EQ(controle->text(), "0,01");
    // QObject::setProperty adds a dynamic property for a name the class does not declare, so an
    // empty list shows NADA was never written.
    EXPECT_TRUE(tabela.dynamicPropertyNames().isEmpty());
}

TEST_F(MoedaEditTest, TextAndValueByPropertyName) {
    // Text set by property name parses the symbol and thousands separator (1234.5) but shows
    // without R$, the symbol being off; unparsable text such as 12a gives 0.
    controle->setProperty("Text", "R$ 1.234,50");
    EXPECT_DOUBLE_EQ(controle->property("Value").toDouble(), 1234.5);
    EXPECT_EQ(controle->text(), "1.234,50");
    controle->setProperty("Text", "12a");
    EXPECT_DOUBLE_EQ(controle->Value(), 0);
    controle->setProperty("Value", -2.5);
    EXPECT_EQ(controle->property("Text").toString(), "-2,50");
    // A null edit value leaves the text empty, the state the following Backspace starts from.
    controle->SetEditValue(QVariant());
    EXPECT_EQ(controle->text(), "");
    // Nothing left to read: a Backspace on an empty edit gives 0.
    Entra();
    Digita(controle, "\b");
    EXPECT_EQ(controle->text(), "0,00");
}

TEST(CurrencyCalcPropertiesTest, DisplayValues) {
    TcxCurrencyCalcProperties p;
    EXPECT_TRUE(p.DisplayFormatAssigned);
    EXPECT_EQ(p.DisplayFormat, TcxCurrencyCalcProperties::GetDefaultDisplayFormat());
    struct Caso {
        const char* formato;
        int precisao;
        bool cientifico, milhares;
        QVariant valor;
        const char* texto;
    } casos[] = {
        {nullptr, 0, false, false, -1234.5, "-R$ 1.234,50"}, // the runtime's currency format
        {",0.00", 0, false, false, 1234.5, "1.234,50"},
        {"", 0, false, false, QVariant(), ""},
        {"", 0, false, false, 1234.5, "1234,5"},
        {"", 0, false, true, 1234567.25, "1.234.567,25"},
        {"", 3, false, false, 1234.5, "1,23E+03"},
        {"", 4, true, false, 1200.0, "1,2E+03"},
        {"", 0, true, false, 0.5, "5E-01"},
    };
    // With no format given the default prints the runtime's currency; an empty format leaves the
    // text to Precision, ScientificFormat and UseThousandSeparator, e.g. precision 3 turns 1234,5
    // into 1,23E+03 and precision 4 with scientific on prints 1200 as 1,2E+03.
    EmCadaLocale([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto);
            TcxCurrencyCalcProperties q;
            if (c.formato) q.DisplayFormat = c.formato;
            q.Precision = c.precisao;
            q.ScientificFormat = c.cientifico;
            q.UseThousandSeparator = c.milhares;
            QVariant texto;
            q.PrepareDisplayValue(c.valor, texto, false);
            EXPECT_EQ(texto.toString(), c.texto);
        }
    });
    QVariant texto = "R$ 12,3x";
    QString erro;
    bool invalido = false;
    // Text with a stray letter is rejected with Invalid input value; the second call reuses the
    // same out arguments and sets invalido back to false for a well-formed R$ 1.212,30.
    p.ValidateDisplayValue(texto, erro, invalido);
    EXPECT_TRUE(invalido);
    EXPECT_EQ(erro, "Invalid input value");
    texto = "R$ 1.212,30";
    p.ValidateDisplayValue(texto, erro, invalido);
    EXPECT_FALSE(invalido);
}

} // namespace
