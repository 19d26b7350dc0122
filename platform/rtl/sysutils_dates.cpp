// Writing and reading dates and times under format settings.
#include <optional>

#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {

// Holds the calendar fields of one TDateTime, filled once by partsOf. formatInto reads every token
// from the same fields. dayOfWeek indexes the day-name tables as dayOfWeek - 1, and 0 means no day
// is known.
struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 0; // 1 = Sunday
};

// Appends the value with zeros in front up to the width, with no text of its own in between.
void pad(QString& out, int value, int width) {
    // Negative values skip the digit buffer and go through QString::number. rightJustified never
    // cuts text, so the width is only a minimum here as well.
    if (value < 0) {
        out += QString::number(value).rightJustified(width, QLatin1Char('0'));
        return;
    }
    // Ten characters hold every digit of a non-negative int. Digits are collected least
    // significant first and then written back in reverse. Example: value 7, width 3 gives "007";
    // value 2024, width 2 gives "2024", because the width never truncates.
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    for (int k = n; k < width; ++k) out += QLatin1Char('0');
    while (n) out += QLatin1Char(digits[--n]);
}

// Counts how long the run of the letter at i is, ignoring case, so "yyYY" counts as 4. The caller
// must pass an i inside f.
int countRun(const QString& f, int i) {
    const QChar c = f[i].toUpper();
    int n = 0;
    while (i + n < f.size() && f[i + n].toUpper() == c)
        ++n;
    return n;
}

// mid clips at the end of f, so a tail shorter than what has a different length and never matches.
bool startsWithNoCase(const QString& f, int i, QLatin1StringView what) {
    return QStringView(f).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;  // no copy of the text
}

// An am/pm marker anywhere from position i on makes hours 12-hour.
bool twelveHourClock(const QString& f, int i) {
    // Only looks forward from i, so an am/pm marker written before the hour token does not switch
    // that hour to 12-hour form.
    for (; i < f.size(); ++i)
        if (startsWithNoCase(f, i, QLatin1StringView("am/pm")) || startsWithNoCase(f, i, QLatin1StringView("a/p")) ||
            startsWithNoCase(f, i, QLatin1StringView("ampm")))
            return true;
    return false;
}

