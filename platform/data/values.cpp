/*
 * Converts values held in QVariant to the stored form of a field type, reads them back as one
 * kind, and orders them. Every entry point tests IsNullValue first, so a null becomes a null, 0 or
 * false before any conversion runs. Texts go through the rtl parsers, and date and time values go
 * through rtl::TDateTime, so CoerceValue, the ValueTo readers and CompareValues all treat a date
 * as the same double. SameValue is only equality under CompareValues' ordering.
 */
#include "platform/data/values.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "platform/rtl/sysutils.h"

namespace dal {

// Always throws; a component name is put in front of the message, so "Query1" and "bad value" give
// "Query1: bad value".
void DatabaseError(const QString& message, const QString& componentName) {
    if (componentName.isEmpty()) throw rtl::EDatabaseError(message);
    throw rtl::EDatabaseError(componentName + QStringLiteral(": ") + message);
}

bool IsTextType(TFieldType t) {
    return t == ftString || t == ftWideString || t == ftMemo || t == ftWideMemo;
}
bool IsNumericType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftLargeint || t == ftFloat || t == ftCurrency || t == ftBCD ||
           t == ftFMTBcd;
}
bool IsBlobType(TFieldType t) {
    return t == ftMemo || t == ftWideMemo || t == ftBlob;
}
bool IsDateTimeType(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// The names are indexed by the enum's value, so their order must follow TFieldType from ftUnknown
// to ftDataSet.
QString FieldTypeName(TFieldType t) {
    static const char* names[] = {"ftUnknown",  "ftString",    "ftSmallint", "ftInteger",  "ftLargeint", "ftBoolean",
                                  "ftFloat",    "ftCurrency",  "ftBCD",      "ftFMTBcd",   "ftDate",     "ftTime",
                                  "ftDateTime", "ftTimeStamp", "ftMemo",     "ftWideMemo", "ftBlob",
                                  "ftWideString", "ftDataSet"};
    return QString::fromLatin1(names[t]);
}

QString FieldClassName(TFieldType t) {
    static const char* names[] = {"TField",         "TStringField",       "TSmallintField", "TIntegerField",
                                  "TLargeintField", "TBooleanField",      "TFloatField",    "TCurrencyField",
                                  "TBCDField",      "TFMTBCDField",       "TDateField",     "TTimeField",
                                  "TDateTimeField", "TSQLTimeStampField", "TMemoField",     "TWideMemoField",
                                  "TBlobField",     "TWideStringField",   "TDataSetField"};
    // Adding a type up to ftDataSet without adding its class name here changes the count, so the
    // build fails.
    static_assert(sizeof(names) / sizeof(names[0]) == ftDataSet + 1);
    return QString::fromLatin1(names[t]);
}

// Unsigned types map to the field type of the same width as their signed forms. Any unlisted type,
// including the invalid type of a null QVariant, gives ftUnknown.
TFieldType FieldTypeOf(const QMetaType& meta) {
    switch (meta.id()) {
    case QMetaType::QString:
        return ftString;
    case QMetaType::Short:
    case QMetaType::UShort:
        return ftSmallint;
    case QMetaType::Int:
    case QMetaType::UInt:
        return ftInteger;
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Float:
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftUnknown;
    }
}

namespace {

// A date alone gets midnight. A time alone passes through ValueToDateTime, which encodes only the
// time of day. Any other kind is read as a double and converted as a TDateTime.
QDateTime ToDateTimeValue(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return rtl::ToQDateTime(ValueToDateTime(v));
    case QMetaType::QString:
        return rtl::ToQDateTime(rtl::StrToDateTime(v.toString()));
    default:
        return rtl::ToQDateTime(v.toDouble());
    }
}

} // namespace

