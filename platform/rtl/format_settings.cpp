/*
 * Holds two process-wide settings objects, each a function-local static built on its first call.
 * FormatSettings returns the mutable Brazilian defaults, which ScopedFormatSettings copies and
 * restores. InvariantFormatSettings returns a read-only set with dot decimals and dash-separated
 * dates.
 */
#include "platform/rtl/format_settings.h"

namespace rtl {

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

const TFormatSettings& InvariantFormatSettings() {
    static const TFormatSettings settings = [] {
        TFormatSettings fs;
        fs.DecimalSeparator = QLatin1Char('.');
        fs.ThousandSeparator = QChar();
        fs.DateSeparator = QLatin1Char('-');
        fs.TimeSeparator = QLatin1Char(':');
        fs.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
        fs.LongDateFormat = QStringLiteral("yyyy/mm/dd");
        fs.ShortTimeFormat = QStringLiteral("hh:nn");
        fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
        return fs;
    }();
    return settings;
}

} // namespace rtl
