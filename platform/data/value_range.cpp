#include "platform/data/value_range.h"

#include <QLocale>
#include <cfloat>
#include <cmath>
#include <optional>

#include "platform/data/data_types.h"

namespace dal {

namespace {

using Int128 = __int128;

// A value read as a number: a whole one exactly, any other as the double the driver would bind.
struct TNumber {
    bool Whole = false;
    Int128 Integer = 0;
    double Real = 0;
    QString Text;
};

std::optional<TNumber> NumberOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    TNumber n;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        n.Whole = true;
        n.Integer = v.toLongLong();
        return n;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        n.Whole = true;
        n.Integer = Int128(v.toULongLong());
        return n;
    case QMetaType::Double:
    case QMetaType::Float:
        n.Real = v.toDouble();
        return n;
    case QMetaType::QString: {
        // The driver reads a text bound to a number column as a number ("." as decimal point).
        bool ok = false;
        n.Text = v.toString().trimmed();
        n.Real = n.Text.toDouble(&ok);
        if (!ok) return std::nullopt;
        return n;
    }
    default:
        return std::nullopt;
    }
}

Int128 Power10(int n) {
    Int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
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

QString ValueText(const TNumber& n) {
    if (!n.Text.isEmpty()) return n.Text;
    if (n.Whole) return IntegerText(n.Integer);
    return QString::number(n.Real, 'g', QLocale::FloatingPointShortest);
}

// The bounds of an exact range as scaled whole numbers.
void ExactBounds(const TValueRange& range, Int128& low, Int128& high) {
    const int bits = range.StorageBytes * 8 - 1;
    high = (Int128(1) << bits) - 1;
    low = -high - 1;
    if (range.Precision > 0 && range.Precision <= 36) {
        const Int128 digits = Power10(range.Precision) - 1;
        if (digits < high) high = digits;
        if (-digits > low) low = -digits;
    }
}

double FloatLimit(const TValueRange& range) {
    return range.StorageBytes == 4 ? double(FLT_MAX) : DBL_MAX;
}

bool Fits(const TNumber& n, const TValueRange& range) {
    if (range.Kind == TValueRange::vrFloat)
        return n.Whole || (std::isfinite(n.Real) && std::fabs(n.Real) <= FloatLimit(range));
    // An exact number: the scaled whole number must fit the storage and the declared digits.
    Int128 low = 0, high = 0;
    ExactBounds(range, low, high);
    if (n.Whole) {
        const Int128 scaled = n.Integer * Power10(range.Scale);
        return scaled >= low && scaled <= high;
    }
    if (!std::isfinite(n.Real)) return false;
    // Scaled and rounded as the driver does before it converts to the storage.
    const long double scaled = std::round(n.Real * std::pow(10.0, range.Scale));
    return scaled >= static_cast<long double>(low) && scaled <= static_cast<long double>(high);
}

} // namespace

bool FitsValueRange(const QVariant& value, const TValueRange& range) {
    if (range.Kind == TValueRange::vrAny) return true;
    const std::optional<TNumber> n = NumberOf(value);
    return !n || Fits(*n, range);
}

void CheckValueRange(const QVariant& value, const TValueRange& range, const QString& what) {
    if (FitsValueRange(value, range)) return;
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
                                  .arg(ValueText(*NumberOf(value)), what, low, high));
}

} // namespace dal
