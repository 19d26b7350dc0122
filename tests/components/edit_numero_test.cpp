// The plain numeric edit and the calculator, driven as a user would: typing key by key, leaving the control,
// Ctrl pressed twice; the tables run under the C and the Brazilian process locale.

#include "components/edit_numero.h"
#include "tests/components/numeric_fixture.h"

using namespace numtest;

namespace {

using EditNumeroTest = JanelaComControle<TEditNumero>;

TEST(MascaraNumeroTest, PartsCapacitiesLargestValueAndTheNumericTest) {
    const struct {
        const char* mascara;
        const char* inteira;
        const char* decimal;
        int capInteira, capDecimal;
        const char* maior;
    } mascaras[] = {
        {"##0.00", "##0", "00", 3, 2, "999,99"},
        {"#,##0.000", "#,##0", "000", 4, 3, "9999,999"},
        {"#0:00", "#0", "00", 2, 2, "99:99"},
        {".00", ".00", "", 2, 0, ",99"}, // a "." in the first position does not split
        {"0.############", "0", "##########", 1, 10, "9,999999999999"},
        {",0.##", "############0", "", 13, 0, "9999999999999"}, // normalised
        {"", "", "", 0, 0, ""},
    };
    for (const auto& m : mascaras) {
        SCOPED_TRACE(m.mascara);
        const mascara_numero::Partes p = mascara_numero::Divide(mascara_numero::Normaliza(m.mascara));
        EXPECT_EQ(p.inteira, m.inteira);
        EXPECT_EQ(p.decimal, m.decimal);
        EXPECT_EQ(p.capacidadeInteira, m.capInteira);
        EXPECT_EQ(p.capacidadeDecimal, m.capDecimal);
        EXPECT_EQ(mascara_numero::MaiorValor(m.mascara), m.maior);
    }
    for (const char* sim : {"12", " -3,5 ", "1.234,5", "12-3", "-", ",", "1,2,3"})
        EXPECT_TRUE(mascara_numero::EhNumerico(sim)) << sim;
    for (const char* nao : {"", "  ", "12a", "1 2", "+5", "1e3"})
        EXPECT_FALSE(mascara_numero::EhNumerico(nao)) << nao;
}

TEST_F(EditNumeroTest, TypingIsShapedByTheMaskAndLeavingFormats) {
    struct Caso {
        const char* mascara;
        QString teclas;
        const char* durante; // the text before leaving (null: not checked)
        const char* texto;   // after leaving
        double valor;
    } casos[] = {
        {"##0.00", "1234", "123", "123,00", 123},          // integer capacity 3
        {"##0.00", "12,345", "12,34", "12,34", 12.34},     // decimal capacity 2
        {"##0.00", "12,5", "12,5", "12,50", 12.5},
        {"##0.00", "123,4", "123,4", "123,40", 123.4},     // "," right after the integer capacity
        {"##0.00", "12,3\x02" "45", "412,3", "412,30", 412.3}, // "," pushed beyond capacity + 1
        {",0.##", "12,5", "125", "125", 125},               // normalised: no decimals, no ","
        {"0", "7,", "7", "7", 7},
        {"##0.00", "12-", "12,00", "12,00", 12},          // a late "-": taken back, formatted by the mask
        {"##0.00", "1-2", "1,00", "1,00", 1},
        {"##0.00", "-5", "-5", "-5,00", -5},
        {"##0", "-123", "-12", "-12", -12},                // "-" counts in the capacity
        {"##0.00", "1a2", "12", "12,00", 12},              // letters refused one by one
        {"##0.00", "12\b3", "13", "13,00", 13},
        {"#,##0.00", "1234,5", "1234,5", "1.234,50", 1234.5},
        {"#0:00", "1230", "12", "12", 12},                 // ":" mask: digits only, not formatted
        {"", "-12", "-12", "-12", -12},                    // no mask: not formatted, Value follows the text
        {"", "1,5", "15", "15", 15},
        {"##0.00", ",", ",", "", 0},                       // does not convert: emptied
        {"##0.00", "-", "-", "", 0},
    };
    EmCadaLocale([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.mascara) + " / " + c.teclas.toStdString());
            controle->SetMascaraEdicao(c.mascara);
            controle->SetText(QString());
            Entra();
            Digita(controle, c.teclas);
            if (c.durante) {
                EXPECT_EQ(controle->text(), c.durante);
            }
            Sai();
            EXPECT_EQ(controle->text(), c.texto);
            EXPECT_DOUBLE_EQ(controle->Value(), c.valor);
        }
    });
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(EditNumeroTest, TextAndValueWriters) {
    struct Caso {
        const char* mascara;
        QString texto; // written through Text (null: Value is written)
        double valor;  // written through Value
        const char* mostrado;
        double lido;
    } casos[] = {
        {"##0.00", "1.234,5", 0, "1234,50", 1234.5},
        {"#,##0.00", "1234,5", 0, "1.234,50", 1234.5},
        {",0.##", "12,7", 0, "13", 12.7}, // Value keeps the number read, the edit shows it by the mask
        {"##0.00", "abc", 0, "", 0},
        {"##0.00", "12-3", 0, "", 0}, // numeric by the test, but not a number
        {"##0.00", "--5", 0, "", 0},
        {"##0.00", "", 0, "", 0},
        {"##0.00", QString(), 2.675, "2,68", 2.68},
        {"#,##0.00", QString(), -1234.5, "-1.234,50", -1234.5},
        {"0", QString(), 42, "42", 42},
    };
    EmCadaLocale([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.mascara) + " / " + c.texto.toStdString());
            controle->SetMascaraEdicao(c.mascara);
            controle->SetValue(99); // something to be replaced
            if (c.texto.isNull())
                controle->setProperty("Value", c.valor);
            else
                controle->setProperty("Text", c.texto);
            EXPECT_EQ(controle->property("Text").toString(), c.mostrado);
            EXPECT_DOUBLE_EQ(controle->property("Value").toDouble(), c.lido);
        }
    });
}

