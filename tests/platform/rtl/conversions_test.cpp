/*
 * Checks the text, number and date conversions of the rtl layer under the default format settings,
 * which use a comma as the decimal separator and a day/month/year short date. Bad input is checked
 * twice: the parsing function must throw EConvertError with its exact message, and the Def variant
 * must return the given default instead. Date reading runs under a ScopedClock fixed at kToday, so
 * a missing year and the two-digit year window do not depend on the real date.
 */
#include <gtest/gtest.h>

#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using namespace rtl;

namespace {

// Runs f and returns the message of the EConvertError it throws, or "<no error>" when it returns
// normally; any other exception passes through to the test.
template <typename F> QString errorOf(F&& f) {
    try {
        f();
    } catch (const EConvertError& e) {
        return e.Message;
    }
    return QStringLiteral("<no error>");
}

// 15 June 2024, 10:00: the year supplied for "05/03" is 2024, and the two-digit window runs from
// 1974 to 2073.
const QDateTime kToday(QDate(2024, 6, 15), QTime(10, 0));

} // namespace

TEST(StrToInt, ReadsDecimalAndHexAndRejectsTheRest) {
    // Leading blanks are accepted but trailing ones are not; "$" and "0x" both introduce hex, so
    // "$FF" reads 255. The minimum is written as -2147483647 - 1 because 2147483648 does not fit
    // an int, so a literal -2147483648 would have a wider type.
    const std::pair<const char*, int> good[] = {
        {"42", 42},
        {" 42", 42},
        {"-7", -7},
        {"+7", 7},
        {"$FF", 255},
        {"0x10", 16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"007", 7},
    };
    for (const auto& [text, value] : good)
        EXPECT_EQ(StrToInt(text), value) << text;
    // One past either end of the int range is rejected, not wrapped, and the message repeats the
    // text as given, empty text included.
    for (const char* bad : {"", " ", "-", "42 ", "1,5", "1.5", "abc", "2147483648", "-2147483649", "$", "12a"}) {
        EXPECT_EQ(errorOf([&] { StrToInt(bad); }), QStringLiteral("'%1' is not a valid integer value").arg(bad));
        EXPECT_EQ(StrToIntDef(bad, -1), -1) << bad;
    }
    // StrToInt64 takes the full 64-bit range and rejects one past its maximum.
    EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64("12345678901234"), 12345678901234);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(StrToFloat, ReadsTheSettingsDecimalSeparatorOnly) {
    // Only the settings' comma separates decimals, so "1.5" and a thousands group like "1.234,5"
    // are rejected; blanks around the number are allowed here, unlike in StrToInt.
    const std::pair<const char*, double> good[] = {
        {"1,5", 1.5}, {" -2,5 ", -2.5}, {"1,5e3", 1500}, {",5", 0.5}, {"3", 3}, {"1,", 1}, {"2E-2", 0.02},
    };
    for (const auto& [text, value] : good)
        EXPECT_DOUBLE_EQ(StrToFloat(text), value) << text;
    for (const char* bad : {"", ",", "1.5", "1.234,5", "abc", "1e", "1,5x", "--1", "1e999"}) {
        EXPECT_EQ(errorOf([&] { StrToFloat(bad); }),
                  QStringLiteral("'%1' is not a valid floating point value").arg(bad));
        EXPECT_EQ(StrToFloatDef(bad, -1), -1) << bad;
    }
    // With InvariantFormatSettings the dot is the separator.
    EXPECT_DOUBLE_EQ(StrToFloat("1.5", InvariantFormatSettings()), 1.5);
}

TEST(Rounding, BankersRoundAndTruncation) {
    // Round sends an exact half to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2),
    // and anything off the half goes to the nearer integer; 1e15 + 0.5 is still an exact half in a
    // double, so it rounds to the even 1e15.
    const std::pair<double, qint64> cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999, 2},
        {2.5001, 3},
        {-2.6, -3},
        {1e15 + 0.5, 1000000000000000},
    };
    for (const auto& [x, r] : cases)
        EXPECT_EQ(Round(x), r) << x;
    // Trunc and Int cut toward zero, and Frac keeps the sign, so -2.75 gives -0.75.
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
    EXPECT_DOUBLE_EQ(Int(-2.7), -2.0);
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_DOUBLE_EQ(Power(10, -2), 0.01);
    // A value outside the 64-bit range, or NaN, throws EInvalidOp instead of returning.
    EXPECT_THROW(Round(1e30), EInvalidOp);
    EXPECT_THROW(Trunc(std::nan("")), EInvalidOp);
}

