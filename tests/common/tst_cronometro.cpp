/*
 * Checks the time arithmetic of TDtmGnLibre: elapsed-time texts, numbered stopwatches and adding
 * an amount to a time of day. The stopwatches keep their start times in the global array
 * gArCronometros, which the fixture clears before each test so that no start carries over.
 * Date-times are counted in days, so the tolerances and spans in seconds are divided by 86400.
 */
#include "UGnLibre.h"
#include "commontest.h"
#include "exceptions.h"

#include <gtest/gtest.h>

namespace {

class CronometroTest : public ::testing::Test
{
protected:
    void SetUp() override { gArCronometros.fill(0); }
    TDtmGnLibre lib;
};

TDateTime hora(int h, int m, int s, int ms = 0)
{
    return EncodeTime(uint16_t(h), uint16_t(m), uint16_t(s), uint16_t(ms));
}

} // namespace

TEST_F(CronometroTest, TimeEllapsedTexts)
{
    const TDateTime dia = fecha(2021, 3, 5);
    struct Caso { TDateTime ini, fin; const char *texto; };
    // The parts are cut toward zero, so 4.9 seconds show as 4, and a negative span carries its
    // sign in each non-zero part: 90 seconds back gives -1M and -30S. Days count full 24 hours and
    // not changes of date: 18:00 on 31 December to 01:30 the next day is 0D:7H:30M.
    const Caso casos[] = {
        {dia + hora(8, 0, 0), dia + hora(8, 0, 0), "0D:0H:0M:0S."},
        {dia + hora(8, 0, 0), dia + hora(9, 5, 7, 900), "0D:1H:5M:7S."},
        {dia, dia + 1 + hora(2, 3, 4, 900), "1D:2H:3M:4S."},
        {0.0, 25.0 / 24, "1D:1H:0M:0S."},
        {dia, dia + 2 + hora(3, 0, 0), "2D:3H:0M:0S."},
        {fecha(2021, 12, 31) + 0.75, fecha(2022, 1, 1) + 0.0625, "0D:7H:30M:0S."},
        {1.0, 1.0 - 90.0 / 86400.0, "0D:0H:-1M:-30S."},
        // Spans built by adding dates and times land a hair off their whole second; the
        // floating-point error must not cost a second.
        {dia + hora(6, 0, 0), dia + 1 + hora(7, 0, 0), "1D:1H:0M:0S."},
        {dia + hora(8, 0, 0), dia + hora(9, 0, 0), "0D:1H:0M:0S."},
        {dia + hora(23, 59, 59), dia + 1 + hora(0, 0, 1), "0D:0H:0M:2S."},
        {0.1 + 0.2, 0.3 + hora(0, 0, 1), "0D:0H:0M:1S."},
        // Below the millisecond nothing is rounded up into the next second.
        {dia, dia + hora(0, 0, 1, 999), "0D:0H:0M:1S."},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(lib.TimeEllapsed(c.ini, c.fin), QString::fromLatin1(c.texto))
            << textoFecha(c.ini).toStdString() << " .. " << textoFecha(c.fin).toStdString();
}

TEST_F(CronometroTest, StopwatchSlots)
{
    EXPECT_EQ(lib.Cronometro(3, 'I'), gArCronometros[2]);
    EXPECT_NEAR(lib.GetTiempoCronometro(3), 0, 5.0 / 86400);

    lib.IniciarCronometro(2);
    EXPECT_GT(gArCronometros[1], 0);
    EXPECT_NEAR(lib.GetTiempoCronometro(2), 0, 5.0 / 86400);

    // A slot never started reads from a start of zero: the current date-time itself.
    EXPECT_NEAR(lib.GetTiempoCronometro(5), Now(), 5.0 / 86400);
    // Reading a stopwatch does not start it.
    EXPECT_EQ(gArCronometros[4], 0);
}

TEST_F(CronometroTest, StopwatchRejectsBadActionsAndNumbers)
{
    // Actions respect letter case, so the lower-case letters are refused along with X and the null
    // character.
    for (QChar accion : {QChar('X'), QChar('i'), QChar('r'), QChar()}) {
        try {
            lib.Cronometro(1, accion);
            ADD_FAILURE() << "action " << int(accion.unicode()) << " accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Accion inválida para la función Cronometro"));
        }
    }
    // A refused action leaves the stopwatch unstarted.
    EXPECT_EQ(gArCronometros[0], 0);
    // Numbers 1 to 5 are valid; 0 and 6 are the nearest values outside, and 255 is the largest the
    // type can hold.
    for (uint8_t numero : {uint8_t(0), uint8_t(6), uint8_t(255)}) {
        EXPECT_THROW(lib.Cronometro(numero, 'I'), EArgumentError) << int(numero);
        EXPECT_THROW(lib.IniciarCronometro(numero), EArgumentError) << int(numero);
        EXPECT_THROW(lib.GetTiempoCronometro(numero), EArgumentError) << int(numero);
    }
}

TEST_F(CronometroTest, SumaATiempo)
{
    const TDateTime dia = fecha(2021, 3, 5);
    struct Caso { int n; char unidad; TDateTime tiempo, esperado; };
    // The result is a time of day without its date, and units work in either letter case. Overflow
    // carries upward: 1500 ms added to 10:00:59.800 makes 61.300 seconds, hence 10:01:01.300. An
    // unknown unit adds nothing but still drops the date.
    const Caso casos[] = {
        {90, 'M', dia + hora(10, 50, 0), hora(12, 20, 0)},
        {1500, 'L', dia + hora(10, 0, 59, 800), hora(10, 1, 1, 300)},
        {-10, 'M', hora(10, 30, 0), hora(10, 20, 0)},
        {75, 's', hora(10, 0, 0), hora(10, 1, 15)},
        {3, 'h', hora(10, 0, 0), hora(13, 0, 0)},
        {5, 'X', dia + hora(10, 11, 12, 13), hora(10, 11, 12, 13)},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(textoFecha(lib.SumaATiempo(int16_t(c.n), c.unidad, c.tiempo)),
                  textoFecha(c.esperado))
            << c.n << c.unidad;
    // Hours do not wrap past midnight: 23 plus 2 makes 25, which is no valid time.
    EXPECT_THROW(lib.SumaATiempo(2, 'H', hora(23, 0, 0)), EConvertError);
    // Nothing is borrowed: minute 5 less 10 wraps into a huge number of hours.
    EXPECT_THROW(lib.SumaATiempo(-10, 'M', hora(10, 5, 0)), EConvertError);
    // One second carries through minutes and hours up to hour 24, which is refused too.
    EXPECT_THROW(lib.SumaATiempo(1, 'S', hora(23, 59, 59)), EConvertError);
}