// Walks the format once and appends to out. Named formats (ddddd, dddddd, t, c) recurse with level
// + 1. Nothing is written beyond level 2, so a settings format that names itself stops there
// instead of recursing without end.
void formatInto(QString& out, const QString& f, const Parts& p, const TFormatSettings& fs, int level) {
    if (level > 2) return;
    // Only A-Z tokens update this, so separators and spaces between them do not hide the hour. In
    // "hh:mm" and "hh mm" alike, the m is read as minutes.
    QChar lastToken;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        QChar token = c.toUpper();
        // A quoted run is copied without its quotes. A quote with no closing partner copies the
        // rest of the format. i = end + 1 steps past the closing quote.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int end = f.indexOf(c, i + 1);
            if (end < 0) end = int(f.size());
            out += f.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
            // "m" right after an hour means minutes.
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H')) token = QLatin1Char('N');
            lastToken = token;
        }
        // A letter consumes its whole run, so "mmmm" is one token. Anything else counts as one
        // character, so the default branch copies it alone.
        const int n = token.isLetter() ? countRun(f, i) : 1;
        switch (token.unicode()) {
        case 'Y':
            // Example for year 2024: "y" or "yy" gives "24". A run of 3 or more gives "2024".
            n <= 2 ? pad(out, p.year % 100, 2) : pad(out, p.year, 4);
            break;
        // "m" and "mm" write the number and "mmm" writes the short name. Four or more write the
        // long name. A month below 1 writes no name at all.
        case 'M':
            if (n == 1 || n == 2)
                pad(out, p.month, n);
            else if (p.month >= 1)
                out += (n == 3 ? fs.ShortMonthNames : fs.LongMonthNames)[size_t(p.month - 1)];
            break;
        // "d" and "dd" write the day number, and "ddd" and "dddd" write the weekday name. "ddddd"
        // expands the short date format, and six or more expand the long date format.
        case 'D':
            if (n <= 2)
                pad(out, p.day, n);
            else if (n <= 4 && p.dayOfWeek >= 1)
                out += (n == 3 ? fs.ShortDayNames : fs.LongDayNames)[size_t(p.dayOfWeek - 1)];
            else if (n == 5)
                formatInto(out, fs.ShortDateFormat, p, fs, level + 1);
            else if (n >= 6)
                formatInto(out, fs.LongDateFormat, p, fs, level + 1);
            break;
        case 'H': {
            // In 12-hour form, hour 0 becomes 12, 13 becomes 1 and 12 stays 12. Example: 15:05
            // with "h:nn am/pm" writes "3" for the hour.
            int h = p.hour;
            if (twelveHourClock(f, i)) {
                h %= 12;
                if (h == 0) h = 12;
            }
            // A run longer than two still pads to two digits.
            pad(out, h, std::min(n, 2));
            break;
        }
        case 'N':
            pad(out, p.minute, std::min(n, 2));
            break;
        case 'S':
            pad(out, p.second, std::min(n, 2));
            break;
        case 'Z':
            // "z" and "zz" write the milliseconds unpadded. Three or more z's write three digits,
            // so 5 ms gives "005".
            pad(out, p.msec, n >= 3 ? 3 : 1);
            break;
        case 'T':
            // "t" uses the short time format, and "tt" or longer uses the long time format.
            formatInto(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, level + 1);
            break;
        case 'C':
            formatInto(out, fs.ShortDateFormat, p, fs, level + 1);
            // "c" adds the time only when the value is not exactly midnight, so a date alone shows
            // without "00:00:00".
            if (p.hour || p.minute || p.second || p.msec) {
                out += QLatin1Char(' ');
                formatInto(out, fs.LongTimeFormat, p, fs, level + 1);
            }
            break;
        // Each marker branch advances i itself and continues, so the run count n is not used here.
        // A lone "a" is copied as written and the walk moves one step.
        case 'A': {
            const bool pm = p.hour >= 12;
            if (startsWithNoCase(f, i, QLatin1StringView("am/pm"))) {
                // The marker keeps the case it is written in.
                const QString written = pm ? f.mid(i + 3, 2) : f.mid(i, 2);
                out += written;
                i += 5;
                continue;
            }
            if (startsWithNoCase(f, i, QLatin1StringView("a/p"))) {
                // "a/p" writes one letter, the one written before or after the slash.
                out += pm ? f[i + 2] : f[i];
                i += 3;
                continue;
            }
            if (startsWithNoCase(f, i, QLatin1StringView("ampm"))) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
                continue;
            }
            out += c;
            i += 1;
            continue;
        }
        default:
            // Letters with no meaning, such as "q", are copied as written, whole run at once.
            out += f.mid(i, n);
            break;
        }
        i += n;
    }
}

// Decodes the value once, so every token in every nested format reads the same fields.
Parts partsOf(TDateTime dt) {
    Parts p;
    DecodeDate(dt, p.year, p.month, p.day);
    DecodeTime(dt, p.hour, p.minute, p.second, p.msec);
    p.dayOfWeek = DayOfWeek(dt);
    return p;
}

// ---- reading ---------------------------------------------------------------------------------------------

class Scanner {
public:
    // Keeps a reference to s, so the string must outlive the Scanner. Every read except position
    // skips leading spaces first; only ' ' counts as a blank.
    explicit Scanner(const QString& s) : s_(s) {}

