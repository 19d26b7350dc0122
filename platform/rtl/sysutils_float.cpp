// Number formatting and reading: FormatFloat, FloatToStr, CurrToStr, StrToFloat.
//
// Rounding works on decimal text, as the original runtime did: the value is first written with 15
// significant digits (the precision a double holds reliably) and that text is then rounded half away from
// zero at the last digit shown. So 2.675, stored as 2.67499999999999982..., is written "2.67500000000000"
// and shows as "2,68" with two decimals, the result a user expects from the number typed in.
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {

// Used both for toDecimal's default precision and for FloatToStr's switch to scientific form.
constexpr int kDoublePrecision = 15;

// A non-negative number as decimal text: value = 0.<digits> x 10^exponent, digits without trailing zeros.
// An empty digit string is zero.
struct Decimal {
    std::string digits;
    int exponent = 0;

    // digitAt returns '0' outside the stored digits. Callers can therefore read leading and
    // trailing zeros without any bounds checks.
    bool isZero() const { return digits.empty(); }
    // The digit at a position counted from the decimal point (0 = first integer digit of 0.d x 10^exponent).
    char digitAt(int index) const { return index >= 0 && index < int(digits.size()) ? digits[size_t(index)] : '0'; }
};

// Keeps one form per value. An all-zero result also resets the exponent, so zero is always empty
// digits with exponent 0.
void stripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

// With precision - 1 digits after the point, to_chars writes precision significant digits.
// Example: 2.675 gives "2.67500000000000e+00". That becomes digits "2675" with exponent 1 once the
// dot is dropped and the trailing zeros are stripped.
Decimal toDecimal(double magnitude, int precision = kDoublePrecision) {
    Decimal d;
    if (magnitude == 0.0) return d;
    char buf[64];
    // to_chars is independent of the process locale, unlike printf.
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision - 1);
    const std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits.push_back(text[i]);
    // The +1 turns the d.ddd x 10^e of to_chars into 0.dddd x 10^(e+1).
    d.exponent = std::stoi(text.substr(e + 1)) + 1;
    stripTrailingZeros(d);
    return d;
}

