/*
 * A date edit that keeps only a day count in FDate, with 0 meaning no date, and shows it through
 * the "dd/mm/yyyy" mask. ParseText reads the typed text. A text that does not convert goes to
 * PedeErroConversao, which either lets the error through or supplies the date to show.
 */
#include "components/date_picker.h"

#include <QLineEdit>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

TDatePicker::TDatePicker(QWidget* AOwner) : TCustomDatePicker(AOwner) {
    SetMascara(QStringLiteral("99/99/9999;_"));
    SetDate(rtl::Date());
}

void TDatePicker::SetDate(rtl::TDateTime Value) {
    // rtl::Int drops the time fraction, so 45000.75 becomes day 45000.
    FDate = rtl::Int(Value);
    FEdit->setText(Text());
}

QString TDatePicker::Text() const {
    return FDate == 0 ? QString() : rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), FDate);
}

void TDatePicker::SetText(const QString& Value) {
    rtl::TDateTime lida = 0;
    if (Value.isEmpty())
        FDate = 0;
    else if (rtl::TryStrToDate(Value, lida))
        FDate = rtl::Int(lida);
    FEdit->setText(Value);
}

void TDatePicker::ParseText() {
    const QString texto = TextoDigitado();
    // The mask with every position blank counts as no date.
    if (texto.isEmpty() || texto == QLatin1String("  /  /    ")) {
        FDate = 0;
    } else {
        try {
            FDate = rtl::Int(rtl::StrToDate(texto));
        } catch (const rtl::EConvertError&) {
            rtl::TDateTime data = FDate;
            // PedeErroConversao may change data. When it returns true the date is cleared and the
            // conversion error rethrown; otherwise data is shown, which is the previous date
            // unless it was changed.
            if (PedeErroConversao(texto, data, false)) {
                FDate = 0;
                throw;
            }
            SetDate(data);
        }
    }
    // Runs only when no exception escaped.
    Change();
}

void TDatePicker::FechaPopup(rtl::TDateTime Data) {
    SetDate(Data);
    FEdit->setFocus();
}
