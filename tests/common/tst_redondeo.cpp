/*
 * Checks the rounding, number-text, range and word-splitting helpers of TDtmGnLibre against fixed
 * inputs. The fixture puts the Colombian format settings in place before each test and resets them
 * afterwards, because several helpers read or write numbers with the decimal comma held in those
 * shared settings. The larger sets of cases are tables walked by one loop that streams the inputs
 * into the failure message, so a failing row can be told from the rest. Results in extended
 * precision are narrowed to double where the expected value is a double.
 */
#include "UGnLibre.h"
#include "commontest.h"
#include "exceptions.h"
#include "formatsettings.h"

#include <gtest/gtest.h>

namespace {

class RedondeoTest : public ::testing::Test
{
protected:
    // The test framework builds a new fixture, and with it a new lib, for each test before it
    // calls SetUp. The assignment changes settings shared by the whole process, which is why
    // TearDown has to put them back.
    void SetUp() override { FormatSettings() = colombianFormatSettings(); }
    void TearDown() override { resetFormatSettings(); }
    TDtmGnLibre lib;
};

} // namespace

TEST_F(RedondeoTest, RedondearFloat)
{
    // The second argument is a power of ten. With 1 the value is counted in tens: 1234.5 is 123.45
    // tens and gives 123, so 1230, while 1235 is 123.5 tens and gives 124, so 1240.
    EXPECT_EQ(double(lib.RedondearFloat(1234.5L, 1)), 1230);
    EXPECT_EQ(double(lib.RedondearFloat(1235, 1)), 1240);
    // A negative value moves toward zero here: -123.6 tens come out as -123 tens.
    EXPECT_EQ(double(lib.RedondearFloat(-1236, 1)), -1230);
    EXPECT_EQ(double(lib.RedondearFloat(1250, 2)), 1300);
    EXPECT_EQ(double(lib.RedondearFloat(1249.99L, 2)), 1200);
    // The power of ten is a single-precision number, so hundredths are not exact.
    const Extended centesimas = lib.RedondearFloat(1.235L, -2);
    // 1.235 is 123.5 hundredths, which rounds to 124. The expected value multiplies by the same
    // float 0.01, so the comparison can be exact; the two checks after it show that the result is
    // within 1e-7 of 1.24 but not equal to it.
    EXPECT_EQ(centesimas, 124 * Extended(0.01f));
    EXPECT_NEAR(double(centesimas), 1.24, 1e-7);
    EXPECT_NE(double(centesimas), 1.24);
    // These exponents lie outside what a float can hold: 10^39 is above its largest value and
    // 10^-46 is so small that it becomes zero. 39 and -46 are the first ones past each end.
    for (int16_t potencia : {int16_t(-46), int16_t(-300), int16_t(39), int16_t(32767)})
        EXPECT_THROW(lib.RedondearFloat(1, potencia), EArgumentError) << potencia;
}

TEST_F(RedondeoTest, RedondearValor)
{
    struct Caso { Extended numero; TTipoRedondeo tipo; double esperado; };
    // The multiple is 100 for the whole table. 1234 is 12.34 hundreds, so rounding up gives 13 and
    // the other two modes give 12; an exact multiple such as 1200 stays put in all three modes.
    const Caso casos[] = {
        {1234, trPorArriba, 1300}, {1234, trPorAbajo, 1200}, {1234, trNormal, 1200},
        {1250, trNormal, 1300}, {1249, trNormal, 1200}, {1200, trPorArriba, 1200},
        {1200, trNormal, 1200}, {1200, trPorAbajo, 1200},
        // a negative quotient is left as it is, in every mode
        {-1250, trNormal, -1250}, {-1250, trPorArriba, -1250}, {-1250, trPorAbajo, -1250},
        {0.5L, trPorArriba, 100},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(double(lib.RedondearValor(c.numero, 100, c.tipo)), c.esperado)
            << double(c.numero) << " " << int(c.tipo);
    EXPECT_EQ(double(lib.RedondearValor(1234, 1000, trNormal)), 1000);
    // The message is inspected as well as the type, so a plain EXPECT_THROW is not enough. The
    // failure line is reached only when the call returns normally.
    try {
        lib.RedondearValor(1234, 0, trNormal);
        ADD_FAILURE() << "a multiple of 0 was accepted";
    } catch (const EArgumentError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("cero")));
    }
}

