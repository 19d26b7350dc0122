// The month/year edit driven as a user would: the drop-down opens the month picker (answered from a timer),
// leaving the field checks the text, and the picker is placed against the screen's right and bottom edges.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "components/cal_mes.h"
#include "components/mes_ano_edit.h"
#include "platform/rtl/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/qt_print.h"

namespace {

// Each test gets a window holding the month/year edit above a plain line edit; moving the focus to
// the line edit is what makes the month/year edit leave and check its text.
class MesAnoEditTest : public ::testing::Test {
protected:
    // The window must be active before any test runs, since the focus and exit checks depend on
    // the edit really gaining and losing focus.
    void SetUp() override {
        janela.setGeometry(100, 100, 300, 120);
        auto* l = new QVBoxLayout(&janela);
        edit = new TMesAnoEdit(&janela);
        outro = new QLineEdit(&janela);
        l->addWidget(edit);
        l->addWidget(outro);
        janela.show();
        janela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }

    // Opens the picker with the drop-down and runs the action on it when it shows (it must close it);
    // returns where the picker stood.
    QPoint AbreCom(const std::function<void(TFCalMes*)>& acao) {
        QPoint onde(-1, -1);
        // Queued with zero delay, this runs when the event loop turns inside the modal picker that
        // SetDroppedDown opens; its captured references stay valid because that call returns only
        // once the picker is closed.
        QTimer::singleShot(0, [&] {
            auto* cal = qobject_cast<TFCalMes*>(QApplication::activeModalWidget());
            ASSERT_NE(cal, nullptr);
            EXPECT_TRUE(edit->CalMesAtivo());
            onde = cal->pos();
            acao(cal);
        });
        edit->SetDroppedDown(true);
        // Once the drop-down call has returned, the picker is gone and the edit no longer reports
        // it as active.
        EXPECT_FALSE(edit->CalMesAtivo());
        return onde;
    }
    void Sai(const QString& texto) {
        // The text is set while the edit holds the focus, so the focus move that follows is a real
        // exit; processing events lets its check and any warning run.
        edit->setFocus();
        edit->SetText(texto);
        outro->setFocus();
        QCoreApplication::processEvents();
    }