TEST_F(EditNumeroTest, HugeNumbersKeepTheRuntimeFormatWithoutExponent) {
    controle->SetMascaraEdicao("##0.00");
    controle->SetText("12345678901234567890");
    // Fifteen significant digits, as the runtime writes numbers.
    EXPECT_EQ(controle->text(), "12345678901234600000,00");
    EXPECT_DOUBLE_EQ(controle->Value(), 12345678901234567890.0);
    controle->SetValue(1e22);
    EXPECT_EQ(controle->text(), "10000000000000000000000,00");
}

TEST_F(EditNumeroTest, ValorFloatReadsTheText) {
    const struct {
        const char* texto;
        double valor;
    } casos[] = {{"1.234,56", 1234.56}, {"  -3,5 ", -3.5}, {"", 0}, {"12a", 0}, {"1,2,3", 0}, {"7", 7}};
    EmCadaLocale([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.texto);
            controle->QLineEdit::setText(c.texto);
            EXPECT_DOUBLE_EQ(controle->ValorFloat(), c.valor);
        }
    });
}

TEST_F(EditNumeroTest, PastedTextIsRefusedCharacterByCharacter) {
    controle->SetMascaraEdicao("####0.00");
    Entra();
    controle->insert("1a2b");
    gridtest::Processa();
    // Each refusal takes the character before the cursor, until only what fits is left.
    EXPECT_EQ(controle->text(), "1");
    controle->insert("--3");
    gridtest::Processa();
    EXPECT_EQ(controle->text(), "");
    EXPECT_DOUBLE_EQ(controle->Value(), 0);
}

TEST_F(EditNumeroTest, RefusalGoesToTheEditThatRefusedEvenWhenTheFocusMoved) {
    controle->SetMascaraEdicao("##0");
    Entra();
    Digita(controle, "12");
    outro->setText("abc");
    // The fourth character is refused; the focus moves on before the Backspace would have arrived.
    QTest::keyClick(controle, '3');
    QTest::keyClick(controle, '4');
    outro->setFocus();
    gridtest::Processa();
    EXPECT_EQ(outro->text(), "abc");
    EXPECT_EQ(controle->text(), "123");
    EXPECT_DOUBLE_EQ(controle->Value(), 123);
}

// --- the calculator -------------------------------------------------------------------------------------------