// Keeps the first `keep` digits, rounding half up on the dropped ones.
void roundToDigits(Decimal& d, int keep) {
    if (keep >= int(d.digits.size())) return;
    // A negative keep means the first digit lies at least two places below the last place kept, so
    // the value becomes zero. Example: 0.0009 at 2 decimals gives exponent -3 and keep -1.
    if (keep < 0) {
        d = Decimal();
        return;
    }
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        // The carry runs left through nines. Example: 0.995 at 2 decimals gives "99" plus a carry,
        // which becomes "1" with exponent 1, that is 1.
        while (i >= 0 && d.digits[size_t(i)] == '9')
            d.digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++d.digits[size_t(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    stripTrailingZeros(d);
}

// The exponent is the count of integer digits, so exponent + decimals is the number of digits to
// keep. Example: 2.675 has exponent 1; with 2 decimals it keeps 3 digits, and "267" rounds to
// "268".
void roundToDecimals(Decimal& d, int decimals) {
    roundToDigits(d, d.exponent + decimals);
}

// Shortest text of up to `precision` significant digits; scientific outside the fixed range.
QString generalText(const Decimal& d, bool negative, int precision, const TFormatSettings& fs) {
    if (d.isZero()) return QStringLiteral("0");
    QString out;
    if (negative) out += QLatin1Char('-');
    const int len = int(d.digits.size());
    if (d.exponent > precision || d.exponent < -3) {
        out += QLatin1Char(d.digits[0]);
        if (len > 1) {
            out += fs.DecimalSeparator;
            out += QString::fromLatin1(d.digits.data() + 1, len - 1);
        }
        out += QLatin1Char('E') + QString::number(d.exponent - 1);
        return out;
    }
    // A non-positive exponent writes "0" first. digitAt then supplies the leading zeros of the
    // fraction. Example: 0.05 has digits "5" and exponent -1, giving "0,05" with a comma
    // separator.
    if (d.exponent <= 0) {
        out += QLatin1Char('0');
    } else {
        for (int i = 0; i < d.exponent; ++i)
            out += QLatin1Char(d.digitAt(i));
    }
    if (len > d.exponent) {
        out += fs.DecimalSeparator;
        for (int i = d.exponent; i < len; ++i)
            out += QLatin1Char(d.digitAt(i));
    }
    return out;
}

// Fixed texts that ignore fs.
QString nonFinite(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---- the format language -------------------------------------------------------------------------------

struct Token {
    // The kinds are a digit placeholder before the point, a digit placeholder after it, the point,
    // literal text, and the exponent.
    enum Kind { IntDigit, DecDigit, Point, Literal, Exponent } kind;
    QString text;         // literal text, or the exponent letter
    bool expPlus = false; // "E+": a sign is always written
    int expDigits = 0;    // minimum digits of the exponent
};

struct Section {
    std::vector<Token> tokens;
    // Placeholders before the point. intMin counts those from the first '0' onward, which always
    // produce a digit.
    int intCount = 0;
    int intMin = 0;
    // Placeholders after the point. decMin reaches through the last '0' there; fraction digits
    // past it are dropped when they are zeros.
    int decCount = 0;
    int decMin = 0;
    // Set by a comma before the point. The comma itself adds no token.
    bool thousands = false;
    bool scientific = false;
};

// Splits at ';' outside quotes into at most three sections and drops anything after the third. The
// quotes stay in the section text for parseSection.
std::vector<QString> splitSections(const QString& format) {
    std::vector<QString> sections(1);
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            if (sections.size() == 3) break;
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// Example: "#,##0.00#" gives intCount 4 and intMin 1, decCount 3 and decMin 2, with thousands set.
Section parseSection(const QString& f) {
    Section s;
    bool point = false;
    int firstIntZero = -1;
    int lastDecZero = -1;
    auto literal = [&s](const QString& text) {
        if (!s.tokens.empty() && s.tokens.back().kind == Token::Literal)
            s.tokens.back().text += text;
        else
            s.tokens.push_back({Token::Literal, text});
    };
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int end = f.indexOf(c, i + 1);
            if (end < 0) end = int(f.size());
            literal(f.mid(i + 1, end - i - 1));
            i = end;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !s.scientific) {
            if (!point) {
                if (c == QLatin1Char('0') && firstIntZero < 0) firstIntZero = s.intCount;
                ++s.intCount;
                s.tokens.push_back({Token::IntDigit, {}});
            } else {
                if (c == QLatin1Char('0')) lastDecZero = s.decCount;
                ++s.decCount;
                s.tokens.push_back({Token::DecDigit, {}});
            }
        } else if (c == QLatin1Char('.') && !s.scientific) {
            // A second point adds no token but still marks the digits after it as decimals.
            if (!point) s.tokens.push_back({Token::Point, {}});
            point = true;
        } else if (c == QLatin1Char(',') && !s.scientific) {
            if (!point) s.thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && !s.scientific && i + 1 < f.size() &&
                   (f[i + 1] == QLatin1Char('+') || f[i + 1] == QLatin1Char('-'))) {
            Token t{Token::Exponent, QString(c)};
            t.expPlus = f[i + 1] == QLatin1Char('+');
            i += 2;
            while (i < f.size() && f[i] == QLatin1Char('0') && t.expDigits < 4) {
                ++t.expDigits;
                ++i;
            }
            --i;
            s.tokens.push_back(t);
            s.scientific = true;
        } else {
            literal(QString(c));
        }
    }
    s.intMin = firstIntZero < 0 ? 0 : s.intCount - firstIntZero;
    s.decMin = lastDecZero + 1;
    return s;
}

// Uses the first section's rounding to decide whether the value shows as zero. d is a by-value
// copy, so the caller's digits stay unrounded.
bool roundsToZero(Decimal d, const Section& s) {
    if (s.scientific) return d.isZero();
    roundToDecimals(d, s.decCount);
    return d.isZero();
}

QString render(const Section& s, Decimal d, bool negative, const TFormatSettings& fs) {
    std::string intDigits;
    std::string fracDigits;
    int exponent = 0;
    if (s.scientific) {
        // Scientific form keeps intCount + decCount significant digits. Example: 1234.5 with
        // "0.00E+00" keeps "123" with exponent 4 - 1 = 3, giving "1.23E+03".
        roundToDigits(d, std::max(1, s.intCount + s.decCount));
        if (!d.isZero()) exponent = d.exponent - s.intCount;
        for (int i = 0; i < s.intCount; ++i)
            if (!d.isZero() || i >= s.intCount - s.intMin) intDigits += d.digitAt(i);
        for (int i = 0; i < s.decCount; ++i)
            fracDigits += d.digitAt(s.intCount + i);
    } else {
        // Fixed form keeps every integer digit. Example: 1234.5 with "#,##0.00" gives int "1234"
        // and fraction "50".
        roundToDecimals(d, s.decCount);
        for (int i = 0; i < d.exponent; ++i)
            intDigits += d.digitAt(i);
        for (int i = 0; i < s.decCount; ++i)
            fracDigits += d.digitAt(d.exponent + i);
        // Pads on the left up to intMin. Example: 0.5 with "00.0" has no integer digits, so it
        // becomes "00".
        if (int(intDigits.size()) < s.intMin) intDigits.insert(0, size_t(s.intMin) - intDigits.size(), '0');
    }
    while (int(fracDigits.size()) > s.decMin && fracDigits.back() == '0')
        fracDigits.pop_back();

    const bool separate = s.thousands && !s.scientific && !fs.ThousandSeparator.isNull();
    const int n = int(intDigits.size());
    QString out;
    bool signDone = !negative;
    auto sign = [&] {
        if (!signDone) out += QLatin1Char('-');
        signDone = true;
    };
    // Writes one integer digit plus a separator when the count of digits to its right is a
    // positive multiple of 3. Example: "1234" becomes "1,234" with a comma separator.
    auto putInt = [&](int idx) {
        sign();
        out += QLatin1Char(intDigits[size_t(idx)]);
        const int fromRight = n - 1 - idx;
        if (separate && fromRight > 0 && fromRight % 3 == 0) out += fs.ThousandSeparator;
    };
    int intSeen = 0;
    int decSeen = 0;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Token::IntDigit: {
            const int fromRight = s.intCount - 1 - intSeen;
            // The first integer placeholder writes every digit wider than the format first, so a
            // value is never cut. Example: 12345 with "0" shows all five digits.
            if (intSeen == 0)
                for (int i = 0; i < n - s.intCount; ++i)
                    putInt(i);
            if (fromRight < n) putInt(n - 1 - fromRight);
            ++intSeen;
            break;
        }
        case Token::Point:
            // With no integer placeholders (".00"), the integer digits go before the point. The
            // separator appears only when fraction digits remain.
            if (s.intCount == 0)
                for (int i = 0; i < n; ++i)
                    putInt(i);
            if (!fracDigits.empty()) {
                sign();
                out += fs.DecimalSeparator;
            }
            break;
        case Token::DecDigit:
            // Placeholders past the kept fraction digits write nothing.
            if (decSeen < int(fracDigits.size())) out += QLatin1Char(fracDigits[size_t(decSeen)]);
            ++decSeen;
            break;
        case Token::Literal:
            out += t.text;
            break;
        case Token::Exponent: {
            out += t.text;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (t.expPlus)
                out += QLatin1Char('+');
            out += QString::number(std::abs(exponent)).rightJustified(t.expDigits, QLatin1Char('0'));
            break;
        }
        }
    }
    // Puts the minus in front when no digit or point placed it, as in a section of literals only.
    if (!signDone) out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

// The first section serves positive values and is the fallback. A non-empty second section serves
// negative values, written without a minus. A non-empty third section serves values that round to
// zero. Example: -0.001 with "0.00" shows as zero, without a sign.
QString FormatFloat(const QString& format, double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return nonFinite(value);
    if (format.isEmpty()) return FloatToStr(value, fs);
    const std::vector<QString> sections = splitSections(format);
    const Section first = parseSection(sections[0]);
    const Decimal magnitude = toDecimal(std::fabs(value));
    if (roundsToZero(magnitude, first)) {
        // A value that shows as zero never gets a minus sign.
        if (sections.size() == 3 && !sections[2].isEmpty())
            return render(parseSection(sections[2]), Decimal(), false, fs);
        return render(first, magnitude, false, fs);
    }
    if (value < 0) {
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return render(parseSection(sections[1]), magnitude, false, fs);
        return render(first, magnitude, true, fs);
    }
    return render(first, magnitude, false, fs);
}

// Uses general form with 15 significant digits.
QString FloatToStr(double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return nonFinite(value);
    return generalText(toDecimal(std::fabs(value)), value < 0, kDoublePrecision, fs);
}

// Rounds to 4 decimals first, so a tiny negative value that rounds to zero shows no minus.
// Precision 19 keeps fixed notation up to 19 integer digits.
QString CurrToStr(double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return nonFinite(value);
    // Currency keeps four decimals.
    Decimal d = toDecimal(std::fabs(value));
    roundToDecimals(d, 4);
    return generalText(d, value < 0 && !d.isZero(), 19, fs);
}

// Builds a FormatFloat format with a positive and a negative section. Example: pattern "$ 1" with
// symbol "kr" and 2 decimals gives "kr " in quotes followed by ",0.00". The indexes are clamped to
// the table sizes.
QString CurrencyFormatString(const TFormatSettings& fs) {
    // "$" stands for the symbol and "1" for the amount.
    static const char* const positive[] = {"$1", "1$", "$ 1", "1 $"};
    static const char* const negative[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",   "1-$",   "1$-",
                                            "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    const QString amount = fs.CurrencyDecimals > 0
                               ? QStringLiteral(",0.") + QString(fs.CurrencyDecimals, QLatin1Char('0'))
                               : QStringLiteral(",0");
    // The symbol and the signs around the amount go in quotes, as literal text.
    const auto build = [&](const QString& pattern) {
        const qsizetype i = pattern.indexOf(QLatin1Char('1'));
        const auto quoted = [&](QString t) {
            t.replace(QLatin1Char('$'), fs.CurrencyString);
            return t.isEmpty() ? t : QLatin1Char('"') + t + QLatin1Char('"');
        };
        return quoted(pattern.left(i)) + amount + quoted(pattern.mid(i + 1));
    };
    return build(QLatin1String(positive[qBound(0, fs.CurrencyFormat, 3)])) + QLatin1Char(';') +
           build(QLatin1String(negative[qBound(0, fs.NegCurrFormat, 15)]));
}

// Accepts an optional sign, digits with fs.DecimalSeparator, and an optional exponent, filling the
// whole trimmed string. It is rebuilt in ASCII with '.' for from_chars. Example with a comma
// separator: "-1,5e3" becomes "-1.5e3", which is -1500. A '+' is dropped because from_chars does
// not accept one.
bool TryStrToFloat(const QString& s, double& out, const TFormatSettings& fs) {
    const QString t = s.trimmed();
    std::string ascii;
    int i = 0;
    const int n = int(t.size());
    auto digits = [&] {
        int count = 0;
        while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            ascii += char(t[i++].unicode());
            ++count;
        }
        return count;
    };
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        if (t[i] == QLatin1Char('-')) ascii += '-';
        ++i;
    }
    int mantissa = digits();
    if (i < n && t[i] == fs.DecimalSeparator) {
        ascii += '.';
        ++i;
        mantissa += digits();
    }
    // A separator with no digits around it is rejected. ",5" passes, because fraction digits count
    // toward the mantissa.
    if (mantissa == 0) return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ascii += char(t[i++].unicode());
        if (digits() == 0) return false;
    }
    if (i != n) return false;
    double v = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    // Overflow makes from_chars report an error. Results that are not finite are rejected as well.
    if (res.ec != std::errc() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

double StrToFloat(const QString& s, const TFormatSettings& fs) {
    double v = 0;
    if (!TryStrToFloat(s, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

double StrToFloatDef(const QString& s, double def, const TFormatSettings& fs) {
    double v = 0;
    return TryStrToFloat(s, v, fs) ? v : def;
}

} // namespace rtl