    // The dialogs outlive the window: closing it takes the focus from the field, which checks its text.
    ui::ScriptedDialogsGuard dialogs;
    // Fixed at 15 March 2024, so a new edit shows 03/2024 and the picker opens on 2024; declared
    // before the window, it is still in force while the window is destroyed.
    rtl::ScopedClock relogio{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    QWidget janela;
    TMesAnoEdit* edit = nullptr;
    QLineEdit* outro = nullptr;
};

TEST_F(MesAnoEditTest, NewControlShowsTheCurrentMonth) {
    EXPECT_EQ(edit->Text(), "03/2024");
    TMesAnoEdit novo;
    EXPECT_EQ(novo.size(), QSize(80, 25));
    EXPECT_EQ(novo.DropDownCount(), 8);
    EXPECT_EQ(novo.ItemHeight(), 16);
    EXPECT_EQ(novo.lineEdit()->maxLength(), 255);
    // A length above 255 is ignored and the line edit keeps 255; a smaller one such as 7 is taken.
    novo.SetMaxLength(300);
    EXPECT_EQ(novo.lineEdit()->maxLength(), 255);
    novo.SetMaxLength(7);
    EXPECT_EQ(novo.lineEdit()->maxLength(), 7);
    EXPECT_EQ(FormataMesAno("05/11/2023"), "11/2023");
}

TEST_F(MesAnoEditTest, PickerMovesTheYearAndTakesTheMonth) {
    AbreCom([](TFCalMes* cal) {
        EXPECT_EQ(cal->windowTitle(), "Calendario");
        EXPECT_EQ(cal->size(), QSize(187, 172));
        EXPECT_EQ(cal->LblAno->text(), "2024");
        EXPECT_EQ(cal->BtnJan->text(), "JAN");
        EXPECT_EQ(cal->BtnDez->text(), "DEZ");
        EXPECT_EQ(cal->BtnMar->toolTip(), "março");
        EXPECT_EQ(cal->BtnProxAno->toolTip(), "Próximo ano");
        EXPECT_EQ(cal->BtnAnoAnt->toolTip(), "Ano anterior");
        EXPECT_EQ(cal->BtnJan->size(), QSize(46, 46));
        QTest::mouseClick(cal->BtnAnoAnt, Qt::LeftButton);
        EXPECT_EQ(cal->LblAno->text(), "2023");
        QTest::mouseClick(cal->BtnNov, Qt::LeftButton);
    });
    EXPECT_EQ(edit->Text(), "11/2023");

    // The picker opens on the year of the text (2023), two calls to the next-year handler take it
    // to 2025, and February gives 02/2025.
    AbreCom([](TFCalMes* cal) {
        EXPECT_EQ(cal->LblAno->text(), "2023");
        cal->BtnProxAnoClick();
        cal->BtnProxAnoClick();
        QTest::mouseClick(cal->BtnFev, Qt::LeftButton);
    });
    EXPECT_EQ(edit->Text(), "02/2025");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MesAnoEditTest, EscapeLeavesTheText) {
    edit->SetText("07/2022");
    AbreCom([](TFCalMes* cal) {
        // The year change made inside the picker is dropped along with the Escape, so the text
        // keeps 2022.
        cal->BtnProxAnoClick();
        QTest::keyClick(cal, Qt::Key_Escape);
    });
    EXPECT_EQ(edit->Text(), "07/2022");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MesAnoEditTest, LeavingWithAnInvalidMonthYearWarnsAndKeepsTheText) {
    // Month 13, a one-digit month, empty text and letters; the list is cleared per text so exactly
    // one warning is counted for each.
    for (const QString& texto : {QString("13/2024"), QString("1/2024"), QString(), QString("ab/cdef")}) {
        dialogs->clear();
        Sai(texto);
        ASSERT_EQ(dialogs->shown().size(), 1u) << texto.toStdString();
        EXPECT_EQ(dialogs->shown()[0].text, "[" + texto + "] não é um Mês/Ano válido.");
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
        EXPECT_EQ(dialogs->shown()[0].buttons, ui::mbOK);
        EXPECT_EQ(edit->Text(), texto);
    }
    dialogs->clear();
    Sai("12/2024");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MesAnoEditTest, OpeningOnATextThatIsNotAMonthYearShowsTheConversionError) {
    edit->SetText("1/2024");
    edit->SetDroppedDown(true); // no picker: the error comes first
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_EQ(dialogs->shown()[0].text, "'1/' is not a valid integer value");
    EXPECT_FALSE(edit->CalMesAtivo());
    EXPECT_EQ(edit->Text(), "1/2024");
}

TEST_F(MesAnoEditTest, TheFocusTheOpenPickerTakesDoesNotValidate) {
    // Counts OnExit calls: activating the picker takes the focus without counting an exit; only
    // the later move to the other edit counts one, and its valid text raises no warning.
    int saidas = 0;
    edit->OnExit = [&](QObject*) { ++saidas; };
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    AbreCom([&](TFCalMes* cal) {
        cal->activateWindow();
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit->hasFocus());
        EXPECT_EQ(saidas, 0);
        cal->reject();
    });
    EXPECT_EQ(saidas, 0);
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_TRUE(edit->hasFocus());
    outro->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(saidas, 1);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MesAnoEditTest, PickerIsPlacedAgainstTheScreenEdges) {
    const QPoint canto = edit->mapToGlobal(QPoint(0, 0));
    struct Caso {
        QRect tela;
        QPoint esperado;
    };
    const int w = 187, h = 172;
    // Near the bottom only 100 pixels remain below the edit, less than the picker's 172, so it
    // goes above; near the right the screen ends 100 pixels past the edit's left, so x is that
    // edge minus the width minus one.
    const Caso casos[] = {
        // room everywhere: below the control, one pixel in
        {QRect(0, 0, 1280, 800), QPoint(canto.x() + 1, canto.y() + edit->height() + 1)},
        // near the bottom edge: above the control
        {QRect(0, 0, 1280, canto.y() + edit->height() + 100), QPoint(canto.x() + 1, canto.y() - h)},
        // near the right edge: shifted left to the edge
        {QRect(0, 0, canto.x() + 100, 800), QPoint(canto.x() + 100 - w - 1, canto.y() + edit->height() + 1)},
    };
    for (const Caso& c : casos) {
        // GeometriaTela sets the screen rectangle the placement is measured against; each picker
        // is rejected at once and only its position is compared.
        edit->GeometriaTela = c.tela;
        EXPECT_EQ(AbreCom([](TFCalMes* cal) { cal->reject(); }), c.esperado)
            << c.tela.width() << "x" << c.tela.height();
    }
}

} // namespace
