/*
 * Checks the date arithmetic of TDtmGnLibre: day counts, added periods, month and year bounds,
 * date recognition and month names. Calendar C counts months of 30 days and calendar A real days.
 * Tables of worked cases fix the exceptions, while conteoIndependiente states the commercial rule
 * a second time and is compared with DiasEntre over many random pairs. No database is needed.
 */
#include "UGnLibre.h"
#include "commontest.h"
#include "exceptions.h"
#include "formatsettings.h"

#include <gtest/gtest.h>

#include <QDate>
#include <random>

namespace {

// FormatSettings() is state shared by the whole process, so it is set before each test and reset
// afterwards; the texts with slashes in EsFecha are read under it.
class CalendarioTest : public ::testing::Test
{
protected:
    void SetUp() override { FormatSettings() = colombianFormatSettings(); }
    void TearDown() override { resetFormatSettings(); }
    TDtmGnLibre lib;
};

// One period and the counts expected from the two functions. They differ where a period starts on
// the last day of February and ends about a year later, and where a real-day period runs
// backwards.
struct DiasCase
{
    int y1, m1, d1, y2, m2, d2;
    const char *calendario;
    int diasEntre;
    int diasEntreConsol;
};

// Both ends count. From 31 January to 28 February under C, the start becomes 30 and the end, being
// the last of February, also 30: 30 for the month, 0 for the days, plus 1 gives 31. A start on 28
// February stays 28, which is why that single day counts 3.
const DiasCase kDias[] = {
    {2021, 4, 1, 2021, 4, 30, "C", 30, 30},
    {2021, 1, 1, 2021, 1, 31, "C", 30, 30},
    {2021, 1, 30, 2021, 1, 31, "C", 1, 1},
    {2021, 1, 31, 2021, 2, 28, "C", 31, 31},
    {2021, 1, 31, 2021, 3, 31, "C", 61, 61},
    {2020, 12, 15, 2021, 1, 14, "C", 30, 30},
    {2021, 1, 1, 2021, 12, 31, "C", 360, 360},
    {2020, 3, 1, 2021, 2, 28, "C", 360, 360},
    {2021, 2, 1, 2021, 2, 28, "C", 30, 30},
    {2020, 2, 1, 2020, 2, 29, "C", 30, 30},
    {2020, 2, 1, 2020, 2, 28, "C", 28, 28},
    {2021, 2, 16, 2021, 2, 28, "C", 15, 15},
    {2021, 2, 28, 2021, 2, 28, "C", 3, 3},
    {2021, 2, 28, 2021, 3, 31, "C", 33, 33},
    {2020, 2, 29, 2021, 2, 27, "C", 360, 361},
    {2019, 2, 28, 2020, 2, 28, "C", 360, 362},
    {2021, 3, 5, 2021, 3, 5, "C", 1, 1},
    {2021, 3, 10, 2021, 3, 5, "C", -4, -4},
    {2021, 1, 31, 2021, 2, 28, "A", 29, 29},
    {2021, 3, 10, 2021, 3, 5, "A", 6, -4},
    // only the first letter counts, upper case only
    {2021, 1, 1, 2021, 1, 31, "Comercial", 30, 30},
    {2021, 1, 1, 2021, 1, 31, "c", 0, 0},
    {2021, 1, 1, 2021, 1, 31, "a", 0, 0},
    {2021, 1, 1, 2021, 1, 31, "X", 0, 0},
    {2021, 1, 1, 2021, 1, 31, "", 0, 0},
};

} // namespace

// EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the message names the
// row.
TEST_F(CalendarioTest, DiasEntreWorkedTable)
{
    for (const DiasCase &c : kDias) {
        const TDateTime ini = fecha(c.y1, c.m1, c.d1);
        const TDateTime fin = fecha(c.y2, c.m2, c.d2);
        const QString cal = QString::fromLatin1(c.calendario);
        EXPECT_EQ(lib.DiasEntre(ini, fin, cal), c.diasEntre)
            << c.y1 << "-" << c.m1 << "-" << c.d1 << " .. " << c.y2 << "-" << c.m2 << "-"
            << c.d2 << " " << c.calendario;
        EXPECT_EQ(lib.DiasEntreConsol(ini, fin, cal), c.diasEntreConsol)
            << c.y1 << "-" << c.m1 << "-" << c.d1 << " .. " << c.y2 << "-" << c.m2 << "-"
            << c.d2 << " " << c.calendario;
    }
}

