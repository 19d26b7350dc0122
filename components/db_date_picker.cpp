/*
 * Binds a date, date-and-time or time picker to a field through a field data link. DataChange
 * copies the field into the edit with FTextLocked set, so Change does not take that text for
 * typing. Typing, or Change, puts the record into edit mode. ParseText reads the typed text, turns
 * a blank text into a cleared field and writes the value through UpdateData. Every write goes
 * through EscreveNoDataSet, which locks the link so the field's change notice does not run
 * DataChange back over the edit. The mask follows Kind and TimeFormat, and 0 stands for no date
 * throughout.
 */
#include "components/db_date_picker.h"

#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>

#include "components/data_source.h"
#include "platform/data/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {

// Empty time parts written as zeros.
QString PreencheHora(QString texto) {
    // The blank hour-minute pair is replaced first, then any blank part after a colon: "  :  :  "
    // becomes "00:00:  " and then "00:00:00", and "10:30:  " becomes "10:30:00".
    texto.replace(QStringLiteral("  :  "), QStringLiteral("00:00"));
    texto.replace(QStringLiteral(":  "), QStringLiteral(":00"));
    return texto;
}

} // namespace

TDBDatePicker::TDBDatePicker(QWidget* AOwner) : TCustomDatePicker(AOwner), FDataLink(new TFieldDataLink(this)) {
    // The link's change notice runs DataChange whenever the record moves or its values change.
    FDataLink->OnDataChange = [this] { DataChange(); };
    // Sets the mask for the default kind and format and shows FDate, which is 0, as a blank text.
    AjustaMascara();
}

bool TDBDatePicker::TextoEmBranco(const QString& texto) {
    static const QStringList brancos{
        "",
        "  /  /  ",
        "  /  /     :  :  ",
        "  /  /     :  ",
        "  /  /   00:00:00",
        "  /  /   00:00",
        "  /  /    ",
        "  /  /       :  :  ",
        "  /  /       :  ",
        "  /  /     00:00:00",
        "  /  /     00:00",
        "__/__/____",
    };
    // Only an exact match counts, so a partly typed text such as "1_/__/____" is not blank and
    // goes on to conversion.
    return brancos.contains(texto);
}

// --- binding ------------------------------------------------------------------------------------------------

// The record moved or its values changed: the field is shown, unless the change came from this picker.
void TDBDatePicker::DataChange() {
    // setText below fires Change, and FTextLocked keeps that from putting the record into edit
    // mode while the field is only being shown.
    FTextLocked = true;
    dal::TField* f = Field();
    // With no field, a read-only field or a data set that cannot be modified, both the edit and
    // FDate are left as they are.
    if (f && !f->ReadOnly && f->DataSet()->CanModify()) {
        // A null field is taken as 0, which TextoDe turns into an empty text.
        const rtl::TDateTime valor = f->IsNull() ? 0 : f->AsDateTime();
        // FDate and the text are set together, and only when the edit does not already show the
        // value.
        if (!EditMostra(TextoDe(valor))) {
            FDate = valor;
            FEdit->setText(TextoDe(valor));
        }
        FEdit->setModified(false);
    }
    FTextLocked = false;
}

// Runs a write to the data set with the link locked, so that its notices do not come back to the edit; the
// record goes into edit mode first.
void TDBDatePicker::EscreveNoDataSet(const std::function<void()>& escrita) {
    // The rollback restores Locked on leaving, even when the write throws.
    const QScopedValueRollback<bool> trava(FDataLink->Locked, true);
    FDataLink->Edit();
    if (escrita) escrita();
}

void TDBDatePicker::UpdateData() {
    dal::TField* f = Field();
    if (!f) return;
    EscreveNoDataSet([&] {
        const QString texto = TextoDigitado();
        // The blank test runs on the raw text; only a text that is not blank has its empty time
        // parts filled with zeros before conversion.
        if (TextoEmBranco(texto))
            f->Clear();
        else
            f->SetAsDateTime(LeTexto(PreencheHora(texto)));
    });
    FEdit->setModified(true);
}

void TDBDatePicker::Change() {
    TCustomDatePicker::Change();
    // Text put in by DataChange or AjustaMascara is not typing, so it does not start edit mode.
    if (FTextLocked) return;
    EscreveNoDataSet(nullptr);
    FEdit->setModified(true);
}

void TDBDatePicker::EditKeyUp(int Key) {
    // Typing keys put the record into edit mode; navigation and modifier keys do not.
    if (Key < 4000) FDataLink->Edit();
}

// --- value ----------------------------------------------------------------------------------------------------

