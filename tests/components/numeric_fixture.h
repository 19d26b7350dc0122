#pragma once

// What the tests of the numeric edits, the currency edit and the calculator share: a window with the control
// under test and a second edit to move the focus to, typing one key at a time (refused characters come back
// as posted Backspaces), and running a table under the C and the Brazilian process locale.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "components/calculadora.h"
#include "tests/components/grid_fixture.h"
#include "tests/support/brazilian_locale.h"
#include "tests/support/qt_print.h"

namespace numtest {

// Special keys inside a typed text.
constexpr char kEsc = '\x1b';
constexpr char kDel = '\x7f';
constexpr char kHome = '\x02';
constexpr char kTodos = '\x01'; // selects the whole text

// Types the text key by key, letting each key's consequences (posted keys) run before the next one.
inline void Digita(QWidget* w, const QString& teclas) {
    for (const QChar c : teclas) {
        switch (c.unicode()) {
        case '\b': QTest::keyClick(w, Qt::Key_Backspace); break;
        case kEsc: QTest::keyClick(w, Qt::Key_Escape); break;
        case kDel: QTest::keyClick(w, Qt::Key_Delete); break;
        case kHome: QTest::keyClick(w, Qt::Key_Home); break;
        case kTodos:
            if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
            break;
        default: QTest::keyClick(w, c.toLatin1()); break;
        }
        gridtest::Processa();
    }
}

// Runs the body under the C locale, then under a Brazilian one (the system's pt_BR.UTF-8 when installed).
inline void EmCadaLocale(const std::function<void()>& corpo) {
    for (const bool brasileiro : {false, true}) {
        SCOPED_TRACE(brasileiro ? "locale pt_BR" : "locale C");
        if (brasileiro)
            testsupport::AplicaLocaleBrasileiro();
        else
            testsupport::AplicaLocaleC();
        corpo();
    }
    testsupport::AplicaLocaleC();
}

// Presses the calculator's buttons by their keys ("12+3="); 'S' is the sign, 'C' clear, '\b' backspace.
inline void Aperta(TCalculadora* calc, const QString& teclas) {
    static const QHash<QChar, QString> nomes{
        {'+', "btnSoma"},  {'-', "btnSubtracao"},  {'*', "btnMultiplicacao"}, {'/', "btnDivisao"},
        {'=', "btnIgual"}, {'%', "btnPercentual"}, {'S', "btnSinal"},         {'C', "btnLimpa"},
        {'\b', "btnApaga"}, {',', "btnVirgula"},
    };
    for (const QChar c : teclas) {
        const QString nome = c.isDigit() ? QStringLiteral("btn") + c : nomes.value(c);
        auto* b = calc->findChild<QPushButton*>(nome);
        ASSERT_NE(b, nullptr) << nome.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

// A window with the control under test above a plain edit that takes the focus away.
template <class Controle> class JanelaComControle : public ::testing::Test {
protected:
    void SetUp() override {
        auto* l = new QVBoxLayout(&janela);
        controle = new Controle(&janela);
        outro = new QLineEdit(&janela);
        outro->setObjectName("outro");
        l->addWidget(controle);
        l->addWidget(outro);
        janela.show();
        janela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
    void Entra() {
        controle->setFocus(Qt::TabFocusReason);
        gridtest::Processa();
    }
    void Sai() {
        outro->setFocus(Qt::TabFocusReason);
        gridtest::Processa();
    }
    // Once the modal calculator is open: presses `teclas` then OK (or Cancel when `ok` is false).
    void NaCalculadora(const QString& teclas, bool ok = true) {
        QTimer::singleShot(0, [this, teclas, ok] {
            auto* d = qobject_cast<TCalculadoraDialogo*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no calculator open";
                return;
            }
            abertas++;
            Aperta(d->Calculadora, teclas);
            QTest::mouseClick(ok ? d->btnOK : d->btnCancelar, Qt::LeftButton);
        });
    }

    // Ctrl pressed twice; the window is active again once the calculator has closed.
    void CtrlCtrl() {
        QTest::keyClick(controle, Qt::Key_Control);
        QTest::keyClick(controle, Qt::Key_Control);
        janela.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&janela));
        gridtest::Processa();
    }

    QWidget janela;
    Controle* controle = nullptr;
    QLineEdit* outro = nullptr;
    int abertas = 0;
    ui::ScriptedDialogsGuard dialogs;
};

} // namespace numtest
