#include "platform/data/value_range.h"

#include <QLocale>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/data/data_types.h"

namespace dal {

namespace {

using Int128 = __int128;

// The engine's largest scale; a 64-bit number times 10^18 still fits 128 bits.
constexpr int kMaxScale = 18;
// Whole numbers beyond 38 digits do not fit 128 bits (and no range comes near them).
constexpr qint64 kMaxDigits = 38;
// Values longer than this are cut in messages.
constexpr int kShownCharacters = 40;

Int128 Power10(int n) {
    static const auto table = [] {
        std::array<Int128, kMaxDigits + 1> t{};
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    return table[size_t(n)];
}

// The powers of ten the driver scales with (exact doubles up to 10^22).
double DoublePower10(int n) {
    static const double table[kMaxScale + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                                1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    return table[n];
}

QString IntegerText(Int128 v) {
    if (v == 0) return QStringLiteral("0");
    const bool negative = v < 0;
    QString digits;
    while (v != 0) {
        const int d = int(v % 10);
        digits.prepend(QChar(u'0' + (d < 0 ? -d : d)));
        v /= 10;
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// A scaled whole number as the decimal it stands for: 999999999999999 with scale 2 is "9999999999999.99".
QString ScaledText(Int128 v, int scale) {
    QString text = IntegerText(v < 0 ? -v : v);
    if (scale > 0) {
        if (text.size() <= scale) text = QString(scale + 1 - int(text.size()), QLatin1Char('0')) + text;
        text.insert(text.size() - scale, QLatin1Char('.'));
    }
    return v < 0 ? QLatin1Char('-') + text : text;
}

// --- a text read as the engine reads a number literal ---------------------------------------------------

// Digits (no leading zeros; none for zero) times 10^Exponent.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    qint64 Exponent = 0;
};

enum class TTextRead { Number, Empty, NotANumber };

// Blanks around, an optional sign, digits with "." as the decimal point (at least one digit), an optional
// exponent ("e" or "E", an optional sign, digits). Only blanks: empty.
TTextRead ReadDecimal(const QString& text, TDecimal& out) {
    const QChar* c = text.constData();
    qsizetype i = 0, end = text.size();
    while (i < end && c[i] == QLatin1Char(' '))
        ++i;
    while (end > i && c[end - 1] == QLatin1Char(' '))
        --end;
    if (i == end) return TTextRead::Empty;
    const auto isDigit = [&](qsizetype k) { return c[k] >= QLatin1Char('0') && c[k] <= QLatin1Char('9'); };
    if (c[i] == QLatin1Char('-') || c[i] == QLatin1Char('+')) out.Negative = c[i++] == QLatin1Char('-');
    bool anyDigit = false, point = false;
    qint64 decimals = 0;
    for (; i < end; ++i) {
        if (isDigit(i)) {
            anyDigit = true;
            if (!out.Digits.empty() || c[i] != QLatin1Char('0')) out.Digits += char(c[i].unicode());
            if (point) ++decimals;
        } else if (c[i] == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return TTextRead::NotANumber;
    qint64 exponent = 0;
    if (i < end && (c[i] == QLatin1Char('e') || c[i] == QLatin1Char('E'))) {
        ++i;
        bool negative = false;
        if (i < end && (c[i] == QLatin1Char('-') || c[i] == QLatin1Char('+'))) negative = c[i++] == QLatin1Char('-');
        if (i == end || !isDigit(i)) return TTextRead::NotANumber;
        // Held below a billion: no value comes near that many digits either way.
        for (; i < end && isDigit(i); ++i)
            if (exponent < 1000000000) exponent = exponent * 10 + (c[i].unicode() - u'0');
        if (negative) exponent = -exponent;
    }
    if (i != end) return TTextRead::NotANumber;
    out.Exponent = exponent - decimals;
    return TTextRead::Number;
}

// The decimal times 10^scale as a whole number, rounded half away from zero; false beyond 38 digits.
bool ScaledDecimal(const TDecimal& d, int scale, Int128& out) {
    out = 0;
    if (d.Digits.empty()) return true;
    const qint64 length = qint64(d.Digits.size());
    const qint64 whole = length + d.Exponent + scale; // digits before the point
    if (whole > kMaxDigits) return false;
    Int128 v = 0;
    for (qint64 k = 0; k < whole; ++k)
        v = v * 10 + (k < length ? d.Digits[size_t(k)] - '0' : 0);
    if (whole >= 0 && whole < length && d.Digits[size_t(whole)] >= '5') ++v;
    out = d.Negative ? -v : v;
    return true;
}

// The decimal as the nearest double; false when it lies beyond every double.
bool DecimalDouble(const TDecimal& d, double& out) {
    out = 0;
    if (d.Digits.empty()) return true;
    const qint64 magnitude = qint64(d.Digits.size()) + d.Exponent; // 10^(magnitude-1) <= |value| < 10^magnitude
    if (magnitude > DBL_MAX_10_EXP + 1) return false;
    if (magnitude < DBL_MIN_10_EXP - DBL_DIG - 2) return true; // below the smallest double: 0
    const std::string text = d.Digits + 'e' + std::to_string(d.Exponent);
    double v = 0;
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range) return magnitude < 0; // an underflow is 0
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    out = d.Negative ? -v : v;
    return true;
}

// --- ranges ------------------------------------------------------------------------------------------------

// The bounds of an exact range as scaled whole numbers.
void ExactBounds(const TValueRange& range, Int128& low, Int128& high) {
    const int bits = range.StorageBytes * 8 - 1;
    high = (Int128(1) << bits) - 1;
    low = -high - 1;
    if (range.Precision > 0 && range.Precision <= kMaxDigits) {
        const Int128 digits = Power10(range.Precision) - 1;
        if (digits < high) high = digits;
        if (-digits > low) low = -digits;
    }
}

bool Within(Int128 v, const TValueRange& range) {
    Int128 low = 0, high = 0;
    ExactBounds(range, low, high);
    return v >= low && v <= high;
}

// A whole-valued double as the whole number it is; false beyond 126 bits.
bool WholeOf(double x, Int128& out) {
    if (!(std::fabs(x) < 8.5e37)) return false;
    out = Int128(x);
    return true;
}

double FloatLimit(const TValueRange& range) {
    return range.StorageBytes == 4 ? double(FLT_MAX) : DBL_MAX;
}

// What the driver stores for a value it reads as the double d: d times 10^scale rounded half up in double
// arithmetic for a scaled parameter, d rounded as Qt turns a double into a whole number for another.
double DriverWhole(double d, int scale) {
    return scale > 0 ? std::floor(0.5 + d * DoublePower10(scale)) : std::round(d);
}

bool DriverStores(double d, int scale, Int128 n) {
    Int128 stored = 0;
    return WholeOf(DriverWhole(d, scale), stored) && stored == n;
}

// The whole number a double is stored as: half away from zero, as the engine rounds a literal. A positive is
// the driver's own (so 2.675, whose product with 100 is exactly 267.5 in double arithmetic, is 268); a negative
// is its mirror, where the driver's half up would go toward +infinity (-267.5 to -267).
double RoundedWhole(double d, int scale) {
    if (scale == 0 || d >= 0) return DriverWhole(d, scale);
    return -std::floor(0.5 - d * DoublePower10(scale));
}

// The exact value of d times 10^scale, rounded half away from zero; false when |d| >= 2^64 (beyond every range).
bool ExactScaled(double d, int scale, Int128& out) {
    const double a = std::fabs(d);
    if (!(a < 18446744073709551616.0)) return false;
    out = 0;
    if (a == 0) return true;
    int e = 0;
    const double f = std::frexp(a, &e);
    const Int128 m = Int128(std::ldexp(f, 53)); // a = m * 2^(e - 53), m below 2^53
    e -= 53;
    Int128 v = m * Power10(scale); // below 2^113
    if (e >= 0) {
        v <<= e; // e <= 11 as a < 2^64
    } else if (-e > 120) {
        v = 0; // less than half a unit
    } else {
        const int k = -e;
        const Int128 whole = v >> k;
        v = whole + ((v - (whole << k)) >= (Int128(1) << (k - 1)) ? 1 : 0);
    }
    out = d < 0 ? -v : v;
    return true;
}

// How the exact scaled whole number n reaches a parameter of the scale: the driver reads a scaled parameter
// as a double, which carries n only while the scaling gives it back exactly; beyond that the engine converts
// the decimal text.
TBinding ExactBinding(Int128 n, int scale) {
    if (scale == 0) return {TBinding::bkValue, QVariant(qlonglong(n))};
    const double d = double(qint64(n)) / DoublePower10(scale);
    if (DriverStores(d, scale, n)) return {TBinding::bkValue, d};
    return {TBinding::bkText, ScaledText(n, scale)};
}

std::optional<TBinding> WholeBinding(Int128 n, const TValueRange& range) {
    if (range.Kind == TValueRange::vrFloat) return TBinding();
    const Int128 scaled = n * Power10(range.Scale);
    if (!Within(scaled, range)) return std::nullopt;
    if (range.Scale == 0 || DriverStores(double(n), range.Scale, scaled)) return TBinding();
    return ExactBinding(scaled, range.Scale);
}

std::optional<TBinding> DoubleBinding(double d, const TValueRange& range) {
    if (!std::isfinite(d)) return std::nullopt;
    if (range.Kind == TValueRange::vrFloat) {
        if (std::fabs(d) <= FloatLimit(range)) return TBinding();
        return std::nullopt;
    }
    // Where the driver's double arithmetic is exact to the unit it stores, the value is rounded in it; a
    // negative the driver would round otherwise goes as a double it scales to that unit. Beyond, the value is
    // scaled exactly.
    const double stored = RoundedWhole(d, range.Scale);
    Int128 n = 0;
    if (std::fabs(stored) < 9007199254740992.0) {
        WholeOf(stored, n);
        if (!Within(n, range)) return std::nullopt;
        if (d >= 0 || range.Scale == 0 || DriverWhole(d, range.Scale) == stored) return TBinding();
        return ExactBinding(n, range.Scale);
    }
    if (!ExactScaled(d, range.Scale, n) || !Within(n, range)) return std::nullopt;
    if (DriverStores(d, range.Scale, n)) return TBinding();
    return ExactBinding(n, range.Scale);
}

std::optional<TBinding> TextBinding(const QString& text, const TValueRange& range) {
    TDecimal d;
    switch (ReadDecimal(text, d)) {
    case TTextRead::NotANumber:
        return std::nullopt;
    case TTextRead::Empty:
        if (!range.Nullable) return std::nullopt;
        return TBinding{TBinding::bkValue, QVariant()};
    case TTextRead::Number:
        break;
    }
    if (range.Kind == TValueRange::vrFloat) {
        double v = 0;
        if (!DecimalDouble(d, v) || std::fabs(v) > FloatLimit(range)) return std::nullopt;
        return TBinding{TBinding::bkValue, v};
    }
    Int128 n = 0;
    if (!ScaledDecimal(d, range.Scale, n) || !Within(n, range)) return std::nullopt;
    return ExactBinding(n, range.Scale);
}

QString Shown(const QString& text) {
    const QString t = text.trimmed();
    return t.size() > kShownCharacters ? t.left(kShownCharacters) + QStringLiteral("...") : t;
}

QString ValueText(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return Shown(v.toString());
    default:
        return v.toString();
    }
}

} // namespace

std::optional<TBinding> BindingFor(const QVariant& value, const TValueRange& range) {
    if (range.Kind == TValueRange::vrAny || !value.isValid() || value.isNull()) return TBinding();
    if (range.Kind == TValueRange::vrExact && (range.Scale < 0 || range.Scale > kMaxScale)) return TBinding();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return WholeBinding(Int128(value.toLongLong()), range);
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return WholeBinding(Int128(value.toULongLong()), range);
    case QMetaType::Double:
    case QMetaType::Float:
        return DoubleBinding(value.toDouble(), range);
    case QMetaType::QString:
        return TextBinding(value.toString(), range);
    default:
        return TBinding();
    }
}

bool FitsValueRange(const QVariant& value, const TValueRange& range) {
    return BindingFor(value, range).has_value();
}

void CheckValueRange(const QVariant& value, const TValueRange& range, const QString& what) {
    if (FitsValueRange(value, range)) return;
    if (value.metaType().id() == QMetaType::QString) {
        TDecimal d;
        if (ReadDecimal(value.toString(), d) != TTextRead::Number)
            throw rtl::EDatabaseError(
                QStringLiteral("'%1' is not a valid number for %2").arg(Shown(value.toString()), what));
    }
    QString low, high;
    if (range.Kind == TValueRange::vrFloat) {
        high = QString::number(FloatLimit(range), 'g', QLocale::FloatingPointShortest);
        low = QLatin1Char('-') + high;
    } else {
        Int128 l = 0, h = 0;
        ExactBounds(range, l, h);
        low = ScaledText(l, range.Scale);
        high = ScaledText(h, range.Scale);
    }
    throw rtl::EDatabaseError(QStringLiteral("%1 is not a valid value for %2. The allowed range is %3 to %4")
                                  .arg(ValueText(value), what, low, high));
}

} // namespace dal