TEST_F(CalendarioTest, TimeOfDayNeverTakesTheFebruaryAnniversary)
{
    const TDateTime ini = fecha(2020, 2, 29);
    const TDateTime fin = fecha(2021, 2, 27);
    // The two results tell the paths apart: the anniversary gives 360, while the general count is
    // 360 + (27 - 29) + 1 = 359.
    ASSERT_EQ(lib.DiasEntre(ini, fin, "C"), 360);
    // The general case then applies: the February start day stays 29.
    EXPECT_EQ(lib.DiasEntre(ini + 0.5, fin, "C"), 359);
    EXPECT_EQ(lib.DiasEntre(ini, fin + 0.25, "C"), 359);
    // Real days ignore a part day.
    EXPECT_EQ(lib.DiasEntre(fecha(2021, 3, 1) + 0.75, fecha(2021, 3, 3) + 0.25, "A"), 2);
}

TEST_F(CalendarioTest, CountsWrapAsSixteenBitNumbers)
{
    // 92 commercial years are 33120 days, beyond a signed 16-bit count.
    EXPECT_EQ(lib.DiasEntre(fecha(1901, 1, 1), fecha(1992, 12, 31), "C"), 33120 - 65536);
    // 91 years of 360 days are 32760, still under the limit of 32767; one more year makes the
    // result above negative.
    EXPECT_EQ(lib.DiasEntre(fecha(1901, 1, 1), fecha(1991, 12, 31), "C"), 32760);
    const TDateTime ini = fecha(1900, 1, 1);
    const TDateTime fin = fecha(2000, 1, 1);
    // The real count wraps in the same way: 36524 days apart plus one is 36525, which reads as
    // -29011.
    EXPECT_EQ(lib.DiasEntre(ini, fin, "A"), int16_t(uint16_t(int(fin - ini) + 1)));
}

// The commercial count as a payroll clerk states it: every month 30 days, the 31st and the
// last day of February ending a period count as the 30th, both ends included.
static int conteoIndependiente(const QDate &ini, const QDate &fin)
{
    // Only the 31st is lowered at the start; unlike at the end, the last day of February is not
    // raised to 30.
    const int d1 = qMin(ini.day(), 30);
    int d2 = fin.day();
    if (d2 == 31 || (fin.month() == 2 && d2 == fin.daysInMonth()))
        d2 = 30;
    // For 15 December 2020 to 14 January 2021: 360 for the year, -330 for the months, -1 for the
    // days and 1 for the closed end, which makes 30.
    const int dias = 360 * (fin.year() - ini.year()) + 30 * (fin.month() - ini.month())
                     + (d2 - d1) + 1;
    return int16_t(uint16_t(dias));
}

// Odd rounds take an end from 400 days before the start to about three years after it, where month
// ends and reversed periods matter; even rounds take two unrelated dates. The fixed seed makes a
// failure repeatable.
TEST_F(CalendarioTest, DiasEntreAgreesWithTheCommercialRuleOverManyPairs)
{
    std::mt19937 gen(20211231);
    const QDate base(1901, 1, 1);
    const int span = int(base.daysTo(QDate(2099, 12, 31)));
    std::uniform_int_distribution<int> dia(0, span);
    std::uniform_int_distribution<int> largo(-400, 3 * 366);
    int probados = 0;
    for (int i = 0; i < 200000; ++i) {
        const QDate ini = base.addDays(dia(gen));
        QDate fin = i % 2 ? ini.addDays(largo(gen)) : base.addDays(dia(gen));
        // Within 1901..2099 the divisible-by-four rule is the calendar's own.
        fin = qBound(base, fin, QDate(2099, 12, 31));
        // A start on the last day of February can fall under the anniversary exception, which
        // conteoIndependiente does not model; the worked table covers those starts.
        if (ini.month() == 2 && ini.day() == ini.daysInMonth())
            continue;
        ++probados;
        const int16_t esperado = int16_t(conteoIndependiente(ini, fin));
        ASSERT_EQ(lib.DiasEntre(fromQDate(ini), fromQDate(fin), "C"), esperado)
            << ini.toString(Qt::ISODate).toStdString() << " .. "
            << fin.toString(Qt::ISODate).toStdString();
        // Real days are counted without regard to direction, so a reversed period is positive
        // here, unlike under C.
        ASSERT_EQ(lib.DiasEntre(fromQDate(ini), fromQDate(fin), "A"),
                  int16_t(uint16_t(qAbs(ini.daysTo(fin)) + 1)));
    }
    // About one start in 365 is skipped, some 550 of 200000; a lower count would mean that the
    // filter above drops too much.
    EXPECT_GT(probados, 190000);
}