TEST_F(EditNumeroTest, CtrlTwiceOpensTheCalculatorAndTheMaskLimitsItsResult) {
    struct Caso {
        const char* teclas;
        bool ok;
        const char* texto;
        bool invalido;
    } casos[] = {
        {"C1500", true, "", true},   // above 999: "Número inválido!" and the edit is cleared
        {"C150", true, "150", false},
        {"C10/4", true, "3", false}, // the result shown by the mask (2,5 rounds to 3)
        {"C77", false, "42", false}, // cancelled: nothing changes
    };
    controle->SetMascaraEdicao("##0");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        dialogs->clear();
        controle->SetValue(42);
        Entra();
        NaCalculadora(c.teclas, c.ok);
        CtrlCtrl();
        EXPECT_EQ(controle->text(), c.texto);
        EXPECT_EQ(controle->QtdVezesTeclaCtrl(), 0);
        EXPECT_EQ(controle->CalculadoraAberta(), nullptr);
        EXPECT_EQ(dialogs->texts(), c.invalido ? QStringList{"Número inválido!"} : QStringList());
    }
    EXPECT_EQ(abertas, 4);
    // The calculator opens on the edit's value.
    controle->SetValue(40);
    QTimer::singleShot(0, [this] {
        auto* d = qobject_cast<TCalculadoraDialogo*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Calculadora->Display(), "40");
        Aperta(d->Calculadora, "+2=");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    CtrlCtrl();
    EXPECT_EQ(controle->text(), "42");
    EXPECT_DOUBLE_EQ(controle->Value(), 42);
}

TEST_F(EditNumeroTest, AnotherKeyBetweenTheCtrlsOpensNothing) {
    int abertas = 0;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++abertas;
            d->reject();
        }
    });
    vigia.start(0);
    controle->SetMascaraEdicao("##0");
    Entra();
    QTest::keyClick(controle, Qt::Key_Control);
    QTest::keyClick(controle, Qt::Key_Shift);
    QTest::keyClick(controle, Qt::Key_Control);
    gridtest::Processa();
    EXPECT_EQ(abertas, 0);
    EXPECT_EQ(controle->QtdVezesTeclaCtrl(), 1);
    QTest::keyClick(controle, '5');
    QTest::keyClick(controle, Qt::Key_Control);
    gridtest::Processa();
    EXPECT_EQ(abertas, 0);
    EXPECT_EQ(controle->text(), "5");
}

TEST(CalculadoraTest, KeySequences) {
    struct Caso {
        const char* teclas;
        const char* visor;
        double valor;
    } casos[] = {
        {"12+3=", "15", 15},
        {"2+3*4=", "20", 20}, // one operation after the other
        {"10/4=", "2,5", 2.5},
        {"1,5*2=", "3", 3},
        {"0,1+0,2=", "0,3", 0.3},
        {"3-5=", "-2", -2},
        {"200+10%=", "220", 220},
        {"200*10%=", "20", 20},
        {"5S", "-5", -5},
        {"5SS", "5", 5},
        {"123\b", "12", 12},
        {"12+\b", "12", 12}, // nothing typed yet to take back
        {"7=", "7", 7},
        {"9/0=", "Error", 0},
        {"9/0=5+1=", "Error", 0}, // the error state takes nothing but Clear
        {"9/0=C4", "4", 4},
        {"1,,5", "1,5", 1.5},
    };
    EmCadaLocale([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.teclas);
            TCalculadora calc;
            for (const char* k = c.teclas; *k; ++k)
                calc.Tecla(QLatin1Char(*k));
            EXPECT_EQ(calc.Display(), c.visor);
            EXPECT_DOUBLE_EQ(calc.Value(), c.valor);
            EXPECT_EQ(calc.Erro(), QString(c.visor) == TCalculadora::TextoErro);
        }
    });
    // The keyboard: Enter gives "=" and finishes with the value, Escape finishes without it.
    TCalculadora calc;
    QList<bool> fim;
    QObject::connect(&calc, &TCalculadora::Concluido, [&](bool aceito) { fim << aceito; });
    QTest::keyClicks(&calc, "12*3");
    QTest::keyClick(&calc, Qt::Key_Return);
    EXPECT_EQ(calc.Display(), "36");
    QTest::keyClick(&calc, Qt::Key_Escape);
    EXPECT_EQ(fim, (QList<bool>{true, false}));
}

} // namespace
