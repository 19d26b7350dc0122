// The date pickers driven as a user would: typing into the masked edit, leaving the control, the calendar
// button and its pop-up, and the data-aware picker's field.

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/calendario.h"
#include "components/data_source.h"
#include "components/date_picker.h"
#include "components/db_date_picker.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/sysutils.h"
#include "tests/components/grid_fixture.h"

using rtl::EncodeDate;
using rtl::EncodeTime;

namespace {

// A window with the picker under test and a second edit to move the focus to.
template <class Picker> class PickerTest : public ::testing::Test {
protected:
    // Builds a window holding the picker and a second edit, then waits until it is the active
    // window, since leaving the picker and typing into it depend on it having focus; if the window
    // never becomes active, the test stops here.
    void SetUp() override {
        // The layout, the picker and the edit are all children of janela, so Qt deletes them with
        // the fixture and the test never deletes them itself.
        auto* l = new QVBoxLayout(&janela);
        picker = new Picker(&janela);
        outro = new QLineEdit(&janela);
        l->addWidget(picker);
        l->addWidget(outro);
        janela.show();
        janela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
    // Types over the edit's whole text, then leaves the control.
    void DigitaESai(const QString& texto) {
        // Select all and Delete leave only the empty mask, and home puts the cursor at its first
        // slot, so the typed digits fill it from the start. For example, "05032016" becomes
        // 05/03/2016.
        picker->SetFocus();
        picker->FEdit->selectAll();
        QTest::keyClick(picker->FEdit, Qt::Key_Delete);
        picker->FEdit->home(false);
        QTest::keyClicks(picker->FEdit, texto);
        // Moving the focus to the other edit is what makes the picker read its text; the events
        // are processed so that reading is done before the caller checks the date.
        outro->setFocus();
        gridtest::Processa();
    }
    QWidget janela;
    Picker* picker = nullptr;
    QLineEdit* outro = nullptr;
    // Records the dialogs the picker shows instead of displaying them; the tests read them back
    // with shown() and empty them with clear().
    ui::ScriptedDialogsGuard dialogs;
};

using DatePickerTest = PickerTest<TDatePicker>;
using DBDatePickerTest = PickerTest<TDBDatePicker>;

TEST_F(DatePickerTest, DateKeepsTheDayAndTextReadsItBack) {
    // The time part is dropped: 10/05/2021 at 14:30 reads back as the bare day.
    picker->SetDate(EncodeDate(2021, 5, 10) + EncodeTime(14, 30, 0, 0));
    EXPECT_EQ(picker->Date(), EncodeDate(2021, 5, 10));
    EXPECT_EQ(picker->Text(), "10/05/2021");
    EXPECT_EQ(picker->EditText(), "10/05/2021");
    // After Clear the date is 0 and Text is empty, but the edit keeps its blank mask.
    picker->Clear();
    EXPECT_EQ(picker->Date(), 0);
    EXPECT_EQ(picker->Text(), "");
    EXPECT_EQ(picker->EditText(), "__/__/____");
    // A text that is no date leaves the date as it was; the edit shows what was given.
    picker->SetText("01/03/2022");
    EXPECT_EQ(picker->Date(), EncodeDate(2022, 3, 1));
    picker->SetText("31/02/2022");
    EXPECT_EQ(picker->Date(), EncodeDate(2022, 3, 1));
    EXPECT_EQ(picker->EditText(), "31/02/2022");
    // The saved report filters reach the date by the property's name.
    picker->setProperty("Date", EncodeDate(2020, 1, 2));
    EXPECT_EQ(picker->property("Text").toString(), "02/01/2020");
}

TEST_F(DatePickerTest, StartsOnTodayFromTheClock) {
    // The clock is fixed only while relogio lives. A leap day at 23:59 shows that the new picker
    // takes its day from this clock.
    rtl::ScopedClock relogio(QDateTime(QDate(2024, 2, 29), QTime(23, 59)));
    TDatePicker novo;
    EXPECT_EQ(novo.Text(), "29/02/2024");
}

TEST_F(DatePickerTest, TypedTextIsReadOnLeavingAndOnEnter) {
    int mudancas = 0;
    // The count is only checked to be above zero, so the test does not fix how many times OnChange
    // runs while typing.
    picker->OnChange = [&](QObject* s) {
        EXPECT_EQ(s, picker);
        ++mudancas;
    };
    DigitaESai("05032016");
    EXPECT_EQ(picker->Date(), EncodeDate(2016, 3, 5));
    EXPECT_GT(mudancas, 0);

    // Enter without Shift reads the text too, and the key goes on to OnKeyDown with the picker as sender.
    int teclas = 0;
    picker->OnKeyDown = [&](QObject* s, int& key, Qt::KeyboardModifiers) {
        EXPECT_EQ(s, picker);
        if (key == Qt::Key_Return) ++teclas;
    };
    picker->SetFocus();
    picker->FEdit->selectAll();
    // Here the typed digits replace the selected text, and the picker keeps the focus; only Return
    // makes it read them.
    QTest::keyClicks(picker->FEdit, "07082019");
    QTest::keyClick(picker->FEdit, Qt::Key_Return);
    EXPECT_EQ(picker->Date(), EncodeDate(2019, 8, 7));
    EXPECT_EQ(teclas, 1);

    // Nothing typed: no date.
    DigitaESai("");
    EXPECT_EQ(picker->Date(), 0);
    // An empty text clears the date without showing any dialog.
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(DatePickerTest, InvalidTypedDateKeepsThePreviousOneUnlessTheHandlerAsks) {
    picker->SetDate(EncodeDate(2020, 1, 15));
    // With no handler, the invalid 31/02/2020 is dropped: the date stays 15/01/2020, the edit
    // shows it again, and no dialog appears.
    DigitaESai("31022020");
    EXPECT_EQ(picker->Date(), EncodeDate(2020, 1, 15));
    EXPECT_EQ(picker->EditText(), "15/01/2020");
    EXPECT_TRUE(dialogs->shown().empty());

    // The handler receives the text and the previous date and may give another one.
    picker->OnDateConvertError = [](QObject*, const QString& texto, rtl::TDateTime& data, bool& raise) {
        EXPECT_EQ(texto, "31/02/2020");
        EXPECT_EQ(data, EncodeDate(2020, 1, 15));
        // On the plain picker, raise comes in false; the data-aware picker below passes it in
        // true.
        EXPECT_FALSE(raise);
        data = EncodeDate(2020, 2, 29);
    };
    DigitaESai("31022020");
    EXPECT_EQ(picker->Date(), EncodeDate(2020, 2, 29));
    EXPECT_EQ(picker->EditText(), "29/02/2020");

    // Asked for, the error is raised: the date becomes 0 and the error dialog shows the conversion error.
    picker->OnDateConvertError = [](QObject*, const QString&, rtl::TDateTime&, bool& raise) { raise = true; };
    DigitaESai("31022020");
    EXPECT_EQ(picker->Date(), 0);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].text, "'31/02/2020' is not a valid date");
    // While the edit still holds the invalid text and the handler sets raise, calling ParseText
    // directly throws the conversion error.
    EXPECT_THROW(picker->ParseText(), rtl::EConvertError);
}

TEST_F(DatePickerTest, DoubleClickOnTheEditGivesToday) {
    rtl::ScopedClock relogio(QDateTime(QDate(2023, 7, 4), QTime(10, 0)));
    picker->SetDate(EncodeDate(2000, 1, 1));
    // A double click replaces 01/01/2000 with the fixed clock's day, 04/07/2023.
    QTest::mouseDClick(picker->FEdit, Qt::LeftButton);
    EXPECT_EQ(picker->Date(), EncodeDate(2023, 7, 4));
}

TEST_F(DatePickerTest, PopupOpensOnTheDateAndHandsTheChosenDayBack) {
    picker->SetDate(EncodeDate(2021, 5, 10));
    QTest::mouseClick(picker->FButton, Qt::LeftButton);
    TDropDown* popup = picker->FCalendario;
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(popup->Calendario->selectedDate(), QDate(2021, 5, 10));
    // The pop-up opens at the picker's bottom-left corner in screen coordinates, just below it.
    EXPECT_EQ(popup->pos(), picker->mapToGlobal(QPoint(0, picker->height())));

    // A double click on the header leaves it open; one on a day closes it and the picker takes the day.
    auto* dias = popup->Calendario->findChild<QTableView*>();
    // Found by the object name Qt gives the calendar's navigation bar; the click at y 3 lands on
    // the bar itself.
    auto* barra = popup->Calendario->findChild<QWidget*>("qt_calendar_navigationbar");
    QTest::mouseDClick(barra, Qt::LeftButton, {}, QPoint(barra->width() / 2, 3));
    EXPECT_TRUE(popup->isVisible());
    // Row 0 of the day table holds the weekday names, so a double click on column 3 there hits a
    // name, not a day.
    const QRect nomesDosDias = dias->visualRect(dias->model()->index(0, 3));
    QTest::mouseDClick(dias->viewport(), Qt::LeftButton, {}, nomesDosDias.center());
    EXPECT_TRUE(popup->isVisible());

    popup->Calendario->setSelectedDate(QDate(2021, 5, 20));
    const QModelIndex dia = dias->currentIndex();
    // Setting the selected date moves the current index to the 20th, which must lie below the row
    // of names.
    ASSERT_GE(dia.row(), 1);
    QTest::mouseDClick(dias->viewport(), Qt::LeftButton, {}, dias->visualRect(dia).center());
    // Events are processed so that closing the pop-up and handing back the day happen before the
    // checks.
    gridtest::Processa();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->Date(), EncodeDate(2021, 5, 20));
}

