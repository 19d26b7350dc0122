// Whole numbers, rounding, texts and variants.
#include "platform/rtl/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/rtl/exceptions.h"

namespace rtl {

namespace {

// Reads a whole number as the original runtime did: leading blanks, an optional sign, decimal digits or
// hexadecimal after "$" or "0x"; nothing may follow.
bool parseInteger(const QString& s, qint64 minValue, qint64 maxValue, qint64& out) {
    int i = 0;
    const int n = int(s.size());
    // Only ' ' is skipped; a tab or other blank fails at the digit loop.
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    // The sign comes before any hex prefix, so "-$1F" reads as -31.
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) negative = s[i++] == QLatin1Char('-');
    int base = 10;
    if (i < n && s[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == QLatin1Char('0') &&
               (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // No digits after the sign or prefix fails: "", "-", "$" and "0x" are all rejected.
    if (i >= n) return false;
    // Accumulated as a negative number so that the lowest value fits.
    qint64 acc = 0;
    // A positive number is bounded by -maxValue and a negative one by minValue, which is one
    // further out. For int these are -2147483647 and -2147483648.
    const qint64 limit = negative ? minValue : -maxValue;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0) return false;
        // The test acc * base - digit >= limit, done before multiplying so it cannot overflow. Int
        // example: "2147483648" reaches acc -214748364 with digit 8, and (-2147483639) / 10
        // truncates to -214748363, so it fails. "2147483647" passes.
        if (acc < (limit + digit) / base) return false;
        acc = acc * base - digit;
    }
    // Only positive results are negated, and they never reach minValue, so the negation fits.
    out = negative ? acc : -acc;
    return true;
}

QString asciiCase(const QString& s, bool upper) {
    QString out = s;
    for (QChar& c : out) {
        // Offsets by 32 only inside 'a'..'z' and 'A'..'Z'; accented letters are left as they are.
        if (upper && c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
        else if (!upper && c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return out;
}

} // namespace

// --- whole numbers ---------------------------------------------------------------------------------------

QString IntToStr(qint64 value) {
    return QString::number(value);
}

bool TryStrToInt(const QString& s, int& out) {
    qint64 v = 0;
    if (!parseInteger(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v)) return false;
    out = int(v);
    return true;
}

int StrToInt(const QString& s) {
    int v = 0;
    if (!TryStrToInt(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const QString& s, int def) {
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

qint64 StrToInt64(const QString& s) {
    qint64 v = 0;
    if (!parseInteger(s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

// --- rounding --------------------------------------------------------------------------------------------

namespace {

qint64 toInt64(double x) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(x) || x >= 9223372036854775808.0 || x < -9223372036854775808.0)
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    // The bounds above are whole powers of two, so every finite value between them converts, and
    // the cast drops any fraction.
    return static_cast<qint64>(x);
}

} // namespace

qint64 Round(double x) {
    const double lower = std::floor(x);
    const double diff = x - lower;
    double r = lower;
    // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3
    // (odd), so it gives -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) r = lower + 1.0;
    return toInt64(r);
}

namespace {
double PotenciaDeDez(int n) {
    static const double tabela[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // The table holds the powers that doubles store exactly; beyond 10^22 std::pow is used.
    return n >= 0 && n <= 22 ? tabela[n] : std::pow(10.0, n);
}

// A scaled value within binary noise of a half is that half: 9.985 is held as 9.98499999999999943, and
// scaled by 100 it must still meet the rounding as 998.5.
double MeioDecimal(double v) {
    const double piso = std::floor(v);
    // The tolerance grows with the value, 1e-12 per unit above 1, so a scaled 998.4999999999999
    // snaps to 998.5.
    return std::fabs(v - piso - 0.5) <= 1e-12 * std::max(1.0, std::fabs(v)) ? piso + 0.5 : v;
}

// Rounds x at 10^digit with the given rounding of the scaled value.
template <typename Arredonda> double ArredondaEm(double x, int digit, Arredonda arredonda) {
    // A negative digit multiplies by an exact power of ten instead of dividing by an inexact 0.01.
    // RoundTo(9.985, -2) gives 998 for 9.98, while SimpleRoundTo gives 999 for 9.99.
    if (digit <= 0) {
        const double fator = PotenciaDeDez(-digit);
        return arredonda(MeioDecimal(x * fator)) / fator;
    }
    const double fator = PotenciaDeDez(digit);
    // A positive digit scales down first: RoundTo(1250, 2) gives 12.5, then 12, then 1200;
    // SimpleRoundTo gives 1300.
    return arredonda(MeioDecimal(x / fator)) * fator;
}
} // namespace

double RoundTo(double x, int digit) {
    // Round throws EInvalidOp when the scaled value does not fit in 64 bits.
    return ArredondaEm(x, digit, [](double v) { return double(Round(v)); });
}

double SimpleRoundTo(double x, int digit) {
    // Adding half and truncating sends both 2.5 to 3 and -2.5 to -3. It stays in doubles, so there
    // is no 64-bit limit.
    return ArredondaEm(x, digit, [](double v) { return std::trunc(v + (v < 0 ? -0.5 : 0.5)); });
}

qint64 Trunc(double x) {
    return toInt64(std::trunc(x));
}
double Int(double x) {
    return std::trunc(x);
}
double Frac(double x) {
    // Keeps the sign of x: -1.25 gives -0.25.
    return x - std::trunc(x);
}
double Power(double base, double exponent) {
    return std::pow(base, exponent);
}

// --- texts -----------------------------------------------------------------------------------------------

QString Copy(const QString& s, int index, int count) {
    // An index below 1 counts as 1, so Copy("abcdef", 0, 3) gives "abc". mid clips a count that
    // runs past the end.
    if (index < 1) index = 1;
    if (count <= 0 || index > s.size()) return {};
    return s.mid(index - 1, count);
}

int Pos(const QString& sub, const QString& s, int offset) {
    if (sub.isEmpty() || offset < 1 || offset > s.size()) return 0;
    // indexOf returns -1 when sub is absent, so adding 1 gives the 0 documented for that case.
    return int(s.indexOf(sub, offset - 1, Qt::CaseSensitive)) + 1;
}

QString TrimLeft(const QString& s) {
    int i = 0;
    // Any character up to ' ', control characters included, counts as blank; non-ASCII spaces
    // stay.
    while (i < s.size() && s[i] <= QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString& s) {
    qsizetype i = s.size();
    while (i > 0 && s[i - 1] <= QLatin1Char(' '))
        --i;
    return s.left(i);
}

QString Trim(const QString& s) {
    return TrimLeft(TrimRight(s));
}

QString UpperCase(const QString& s) {
    return asciiCase(s, true);
}
QString LowerCase(const QString& s) {
    return asciiCase(s, false);
}
QString AnsiUpperCase(const QString& s) {
    // Uses Qt's Unicode case mapping, unlike UpperCase, so accented letters change too.
    return s.toUpper();
}

QString QuotedStr(const QString& s) {
    QString out = s;
    // Example: it's becomes 'it''s'.
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString StringOfChar(QChar c, int count) {
    return count > 0 ? QString(count, c) : QString();
}

QString StringReplace(const QString& s, const QString& from, const QString& to, bool all, bool ignoreCase) {
    // An empty pattern returns s as it is.
    if (from.isEmpty()) return s;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (all) return QString(s).replace(from, to, cs);
    const qsizetype at = s.indexOf(from, 0, cs);
    // Only the first match is replaced when all is false.
    return at < 0 ? s : QString(s).replace(at, from.size(), to);
}

bool SameText(const QString& a, const QString& b) {
    // Compares ASCII-uppercased texts, so "É" and "é" count as different.
    return UpperCase(a) == UpperCase(b);
}

// --- variants --------------------------------------------------------------------------------------------

QString VarToStr(const QVariant& v) {
    // Null or invalid variants read as an empty text.
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Goes through FloatToStr with the process settings, so 1.5 shows with a decimal comma
        // under the defaults.
        return FloatToStr(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return DateToStr(FromQDate(v.toDate()));
    case QMetaType::QTime:
        // The time is anchored on 1899-12-30, day 0, so the value is just its fraction of a day.
        return TimeToStr(FromQDateTime(QDateTime(QDate(1899, 12, 30), v.toTime())));
    case QMetaType::QDateTime:
        return DateTimeToStr(FromQDateTime(v.toDateTime()));
    default:
        return v.toString();
    }
}

} // namespace rtl
