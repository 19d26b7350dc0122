/*
 * Checks the date-time helpers against fixed tables. A TDateTime is a double that counts days from
 * 1899-12-30, and the absolute value of its fraction is the time of day, so -1.25 is 1899-12-29
 * 06:00. The tests cover decoding, encoding and composing on both sides of day 0, conversion to
 * and from Qt date types, the calendar helpers, and stepping by months and days. They also cover
 * the replaceable clock behind Now, Date and Time, and how the exception types carry their
 * message.
 */
#include <gtest/gtest.h>

#include "platform/rtl/clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"

using namespace rtl;

namespace {

// One table row: a serial value and the calendar and clock fields it must decode to.
struct Decoded {
    double value;
    int y, m, d, h, n, s, ms;
};

} // namespace

TEST(DateTime, DecodesDaysSince1899WithTimeAsAbsoluteFraction) {
    const Decoded cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 0},
        {2.0, 1900, 1, 1, 0, 0, 0, 0},
        {42434.5, 2016, 3, 5, 12, 0, 0, 0},
        {42434.75, 2016, 3, 5, 18, 0, 0, 0},
        // Before day 0 the fraction's absolute value is still the time of day.
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-0.5, 1899, 12, 30, 12, 0, 0, 0},
        {-693593.0, 1, 1, 1, 0, 0, 0, 0},
        {2958465.0, 9999, 12, 31, 0, 0, 0, 0},
        // A hair short of midnight rounds to the next day, not to 23:59:59.1000.
        {42434.9999999999, 2016, 3, 6, 0, 0, 0, 0},
    };
    // Date and time are decoded separately from the same value, so both must agree on rounding.
    // For 42434.9999999999 the fraction is 86399999.99 ms, which rounds to a whole day, so the row
    // expects 2016-03-06 00:00:00.000 from both calls.
    for (const auto& c : cases) {
        int y, m, d, h, n, s, ms;
        DecodeDate(c.value, y, m, d);
        DecodeTime(c.value, h, n, s, ms);
        EXPECT_EQ((std::array{y, m, d, h, n, s, ms}), (std::array{c.y, c.m, c.d, c.h, c.n, c.s, c.ms}))
            << "value " << c.value;
    }
}