// A full month gives 30 whether it has 28, 29, 30 or 31 days, and a full year 360.
TEST_F(CalendarioTest, WholeMonthsAndYearsAreThirtyAndThreeHundredSixty)
{
    for (int y = 1999; y <= 2024; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const QDate primero(y, m, 1);
            const QDate ultimo(y, m, primero.daysInMonth());
            EXPECT_EQ(lib.DiasEntre(fromQDate(primero), fromQDate(ultimo), "C"), 30)
                << y << "-" << m;
        }
        EXPECT_EQ(lib.DiasEntre(fecha(y, 1, 1), fecha(y, 12, 31), "C"), 360);
        // The year runs from March to the end of the next February, so it closes on the 28th or
        // the 29th.
        const QDate finFebrero(y + 1, 2, QDate(y + 1, 2, 1).daysInMonth());
        EXPECT_EQ(lib.DiasEntre(fecha(y, 3, 1), fromQDate(finFebrero), "C"), 360) << y;
    }
}

TEST_F(CalendarioTest, DayRules)
{
    // fin is the day expected when the date ends a period, inicio when it starts one.
    struct Caso { int y, m, d, fin, inicio; };
    // Impossible dates are included because the functions take loose numbers: 31 February is not
    // the last day of its month, so as an end it stays 31, and as a start it is lowered to 30.
    const Caso casos[] = {
        {2021, 2, 28, 30, 28}, {2020, 2, 28, 28, 28}, {2020, 2, 29, 30, 29},
        {2021, 1, 31, 30, 30}, {2021, 2, 31, 31, 30}, {2021, 4, 30, 30, 30},
        {2100, 2, 29, 30, 29}, {1900, 2, 28, 28, 28},
    };
    for (const Caso &c : casos) {
        uint16_t y = uint16_t(c.y), m = uint16_t(c.m), d = uint16_t(c.d);
        lib.ValidarLimFecCalCom(y, m, d);
        EXPECT_EQ(d, c.fin) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        // The first call changed d through its reference, so the original day is restored before
        // the second rule is tried.
        d = uint16_t(c.d);
        lib.ValidarLimFecCalComInic(y, m, d);
        EXPECT_EQ(d, c.inicio) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_TRUE(lib.EsBisiesto(2000));
    EXPECT_TRUE(lib.EsBisiesto(2020));
    // The rule is plain divisibility by four, so 2100 and 1900 count as leap years here.
    EXPECT_TRUE(lib.EsBisiesto(2100));
    EXPECT_TRUE(lib.EsBisiesto(1900));
    EXPECT_FALSE(lib.EsBisiesto(2021));
}

// Months outside 1 to 12 carry into the year, with 0 as December of the year before, and the day
// is then cut to the month's length. Month 14 of 2020 with day 31 becomes February 2021 and so the
// 28th.
TEST_F(CalendarioTest, EncodeDateCCarriesAndClips)
{
    EXPECT_EQ(lib.EncodeDateC(2020, 14, 31), fecha(2021, 2, 28));
    EXPECT_EQ(lib.EncodeDateC(2020, 0, 15), fecha(2019, 12, 15));
    EXPECT_EQ(lib.EncodeDateC(2020, -12, 1), fecha(2018, 12, 1));
    EXPECT_EQ(lib.EncodeDateC(2020, -1, 10), fecha(2019, 11, 10));
    EXPECT_EQ(lib.EncodeDateC(2020, 13, 5), fecha(2021, 1, 5));
    EXPECT_EQ(lib.EncodeDateC(2020, 25, 5), fecha(2022, 1, 5));
    EXPECT_EQ(lib.EncodeDateC(2021, 4, 31), fecha(2021, 4, 30));
    EXPECT_EQ(lib.EncodeDateC(2020, 2, 30), fecha(2020, 2, 29));
    EXPECT_EQ(lib.EncodeDateC(2021, 2, 31), fecha(2021, 2, 28));
    // Only days from 1 to 31 are cut to fit; 32, 0 and negative days are refused.
    EXPECT_THROW(lib.EncodeDateC(2021, 1, 32), EConvertError);
    EXPECT_THROW(lib.EncodeDateC(2021, 1, 0), EConvertError);
    EXPECT_THROW(lib.EncodeDateC(2021, 1, -3), EConvertError);
    EXPECT_THROW(lib.EncodeDateC(0, 1, 1), EConvertError);
    EXPECT_THROW(lib.EncodeDateC(1, 0, 1), EConvertError);     // December of year 0
    // The carry leads to year 10000, beyond what a date can hold.
    EXPECT_THROW(lib.EncodeDateC(9999, 13, 1), EConvertError);
    // The leap rule without the century exception meets a calendar without 29 Feb 2100.
    EXPECT_THROW(lib.EncodeDateC(2100, 2, 30), EConvertError);
}

// Units are D for days, S for weeks, M for months and A or Y for years, in either case. A month or
// year that lacks the day ends on its last day, and a true last argument adds one more day to the
// result.
TEST_F(CalendarioTest, SumaAFecha)
{
    EXPECT_EQ(lib.SumaAFecha(1, 'M', fecha(2021, 1, 31), false), fecha(2021, 2, 28));
    EXPECT_EQ(lib.SumaAFecha(1, 'A', fecha(2020, 2, 29), false), fecha(2021, 2, 28));
    EXPECT_EQ(lib.SumaAFecha(1, 'y', fecha(2020, 2, 29), false), fecha(2021, 2, 28));
    EXPECT_EQ(lib.SumaAFecha(2, 'S', fecha(2021, 6, 10), false), fecha(2021, 6, 24));
    EXPECT_EQ(lib.SumaAFecha(1, 'm', fecha(2021, 12, 31), false), fecha(2022, 1, 31));
    EXPECT_EQ(lib.SumaAFecha(-2, 'M', fecha(2021, 1, 15), false), fecha(2020, 11, 15));
    // 31 January plus a month is 28 February, and the extra day makes it 1 March.
    EXPECT_EQ(lib.SumaAFecha(1, 'M', fecha(2021, 1, 31), true), fecha(2021, 3, 1));
    EXPECT_EQ(lib.SumaAFecha(-10, 'd', fecha(2021, 3, 5), false), fecha(2021, 2, 23));
    // Days and weeks keep the time of day; years and months drop it.
    EXPECT_DOUBLE_EQ(lib.SumaAFecha(3, 'D', fecha(2021, 3, 5) + 0.5, false),
                     fecha(2021, 3, 8) + 0.5);
    EXPECT_DOUBLE_EQ(lib.SumaAFecha(1, 'D', fecha(2021, 3, 5) + 0.5, true),
                     fecha(2021, 3, 7) + 0.5);
    EXPECT_EQ(lib.SumaAFecha(1, 'M', fecha(2021, 3, 5) + 0.5, false), fecha(2021, 4, 5));
    // The accented letter checks that it is not folded into the A for years.
    for (QChar unidad : {QChar('X'), QChar('h'), QChar('1'), QChar(0x00E1)}) {
        try {
            lib.SumaAFecha(1, unidad, fecha(2021, 3, 5), true);
            ADD_FAILURE() << "unit " << int(unidad.unicode()) << " accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Unidad de Tiempo inválida para la función SumaAFecha"));
        }
    }
}