// A value already in the stored C++ type of the target is returned as it is; anything else is
// converted and may throw when a text does not parse.
QVariant CoerceValue(const QVariant& v, TFieldType type) {
    if (IsNullValue(v)) return QVariant();
    const int id = v.metaType().id();
    const bool isText = id == QMetaType::QString;
    switch (type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        if (isText) return v;
        if (id == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
        return ValueToText(v);
    case ftSmallint:
    case ftInteger:
        if (id == QMetaType::Int) return v;
        // Text is trimmed first, so " 12 " reads as 12.
        if (isText) return rtl::StrToInt(v.toString().trimmed());
        // Doubles are rounded with rtl::Round, not cut as toInt would cut them.
        if (id == QMetaType::Double || id == QMetaType::Float) return int(rtl::Round(v.toDouble()));
        return v.toInt();
    case ftLargeint:
        if (id == QMetaType::LongLong) return v;
        if (isText) return rtl::StrToInt64(v.toString().trimmed());
        if (id == QMetaType::Double || id == QMetaType::Float) return qlonglong(rtl::Round(v.toDouble()));
        return v.toLongLong();
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        if (id == QMetaType::Double) return v;
        if (isText) return rtl::StrToFloat(v.toString().trimmed());
        if (IsDateTimeType(FieldTypeOf(v.metaType()))) return ValueToDateTime(v);
        return v.toDouble();
    case ftBoolean:
        // Only "True" or "False" in any case, after trimming, is accepted. "1" or "yes" throws
        // EConvertError.
        if (isText) {
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
            if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
            throw rtl::EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
        }
        return v.toBool();
    case ftDate:
        if (id == QMetaType::QDate) return v;
        if (isText) return rtl::ToQDate(rtl::StrToDate(v.toString()));
        return ToDateTimeValue(v).date();
    case ftTime:
        if (id == QMetaType::QTime) return v;
        // The text is read as a time, then only the time part of its QDateTime is kept.
        if (isText) return rtl::ToQDateTime(rtl::StrToTime(v.toString())).time();
        return ToDateTimeValue(v).time();
    case ftDateTime:
    case ftTimeStamp:
        if (id == QMetaType::QDateTime) return v;
        return ToDateTimeValue(v);
    case ftBlob:
        if (id == QMetaType::QByteArray) return v;
        if (isText) return v.toString().toUtf8();
        return v.toByteArray();
    // These types have no stored form to coerce to, so the value passes unchanged.
    case ftUnknown:
    case ftDataSet:
        return v;
    }
    // Reached only for a type value outside the listed enumerators.
    return v;
}

QString ValueToText(const QVariant& v) {
    return rtl::VarToStr(v);
}

// Null reads as 0. Doubles are rounded, and dates and times keep only the whole part of their
// TDateTime.
qint64 ValueToInt64(const QVariant& v) {
    if (IsNullValue(v)) return 0;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return rtl::StrToInt64(v.toString().trimmed());
    case QMetaType::Double:
    case QMetaType::Float:
        return rtl::Round(v.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return rtl::Trunc(ValueToDateTime(v));
    default:
        return v.toLongLong();
    }
}

double ValueToFloat(const QVariant& v) {
    if (IsNullValue(v)) return 0;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return rtl::StrToFloat(v.toString().trimmed());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return ValueToDateTime(v);
    default:
        return v.toDouble();
    }
}

// A text goes through CoerceValue, so any text other than True or False throws here too.
bool ValueToBool(const QVariant& v) {
    if (IsNullValue(v)) return false;
    if (v.metaType().id() == QMetaType::QString) return CoerceValue(v, ftBoolean).toBool();
    return v.toBool();
}

// Null reads as 0, the same value the default branch gives a double of 0.
rtl::TDateTime ValueToDateTime(const QVariant& v) {
    if (IsNullValue(v)) return 0;
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return rtl::FromQDateTime(v.toDateTime());
    case QMetaType::QDate:
        return rtl::FromQDate(v.toDate());
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return rtl::EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
    }
    case QMetaType::QString:
        return rtl::StrToDateTime(v.toString());
    default:
        return v.toDouble();
    }
}

// Returns -1, 0 or 1. Null sorts before any value, and two nulls are equal. The checks run in
// order, so the first rule that fits decides.
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive) {
    const bool an = IsNullValue(a), bn = IsNullValue(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.metaType().id(), tb = b.metaType().id();
    if (ta == QMetaType::QString && tb == QMetaType::QString)
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    const TFieldType fa = FieldTypeOf(a.metaType()), fb = FieldTypeOf(b.metaType());
    // A date or time on either side compares both as TDateTime doubles, so a number is compared
    // with a date's double.
    if (IsDateTimeType(fa) || IsDateTimeType(fb)) {
        const double x = ValueToDateTime(a), y = ValueToDateTime(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((IsNumericType(fa) || fa == ftBoolean) && (IsNumericType(fb) || fb == ftBoolean)) {
        // Doubles are used when either side is Float or Double: int 3 against 3.5 gives -1.
        // Otherwise both sides are compared as 64-bit integers, booleans as 0 and 1.
        if ((fa == ftFloat) || (fb == ftFloat)) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) {
        // QByteArray::compare may return any sign and size, so it is reduced to -1, 0 or 1.
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Mixed kinds (a text against a number, say): compare as texts.
    return ValueToText(a).compare(ValueToText(b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// Case-sensitive, so "a" and "A" differ. Values of mixed numeric kinds that compare equal, such as
// 1 and 1.0, are the same.
bool SameValue(const QVariant& a, const QVariant& b) {
    return CompareValues(a, b) == 0;
}

} // namespace dal
