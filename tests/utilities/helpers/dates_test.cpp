/*
 * Tests the date helpers: month and year steps, calendar rules, weekday names, XML date-time
 * parsing, and the utility library's month, key and Julian wrappers. D and DT build TDateTime
 * values, the day number plus a day fraction for the time. txt formats a value so that results
 * compare as readable dd/mm/yyyy text. The last test checks that unreadable input raises
 * EConvertError naming the text it could not read.
 */
#include <gtest/gtest.h>

#include "tests/utilities/helpers/qt_print.h"

#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace {

TDateTime D(int y, int m, int d) {
    return rtl::EncodeDate(y, m, d);
}
TDateTime DT(int y, int m, int d, int h, int n, int s) {
    // The time is added as a fraction of a day to the date's day number.
    return D(y, m, d) + rtl::EncodeTime(h, n, s, 0);
}
QString txt(TDateTime dt) {
    return rtl::DateTimeToStr(dt);
} // a midnight time is left out

TEST(Datas, IncrementaMesesKeepsMonthEndsAndCutsDays) {
    struct Caso {
        TDateTime data;
        int meses;
        TDateTime esperado;
    } casos[] = {
        {D(2016, 1, 31), 1, D(2016, 2, 29)},   // cut to a leap February
        {D(2015, 2, 28), -1, D(2015, 1, 31)},  // February's end stays a month end going back
        {D(2016, 1, 30), -1, D(2015, 12, 31)}, // the 30th going back becomes the 31st
        {D(2016, 3, 15), -1, D(2016, 2, 15)},   {D(2016, 3, 30), 1, D(2016, 4, 30)}, // going forward no month-end rule
        {D(2016, 11, 15), 2, D(2017, 1, 15)},                                        // year carry forwards
        {D(2016, 2, 10), -14, D(2014, 12, 10)},                                      // year carry backwards
        {D(2016, 5, 31), -3, D(2016, 2, 29)},   {D(2016, 5, 31), 24, D(2018, 5, 31)},
        {D(2016, 5, 31), 0, D(2016, 5, 31)},
    };
    // Results are compared as text, so a failure prints readable dates rather than day numbers.
    for (const auto& c : casos)
        EXPECT_EQ(txt(IncrementaMeses(c.data, c.meses)), txt(c.esperado)) << txt(c.data) << " " << c.meses;
    // The time of day survives the month step.
    EXPECT_EQ(txt(IncrementaMeses(DT(2016, 1, 31, 14, 2, 33), 1)), "29/02/2016 14:02:33");
    // A year from 29 February lands on 28 February; going back from 28/02/2017 the month end stays
    // a month end, giving 29/02/2016.
    EXPECT_EQ(txt(IncrementaAnos(D(2016, 2, 29), 1)), "28/02/2017");
    EXPECT_EQ(txt(IncrementaAnos(D(2017, 2, 28), -1)), "29/02/2016");
}

TEST(Datas, CalendarRules) {
    EXPECT_TRUE(AnoBissexto(2016));
    EXPECT_TRUE(AnoBissexto(2000));
    EXPECT_FALSE(AnoBissexto(1900));
    EXPECT_FALSE(AnoBissexto(2015));
    EXPECT_EQ(DiasDoMes(2, 2016), 29);
    EXPECT_EQ(DiasDoMes(2, 2100), 28);
    EXPECT_EQ(DiasDoMes(4, 2016), 30);
    EXPECT_EQ(DiasDoMes(12, 2016), 31);
    // Two-digit years pivot at 50: 49 reads as 2049, 50 as 1950.
    EXPECT_EQ(AnoQuatroDigitos(D(49, 6, 1)), 2049);
    EXPECT_EQ(AnoQuatroDigitos(D(50, 6, 1)), 1950);
    EXPECT_EQ(AnoQuatroDigitos(D(2016, 6, 1)), 2016);
    EXPECT_EQ(txt(PrimeiroDiaMes(DT(2016, 3, 17, 10, 0, 0))), "01/03/2016");
}