    void blanks() {
        while (pos_ < s_.size() && s_[pos_] == QLatin1Char(' '))
            ++pos_;
    }
    bool atEnd() {
        blanks();
        return pos_ >= s_.size();
    }
    // Up to `maxDigits` digits; `length` tells how many were read.
    bool number(int& value, int& length, int maxDigits = 4) {
        blanks();
        value = 0;
        length = 0;
        // maxDigits ends the read mid-number. With maxDigits 2, the text "1230" reads 12 and
        // leaves "30". length counts every digit consumed.
        while (pos_ < s_.size() && length < maxDigits && s_[pos_] >= QLatin1Char('0') && s_[pos_] <= QLatin1Char('9')) {
            // Digits past the ninth are read but not added: an int holds nine digits whole.
            if (length < 9) value = value * 10 + (s_[pos_].unicode() - '0');
            ++pos_;
            ++length;
        }
        return length > 0;
    }
    bool character(QChar c) {
        blanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // An empty word never matches. Without that check, an empty AM or PM string in fs would match
    // at any position.
    bool word(const QString& w) {
        blanks();
        if (w.isEmpty() || s_.mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        pos_ += int(w.size());
        return true;
    }
    int position() const { return pos_; }
    void setPosition(int p) { pos_ = p; }

private:
    const QString& s_;
    int pos_ = 0;
};

enum class DateOrder { MDY, DMY, YMD };

// The first of Y/E, M or D in the format decides the order. Example: "dd/mm/yyyy" gives DMY. A
// format with none of those letters falls back to MDY.
DateOrder dateOrder(const QString& format) {
    for (const QChar c : format) {
        switch (c.toUpper().unicode()) {
        case 'Y':
        case 'E':
            return DateOrder::YMD;
        case 'M':
            return DateOrder::MDY;
        case 'D':
            return DateOrder::DMY;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

// Reads two or three numbers joined by fs.DateSeparator. The two-number form takes the current
// year. Example with DMY: "5/3" is the 5th of March of this year.
bool scanDate(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    // Each part may have up to four digits, the default of Scanner::number.
    if (!sc.number(n1, l1) || !sc.character(fs.DateSeparator) || !sc.number(n2, l2)) return false;
    const bool three = sc.character(fs.DateSeparator);
    if (three && !sc.number(n3, l3)) return false;
    const DateOrder order = dateOrder(fs.ShortDateFormat);
    const int currentYear = CurrentDateTime().date().year();
    int y, m, d, yearLength;
    if (!three) {
        y = currentYear;
        yearLength = 4;
        if (order == DateOrder::DMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    } else if (order == DateOrder::YMD) {
        y = n1, yearLength = l1, m = n2, d = n3;
    } else if (order == DateOrder::DMY) {
        d = n1, m = n2, y = n3, yearLength = l3;
    } else {
        m = n1, d = n2, y = n3, yearLength = l3;
    }
    // Only a year typed with one or two digits is moved into the window. Example: now 2024, window
    // 50 gives base 1974. "30" becomes 1930, which is below base, so it becomes 2030. "80" becomes
    // 1980. With window 0 the year stays in the current century.
    if (yearLength <= 2) {
        // Two-digit years fall in the window of TwoDigitYearCenturyWindow years before now.
        const int base = currentYear - fs.TwoDigitYearCenturyWindow;
        y += base / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
    }
    // Impossible days such as 31/2 fail here rather than rolling over.
    return TryEncodeDate(y, m, d, out);
}

bool scanTime(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    // The fs strings are tried before the English AM/PM, and word ignores case. The return value
    // is the hour offset: 0 for AM, 12 for PM, and -1 when no marker is found.
    auto marker = [&]() -> int {
        if (sc.word(fs.TimeAMString) || sc.word(QStringLiteral("AM"))) return 0;
        if (sc.word(fs.TimePMString) || sc.word(QStringLiteral("PM"))) return 12;
        return -1;
    };
    int baseHour = marker();
    int hour, minute = 0, second = 0, msec = 0, len;
    // Each field reads at most two digits. A run such as "123" leaves digits behind, and the atEnd
    // checks of the callers then reject them.
    if (!sc.number(hour, len, 2)) return false;
    if (sc.character(fs.TimeSeparator)) {
        if (!sc.number(minute, len, 2)) return false;
        if (sc.character(fs.TimeSeparator)) {
            if (!sc.number(second, len, 2)) return false;
            if (sc.character(fs.DecimalSeparator) || sc.character(QLatin1Char('.'))) {
                if (!sc.number(msec, len, 3)) return false;
                // Scales the fraction to milliseconds: ".5" becomes 500 and ".05" becomes 50.
                for (; len < 3; ++len)
                    msec *= 10;
                int ignored, more;
                // Digits past the third are consumed so that the atEnd checks of the callers still
                // succeed.
                sc.number(ignored, more, 64); // finer fractions are dropped
            }
        }
    }
    if (baseHour < 0) baseHour = marker();
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12. Example: 12 AM becomes 0, 12 PM stays 12 and 3
        // PM becomes 15.
        if (hour == 0 || hour > 12) return false;
        hour = hour % 12 + baseHour;
    }
    // Without a marker the hour is read as 24-hour.
    if (hour > 23 || minute > 59 || second > 59) return false;
    out = EncodeTime(hour, minute, second, msec);
    return true;
}

EConvertError conversionError(const char* what, const QString& s) {
    return EConvertError(QStringLiteral("'%1' is not a valid %2").arg(s, QLatin1String(what)));
}

} // namespace

QString FormatDateTime(const QString& format, TDateTime dt, const TFormatSettings& fs) {
    QString out;
    // An empty format behaves as "c".
    formatInto(out, format.isEmpty() ? QStringLiteral("c") : format, partsOf(dt), fs, 0);
    return out;
}

QString DateToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, dt, fs);
}
QString TimeToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, dt, fs);
}
QString DateTimeToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime(QStringLiteral("c"), dt, fs);
}