TEST_F(RedondeoTest, RedondearVenez)
{
    // The results fit rounding in two steps, first to thousandths and then to hundredths: 2.6749
    // becomes 2.675 and then 2.68, while 2.6744 becomes 2.674 and then 2.67. One direct step would
    // give 2.67 for both.
    EXPECT_DOUBLE_EQ(double(lib.RedondearVenez(2.6749L)), 2.68);
    EXPECT_DOUBLE_EQ(double(lib.RedondearVenez(2.6744L)), 2.67);
    EXPECT_DOUBLE_EQ(double(lib.RedondearVenez(2.675L)), 2.68);
    EXPECT_DOUBLE_EQ(double(lib.RedondearVenez(12)), 12);
    EXPECT_DOUBLE_EQ(double(lib.RedondearVenez(0.994L)), 0.99);
    EXPECT_DOUBLE_EQ(double(lib.RedondearVenez(0.9949L)), 1.0);
}

TEST_F(RedondeoTest, FormatearFloatReadsThePatternBack)
{
    // The number is formatted with the pattern and the text is parsed again, so the pattern
    // decides the precision that is kept. With the exponent pattern, 1234.5 is written as 1,23E+03
    // and comes back as 1230.
    EXPECT_DOUBLE_EQ(double(lib.FormatearFloat("0.00", 2.675L)), 2.68);
    EXPECT_DOUBLE_EQ(double(lib.FormatearFloat("0", 2.5L)), 3);
    EXPECT_DOUBLE_EQ(double(lib.FormatearFloat("0.0", -1.25L)), -1.3);
    EXPECT_DOUBLE_EQ(double(lib.FormatearFloat("0.00E+00", 1234.5L)), 1230);
    // Thousands separators do not read back as a number.
    EXPECT_THROW(lib.FormatearFloat("#,##0.00", 1234.5L), EConvertError);
    EXPECT_THROW(lib.FormatearFloat("#,##0", 1234), EConvertError);
    // A quoted literal stays in the formatted text, so a leading currency sign stops the parse as
    // well.
    EXPECT_THROW(lib.FormatearFloat("'$ '0.00", 12), EConvertError);
}

TEST_F(RedondeoTest, NumberTexts)
{
    // The last argument replaces a value that is not a number, and the pattern is then applied to
    // it. Null takes the default, but an empty variant counts as zero and does not.
    EXPECT_EQ(lib.FormatFloatDef("0.00", Variant(1.5), 7), QStringLiteral("1,50"));
    EXPECT_EQ(lib.FormatFloatDef("0.00", Variant("2,25"), 7), QStringLiteral("2,25"));
    EXPECT_EQ(lib.FormatFloatDef("0.00", Variant("abc"), 7), QStringLiteral("7,00"));
    EXPECT_EQ(lib.FormatFloatDef("0.00", Variant::Null(), 7), QStringLiteral("7,00"));
    EXPECT_EQ(lib.FormatFloatDef("0.00", Variant(), 7), QStringLiteral("0,00"));

    // This text has a decimal point although the settings in force use a comma. The sum 0.1 + 0.2
    // prints as 0.3, without trailing binary noise.
    EXPECT_EQ(lib.FStFormatearFlotante(1234.5L), QStringLiteral("1234.5"));
    EXPECT_EQ(lib.FStFormatearFlotante(-0.25L), QStringLiteral("-0.25"));
    EXPECT_EQ(lib.FStFormatearFlotante(30), QStringLiteral("30"));
    EXPECT_EQ(lib.FStFormatearFlotante(0.1L + 0.2L), QStringLiteral("0.3"));
}