// Hundredths: decimal halves are halves (50.125, 17.985), to even in RoundTo and away from zero in SimpleRoundTo.
TEST(Conversions, RoundToAndSimpleRoundTo) {
    // digit is the power of ten to round to: -2 means hundredths and 2 means hundreds, so 1250
    // sits halfway between 1200 and 1300.
    const struct {
        double x;
        int digit;
        double even, away;
    } cases[] = {
        {50.125, -2, 50.12, 50.13}, {50.135, -2, 50.14, 50.14}, {17.985, -2, 17.98, 17.99},
        {10 - 0.015, -2, 9.98, 9.99},
        {-50.125, -2, -50.12, -50.13}, {1.124, -2, 1.12, 1.12},  {1250, 2, 1200, 1300},
        {0.5, 0, 0, 1},
    };
    // 50.125 is halfway, so RoundTo keeps the even 50.12 while SimpleRoundTo moves away from zero
    // to 50.13; 50.135 gives 50.14 both ways because 4 is even.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundTo(c.x, c.digit), c.even) << c.x;
        EXPECT_DOUBLE_EQ(SimpleRoundTo(c.x, c.digit), c.away) << c.x;
    }
}

TEST(FormatDateTime, LettersTable) {
    // EncodeDate gives whole days and EncodeTime a fraction of a day, so their sum is a single
    // date and time.
    const TDateTime dt = EncodeDate(2016, 3, 5) + EncodeTime(14, 2, 33, 45); // a Saturday
    // "m" means month unless it follows an hour, "n" is minutes and "z" milliseconds; an am/pm
    // marker switches to a 12-hour clock and keeps the marker's own case; an empty format or "c"
    // gives date and time; quoted text is copied as it stands, while brackets are plain text.
    const std::pair<const char*, const char*> cases[] = {
        {"dd/mm/yyyy hh:nn:ss", "05/03/2016 14:02:33"},
        {"d/m/yy", "5/3/16"},
        {"yyyymmdd", "20160305"},
        {"dddd, d 'de' mmmm 'de' yyyy", "sábado, 5 de março de 2016"},
        {"ddd mmm", "sáb mar"},
        {"hh:mm", "14:02"}, // "m" after an hour is minutes
        {"h:nn am/pm", "2:02 pm"},
        {"h:nn AM/PM", "2:02 PM"},
        {"h a/p", "2 p"},
        {"hh ampm", "02 PM"},
        {"z zzz", "45 045"},
        {"ddddd", "05/03/2016"},
        {"dddddd", "sábado, 5 de março de 2016"},
        {"c", "05/03/2016 14:02:33"},
        {"", "05/03/2016 14:02:33"},
        {"t", "14:02"},
        {"tt", "14:02:33"},
        {"\"dd/mm\" dd", "dd/mm 05"},
        {"[dd] x", "[05] x"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(format), dt), QString::fromUtf8(expected)) << format;

    // The settings' separators replace "/" and ":" in the format.
    TFormatSettings fs;
    fs.DateSeparator = QLatin1Char('-');
    fs.TimeSeparator = QLatin1Char('.');
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", dt, fs), "05-03-2016 14.02");
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", dt, InvariantFormatSettings()), "2016-03-05");
    // Hour 0 on a 12-hour clock shows as 12.
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 5, 0, 0)), "12:05 am");
}

