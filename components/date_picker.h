#pragma once

#include "components/custom_date_picker.h"

// A plain date edit with its pop-up calendar: the masked edit "dd/mm/yyyy" and the calendar button. Date
// keeps only the day. A typed text that is not a date keeps the previous date unless OnDateConvertError asks
// for the error (RaiseException).
class TDatePicker : public TCustomDatePicker {
    Q_OBJECT
    // Read and written by name (saved report filters): Date as days since 30/12/1899, 0 for none.
    Q_PROPERTY(double Date READ Date WRITE SetDate)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TDatePicker(QWidget* AOwner = nullptr);

    rtl::TDateTime Date() const { return FDate; }
    // Keeps the day only; shows it "dd/mm/yyyy", or empties the edit for 0.
    void SetDate(rtl::TDateTime Value);
    // "dd/mm/yyyy" of Date, empty for 0.
    QString Text() const;
    // Empty clears the date, a text that reads as a date sets it; the edit shows the text as given.
    void SetText(const QString& Value);
    void Clear() { SetDate(0); }

    void ParseText() override;

    // --- stored only ---
    bool Checked = true;
    bool AllowNoDate = false;
    QObject* TabelaORM = nullptr; // the binding of the form binder
    QString NomeCampo;

protected:
    rtl::TDateTime DataPopup() const override { return FDate; }
    void FechaPopup(rtl::TDateTime Data) override;
    void EditDblClick() override { SetDate(rtl::Date()); }

private:
    rtl::TDateTime FDate = 0;
};
