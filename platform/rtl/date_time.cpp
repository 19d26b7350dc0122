/*
 * Converts between the runtime's double date-time and QDate or QDateTime, and splits it into
 * fields. Every reader goes through split, which rounds to the millisecond and checks the day
 * range. Writers build the whole day from Qt's Julian day numbers and join the time with
 * ComposeDateTime. Now, Date and Time read rtl::CurrentDateTime, so a ScopedClock in a test fixes
 * all three.
 */
#include "platform/rtl/date_time.h"

#include <cmath>

#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"

namespace rtl {

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// Julian day number of 30 December 1899, day 0 of TDateTime.
constexpr qint64 kJulianDayOfZero = 2415019;
// Day numbers of 01/01/0001 and 31/12/9999, the range the runtime accepts.
constexpr qint64 kMinDay = -693593;
constexpr qint64 kMaxDay = 2958465;

// A date-time split into whole days and milliseconds of the day, rounded to the millisecond.
struct Stamp {
    qint64 days = 0;
    int msec = 0;
    bool valid = false;
};

Stamp split(TDateTime dt) {
    Stamp st;
    // The coarse check, a day beyond either end, keeps the scaled value well inside qint64 before
    // the cast; the exact day range is checked below. NaN or infinity leaves an invalid stamp with
    // days and msec 0.
    if (!std::isfinite(dt) || dt < kMinDay - 1 || dt > kMaxDay + 1) return st;
    // Ties go to the even millisecond, as the runtime's FPU rounding did.
    const qint64 ms = static_cast<qint64>(std::nearbyint(dt * double(kMsecsPerDay)));
    // Example: -1.25 gives ms -108000000, so days -1 and msec 21600000 (06:00). The time of day is
    // the fraction's absolute value on both sides of day 0.
    st.days = ms / kMsecsPerDay; // truncates towards zero, like the runtime's div
    st.msec = static_cast<int>(std::llabs(ms) % kMsecsPerDay);
    st.valid = st.days >= kMinDay && st.days <= kMaxDay;
    return st;
}

QDate dayToDate(qint64 days) {
    return QDate::fromJulianDay(days + kJulianDayOfZero);
}

qint64 dateToDay(const QDate& d) {
    return d.toJulianDay() - kJulianDayOfZero;
}

TDateTime timeFraction(int msec) {
    return double(msec) / double(kMsecsPerDay);
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    // Each field is checked here so QDate never receives an invalid date; 29 February passes only
    // in a leap year.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
    out = double(dateToDay(QDate(year, month, day)));
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime out = 0;
    if (!TryEncodeDate(year, month, day, out)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return out;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    // Example: 12:00:00.000 is 43200000 ms, which gives 0.5.
    return timeFraction(((hour * 60 + minute) * 60 + second) * 1000 + msec);
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    const Stamp st = split(dt);
    // All three fields stay 0 for a value that is not finite or lies outside years 1..9999.
    year = month = day = 0;
    if (st.valid) dayToDate(st.days).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
    // The valid flag is not consulted: a value just past the day range still decodes its time,
    // while a non-finite or far-off value decodes as 00:00:00.000.
    const int ms = split(dt).msec;
    hour = ms / 3600000;
    minute = ms / 60000 % 60;
    second = ms / 1000 % 60;
    msec = ms % 1000;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    const double days = std::trunc(date);
    // Only the time's fraction counts, taken as a positive amount: date -2.7 with time 0.25 gives
    // -2.25.
    const double t = std::fabs(time - std::trunc(time));
    return days < 0 ? days - t : days + t;
}

TDateTime FromQDate(const QDate& d) {
    return d.isValid() ? double(dateToDay(d)) : 0.0;
}

TDateTime FromQDateTime(const QDateTime& dt) {
    if (!dt.isValid()) return 0.0;
    // Takes the QDateTime's own date and time fields as they are, with no time-zone conversion.
    return ComposeDateTime(FromQDate(dt.date()), timeFraction(dt.time().msecsSinceStartOfDay()));
}

QDate ToQDate(TDateTime dt) {
    const Stamp st = split(dt);
    return st.valid ? dayToDate(st.days) : QDate();
}

QDateTime ToQDateTime(TDateTime dt) {
    const Stamp st = split(dt);
    if (!st.valid) return {};
    return QDateTime(dayToDate(st.days), QTime::fromMSecsSinceStartOfDay(st.msec));
}

TDateTime Now() {
    return FromQDateTime(CurrentDateTime());
}
TDateTime Date() {
    return DateOf(Now());
}
TDateTime Time() {
    return TimeOf(Now());
}

int YearOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return y;
}

int MonthOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return m;
}

int DayOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return d;
}

int DayOfWeek(TDateTime dt) {
    const QDate d = ToQDate(dt);
    // Qt numbers Monday 1 to Sunday 7; % 7 + 1 turns Sunday into 1 and Monday into 2.
    return d.isValid() ? d.dayOfWeek() % 7 + 1 : 0;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInAMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

TDateTime IncDay(TDateTime dt, int days) {
    const Stamp st = split(dt);
    // Moves whole days and keeps the time of day; ComposeDateTime rebuilds the sign when the
    // result crosses day 0.
    return ComposeDateTime(double(st.days + days), timeFraction(st.msec));
}

TDateTime IncMonth(TDateTime dt, int months) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    const qint64 total = qint64(y) * 12 + (m - 1) + months;
    // Floor division lets a negative month total borrow a year: total -1 gives year -1 and month
    // 12.
    const int ny = int(total >= 0 ? total / 12 : (total - 11) / 12);
    const int nm = int(total - qint64(ny) * 12) + 1;
    // Example: 31 January 2024 plus one month gives total 24289, year 2024, month 2 and day 29.
    // EncodeDate throws when the year leaves 1..9999.
    const int nd = std::min(d, DaysInAMonth(ny, nm));
    return ComposeDateTime(EncodeDate(ny, nm, nd), timeFraction(split(dt).msec));
}

TDateTime DateOf(TDateTime dt) {
    return double(split(dt).days);
}

TDateTime TimeOf(TDateTime dt) {
    return timeFraction(split(dt).msec);
}

} // namespace rtl