// Under C, each 31st walked over adds a day: 25 January plus 10 is 4 February, and passing 31
// January makes it 5 February. Calendar A and the lower case c add nothing.
TEST_F(CalendarioTest, SumaAFechaComerc)
{
    EXPECT_EQ(lib.SumaAFechaComerc(10, 'D', fecha(2021, 1, 25), false, 'C'), fecha(2021, 2, 5));
    EXPECT_EQ(lib.SumaAFechaComerc(10, 'D', fecha(2021, 1, 25), false, 'A'), fecha(2021, 2, 4));
    EXPECT_EQ(lib.SumaAFechaComerc(10, 'D', fecha(2021, 1, 25), false, 'c'), fecha(2021, 2, 4));
    // The start itself is walked; the days added for the 31sts are not walked again.
    EXPECT_EQ(lib.SumaAFechaComerc(0, 'D', fecha(2021, 1, 31), false, 'C'), fecha(2021, 2, 1));
    EXPECT_EQ(lib.SumaAFechaComerc(30, 'd', fecha(2021, 3, 1), false, 'C'), fecha(2021, 4, 1));
    // Walking backwards over 31 January changes nothing: the result is five real days earlier.
    EXPECT_EQ(lib.SumaAFechaComerc(-5, 'D', fecha(2021, 2, 2), false, 'C'), fecha(2021, 1, 28));
    // 30 January plus 1 lands on the 31st and moves to 1 February; the true argument adds the last
    // day.
    EXPECT_EQ(lib.SumaAFechaComerc(1, 'D', fecha(2021, 1, 30), true, 'C'), fecha(2021, 2, 2));
    EXPECT_EQ(lib.SumaAFechaComerc(1, 'M', fecha(2021, 1, 31), false, 'C'), fecha(2021, 2, 28));
    // Weeks are not corrected, although this one also passes 31 January.
    EXPECT_EQ(lib.SumaAFechaComerc(1, 'S', fecha(2021, 1, 25), false, 'C'), fecha(2021, 2, 1));
    EXPECT_THROW(lib.SumaAFechaComerc(1, 'Q', fecha(2021, 1, 25), false, 'C'), EArgumentError);
}