TEST(Datas, RetornaDiaSemanaByLanguage) {
    // 05/03/2016 was a Saturday.
    const char* pt[] = {"Sábado", "Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta"};
    const char* es[] = {"Sábado", "Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(RetornaDiaSemana(D(2016, 3, 5) + i, 1), QString::fromUtf8(pt[i]));
        // Adding 0.75 puts the time at 18:00 and leaves the weekday alone; language 1 gives
        // Portuguese names, language 2 Spanish.
        EXPECT_EQ(RetornaDiaSemana(D(2016, 3, 5) + i + 0.75, 2), QString::fromUtf8(es[i]));
    }
    EXPECT_EQ(RetornaDiaSemana(D(1899, 12, 29), 1), "Sexta"); // before the day-number origin
    // Language numbers other than 1 and 2 give an empty name.
    EXPECT_EQ(RetornaDiaSemana(D(2016, 3, 5), 3), "");
    EXPECT_EQ(RetornaDiaSemana(D(2016, 3, 5), 0), "");
}

TEST(Datas, ConverteDataHoraXMLReadsAndRestoresSettings) {
    const QString formato = QStringLiteral("yyyy/mm/dd hh:nn:ss");
    EXPECT_EQ(txt(ConverteDataHoraXML(QStringLiteral("2016-03-05T14:02:33"), formato)), "05/03/2016 14:02:33");
    // A lowercase "t" separator is accepted.
    EXPECT_EQ(txt(ConverteDataHoraXML(QStringLiteral("2016-03-05t14:02:33"), formato)), "05/03/2016 14:02:33");
    EXPECT_EQ(txt(ConverteDataHoraXML(QStringLiteral("2016-03-05"), formato)), "05/03/2016");
    // A UTC offset after the time is left out: the local date-time as written.
    EXPECT_EQ(txt(ConverteDataHoraXML(QStringLiteral("2016-03-05T14:02:33-03:00"), formato)), "05/03/2016 14:02:33");
    EXPECT_EQ(txt(ConverteDataHoraXML(QStringLiteral("2016-03-05T14:02:33+01:00"), formato)), "05/03/2016 14:02:33");
    EXPECT_EQ(txt(ConverteDataHoraXML(QStringLiteral("2016-03-05T14:02:33Z"), formato)), "05/03/2016 14:02:33");
    // The format passed in does not stay in the shared format settings.
    EXPECT_EQ(rtl::FormatSettings().DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, "dd/mm/yyyy");

    // The clock is fixed so that the fallback for unreadable input, the current date-time, is
    // known.
    rtl::ScopedClock relogio(QDateTime(QDate(2020, 7, 1), QTime(8, 30, 0)));
    // "-3" is an offset without minutes; "-03:00" alone has no date.
    for (const char* ruim : {"", "lixo", "2016-13-40T10:00:00", "2016-03-05T14:02:33-3", "-03:00"})
        EXPECT_EQ(txt(ConverteDataHoraXML(QString::fromUtf8(ruim), formato)), "01/07/2020 08:30:00") << ruim;
}

// The month arithmetic and small checks of the utility library, through the wrappers.
TEST(DatasBiblioteca, MonthArithmeticAndKeys) {
    EXPECT_EQ(DataPAm(DT(2016, 3, 5, 14, 0, 0)), 201603);
    EXPECT_EQ(DmaPAmd(QStringLiteral("05/03/2016")), 20160305);
    EXPECT_EQ(AmPMesAno(QStringLiteral("201603")), "03/2016");
    // 201611 plus 3 months carries into 201702; 201602 minus 2 goes back to 201512.
    EXPECT_EQ(SomaMesAnoMes(QStringLiteral("201611"), 3), "201702");
    EXPECT_EQ(SomaMesAnoMes(QStringLiteral("201602"), -2), "201512");
    EXPECT_EQ(txt(SomaMes(DT(2016, 1, 31, 9, 0, 0), 1)), "29/02/2016 09:00:00");
    EXPECT_EQ(txt(SomaMes(D(2016, 3, 31), -1, true)), "29/02/2016");
    EXPECT_EQ(txt(SomaAno(D(2016, 2, 29), 1)), "28/02/2017");
    EXPECT_EQ(Ano(D(2016, 3, 5)), 2016);
    EXPECT_EQ(Mes(D(2016, 3, 5)), 3);
    EXPECT_EQ(txt(UltimoDiaTdt(DT(2016, 2, 10, 10, 0, 0))), "29/02/2016");
    EXPECT_EQ(txt(PrimeiroDiaTdt(DT(2016, 2, 10, 10, 0, 0))), "01/02/2016");
    EXPECT_EQ(UltimoDiaStr(QStringLiteral("10/02/2015")), "28/02/2015");
}

