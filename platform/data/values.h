#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include "platform/data/data_types.h"
#include "platform/rtl/date_time.h"

// Conversions between stored values, field types and texts. A null value is an invalid QVariant;
// stored values have one C++ type per field type (QString, int, qlonglong, double, bool, QDate, QTime,
// QDateTime, QByteArray).
namespace dal {

inline bool IsNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The stored form of a value for a field type; texts are read with the session's settings
// (EConvertError when a text is not a number or date).
QVariant CoerceValue(const QVariant& v, TFieldType type);

// The field type that holds values of a C++ type.
TFieldType FieldTypeOf(const QMetaType& meta);

// Value as text the way AsString reads it (rtl::VarToStr): numbers and dates under the session's settings, null as "".
QString ValueToText(const QVariant& v);
qint64 ValueToInt64(const QVariant& v);
double ValueToFloat(const QVariant& v);
bool ValueToBool(const QVariant& v);
rtl::TDateTime ValueToDateTime(const QVariant& v);

// Ordering used by indexes, Locate and filters: null first, numbers by value, texts by code point.
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive = false);
bool SameValue(const QVariant& a, const QVariant& b);

} // namespace dal
