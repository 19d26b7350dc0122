#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/data/data_types.h"
#include "platform/rtl/date_time.h"

namespace dal {

// One column of a data set (or a calculated or lookup value). Values are read from and written to the
// data set's current record; a field has no value of its own.
class TField {
public:
    TField(TDataSet* dataSet, const QString& fieldName, TFieldType dataType, int size = 0, TFieldKind kind = fkData);

    TDataSet* DataSet() const { return dataSet_; }

    QString FieldName;
    QString Name; // component name, for fields made as components of their own (empty otherwise)
    TFieldType DataType;
    int Size;
    int Precision = 0;
    TFieldKind FieldKind;
    bool Required = false;
    bool ReadOnly = false;
    bool Visible = true;
    int DisplayWidth = 0;
    QString DisplayFormat; // numbers: FormatFloat; dates: FormatDateTime
    QString EditMask;
    QString ConstraintErrorMessage; // shown when a constraint fails; report screens also use it to mark fields
    TProviderFlags ProviderFlags = TProviderFlags(pfInUpdate | pfInWhere);
    // Lookup fields: the value of LookupResultField of the LookupDataSet record whose LookupKeyFields
    // equal this data set's KeyFields (names separated by ";").
    TDataSet* LookupDataSet = nullptr;
    QString LookupKeyFields;
    QString LookupResultField;
    QString KeyFields;
    TFieldNotifyEvent OnChange;
    // Gives the text shown for the field in place of its formatted value (DisplayText true for display).
    TFieldGetTextEvent OnGetText;

    QString DisplayLabel() const { return displayLabel_.isEmpty() ? FieldName : displayLabel_; }
    void SetDisplayLabel(const QString& label) { displayLabel_ = label; }
    int Index() const;   // position in the data set's field list
    int FieldNo() const; // 1-based column of a data field, 0 for others
    bool IsBlob() const { return IsBlobType(DataType); }
    QString ClassName() const { return FieldClassName(DataType); }
    bool Calculated() const { return FieldKind == fkCalculated; }
    bool Lookup() const { return FieldKind == fkLookup; }

    QVariant Value() const;
    void SetValue(const QVariant& v);
    QVariant OldValue() const; // the value as loaded (null for a new record)
    QVariant NewValue() const { return Value(); }
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    void SetAsString(const QString& v);
    int AsInteger() const;
    void SetAsInteger(int v);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v);
    double AsFloat() const;
    void SetAsFloat(double v);
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double v) { SetAsFloat(v); }
    rtl::TDateTime AsDateTime() const;
    void SetAsDateTime(rtl::TDateTime v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    QByteArray AsBytes() const;

    // The text a grid shows: the get-text event when there is one, else DisplayFormat applied when there is one.
    QString DisplayText() const;
    QString DisplayTextOf(const QVariant& value) const; // a value of this field, as DisplayText shows it

private:
    friend class TDataSet;
    TDataSet* dataSet_;
    QString displayLabel_;
    int column_ = -1;   // data fields: column of the stored row
    int calcSlot_ = -1; // calculated and lookup fields: slot of the calculated values
    bool persistent_ = false;
};

// The fields of a data set in display order, found by name with letter case ignored.
class TFields {
public:
    int Count() const { return int(items_.size()); }
    TField* operator[](int i) const { return items_.at(size_t(i)).get(); }
    TField* Fields(int i) const { return items_.at(size_t(i)).get(); }
    TField* FindField(const QString& name) const;
    int IndexOf(const TField* f) const;

private:
    friend class TDataSet;
    void Add(std::unique_ptr<TField> f);
    void Rebuild(); // after reordering or removal
    std::vector<std::unique_ptr<TField>> items_;
    QHash<QString, TField*> byName_;
};

} // namespace dal