TEST_F(RedondeoTest, FormatearNumero)
{
    // The text is the whole part, the separator and exactly the requested number of decimals. An
    // empty separator runs the digits together, so 12.5 with two decimals is 1250, and with zero
    // decimals the separator is still written, as in "12,".
    struct Caso { Extended numero; const char *separador; int decimales; const char *texto; };
    const Caso casos[] = {
        {12.05L, ",", 2, "12,05"},
        {12.7L, ",", 1, "12,7"},
        {12, ",", 2, "12,00"},
        {12.5L, "", 2, "1250"},
        {12.3L, ",", 0, "12,"},
        {0.07L, ".", 3, "0.070"},
        {1234567.891L, ",", 2, "1234567,89"},
        // decimals that round to a whole unit carry into the whole part
        {0.999L, ",", 2, "1,00"},
        {9.9999L, ",", 3, "10,000"},
        // negative numbers: the magnitude behind one minus sign
        {-12.05L, ",", 2, "-12,05"},
        {-0.001L, ",", 2, "0,00"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(lib.FormatearNumero(c.numero, QString::fromLatin1(c.separador),
                                      int16_t(c.decimales)),
                  QString::fromLatin1(c.texto))
            << double(c.numero);
}

TEST_F(RedondeoTest, CorregirLongitud)
{
    // trunc says which end loses characters when the text is too long: 'D' keeps "ab" of "abcd"
    // and 'I' keeps "cd". just says where the text sits when it is too short: 'D' pads on the left
    // and 'I' on the right. An unknown letter yields an empty text only if that step is needed, so
    // a text of the exact length passes with 'X' for both. A width of zero or less gives an empty
    // text.
    struct Caso { int largo; const char *texto; char trunc, relleno, just; const char *esperado; };
    const Caso casos[] = {
        {5, "abc", 'D', '*', 'D', "**abc"},
        {5, "abc", 'D', '*', 'I', "abc**"},
        {5, "abc", 'D', '*', 'X', ""},
        {2, "abcd", 'I', '*', 'D', "cd"},
        {2, "abcd", 'D', '*', 'D', "ab"},
        {2, "abcd", 'X', '*', 'D', ""},
        {3, "abc", 'X', '*', 'X', "abc"},
        {0, "abc", 'D', '0', 'D', ""},
        {-1, "abc", 'D', '0', 'D', ""},
        {3, "", 'D', '0', 'D', "000"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(lib.CorregirLongitud(int16_t(c.largo), QString::fromLatin1(c.texto), c.trunc,
                                       c.relleno, c.just),
                  QString::fromLatin1(c.esperado))
            << c.largo << " " << c.texto << " " << c.trunc << c.just;
}

TEST_F(RedondeoTest, EsNumero)
{
    // An empty variant and a date count as numbers, while Null does not. Text must parse with the
    // decimal comma, and a thousands point makes it fail.
    EXPECT_TRUE(lib.EsNumero(Variant()));
    EXPECT_TRUE(lib.EsNumero(Variant(12)));
    EXPECT_TRUE(lib.EsNumero(Variant(1234.0)));
    EXPECT_TRUE(lib.EsNumero(Variant("007")));
    EXPECT_TRUE(lib.EsNumero(Variant("12,5")));
    EXPECT_TRUE(lib.EsNumero(Variant::fromDate(fecha(2021, 1, 1))));
    EXPECT_FALSE(lib.EsNumero(Variant::Null()));
    EXPECT_FALSE(lib.EsNumero(Variant("abc")));
    EXPECT_FALSE(lib.EsNumero(Variant("")));
    EXPECT_FALSE(lib.EsNumero(Variant("1.234,5")));
}

TEST_F(RedondeoTest, IntersecRangNum)
{
    // The result runs from the larger lower bound to the smaller upper bound, both inclusive, so
    // ranges that only touch at 5 give 5 to 5. Ranges that do not meet give two nulls. A null
    // lower bound therefore acts as open, but a null upper bound lies below everything and leaves
    // no overlap.
    struct Caso { Variant a1, a2, b1, b2, izq, der; };
    const Variant nulo = Variant::Null();
    const Caso casos[] = {
        {1, 10, 5, 20, 5, 10},
        {5, 20, 1, 10, 5, 10},
        {1, 4, 5, 20, nulo, nulo},
        {1, 5, 5, 9, 5, 5},
        {1, 20, 5, 10, 5, 10},
        {1.5, 2.5, 2, 3, 2, 2.5},
        // null stands below every value
        {nulo, 10, 5, 20, 5, 10},
        {1, nulo, 5, 20, nulo, nulo},
    };
    for (const Caso &c : casos) {
        const TArrayVar r = lib.IntersecRangNum(c.a1, c.a2, c.b1, c.b2);
        EXPECT_TRUE(r[0] == c.izq) << r[0].debugText().toStdString();
        EXPECT_TRUE(r[1] == c.der) << r[1].debugText().toStdString();
    }
    // A tie takes the second range's value.
    const TArrayVar empate = lib.IntersecRangNum(Variant(int16_t(5)), Variant(9),
                                                 Variant(5.0), Variant(9.0));
    // Both ranges hold the same values but different types, so the type of the result shows which
    // range it was taken from.
    EXPECT_EQ(empate[0].type(), VarType::Double);
    EXPECT_EQ(empate[1].type(), VarType::Double);
}

TEST_F(RedondeoTest, SepararPalabras)
{
    // Runs of spaces count as one break, and leading or trailing spaces add no empty words.
    EXPECT_EQ(lib.SepararPalabras("  hola   mundo "),
              (QStringList{QStringLiteral("hola"), QStringLiteral("mundo")}));
    EXPECT_TRUE(lib.SepararPalabras(QString()).isEmpty());
    EXPECT_TRUE(lib.SepararPalabras("     ").isEmpty());
    // Tabs belong to the words; a word of tabs alone is empty after trimming.
    EXPECT_EQ(lib.SepararPalabras("a\tb \t c"),
              (QStringList{QStringLiteral("a\tb"), QStringLiteral("c")}));
    // Long phrases are split whole.
    QString larga;
    for (int i = 0; i < 20000; ++i)
        larga += QStringLiteral("ab ");
    EXPECT_EQ(lib.SepararPalabras(larga).size(), 20000);
}