TEST(FormatDateTime, DateTimeToStrLeavesOutMidnight) {
    // A time of exactly midnight is left out, while one second past it is shown.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2016, 3, 5)), "05/03/2016");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2016, 3, 5) + EncodeTime(0, 0, 1, 0)), "05/03/2016 00:00:01");
    // Day 0 is 30/12/1899, so 0.5 is noon of that day; for -1.25 the day part -1 gives the day
    // before, and the fraction is taken as 0.25, which is six hours.
    EXPECT_EQ(DateTimeToStr(0.5), "30/12/1899 12:00:00");
    EXPECT_EQ(DateTimeToStr(-1.25), "29/12/1899 06:00:00");
    EXPECT_EQ(DateToStr(EncodeDate(2016, 3, 5) + 0.5), "05/03/2016");
    EXPECT_EQ(TimeToStr(EncodeDate(2016, 3, 5) + 0.5), "12:00:00");
}

TEST(StrToDate, ReadsInTheOrderOfTheShortFormat) {
    ScopedClock clock(kToday);
    // Text is read as day, month, year, following the short format; blanks around the fields are
    // ignored, and a missing year is the current one.
    const std::pair<const char*, QDate> cases[] = {
        {"05/03/2016", {2016, 3, 5}},
        {"5/3/2016", {2016, 3, 5}},
        {" 5 / 3 / 2016 ", {2016, 3, 5}},
        {"29/02/2016", {2016, 2, 29}},
        {"05/03", {2024, 3, 5}}, // the current year
        // Two-digit years fall within 50 years before the current year (1974..2073).
        {"05/03/16", {2016, 3, 5}},
        {"05/03/80", {1980, 3, 5}},
        {"05/03/74", {1974, 3, 5}},
        {"05/03/73", {2073, 3, 5}},
        {"05/03/0016", {16, 3, 5}},
    };
    for (const auto& [text, date] : cases)
        EXPECT_EQ(ToQDate(StrToDate(text)), date) << text;

    // Rejected inputs: impossible dates (31 February, month 13), another separator, a trailing
    // time, a five-digit year, and a trailing separator with nothing after it.
    for (const char* bad :
         {"", "abc", "31/02/2016", "05/13/2016", "2016-03-05", "05/03/2016 10:00", "05/03/20161", "05/", "05/03/"}) {
        EXPECT_EQ(errorOf([&] { StrToDate(bad); }), QStringLiteral("'%1' is not a valid date").arg(bad));
        EXPECT_EQ(StrToDateDef(bad, -7), -7) << bad;
    }

    // Changing both the separator and the field order in the settings changes what is read, and
    // the day-first text then fails.
    TFormatSettings ymd;
    ymd.DateSeparator = QLatin1Char('-');
    ymd.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    EXPECT_EQ(ToQDate(StrToDate("2016-03-05", ymd)), QDate(2016, 3, 5));
    EXPECT_THROW(StrToDate("05/03/2016", ymd), EConvertError);
    TFormatSettings mdy;
    // mdy keeps the default separator and changes only the order.
    mdy.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    EXPECT_EQ(ToQDate(StrToDate("03/05/2016", mdy)), QDate(2016, 3, 5));
    EXPECT_EQ(ToQDate(StrToDate("2016-03-05", InvariantFormatSettings())), QDate(2016, 3, 5));
}

