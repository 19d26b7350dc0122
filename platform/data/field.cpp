/*
 * Fields hold no values: each getter and setter routes through the owning data set's GetFieldValue
 * or SetFieldValue, which decides which record is read. AsString, AsLargeInt, AsFloat and
 * AsDateTime first ask PlainRow for a stored row that can be read directly and take the typed
 * value from the row store, falling back to converting Value(). TFields keeps fields in order,
 * with an upper-cased name hash for case-insensitive lookup that must be rebuilt whenever items_
 * changes.
 */
#include "platform/data/field.h"

#include "platform/data/dataset.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"

namespace dal {

TField::TField(TDataSet* dataSet, const QString& fieldName, TFieldType dataType, int size, TFieldKind kind)
    : FieldName(fieldName), DataType(dataType), Size(size), FieldKind(kind), dataSet_(dataSet) {}

int TField::Index() const {
    return dataSet_->Fields().IndexOf(this);
}
int TField::FieldNo() const {
    // column_ is -1 for calculated and lookup fields, giving 0; column 0 gives 1.
    return column_ + 1;
}

QVariant TField::Value() const {
    return dataSet_->GetFieldValue(this);
}
void TField::SetValue(const QVariant& v) {
    dataSet_->SetFieldValue(this, v);
}
QVariant TField::OldValue() const {
    return dataSet_->GetOldFieldValue(this);
}
bool TField::IsNull() const {
    return IsNullValue(Value());
}

QString TField::AsString() const {
    const int row = dataSet_->PlainRow(this);
    QString text;
    // When the store cannot give the text directly, the value is read through the data set and
    // converted.
    if (row >= 0 && dataSet_->StoredRows().ReadText(row, column_, text)) return text;
    return ValueToText(Value());
}
void TField::SetAsString(const QString& v) {
    // An empty text clears a field that is not a text, as the platform did.
    if (v.isEmpty() && !IsTextType(DataType) && DataType != ftUnknown)
        SetValue(QVariant());
    else
        SetValue(v);
}
int TField::AsInteger() const {
    // Narrows AsLargeInt, so it shares that direct-read path.
    return int(AsLargeInt());
}
void TField::SetAsInteger(int v) {
    SetValue(v);
}
qint64 TField::AsLargeInt() const {
    const int row = dataSet_->PlainRow(this);
    qint64 v;
    if (row >= 0 && dataSet_->StoredRows().ReadInt64(row, column_, v)) return v;
    return ValueToInt64(Value());
}
void TField::SetAsLargeInt(qint64 v) {
    SetValue(qlonglong(v));
}
double TField::AsFloat() const {
    const int row = dataSet_->PlainRow(this);
    double v;
    if (row >= 0 && dataSet_->StoredRows().ReadDouble(row, column_, v)) return v;
    return ValueToFloat(Value());
}
void TField::SetAsFloat(double v) {
    SetValue(v);
}
rtl::TDateTime TField::AsDateTime() const {
    const int row = dataSet_->PlainRow(this);
    const QDateTime* stamp;
    // A null stamp pointer yields 0 instead of a conversion.
    if (row >= 0 && dataSet_->StoredRows().ReadStamp(row, column_, stamp)) return stamp ? rtl::FromQDateTime(*stamp) : 0;
    return ValueToDateTime(Value());
}
void TField::SetAsDateTime(rtl::TDateTime v) {
    // Date fields get only the date part, time fields only the time, others the full date-time.
    if (DataType == ftDate)
        SetValue(rtl::ToQDate(v));
    else if (DataType == ftTime)
        SetValue(rtl::ToQDateTime(v).time());
    else
        SetValue(rtl::ToQDateTime(v));
}
bool TField::AsBoolean() const {
    return ValueToBool(Value());
}
void TField::SetAsBoolean(bool v) {
    SetValue(v);
}
QByteArray TField::AsBytes() const {
    const QVariant v = Value();
    if (IsNullValue(v)) return {};
    // A string value becomes its UTF-8 bytes; null gives an empty array.
    return v.metaType().id() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

QString TField::DisplayText() const {
    return OnGetText ? dataSet_->GetFieldText(this, true) : DisplayTextOf(Value());
}

QString TField::DisplayTextOf(const QVariant& v) const {
    // DisplayFormat applies only to numeric and date-time types; null values and unformatted
    // fields go straight to ValueToText.
    if (IsNullValue(v) || DisplayFormat.isEmpty()) return ValueToText(v);
    if (IsNumericType(DataType)) return rtl::FormatFloat(DisplayFormat, ValueToFloat(v));
    if (IsDateTimeType(DataType)) return rtl::FormatDateTime(DisplayFormat, ValueToDateTime(v));
    return ValueToText(v);
}

TField* TFields::FindField(const QString& name) const {
    // Upper-casing matches the keys stored by Add and Rebuild.
    return byName_.value(name.toUpper(), nullptr);
}

// Linear scan; -1 when the field is not in this list.
int TFields::IndexOf(const TField* f) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == f) return int(i);
    return -1;
}

void TFields::Add(std::unique_ptr<TField> f) {
    // QHash::insert replaces, so with two names equal apart from case FindField returns the later
    // one while items_ keeps both.
    byName_.insert(f->FieldName.toUpper(), f.get());
    items_.push_back(std::move(f));
}

void TFields::Rebuild() {
    byName_.clear();
    for (const auto& f : items_)
        byName_.insert(f->FieldName.toUpper(), f.get());
}

} // namespace dal