// DifMes counts whole months from a to b: 15 January to 14 March is 1, since the 15th is not
// reached. 31 January to 29 February counts as 1 because 29 February ends its month. The count is
// negative when b comes first.
TEST(DatasBiblioteca, DifMesCountsWholeMonths) {
    struct Caso {
        TDateTime a, b;
        int meses;
    } casos[] = {
        {D(2016, 1, 15), D(2016, 3, 15), 2},  {D(2016, 1, 15), D(2016, 3, 14), 1},  {D(2016, 1, 31), D(2016, 2, 29), 1},
        {D(2016, 3, 15), D(2016, 1, 15), -2}, {D(2016, 3, 15), D(2016, 1, 16), -1}, {D(2016, 3, 5), D(2016, 3, 5), 0},
        {D(2015, 12, 1), D(2017, 1, 1), 13},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DifMes(c.a, c.b), c.meses) << txt(c.a) << " " << txt(c.b);
}

TEST(DatasBiblioteca, NumbersCountsAndJulianForms) {
    // Sign, comma or dot decimals, surrounding spaces and a leading comma are accepted; two
    // separators or inner spaces are not.
    for (const char* sim : {"0", "123", "-12", "+3,5", "3.25", " 42 ", ",5"})
        EXPECT_TRUE(IsNumber(sim)) << sim;
    for (const char* nao : {"", " ", "12a", "1,2,3", "-", "1 2", "abc"})
        EXPECT_FALSE(IsNumber(nao)) << nao;
    // NumStr counts occurrences of a character; a null string counts 0.
    EXPECT_EQ(NumStr(QStringLiteral("a(b(c)'"), '('), 2);
    EXPECT_EQ(NumStr(QStringLiteral("a(b(c)'"), '\''), 1);
    EXPECT_EQ(NumStr(QString(), '('), 0);
    EXPECT_EQ(Juliano(D(2016, 3, 5)) % 7, 0); // a Saturday
    // Seven digits are year and day of year: day 60 of 2016 is 29 February. Five digits carry a
    // two-digit year: 16366 is day 366 of 2016.
    EXPECT_EQ(txt(DataJuliana(2016060)), "29/02/2016");
    EXPECT_EQ(txt(DataJuliana(16366)), "31/12/2016");
    EXPECT_EQ(txt(DataJuliana(99001)), "01/01/1999");
}

TEST(DatasBiblioteca, UnreadableInputRaisesConversionError) {
    EXPECT_THROW(DmaPAmd(QStringLiteral("31/02/2016")), rtl::EConvertError);
    EXPECT_THROW(DmaPAmd(QStringLiteral("ontem")), rtl::EConvertError);
    EXPECT_THROW(AmPMesAno(QStringLiteral("201613")), rtl::EConvertError);
    EXPECT_THROW(AmPMesAno(QStringLiteral("2016")), rtl::EConvertError);
    EXPECT_THROW(SomaMesAnoMes(QStringLiteral("abcdef"), 1), rtl::EConvertError);
    EXPECT_THROW(UltimoDiaStr(QStringLiteral("")), rtl::EConvertError);
    // Day 366 of the non-leap 2015 and day 0 are rejected.
    EXPECT_THROW(DataJuliana(2015366), rtl::EConvertError);
    EXPECT_THROW(DataJuliana(2016000), rtl::EConvertError);
    try {
        AmPMesAno(QStringLiteral("2016x3"));
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains("2016x3")) << e.Message.toStdString();
    }
}

} // namespace