TEST(StrToDateTime, DateTimeAndTimeAlone) {
    ScopedClock clock(kToday);
    EXPECT_EQ(ToQDateTime(StrToDateTime("05/03/2016 14:02:33")), QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33)));
    // A date alone gives midnight, and a time alone gives day 0 plus its fraction.
    EXPECT_EQ(ToQDateTime(StrToDateTime("05/03/2016")), QDateTime(QDate(2016, 3, 5), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(StrToDateTime("14:02"), EncodeTime(14, 2, 0, 0));
    // The seconds take a fraction after the settings' comma: ",5" is 500 ms.
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2016 14:02:33,5"), EncodeDate(2016, 3, 5) + EncodeTime(14, 2, 33, 500));
    // Fractions finer than milliseconds are dropped, however many digits they have.
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2016 14:02:33,5001650010000123456789"),
                     EncodeDate(2016, 3, 5) + EncodeTime(14, 2, 33, 500));
    EXPECT_EQ(errorOf([] { StrToDateTime("05/03/2016 25:00"); }),
              QStringLiteral("'05/03/2016 25:00' is not a valid date and time"));
    EXPECT_EQ(StrToDateTimeDef("x", 3), 3);

    TFormatSettings xml;
    xml.DateSeparator = QLatin1Char('-');
    xml.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    EXPECT_DOUBLE_EQ(StrToDateTime("2016-03-05 14:02:33", xml), EncodeDate(2016, 3, 5) + EncodeTime(14, 2, 33, 0));

    // Hours alone are enough; an AM/PM marker may come before or after the time, and 12 AM is
    // midnight.
    const std::pair<const char*, double> times[] = {
        {"14:02:33", EncodeTime(14, 2, 33, 0)}, {"14", EncodeTime(14, 0, 0, 0)},
        {"2:00 PM", EncodeTime(14, 0, 0, 0)},   {"12:00 AM", 0.0},
        {"am 9:30", EncodeTime(9, 30, 0, 0)},
    };
    for (const auto& [text, value] : times)
        EXPECT_DOUBLE_EQ(StrToTime(text), value) << text;
    // 13 PM, 24:00, 60 minutes, a trailing colon and a fourth field are all rejected.
    for (const char* bad : {"", "13:00 PM", "24:00", "10:60", "10:", "10:00:00:00"})
        EXPECT_EQ(errorOf([&] { StrToTime(bad); }), QStringLiteral("'%1' is not a valid time").arg(bad));
}

TEST(Texts, OneBasedPositionsAndClipping) {
    // Copy positions start at 1; an index of 0 acts as 1, a count past the end is clipped, and a
    // negative count gives empty text.
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Copy("abcdef", 5, 10), "ef");
    EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
    EXPECT_EQ(Copy("abcdef", 7, 1), "");
    EXPECT_EQ(Copy("abcdef", 2, -1), "");
    // Pos returns the 1-based position, or 0 when there is no match; the third argument is where
    // the search starts, and an empty needle or a start of 0 finds nothing.
    EXPECT_EQ(Pos("cd", "abcdcd"), 3);
    EXPECT_EQ(Pos("cd", "abcdcd", 4), 5);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("a", "abc", 0), 0);
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    // UpperCase and LowerCase change only ASCII letters and leave ç and ã as they are;
    // AnsiUpperCase changes every letter.
    EXPECT_EQ(UpperCase("ação"), "AçãO");
    EXPECT_EQ(LowerCase("AÇÃO"), "aÇÃo");
    EXPECT_EQ(AnsiUpperCase("ação"), "AÇÃO");
    // QuotedStr doubles each inner apostrophe and wraps the text in apostrophes.
    EXPECT_EQ(QuotedStr("d'Ávila"), "'d''Ávila'");
    EXPECT_EQ(StringOfChar('-', 3), "---");
    EXPECT_EQ(StringOfChar('-', -1), "");
    EXPECT_EQ(StringReplace("a-b-c", "-", "+"), "a+b+c");
    // A fourth argument of false replaces only the first match, a fifth of true matches regardless
    // of case, and an empty pattern leaves the text unchanged.
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", false), "a+b-c");
    EXPECT_EQ(StringReplace("aXbx", "x", "_", true, true), "a_b_");
    EXPECT_EQ(StringReplace("abc", "", "_"), "abc");
    EXPECT_TRUE(SameText("Abc", "aBC"));
    EXPECT_FALSE(SameText("abc", "abd"));
}

TEST(Texts, VarToStrReadsNullAsEmptyAndUsesTheSettings) {
    EXPECT_EQ(VarToStr(QVariant()), "");
    // A null variant of type Int still reads as empty text, not as 0.
    EXPECT_EQ(VarToStr(QVariant(QMetaType(QMetaType::Int))), "");
    EXPECT_EQ(VarToStr(12), "12");
    // Numbers and dates follow the same settings as the other conversions: comma decimals and
    // day/month/year.
    EXPECT_EQ(VarToStr(1.5), "1,5");
    EXPECT_EQ(VarToStr(true), "True");
    EXPECT_EQ(VarToStr(QDate(2016, 3, 5)), "05/03/2016");
    EXPECT_EQ(VarToStr(QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33))), "05/03/2016 14:02:33");
    EXPECT_EQ(VarToStr(QString("x")), "x");
}