void TDBDatePicker::SetDate(rtl::TDateTime Value) {
    // Setting the current value again neither redraws the edit nor writes the field.
    if (Value == FDate) return;
    FDate = Value;
    MostraData();
    // 0 clears the field instead of storing a zero date-time.
    if (dal::TField* f = Field()) EscreveNoDataSet([&] { Value == 0 ? f->Clear() : f->SetAsDateTime(Value); });
}

void TDBDatePicker::Clear() {
    if (dal::TField* f = Field()) EscreveNoDataSet([&] { f->Clear(); });
}

void TDBDatePicker::SetKind(TDateTimeKind Value) {
    FKind = Value;
    AjustaMascara();
}

void TDBDatePicker::SetTimeFormat(TTimeFormat Value) {
    FTimeFormat = Value;
    AjustaMascara();
}

void TDBDatePicker::AjustaMascara() {
    // Rows follow TDateTimeKind (date, date-time, time) and columns follow TTimeFormat (hhmmss,
    // hhmm); for dtkDate both columns hold the same mask.
    static const char* const mascaras[3][2] = {
        {"99/99/9999;_", "99/99/9999;_"},
        {"99/99/9999 99:99:99;_", "99/99/9999 99:99;_"},
        {"99:99:99;_", "99:99;_"},
    };
    {
        // The mask change rewrites the text, so Change is kept from entering edit mode.
        const QScopedValueRollback<bool> trava(FTextLocked, true);
        SetMascara(QLatin1String(mascaras[FKind][FTimeFormat]));
    }
    // The button is hidden for a time-only picker.
    FButton->setVisible(FKind != dtkTime);
    MostraData();
}

QString TDBDatePicker::TextoDe(rtl::TDateTime valor) const {
    if (valor == 0) return {};
    const bool segundos = FTimeFormat == hhmmss;
    switch (FKind) {
    case dtkDate:
        return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), valor);
    case dtkDateTime:
        return rtl::FormatDateTime(
            segundos ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : QStringLiteral("dd/mm/yyyy hh:nn"), valor);
    case dtkTime:
        break;
    }
    // A time uses the long time format; with hhmm only its first five characters are kept, so
    // "14:05:30" becomes "14:05".
    const QString hora = rtl::FormatDateTime(rtl::FormatSettings().LongTimeFormat, valor);
    return segundos ? hora : hora.left(5);
}

bool TDBDatePicker::EditMostra(const QString& texto) const {
    // For 0, whose text is empty, any blank mask text counts as already shown.
    return texto.isEmpty() ? TextoEmBranco(TextoDigitado()) : TextoDigitado() == texto;
}

void TDBDatePicker::MostraData() {
    const QString texto = TextoDe(FDate);
    if (!EditMostra(texto)) FEdit->setText(texto);
    const QString preenchido = PreencheHora(TextoDigitado());
    if (preenchido != TextoDigitado()) FEdit->setText(preenchido);
}

rtl::TDateTime TDBDatePicker::LeTexto(const QString& texto) const {
    switch (FKind) {
    case dtkDate:
        return rtl::StrToDate(texto);
    case dtkDateTime:
        return rtl::StrToDateTime(texto);
    case dtkTime:
        break;
    }
    return rtl::StrToTime(texto);
}

void TDBDatePicker::ParseText() {
    QString texto = TextoDigitado();
    // A blank text sets the date to 0, and UpdateData then clears the field.
    if (TextoEmBranco(texto)) {
        FDate = 0;
        UpdateData();
        return;
    }
    // A date-time whose date is typed but whose time is blank (the text from index 10 to 15 is "
    // :  ") gets zero time parts, so it converts as midnight.
    if (FKind == dtkDateTime && texto.mid(10, 6) == QLatin1String("   :  ")) texto = PreencheHora(texto);
    try {
        FDate = LeTexto(texto);
    } catch (const rtl::EConvertError&) {
        rtl::TDateTime data = FDate;
        // The handler gets the last good date and may change it. When it asks to raise, the date
        // becomes 0 and the conversion error goes on to the caller. Otherwise the handler's date
        // is shown and the field is not written.
        if (PedeErroConversao(texto, data, true)) {
            FDate = 0;
            throw;
        }
        FDate = data;
        MostraData();
        return;
    }
    UpdateData();
}

void TDBDatePicker::FechaPopup(rtl::TDateTime Data) {
    rtl::TDateTime lida = 0;
    // The time of day in the edit is kept when the text parses and is otherwise 0, so picking a
    // day while the edit shows 14:30 keeps 14:30.
    const double hora = rtl::TryStrToDateTime(TextoDigitado(), lida) ? rtl::Frac(lida) : 0;
    SetDate(rtl::Int(Data) + hora);
    FEdit->setFocus();
}
