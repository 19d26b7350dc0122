#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace rtl {

// Date-time as the original runtime kept it: days since 30 December 1899, the fraction being the time of day.
using TDateTime = double;

TDateTime EncodeDate(int year, int month, int day); // throws EConvertError on an invalid date
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);

// Joins a date (whole days) and a time of day (a fraction in [0, 1)); before 1899-12-30 the time is
// subtracted, so that the fraction's absolute value stays the time of day.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

TDateTime FromQDate(const QDate& d); // an invalid date gives 0
TDateTime FromQDateTime(const QDateTime& dt);
QDate ToQDate(TDateTime dt);         // invalid when dt is outside years 1..9999
QDateTime ToQDateTime(TDateTime dt); // local time, millisecond precision

TDateTime Now();  // from the injectable clock
TDateTime Date(); // today, no time
TDateTime Time(); // time of day only

int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
int DayOfWeek(TDateTime dt); // 1 = Sunday ... 7 = Saturday
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
TDateTime IncDay(TDateTime dt, int days = 1);
TDateTime IncMonth(TDateTime dt, int months = 1); // runtime's rule: the day is cut to the new month's length
TDateTime DateOf(TDateTime dt);                   // the date part
TDateTime TimeOf(TDateTime dt);                   // the time part

} // namespace rtl
