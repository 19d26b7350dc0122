/*
 * Implements the conversions between message field kinds and JSON values that the field tables
 * rely on. AsJSON builds an object through the class's generated WriteMembers, which calls
 * WriteField and one ToJson overload per field, then turns it into text with JsonText.
 * AssignFromJSON parses the text, demands an object and hands it to ReadMembers, which calls
 * ReadField and the FromJson overloads. A reader changes a field only when the JSON value
 * converts, so absent or unusable members keep the old value. Dates use day zero for unset dates
 * and for numeric day counts, and date texts go through ParseJsonDateTime.
 */
#include "marketplace/icarros_message.h"

#include "platform/rtl/exceptions.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace icarros {

namespace {

// Day zero is what an invalid QDate is written as, the base of numeric day counts, and the date
// given to a time-only text.
const QDate kDayZero(1899, 12, 30);

QString DateTimeText(const QDateTime& dt, const WriteOptions& options)
{
    // In UTC mode the local time is converted and marked Z; otherwise the text carries no zone.
    // Milliseconds always have three digits.
    if (options.UniversalTime)
        return dt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<double> NumberOf(const ordered_json& j)
{
    if (j.is_number())
        return j.get<double>();
    if (j.is_boolean())
        return j.get<bool>() ? 1.0 : 0.0;
    // A text counts only when the whole trimmed string parses as a number, so " 12.5 " gives 12.5.
    // Null, objects and arrays give nothing.
    if (j.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(j.get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

}  // namespace

Variant VariantNull()
{
    // Holds the nullptr type, which ToJson writes as JSON null. An invalid variant, by contrast,
    // writes no member at all.
    return QVariant(QMetaType::fromType<std::nullptr_t>());
}

// ---- the object ----------------------------------------------------------------------------------------

QString JsonMessage::AsJSON(bool Ident, bool UniversalTime) const
{
    WriteOptions options;
    options.UniversalTime = UniversalTime;
    // JsonText returns only ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(JsonText(ToJsonObject(options), Ident));
}

ordered_json JsonMessage::ToJsonObject(const WriteOptions& options) const
{
    ordered_json out = ordered_json::object();
    WriteMembers(out, options);
    return out;
}

void JsonMessage::AssignFromJSON(const QString& json)
{
    // The text reaches the parser as UTF-8, and a malformed text raises rtl::Exception from
    // ParseJson.
    AssignFromJSON(ParseJson(json.toStdString()));
}

void JsonMessage::AssignFromJSON(const ordered_json& json)
{
    // This check runs before ReadMembers, so a value that is not an object leaves every field
    // untouched.
    if (!json.is_object())
        throw rtl::Exception(QStringLiteral("JSON text is not an object"));
    ReadMembers(json);
}

// ---- writing --------------------------------------------------------------------------------------------

ordered_json ToJson(Integer v, const WriteOptions&) { return v; }
ordered_json ToJson(double v, const WriteOptions&) { return ordered_json(v); }
ordered_json ToJson(bool v, const WriteOptions&) { return v; }
ordered_json ToJson(const QString& v, const WriteOptions&) { return v.toStdString(); }

ordered_json ToJson(const QDate& v, const WriteOptions& options)
{
    // An invalid date is written as day zero rather than omitted. In UTC mode the date becomes
    // midnight local time converted to UTC, so the written date part can differ from the field's.
    const QDate d = v.isValid() ? v : kDayZero;
    if (options.UniversalTime)
        return DateTimeText(QDateTime(d, QTime(0, 0)), options).toStdString();
    return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

std::optional<ordered_json> ToJson(const QVariant& v, const WriteOptions& options)
{
    // Only the kinds listed produce a value. An invalid variant or any other kind gives nothing,
    // and WriteField then omits the member. Dates are written as date-times at midnight.
    switch (v.typeId()) {
    case QMetaType::Nullptr: return ordered_json(nullptr);
    case QMetaType::Bool: return ordered_json(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UChar: return ordered_json(v.toLongLong());
    case QMetaType::Double: return ordered_json(v.toDouble());
    case QMetaType::QDateTime: return DateTimeText(v.toDateTime(), options).toStdString();
    case QMetaType::QDate: return DateTimeText(QDateTime(v.toDate(), QTime(0, 0)), options).toStdString();
    case QMetaType::QString: return v.toString().toStdString();
    default: return std::nullopt;  // unassigned, or a kind the marketplace never receives
    }
}

// ---- reading --------------------------------------------------------------------------------------------

void FromJson(const ordered_json& j, Integer& v)
{
    // A number outside the field's range (or not a number at all) cannot be converted either.
    auto cabe = [](double d) {
        // The bounds are compared as doubles after truncation. NaN fails both comparisons and is
        // refused.
        return d >= double(std::numeric_limits<Integer>::min()) && d <= double(std::numeric_limits<Integer>::max());
    };
    if (j.is_boolean()) {
        v = j.get<bool>() ? 1 : 0;
    } else if (j.is_number_integer()) {
        // An unsigned value is clamped to INT64_MAX before the range check, so a large one is
        // refused rather than wrapped.
        const bool semSinal = j.is_number_unsigned();
        const std::int64_t n = semSinal ? std::int64_t(std::min<std::uint64_t>(j.get<std::uint64_t>(), INT64_MAX))
                                        : j.get<std::int64_t>();
        if (n >= std::numeric_limits<Integer>::min() && n <= std::numeric_limits<Integer>::max())
            v = static_cast<Integer>(n);
    } else if (auto d = NumberOf(j); d && cabe(std::trunc(*d))) {
        v = static_cast<Integer>(std::trunc(*d));
    }
}

void FromJson(const ordered_json& j, double& v)
{
    if (auto d = NumberOf(j))
        v = *d;
}

void FromJson(const ordered_json& j, bool& v)
{
    if (j.is_boolean()) {
        v = j.get<bool>();
    } else if (j.is_number()) {
        // Any nonzero number is true. A text changes the field only when it reads true or false,
        // in any letter case.
        v = j.get<double>() != 0;
    } else if (j.is_string()) {
        const QString s = QString::fromStdString(j.get<std::string>());
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            v = true;
        else if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            v = false;
    }
}

void FromJson(const ordered_json& j, QString& v)
{
    // Floats use the writer's number form, so 2.0 becomes "2". Integers and booleans use the
    // library's text, such as "5" or "true". Null, objects and arrays leave the field unchanged.
    if (j.is_string())
        v = QString::fromStdString(j.get<std::string>());
    else if (j.is_number_float())
        v = QString::fromStdString(JsonNumberText(j.get<double>()));
    else if (j.is_number() || j.is_boolean())
        v = QString::fromStdString(j.dump());
}

void FromJson(const ordered_json& j, QDate& v)
{
    if (j.is_string()) {
        if (auto dt = ParseJsonDateTime(QString::fromStdString(j.get<std::string>())))
            v = dt->date();
    } else if (j.is_number()) {
        // A number counts days from day zero, rounded down. So 1.75 gives the day after day zero,
        // and -0.5 gives the day before it.
        v = kDayZero.addDays(static_cast<qint64>(std::floor(j.get<double>())));
    }
}

void FromJson(const ordered_json& j, QVariant& v)
{
    switch (j.type()) {
    case ordered_json::value_t::boolean: v = j.get<bool>(); break;
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned: v = static_cast<qlonglong>(j.get<std::int64_t>()); break;
    case ordered_json::value_t::number_float: v = j.get<double>(); break;
    case ordered_json::value_t::string: {
        const QString s = QString::fromStdString(j.get<std::string>());
        // A text that parses as a date or time is stored as a QDateTime. A string member in that
        // form therefore comes back as a date-time, not as text.
        if (auto dt = ParseJsonDateTime(s))
            v = *dt;
        else
            v = s;
        break;
    }
    default: break;  // null, objects and arrays leave the variant alone
    }
}

std::optional<QDateTime> ParseJsonDateTime(const QString& text)
{
    static const QRegularExpression dateTime(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?(Z)?)?$)"));
    static const QRegularExpression timeOnly(QStringLiteral(R"(^(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?$)"));

    const auto timeOf = [](const QRegularExpressionMatch& m, int first) -> std::optional<QTime> {
        // A date with no time part means midnight.
        if (!m.hasCaptured(first))
            return QTime(0, 0);
        QString ms = m.captured(first + 3);
        // The fraction is padded on the right, so .5 gives 500 ms and .05 gives 50 ms.
        ms = ms.leftJustified(3, QLatin1Char('0'));
        const QTime t(m.captured(first).toInt(), m.captured(first + 1).toInt(), m.captured(first + 2).toInt(),
                      ms.toInt());
        // An out-of-range time such as 25:00 gives nothing, and the whole text is then refused.
        return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
    };

    if (const auto m = dateTime.match(text); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const auto t = timeOf(m, 4);
        // An impossible date, such as month 13 or day 30 of February, makes the whole text
        // refused.
        if (!d.isValid() || !t)
            return std::nullopt;
        // A trailing Z means UTC, and the result is converted to local time so it matches texts
        // without a zone.
        if (m.hasCaptured(8))
            return QDateTime(d, *t, Qt::UTC).toLocalTime();
        return QDateTime(d, *t);
    }
    if (const auto m = timeOnly.match(text); m.hasMatch()) {
        const auto t = timeOf(m, 1);
        if (!t)
            return std::nullopt;
        return QDateTime(kDayZero, *t);
    }
    return std::nullopt;
}

}  // namespace icarros