TEST_F(CalendarioTest, PartsAndBoundsOfADate)
{
    // The time of day is there to show that the bounds below come back as whole days.
    const TDateTime t = fecha(2020, 2, 15) + 0.75;
    EXPECT_EQ(lib.Year(t), 2020);
    EXPECT_EQ(lib.Month(t), 2);
    EXPECT_EQ(lib.Day(t), 15);
    EXPECT_EQ(lib.EneroPrimero(t), fecha(2020, 1, 1));
    EXPECT_EQ(lib.DiciembreUltimo(t), fecha(2020, 12, 31));
    EXPECT_EQ(lib.PrimerDiaDelMes(t), fecha(2020, 2, 1));
    EXPECT_EQ(lib.UltimoDiaDelMes(t), fecha(2020, 2, 29));
    EXPECT_EQ(lib.UltimoDiaDelMes(fecha(2021, 2, 3)), fecha(2021, 2, 28));
    // In December the following month lies in another year, so this covers the turn of the year.
    EXPECT_EQ(lib.UltimoDiaDelMes(fecha(2021, 12, 10) + 0.3), fecha(2021, 12, 31));
    EXPECT_EQ(lib.UltimoDiaDelMes(fecha(2021, 4, 30)), fecha(2021, 4, 30));
}

// A date value, a number and a text that reads as a date all count; 44260 is the day number of 5
// March 2021. A well-formed text for a day that does not exist is refused, as are the empty text
// and null.
TEST_F(CalendarioTest, EsFecha)
{
    EXPECT_TRUE(lib.EsFecha(Variant::fromDate(fecha(2021, 3, 5))));
    EXPECT_TRUE(lib.EsFecha(Variant("05/03/2021")));
    EXPECT_TRUE(lib.EsFecha(Variant(44260.0)));
    EXPECT_FALSE(lib.EsFecha(Variant("no es fecha")));
    EXPECT_FALSE(lib.EsFecha(Variant("31/02/2021")));
    EXPECT_FALSE(lib.EsFecha(Variant("")));
    EXPECT_FALSE(lib.EsFecha(Variant::Null()));
}

TEST_F(CalendarioTest, FormatearFechaAndNombreMes)
{
    const TDateTime t = fecha(2021, 3, 5) + EncodeTime(14, 7, 9, 0);
    EXPECT_EQ(lib.FormatearFecha(t, "DD/MM/YYYY"), QStringLiteral("05/03/2021"));
    EXPECT_EQ(lib.FormatearFecha(t, "DD/MM/YYYY"), lib.FormatearFecha(t, "dd/mm/yyyy"));
    // Minutes are written NN, because MM stands for the month.
    EXPECT_EQ(lib.FormatearFecha(t, "YYYYMMDD HH:NN:SS"), QStringLiteral("20210305 14:07:09"));

    // Only the upper case C gives the full name; other letters give the first three characters. A
    // month outside 1 to 12 gives an empty text instead of an error.
    EXPECT_EQ(lib.NombreMes(9, 'C'), QStringLiteral("SEPTIEMBRE"));
    EXPECT_EQ(lib.NombreMes(9, 'c'), QStringLiteral("SEP"));
    EXPECT_EQ(lib.NombreMes(1, 'C'), QStringLiteral("ENERO"));
    EXPECT_EQ(lib.NombreMes(12, 'X'), QStringLiteral("DIC"));
    EXPECT_EQ(lib.NombreMes(13, 'C'), QString());
    EXPECT_EQ(lib.NombreMes(0, 'C'), QString());
    EXPECT_EQ(lib.NombreMes(-1, 'X'), QString());
}
