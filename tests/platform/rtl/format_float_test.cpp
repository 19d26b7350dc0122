/*
 * Checks FormatFloat, FloatToStr, CurrToStr and StrToFloat against tables. With the default
 * settings the decimal separator is a comma and the thousands separator a dot.
 * InvariantFormatSettings gives a dot and no grouping, whatever the process-wide QLocale is. The
 * format rows cover grouping, rounding, required and optional digits, quoted literals, semicolon
 * sections and scientific notation.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>

#include "platform/rtl/sysutils.h"

using namespace rtl;

namespace {

// One row: format text, value, and the exact expected output as UTF-8.
struct FloatCase {
    const char* format;
    double value;
    const char* expected;
};

} // namespace

TEST(FormatFloat, BrazilianSettingsTable) {
    // The nearest double to 2.675 lies just below it, but rounding works on the
    // 15-significant-digit decimal text, so the 5 rounds away from zero to 2,68. Rounding 999999.5
    // adds a digit and a new group, giving 1.000.000. A row of 000 sets the minimum digit count,
    // not the maximum. In the quoted-literal rows the minus sign comes after a leading literal.
    const FloatCase cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234567.891, "-1.234.567,89"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0", 999999.5, "1.000.000"},
        {"#,##0", 100, "100"},
        // Rounding on the 15-digit decimal text, half away from zero.
        {"0.00", 2.675, "2,68"},
        {"0.00", -2.675, "-2,68"},
        {"0.00", 1.005, "1,01"},
        {"0.00", 0.125, "0,13"},
        {"0", 0.5, "1"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.0000000000", 0.1 + 0.2, "0,3000000000"},
        // A value that shows as zero has no minus sign.
        {"0.00", -0.001, "0,00"},
        // Optional digits and the decimal point.
        {"0.##", 1, "1"},
        {"0.##", 1.5, "1,5"},
        {"0.0#", 1, "1,0"},
        {"#.##", 0.5, ",5"},
        {"#", 0, ""},
        {".00", 12.5, "12,50"},
        {"000", 7, "007"},
        {"000", 12345, "12345"},
        // Literals between and around digits.
        {"00-00", 1234, "12-34"},
        {"0-0", 1234, "123-4"},
        {"\"R$ \"#,##0.00", 10, "R$ 10,00"},
        {"'R$ '0.00", -5, "R$ -5,00"},
        {"0.00 %", 12.5, "12,50 %"},
        // Sections: positive; negative; zero.
        {"0.00;(0.00);'zero'", 3.5, "3,50"},
        {"0.00;(0.00);'zero'", -3.5, "(3,50)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"0.00;;'zero'", -3.5, "-3,50"},
        {"0.00;(0.00)", 0, "0,00"},
        {"\"a;b\"0", 1, "a;b1"},
        // Scientific.
        {"0.00E+00", 1234.5, "1,23E+03"},
        {"0.000E+00", 0.00012345, "1,235E-04"},
        {"0.0E-0", 1234.5, "1,2E3"},
        {"0.0E-0", 0.012, "1,2E-2"},
        {"00.0E+0", 1234.5, "12,3E+2"},
        {"0.00E+00", 0, "0,00E+00"},
        {"0.00E+00", -1234.5, "-1,23E+03"},
        // Large values keep their digits.
        {"0.00", 1e20, "100000000000000000000,00"},
        {"#,##0.00", 123456789012.34, "123.456.789.012,34"},
        {"", 1.5, "1,5"},
    };
    // In the section rows, 0.001 picks the zero section because it shows as 0,00 with the first
    // section's digits. An empty negative section falls back to the first section with a minus
    // sign, and a semicolon inside quotes is a literal.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << "format " << c.format << " value " << c.value;
}

TEST(FormatFloat, NonFiniteAndInvariantSettings) {
    // NaN and the infinities ignore the format and print as fixed words.
    EXPECT_EQ(FormatFloat("0.00", std::nan("")), "NAN");
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
    // Invariant settings drop the grouping even when the format asks for it.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, InvariantFormatSettings()), "1234.50");
    EXPECT_EQ(FloatToStr(-1234.5, InvariantFormatSettings()), "-1234.5");
}

TEST(FormatFloat, IndependentOfTheProcessLocale) {
    // The default QLocale is saved here and restored by hand; a failed EXPECT does not return
    // early, so the restore is still reached.
    const QLocale saved;
    // German uses a comma as its decimal separator, so any leak of the process locale would change
    // these outputs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, InvariantFormatSettings()), "1234.50");
    EXPECT_EQ(FloatToStr(0.5, InvariantFormatSettings()), "0.5");
    EXPECT_EQ(StrToFloat("1.5", InvariantFormatSettings()), 1.5);
    QLocale::setDefault(saved);
}

TEST(FloatToStr, FifteenSignificantDigitsGeneralForm) {
    // FloatToStr keeps 15 significant digits, so 0.1 + 0.2 shows as 0,3 and 1/3 as fifteen 3s. It
    // uses exponent form from 1E15 upward and below 1E-4: 123456789012345 stays plain while 1e15
    // does not, and 0.0001 stays plain while 0.00001 becomes 1E-5.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1.5, "1,5"},
        {-0.5, "-0,5"},
        {100, "100"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {123456789012345, "123456789012345"},
        {1e15, "1E15"},
        {-2.5e20, "-2,5E20"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {1.5e-6, "1,5E-6"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FloatToStr(value), QString::fromUtf8(expected)) << value;
    // CurrToStr rounds to four decimals and drops trailing zeros, and it shows -0.00001 as 0 with
    // no sign.
    EXPECT_EQ(CurrToStr(2.12345), "2,1235");
    EXPECT_EQ(CurrToStr(1.5), "1,5");
    EXPECT_EQ(CurrToStr(-0.00001), "0");
}
