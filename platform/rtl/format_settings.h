#pragma once

#include <QChar>
#include <QString>
#include <array>

namespace rtl {

// Regional settings used by the formatting routines; the defaults are Brazilian.
// Format letters follow the original runtime: d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz.
struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    int TwoDigitYearCenturyWindow = 50;
    // Money: the symbol, where it goes for positive amounts (0 "$1", 1 "1$", 2 "$ 1", 3 "1 $") and for negative
    // ones (the sixteen placements 0 "($1)" to 15 "(1 $)" of the original runtime), and the decimals shown.
    QString CurrencyString = QStringLiteral("R$");
    int CurrencyFormat = 2;
    int NegCurrFormat = 9;
    int CurrencyDecimals = 2;
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    // Names for "mmm", "mmmm", "ddd" and "dddd"; day names start on Sunday.
    std::array<QString, 12> ShortMonthNames{"jan", "fev", "mar", "abr", "mai", "jun",
                                            "jul", "ago", "set", "out", "nov", "dez"};
    std::array<QString, 12> LongMonthNames{"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                           "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    std::array<QString, 7> ShortDayNames{"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    std::array<QString, 7> LongDayNames{"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                        "quinta-feira", "sexta-feira",   "sábado"};
};

// The process-wide settings (the session's). Routines without a settings argument use these.
TFormatSettings& FormatSettings();

// Settings with "." as decimal separator and no thousands separator (a null ThousandSeparator): for numbers
// written into SQL or XML. Dates read and write as "yyyy-mm-dd" and times as "hh:nn:ss".
const TFormatSettings& InvariantFormatSettings();

// Restores the process-wide settings when it goes out of scope.
class ScopedFormatSettings {
public:
    ScopedFormatSettings() : saved_(FormatSettings()) {}
    ~ScopedFormatSettings() { FormatSettings() = saved_; }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    TFormatSettings saved_;
};

} // namespace rtl
