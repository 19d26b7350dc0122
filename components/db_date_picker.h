#pragma once

#include "components/custom_date_picker.h"
#include "components/field_data_link.h"

class TDataSource;
namespace dal {
class TDataSet;
class TField;
} // namespace dal

enum TDateTimeKind { dtkDate, dtkDateTime, dtkTime };
enum TTimeFormat { hhmmss, hhmm };

// A data-aware date, date-and-time or time edit bound to a field through a data source. Typing puts the
// data set into edit mode; leaving the control (or Enter) writes the text to the field, a blank text clears
// it, and a text that is not a date raises the conversion error (the date becomes 0) unless
// OnDateConvertError clears RaiseException. A read-only field is not copied into the edit.
class TDBDatePicker : public TCustomDatePicker {
    Q_OBJECT
    Q_PROPERTY(double Date READ Date WRITE SetDate)
public:
    explicit TDBDatePicker(QWidget* AOwner = nullptr);

    QString DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& Value) { FDataLink->SetFieldName(Value); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }
    // The bound field (null without data source, open data set or a field of that name).
    dal::TField* Field() const { return FDataLink->Field(); }

    rtl::TDateTime Date() const { return FDate; }
    // Takes only a different value; shows it and writes it to the field.
    void SetDate(rtl::TDateTime Value);
    TDateTimeKind Kind() const { return FKind; }
    void SetKind(TDateTimeKind Value);
    TTimeFormat TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(TTimeFormat Value);
    // Clears the bound field (nothing without one).
    void Clear();

    // The edit's change: OnChange, then (unless the text is being set from the field) edit mode.
    void Change() override;
    void ParseText() override;
    // Writes the edit's text to the field (blank texts clear it).
    void UpdateData();

    // The texts taken as blank: nothing typed, in any of the masks.
    static bool TextoEmBranco(const QString& texto);

    bool FTextLocked = false;

protected:
    rtl::TDateTime DataPopup() const override { return FDate; }
    void FechaPopup(rtl::TDateTime Data) override;
    void EditDblClick() override { SetDate(rtl::Now()); }
    void EditKeyUp(int Key) override;

private:
    void DataChange();
    void MostraData();
    // Does the edit show this text already (an empty text: nothing typed).
    bool EditMostra(const QString& texto) const;
    void AjustaMascara();
    // The date-time as this picker shows it (empty for 0).
    QString TextoDe(rtl::TDateTime valor) const;
    void EscreveNoDataSet(const std::function<void()>& escrita);
    rtl::TDateTime LeTexto(const QString& texto) const;

    rtl::TDateTime FDate = 0;
    TDateTimeKind FKind = dtkDate;
    TTimeFormat FTimeFormat = hhmmss;
    TFieldDataLink* FDataLink;
};