// --- the data-aware picker ------------------------------------------------------------------------------------

class DBDatePickerDados : public DBDatePickerTest {
protected:
    // Builds a data set with one record whose DATA holds valor, marking the field read-only when
    // asked, then sets the kind and format and binds the picker to DATA.
    void Liga(TDateTimeKind tipo, TTimeFormat formato, const QVariant& valor, bool somenteLeitura = false) {
        dados = gridtest::Dados(&dono, {{"DATA", dal::ftDateTime}, {"NOME", dal::ftString, 10}}, {{valor, "A"}});
        dados->FieldByName("DATA")->ReadOnly = somenteLeitura;
        fonte.SetDataSet(dados);
        picker->SetKind(tipo);
        picker->SetTimeFormat(formato);
        picker->SetDataField("DATA");
        picker->SetDataSource(&fonte);
    }
    // Reads the bound field as it stands in the record, independently of what the picker shows.
    rtl::TDateTime Campo() const { return dados->FieldByName("DATA")->AsDateTime(); }

    QObject dono;
    TDataSource fonte;
    dal::TClientDataSet* dados = nullptr;
};

TEST_F(DBDatePickerDados, ShowsTheFieldByKind) {
    const QVariant valor = rtl::ToQDateTime(EncodeDate(2021, 5, 10) + EncodeTime(14, 30, 15, 0));
    struct Caso {
        TDateTimeKind tipo;
        TTimeFormat formato;
        const char* texto;
        bool botao;
    } casos[] = {
        {dtkDate, hhmmss, "10/05/2021", true},
        {dtkDateTime, hhmmss, "10/05/2021 14:30:15", true},
        {dtkDateTime, hhmm, "10/05/2021 14:30", true},
        {dtkTime, hhmmss, "14:30:15", false},
        {dtkTime, hhmm, "14:30", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Unbinding and clearing the edit before each case makes sure the text checked comes only
        // from the new binding.
        picker->SetDataSource(nullptr);
        picker->FEdit->clear();
        Liga(c.tipo, c.formato, valor);
        EXPECT_EQ(picker->EditText(), c.texto);
        // The calendar button shows only for kinds with a day in them; both time-only kinds hide
        // it. Its visibility is checked relative to the picker.
        EXPECT_EQ(picker->FButton->isVisibleTo(picker), c.botao);
        // Showing the field leaves the record in browse; only typing puts it into edit.
        EXPECT_EQ(dados->State(), dal::dsBrowse);
    }
}

TEST_F(DBDatePickerDados, ReadOnlyFieldIsNotCopiedIntoTheEdit) {
    Liga(dtkDate, hhmmss, rtl::ToQDateTime(EncodeDate(2021, 5, 10)), true);
    // A read-only field leaves the edit blank and the date at 0, even though the record holds
    // 10/05/2021.
    EXPECT_EQ(picker->EditText(), "__/__/____");
    EXPECT_EQ(picker->Date(), 0);
}

TEST_F(DBDatePickerDados, TypingEditsTheRecordAndLeavingWritesTheField) {
    Liga(dtkDateTime, hhmm, QVariant());
    // A date with a blank time is stored at midnight.
    DigitaESai("10052021");
    // Typing put the record into edit; Post below commits it before the next round.
    EXPECT_EQ(dados->State(), dal::dsEdit);
    EXPECT_EQ(Campo(), EncodeDate(2021, 5, 10));
    EXPECT_EQ(picker->Date(), EncodeDate(2021, 5, 10));
    dados->Post();

    // The twelve digits fill both the date and the hh:mm part of the mask: 11/05/2021 09:45.
    DigitaESai("110520210945");
    EXPECT_EQ(Campo(), EncodeDate(2021, 5, 11) + EncodeTime(9, 45, 0, 0));
    // Nothing typed clears the field.
    DigitaESai("");
    EXPECT_TRUE(dados->FieldByName("DATA")->IsNull());
    EXPECT_EQ(picker->Date(), 0);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(DBDatePickerDados, InvalidTypedDateRaisesTheConversionError) {
    Liga(dtkDate, hhmmss, rtl::ToQDateTime(EncodeDate(2020, 1, 15)));
    DigitaESai("31022020");
    // Unlike the plain picker, the data-aware one sets the date to 0 and shows an error dialog
    // when no handler stops it.
    EXPECT_EQ(picker->Date(), 0);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].text, "'31/02/2020' is not a valid date");
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    // The field keeps its value until a valid text is left there.
    EXPECT_EQ(Campo(), EncodeDate(2020, 1, 15));

    // The handler may clear RaiseException and give the date to take.
    picker->OnDateConvertError = [](QObject*, const QString&, rtl::TDateTime& data, bool& raise) {
        // Here raise comes in true, so the handler must clear it to take the date it gives.
        EXPECT_TRUE(raise);
        raise = false;
        data = EncodeDate(2020, 2, 29);
    };
    // Empties the dialogs recorded so far, so the check below sees only this round.
    dialogs->clear();
    DigitaESai("31022020");
    EXPECT_EQ(picker->Date(), EncodeDate(2020, 2, 29));
    EXPECT_EQ(picker->EditText(), "29/02/2020");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(DBDatePickerDados, PopupKeepsTheTimeOfDay) {
    Liga(dtkDateTime, hhmm, rtl::ToQDateTime(EncodeDate(2021, 5, 10) + EncodeTime(14, 30, 0, 0)));
    QTest::mouseClick(picker->FButton, Qt::LeftButton);
    ASSERT_TRUE(picker->FCalendario->isVisible());
    EXPECT_EQ(picker->FCalendario->Calendario->selectedDate(), QDate(2021, 5, 10));
    picker->FCalendario->Calendario->setSelectedDate(QDate(2021, 6, 2));
    // Closing the pop-up hands the chosen day back; the 14:30 taken from the field is kept
    // alongside the new day.
    picker->FCalendario->close();
    gridtest::Processa();
    EXPECT_EQ(picker->EditText(), "02/06/2021 14:30");
    EXPECT_EQ(Campo(), EncodeDate(2021, 6, 2) + EncodeTime(14, 30, 0, 0));
}

TEST_F(DBDatePickerDados, FollowsTheRecordAndClears) {
    dados = gridtest::Dados(&dono, {{"DATA", dal::ftDateTime}},
                            {{rtl::ToQDateTime(EncodeDate(2021, 1, 1))}, {rtl::ToQDateTime(EncodeDate(2022, 2, 2))}});
    fonte.SetDataSet(dados);
    picker->SetDataField("DATA");
    picker->SetDataSource(&fonte);
    EXPECT_EQ(picker->EditText(), "01/01/2021");
    // The picker follows the record cursor, showing each record's date as it moves.
    dados->Next();
    EXPECT_EQ(picker->EditText(), "02/02/2022");
    EXPECT_EQ(picker->Date(), EncodeDate(2022, 2, 2));
    // On a bound picker, Clear makes the field null and puts the record into edit.
    picker->Clear();
    EXPECT_TRUE(dados->FieldByName("DATA")->IsNull());
    EXPECT_EQ(dados->State(), dal::dsEdit);
    // Without a field, clearing does nothing.
    TDBDatePicker solto;
    EXPECT_NO_THROW(solto.Clear());
}

} // namespace