// Besides trailing spaces, no text may follow the date. out keeps its old value on failure.
bool TryStrToDate(const QString& s, TDateTime& out, const TFormatSettings& fs) {
    Scanner sc(s);
    TDateTime d = 0;
    if (!scanDate(sc, d, fs) || !sc.atEnd()) return false;
    out = d;
    return true;
}

bool TryStrToTime(const QString& s, TDateTime& out, const TFormatSettings& fs) {
    Scanner sc(s);
    TDateTime t = 0;
    if (!scanTime(sc, t, fs) || !sc.atEnd()) return false;
    out = t;
    return true;
}

// A date may stand alone or be followed by a time. If that fails, the whole string is read again
// as a time only, so "14:30" still parses, with a date part of 0.
bool TryStrToDateTime(const QString& s, TDateTime& out, const TFormatSettings& fs) {
    Scanner sc(s);
    TDateTime d = 0;
    TDateTime t = 0;
    if (scanDate(sc, d, fs) && (sc.atEnd() || (scanTime(sc, t, fs) && sc.atEnd()))) {
        out = ComposeDateTime(d, t);
        return true;
    }
    return TryStrToTime(s, out, fs);
}

TDateTime StrToDate(const QString& s, const TFormatSettings& fs) {
    TDateTime v = 0;
    // The Try form does the parsing. This wrapper only turns failure into an EConvertError that
    // quotes the input.
    if (!TryStrToDate(s, v, fs)) throw conversionError("date", s);
    return v;
}

TDateTime StrToTime(const QString& s, const TFormatSettings& fs) {
    TDateTime v = 0;
    if (!TryStrToTime(s, v, fs)) throw conversionError("time", s);
    return v;
}

TDateTime StrToDateTime(const QString& s, const TFormatSettings& fs) {
    TDateTime v = 0;
    if (!TryStrToDateTime(s, v, fs)) throw conversionError("date and time", s);
    return v;
}

// The Def forms return def instead of throwing.
TDateTime StrToDateDef(const QString& s, TDateTime def, const TFormatSettings& fs) {
    TDateTime v = 0;
    return TryStrToDate(s, v, fs) ? v : def;
}

TDateTime StrToDateTimeDef(const QString& s, TDateTime def, const TFormatSettings& fs) {
    TDateTime v = 0;
    return TryStrToDateTime(s, v, fs) ? v : def;
}

} // namespace rtl
