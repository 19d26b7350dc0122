#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

#include "platform/rtl/date_time.h"
#include "platform/rtl/format_settings.h"

namespace rtl {

// --- numbers ---------------------------------------------------------------------------------------------
// FormatFloat: "0" digit, "#" optional digit, "." decimal point, "," thousands (anywhere in the integer
// part), "E+"/"E-" exponent, quoted literals, up to three ";" sections (positive;negative;zero).
// The value is first written with 15 significant digits, then that decimal text is rounded half away from
// zero at the last shown digit (so 2.675 shows as "2,68" with two decimals). A value that shows as zero
// never gets a minus sign. Non-finite values give "NAN", "INF" or "-INF".
QString FormatFloat(const QString& format, double value, const TFormatSettings& fs = FormatSettings());
QString FloatToStr(double value, const TFormatSettings& fs = FormatSettings()); // up to 15 significant digits
QString CurrToStr(double value, const TFormatSettings& fs = FormatSettings());
// The FormatFloat format of money under the settings' currency placement ("R$ 1.234,50" and "-R$ 1.234,50" in
// Brazil), the symbol and signs quoted.
QString CurrencyFormatString(const TFormatSettings& fs = FormatSettings());
double StrToFloat(const QString& s, const TFormatSettings& fs = FormatSettings()); // EConvertError
double StrToFloatDef(const QString& s, double def, const TFormatSettings& fs = FormatSettings());
bool TryStrToFloat(const QString& s, double& out, const TFormatSettings& fs = FormatSettings());
QString IntToStr(qint64 value);
qint64 StrToInt64(const QString& s); // EConvertError
int StrToInt(const QString& s);      // EConvertError: "'x' is not a valid integer value"
int StrToIntDef(const QString& s, int def);
bool TryStrToInt(const QString& s, int& out);

qint64 Round(double x); // banker's rounding: exact halves go to the even neighbour
qint64 Trunc(double x); // towards zero
double Int(double x);   // whole part, towards zero
double Frac(double x);  // x - Int(x)
double Power(double base, double exponent);
// Rounding at the power of ten 10^digit (digit -2: hundredths). A scaled value within binary noise of a half
// counts as the half, so decimal halves such as 50.125 or 9.985 meet the rounding as halves. RoundTo sends
// halves to the even neighbour; SimpleRoundTo sends them away from zero.
double RoundTo(double x, int digit);
double SimpleRoundTo(double x, int digit);

// --- dates -----------------------------------------------------------------------------------------------
QString FormatDateTime(const QString& format, TDateTime dt, const TFormatSettings& fs = FormatSettings());
QString DateToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings());
QString TimeToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings());
// Date and long time; a midnight time is left out.
QString DateTimeToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDate(const QString& s, const TFormatSettings& fs = FormatSettings());     // EConvertError
TDateTime StrToDateTime(const QString& s, const TFormatSettings& fs = FormatSettings()); // EConvertError
TDateTime StrToTime(const QString& s, const TFormatSettings& fs = FormatSettings());     // EConvertError
bool TryStrToDate(const QString& s, TDateTime& out, const TFormatSettings& fs = FormatSettings());
bool TryStrToDateTime(const QString& s, TDateTime& out, const TFormatSettings& fs = FormatSettings());
bool TryStrToTime(const QString& s, TDateTime& out, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateDef(const QString& s, TDateTime def, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTimeDef(const QString& s, TDateTime def, const TFormatSettings& fs = FormatSettings());

// --- texts (positions count from 1, as in the original runtime) -------------------------------------------
QString Copy(const QString& s, int index, int count);          // out-of-range parts are clipped, never fail
int Pos(const QString& sub, const QString& s, int offset = 1); // 0 when absent
QString Trim(const QString& s);                                // removes characters <= ' ' at both ends
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);
QString UpperCase(const QString& s); // ASCII letters only
QString LowerCase(const QString& s); // ASCII letters only
QString AnsiUpperCase(const QString& s);
QString QuotedStr(const QString& s); // 'text' with inner quotes doubled
QString StringOfChar(QChar c, int count);
QString StringReplace(const QString& s, const QString& from, const QString& to, bool all = true,
                      bool ignoreCase = false);
bool SameText(const QString& a, const QString& b);

// Variant helpers used by data sets: null-safe reading as the original did (null reads as 0 / "").
QString VarToStr(const QVariant& v);

} // namespace rtl