TEST(DateTime, EncodesAndComposesBothSidesOfDayZero) {
    // 42434 days after 1899-12-30 is 2016-03-05, and the day before day 0 encodes as -1.
    EXPECT_EQ(EncodeDate(2016, 3, 5), 42434.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    // 14:02:33.045 is 50553.045 s, divided by the 86400 s in a day.
    EXPECT_DOUBLE_EQ(EncodeTime(14, 2, 33, 45), (14 * 3600 + 2 * 60 + 33.045) / 86400.0);
    // Composing a negative date adds the time away from zero: -1 with 0.25 gives -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
    EXPECT_DOUBLE_EQ(ComposeDateTime(42434, 0.25), 42434.25);

    // out starts at 7 so the checks below prove that a failed TryEncodeDate leaves it unchanged.
    TDateTime out = 7;
    // 2015 has no February 29, year 0 is below the range, and month 13 does not exist.
    EXPECT_FALSE(TryEncodeDate(2015, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, out));
    EXPECT_FALSE(TryEncodeDate(2016, 13, 1, out));
    EXPECT_EQ(out, 7);
    EXPECT_TRUE(TryEncodeDate(2016, 2, 29, out));
    // The throwing forms raise EConvertError for an impossible day, hour 24 and minute 60.
    EXPECT_THROW(EncodeDate(2016, 4, 31), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(10, 60, 0, 0), EConvertError);
}

TEST(DateTime, ConvertsToAndFromQt) {
    const QDateTime qt(QDate(2016, 3, 5), QTime(14, 2, 33, 45));
    const TDateTime dt = FromQDateTime(qt);
    // Milliseconds survive the round trip through the day fraction.
    EXPECT_EQ(ToQDateTime(dt), qt);
    EXPECT_EQ(ToQDate(dt), QDate(2016, 3, 5));
    EXPECT_EQ(FromQDate(QDate(2016, 3, 5)), 42434.0);

    const QDateTime early(QDate(1899, 12, 29), QTime(6, 0));
    EXPECT_DOUBLE_EQ(FromQDateTime(early), -1.25);
    EXPECT_EQ(ToQDateTime(-1.25), early);

    // An invalid QDate maps to day 0, while a value far past year 9999 and NaN both give invalid
    // Qt values.
    EXPECT_EQ(FromQDate(QDate()), 0.0);
    EXPECT_FALSE(ToQDate(1e12).isValid());
    EXPECT_FALSE(ToQDateTime(std::nan("")).isValid());
}

TEST(DateTime, CalendarHelpers) {
    const TDateTime sat = EncodeDate(2016, 3, 5) + EncodeTime(14, 2, 0, 0);
    // DayOfWeek counts from Sunday as 1, so Saturday 2016-03-05 is 7.
    EXPECT_EQ(DayOfWeek(sat), 7);
    EXPECT_EQ(DayOfWeek(EncodeDate(2016, 3, 6)), 1);
    EXPECT_EQ(YearOf(sat), 2016);
    EXPECT_EQ(MonthOf(sat), 3);
    EXPECT_EQ(DayOf(sat), 5);
    EXPECT_EQ(DateOf(sat), 42434.0);
    EXPECT_DOUBLE_EQ(TimeOf(sat), EncodeTime(14, 2, 0, 0));
    // For -1.25, TimeOf returns the positive fraction 0.25 and DateOf truncates toward zero to -1.
    EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
    EXPECT_EQ(DateOf(-1.25), -1.0);

    // 1900 is divisible by 100 but not by 400, so it is not a leap year; 2000 is.
    for (auto [year, leap] : {std::pair{2016, true}, {2015, false}, {1900, false}, {2000, true}})
        EXPECT_EQ(IsLeapYear(year), leap) << year;
    EXPECT_EQ(DaysInAMonth(2016, 2), 29);
    EXPECT_EQ(DaysInAMonth(2015, 2), 28);
    EXPECT_EQ(DaysInAMonth(2015, 4), 30);
}

TEST(DateTime, IncMonthCutsTheDayAndKeepsTheTime) {
    struct Case {
        QDate from;
        int months;
        QDate to;
    };
    // Where the target month is shorter, the day is cut to its last day: 2016-01-31 plus one month
    // is 2016-02-29, and in 2015 it is 02-28. Negative and multi-year steps carry into the year,
    // so 2016-01 minus 13 months is 2014-12 and 2016-11 plus 14 is 2018-01.
    const Case cases[] = {
        {{2016, 1, 31}, 1, {2016, 2, 29}},   {{2015, 1, 31}, 1, {2015, 2, 28}},    {{2016, 3, 31}, -1, {2016, 2, 29}},
        {{2016, 1, 15}, -1, {2015, 12, 15}}, {{2016, 1, 15}, -13, {2014, 12, 15}}, {{2016, 11, 30}, 14, {2018, 1, 30}},
        {{2016, 5, 10}, 0, {2016, 5, 10}},
    };
    const TDateTime time = EncodeTime(8, 30, 0, 0);
    for (const auto& c : cases) {
        const TDateTime result = IncMonth(FromQDate(c.from) + time, c.months);
        EXPECT_EQ(ToQDate(result), c.to) << c.from.toString().toStdString() << " + " << c.months;
        // Every result keeps the 08:30 time of day.
        EXPECT_DOUBLE_EQ(TimeOf(result), time);
    }
    EXPECT_DOUBLE_EQ(IncDay(42434.25, 2), 42436.25);
    // Crossing day 0 keeps the time of day.
    EXPECT_DOUBLE_EQ(IncDay(0.25, -1), -1.25);
    // Stepping forward from -1.25 lands on 0.25, again keeping 06:00.
    EXPECT_DOUBLE_EQ(IncDay(-1.25, 1), 0.25);
}

TEST(Clock, FixedClockDrivesNowAndIsRestored) {
    const QDateTime fixed(QDate(2016, 3, 5), QTime(14, 2, 33));
    {
        ScopedClock clock(fixed);
        // Inside the scope every clock query reads the fixed QDateTime.
        EXPECT_EQ(CurrentDateTime(), fixed);
        EXPECT_DOUBLE_EQ(Now(), EncodeDate(2016, 3, 5) + EncodeTime(14, 2, 33, 0));
        EXPECT_EQ(Date(), EncodeDate(2016, 3, 5));
        EXPECT_DOUBLE_EQ(Time(), EncodeTime(14, 2, 33, 0));
        {
            // A nested ScopedClock built from a function shadows the outer one and restores the
            // outer fixed clock when it leaves scope.
            ScopedClock inner([] { return QDateTime(QDate(2020, 1, 1), QTime(0, 0)); });
            EXPECT_EQ(Date(), EncodeDate(2020, 1, 1));
        }
        EXPECT_EQ(CurrentDateTime(), fixed);
    }
    // After the outer scope the real clock is back; the 5 s margin leaves room for a slow run.
    EXPECT_LT(std::abs(CurrentDateTime().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(Exceptions, AbortIsSilentAndMessageReachesWhat) {
    EXPECT_THROW(Abort(), EAbort);
    try {
        throw EConvertError(QStringLiteral("'ação' is not a valid date"));
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("'ação' is not a valid date"));
        // what() yields the same bytes as the narrow source literal, so non-ASCII text in the
        // message survives.
        EXPECT_STREQ(e.what(), "'ação' is not a valid date");
    }
}
