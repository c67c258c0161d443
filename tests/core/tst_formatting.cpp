/*
 * Pins down the exact text that the number, currency and date formatters return, and which dates
 * the parser accepts, mostly with tables of input and expected output walked by one loop. Calls
 * without a settings argument read the global FormatSettings. The fixture loads the Colombian
 * settings before each test, with a comma for decimals and a point for thousands, and resets them
 * afterwards.
 */
#include "datetime.h"
#include "exceptions.h"
#include "formatsettings.h"
#include "formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class FormattingTest : public ::testing::Test
{
protected:
    void SetUp() override { FormatSettings() = colombianFormatSettings(); }
    // Undoes changes a test makes to the global settings, such as the removed thousand separator
    // further down.
    void TearDown() override { resetFormatSettings(); }
};

// One row of a table. The format stays empty where the function under test takes none.
struct FloatCase
{
    const char *format;
    double value;
    const char *expected;
};

} // namespace

// The section is chosen after rounding: -0.001 with two decimals becomes zero and takes the third
// one, so "cero" is printed. An empty second section falls back to the first with a minus sign,
// which turns -2 into "-2,00".
TEST_F(FormattingTest, FormatFloatPictures)
{
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00; rounding its decimal digits gives 1,01. Digits that exceed the placeholders are put
    // before the first one, so 123456 in "00-00" gives "1234-56" and none is lost.
    const FloatCase cases[] = {
        // the report's money patterns
        {"$ ###,###,##0.00", 1234567.891, "$ 1.234.567,89"},
        {"$ ###,###,##0.00", 0, "$ 0,00"},
        {"$ ###,###,##0.00", 0.5, "$ 0,50"},
        {"$ ###,###,##0.00", -1234.5, "-$ 1.234,50"},
        {"$ ###,###,##0.00", 1234567890123.0, "$ 1.234.567.890.123,00"},
        {"$ #,##0.00", 1000000, "$ 1.000.000,00"},
        {"$ #,##0.00", 999.995, "$ 1.000,00"},
        {"$ #,##0.00", -0.5, "-$ 0,50"},
        {"#,##0.00", 12.345, "12,35"},
        // halves away from zero, on the value's decimal text
        {"0", 0.5, "1"},
        {"0", 1.5, "2"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 1.005, "1,01"},
        {"0.00", 2.675, "2,68"},
        {"0", 1234.0, "1234"},
        {"0", 7, "7"},
        // a value shown as zero carries no sign
        {"0.00", -0.001, "0,00"},
        {"0", -0.4, "0"},
        // optional digits
        {"#.##", 0.5, ",5"},
        {"#", 0, ""},
        {"0.0##", 1.5, "1,5"},
        {"0.0##", 1.23456, "1,235"},
        {"0.##", 3, "3"},
        {"0000", 5, "0005"},
        {"0,000", 5, "0.005"},
        {"00-00", 1234, "12-34"},
        {"00-00", 123456, "1234-56"},
        {".00", 12.5, "12,50"},
        // literals
        {"'Total: '0.00", 3, "Total: 3,00"},
        {"\"#\"0", 3, "#3"},
        {"0 %", 15, "15 %"},
        // sections
        {"0.00;(0.00)", -3, "(3,00)"},
        {"0.00;(0.00)", 3, "3,00"},
        {"0.00;(0.00);'cero'", 0, "cero"},
        {"0.00;(0.00);'cero'", -0.001, "cero"},
        {"0.00;;'cero'", -2, "-2,00"},
        {"0;'a;b'", -1, "a;b"},
        // exponent
        {"0.00E+00", 1234.5, "1,23E+03"},
        {"0.00E+00", 0.00012345, "1,23E-04"},
        {"0.00E-00", 1234.5, "1,23E03"},
        {"0.00E-00", 0.00012345, "1,23E-04"},
        {"00.0E+0", 1234.5, "12,3E+2"},
        {"0.0e+000", -98765, "-9,9e+004"},
        {"0.00E+00", 0, "0,00E+00"},
        // 15 significant digits; an exact tie past them rounds up, not to even
        {"0.0000000000", 26107.22509765625, "26107,2250976563"},
        {"0.0000000000", 59451.18994140625, "59451,1899414063"},
        {"0.0000000000", 26107.2250976562, "26107,2250976562"},
        {"0.0000000000000", 0.1, "0,1000000000000"},
        {"#,##0.00", 1e15 + 0.3, "1.000.000.000.000.000,00"},
    };
    // In the exponent rows the number of integer placeholders decides the exponent: 1234.5 is
    // 1,23E+03 with one and 12,3E+2 with two. E+ prints the sign of a positive exponent and E-
    // leaves it out.
    for (const FloatCase &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << c.value;
}

TEST_F(FormattingTest, FormatFloatSpecialValues)
{
    // An empty picture gives the general form, the same one FloatToStr uses.
    EXPECT_EQ(FormatFloat(QString(), 1.5), QStringLiteral("1,5"));
    // A value this large ignores the picture and falls back to the exponent form, while 1e15 in
    // the table above is still laid out digit by digit.
    EXPECT_EQ(FormatFloat(QStringLiteral("0"), 1e20), QStringLiteral("1E20"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0"), std::numeric_limits<double>::quiet_NaN()),
              QStringLiteral("NAN"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0"), -std::numeric_limits<double>::infinity()),
              QStringLiteral("-INF"));
}

TEST_F(FormattingTest, FloatToStrGeneralForm)
{
    // Fifteen significant digits are kept, so 0.1 + 0.2, which is 0.30000000000000004 in binary,
    // prints as 0,3. A whole number of fifteen digits is written out and 1e15, with sixteen, is
    // not; on the small side 0.0001 is still plain and 0.00005 is not.
    const FloatCase cases[] = {
        {"", 1500.5, "1500,5"},
        {"", 0.1 + 0.2, "0,3"},
        {"", -0.25, "-0,25"},
        {"", 123456789012345.0, "123456789012345"},
        {"", 0.0001, "0,0001"},
        // the exponent form: no plus sign, no leading zeros in the exponent
        {"", 1e15, "1E15"},
        {"", 1.234e20, "1,234E20"},
        {"", 0.00005, "5E-5"},
        {"", -2.5e-6, "-2,5E-6"},
        {"", 1e-100, "1E-100"},
        {"", 1e100, "1E100"},
    };
    for (const FloatCase &c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.expected)) << c.value;
}

TEST_F(FormattingTest, FormatDateTimePatterns)
{
    const TDateTime tarde = EncodeDate(2021, 3, 5) + EncodeTime(14, 7, 9, 45);
    // Half past midnight: on the 12-hour clock hour 0 has to be shown as 12.
    const TDateTime manana = EncodeDate(2021, 3, 5) + EncodeTime(0, 30, 0, 0);
    struct Caso { const char *pattern; TDateTime value; const char *expected; };
    // In "hh yyyy mm" the year stands between the hour and the m, so mm is the month again and
    // gives 03. A quoted am/pm is plain text and does not switch the clock, so the hour stays 14.
    // The "c" pattern drops the time when the value has no fraction.
    const Caso cases[] = {
        {"dd/mm/yyyy", tarde, "05/03/2021"},
        {"d/m/yy", tarde, "5/3/21"},
        {"yyyymmdd hh:nn:ss.zzz", tarde, "20210305 14:07:09.045"},
        {"ddd dddd mmm mmmm", tarde, "vie viernes mar marzo"},
        {"ddddd", tarde, "05/03/2021"},
        // "m" right after an hour is the minutes, separators between them or not
        {"hh:mm", tarde, "14:07"},
        {"h m", tarde, "14 7"},
        {"hh yyyy mm", tarde, "14 2021 03"},
        {"mm/dd hh:mm", tarde, "03/05 14:07"},
        // runs longer than the specifier take its widest form once
        {"hhh:nnn:sss", tarde, "14:07:09"},
        {"z zz zzz zzzz", tarde, "45 45 045 045"},
        // the 12-hour clock: am/pm and a/p in the pattern's own letter case
        {"h:nn am/pm", tarde, "2:07 pm"},
        {"h:nn AM/PM", tarde, "2:07 PM"},
        {"hh:nn Am/Pm", manana, "12:30 Am"},
        {"h:nn a/p", tarde, "2:07 p"},
        {"h:nn A/P", manana, "12:30 A"},
        {"h:nn ampm", tarde, "2:07 p. m."},
        {"h:nn ampm", manana, "12:30 a. m."},
        {"hh 'am/pm'", tarde, "14 am/pm"},
        // short and long time, date and time, day names by "a"
        {"t", tarde, "14:07"},
        {"tt", tarde, "14:07:09"},
        {"c", tarde, "05/03/2021 14:07:09"},
        {"c", EncodeDate(2021, 3, 5), "05/03/2021"},
        {"aaa aaaa", tarde, "vie viernes"},
        // literals
        {"'Hoy es' d \"de\" mmmm", tarde, "Hoy es 5 de marzo"},
        {"dd-mm-yyyy", tarde, "05-03-2021"},
        {"yyyy-mm-dd b", tarde, "2021-03-05 b"},
    };
    for (const Caso &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), c.value),
                  QString::fromUtf8(c.expected))
            << c.pattern;
}

TEST_F(FormattingTest, FormatFloatFollowsTheSettings)
{
    // A settings argument replaces the global ones for that call only, and the global ones remain
    // Colombian.
    TFormatSettings us = colombianFormatSettings();
    us.DecimalSeparator = QLatin1Char('.');
    us.ThousandSeparator = QLatin1Char(',');
    EXPECT_EQ(FormatFloat(QStringLiteral("$ #,##0.00"), 1234567.5, us),
              QStringLiteral("$ 1,234,567.50"));
    // A null separator switches grouping off even though the picture asks for it.
    FormatSettings().ThousandSeparator = QChar();
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0"), 1234567), QStringLiteral("1234567"));
}

TEST_F(FormattingTest, CurrToStrFColombian)
{
    EXPECT_EQ(CurrToStrF(1234567.891, 2), QStringLiteral("$ 1.234.567,89"));
    EXPECT_EQ(CurrToStrF(0, 2), QStringLiteral("$ 0,00"));
    EXPECT_EQ(CurrToStrF(-1500.5, 2), QStringLiteral("-$ 1.500,50"));
    // The amount rounds to zero, so the minus sign goes as well.
    EXPECT_EQ(CurrToStrF(-0.001, 2), QStringLiteral("$ 0,00"));
    EXPECT_EQ(CurrToStrF(2.675, 2), QStringLiteral("$ 2,68"));
    // Rounding comes before grouping: 999.5 becomes 1000 and then gains its separator.
    EXPECT_EQ(CurrToStrF(999.5, 0), QStringLiteral("$ 1.000"));
    EXPECT_EQ(CurrToStrF(12.5, 4), QStringLiteral("$ 12,5000"));
}

TEST_F(FormattingTest, CurrToStrFEveryForm)
{
    TFormatSettings s = colombianFormatSettings();
    // The position in the array is the format number: even numbers put the symbol first, and 2 and
    // 3 add a blank.
    const char *const positive[] = {"$1,00", "1,00$", "$ 1,00", "1,00 $"};
    for (int f = 0; f < 4; ++f) {
        s.CurrencyFormat = f;
        EXPECT_EQ(CurrToStrF(1, 2, s), QString::fromUtf8(positive[f])) << f;
    }
    const char *const negative[] = {"($1,00)", "-$1,00", "$-1,00", "$1,00-", "(1,00$)",
                                    "-1,00$", "1,00-$", "1,00$-", "-1,00 $", "-$ 1,00",
                                    "1,00 $-", "$ 1,00-", "$ -1,00", "1,00- $", "($ 1,00)",
                                    "(1,00 $)"};
    // CurrencyFormat is still 3 from the loop above, yet number 0 gives "($1,00)" with the symbol
    // first, so negative amounts take their layout from NegCurrFormat alone. Number 9, "-$ 1,00",
    // is the layout seen in the Colombian test.
    for (int f = 0; f < 16; ++f) {
        s.NegCurrFormat = f;
        EXPECT_EQ(CurrToStrF(-1, 2, s), QString::fromUtf8(negative[f])) << f;
    }
}

TEST_F(FormattingTest, FormatDateTimeOutsideTheRangeRaises)
{
    const QString pattern = QStringLiteral("dd mmm yyyy dddd");
    EXPECT_EQ(FormatDateTime(pattern, MinDateTime), QStringLiteral("01 ene 0001 lunes"));
    EXPECT_EQ(FormatDateTime(pattern, MaxDateTime), QStringLiteral("31 dic 9999 viernes"));
    // Found by fuzzing: the month and day names were read before their tables.
    EXPECT_THROW(FormatDateTime(pattern, -693594.5), EConvertError);
    // Patterns with only a day name or only a time are refused as well, so the range check does
    // not depend on which fields are printed.
    EXPECT_THROW(FormatDateTime(QStringLiteral("aaaa"), 1e19), EConvertError);
    EXPECT_THROW(FormatDateTime(QStringLiteral("hh:nn"), std::nan("")), EConvertError);
    // One day past 31/12/9999, whose serial is 2958465.
    EXPECT_THROW(DateToStr(2958466), EConvertError);
}

TEST_F(FormattingTest, FormatFloatPlaceholdersAfterTheExponentShowNothing)
{
    // Found by fuzzing: a digit after the exponent read past the integer digits.
    const FloatCase cases[] = {
        {"E+E0", 1.0, "1E+0E"},
        {"0.0E+00 0", 12345, "1,2E+04 "},
        {"0E+0000000", 5, "5E+0000"},
        {"#E-0#.0", 0.002, "2E-3"},
    };
    // A literal after the exponent is still copied, which is why "0.0E+00 0" ends in a blank, and
    // a run of seven zeros in the exponent gives no more than four digits.
    for (const FloatCase &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format;
}

TEST_F(FormattingTest, StrToDateReadsTheShortDateOrder)
{
    struct Caso { const char *text; bool valid; TDateTime expected; };
    // The day comes first, so 1/2/26 is 1 February, and 1/13/2020 is refused rather than read the
    // other way round. The two-digit years give 2026 for 26 and 1999 for 99. 65537 is 65536 + 1
    // and would turn into 1 if cut to 16 bits. For 29/12/1899 06:00 the day is -1 and the quarter
    // of a day is subtracted, which gives -1.25.
    const Caso cases[] = {
        {"26/12/2026", true, EncodeDate(2026, 12, 26)},
        {" 1/2/26 ", true, EncodeDate(2026, 2, 1)},
        {"1/2/99", true, EncodeDate(1999, 2, 1)},
        {"29/02/2024 13:45", true, EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 0, 0)},
        {"31/12/9999 23:59:59", true, EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0)},
        // before 30/12/1899 the day counts back and the time runs forward
        {"29/12/1899 06:00", true, -1.25},
        {"29/02/2023", false, 0},
        {"0/1/2020", false, 0},
        {"1/13/2020", false, 0},
        // numbers that wrap round in 16 bits to a real day or month
        {"1/65537/2020", false, 0},
        {"65537/1/2020", false, 0},
        {"1/1/10000", false, 0},
        {"1/1/2020 24:00", false, 0},
        {"1/1/2020 10", false, 0},
        {"1-1-2020", false, 0},
        {"", false, 0},
    };
    for (const Caso &c : cases) {
        TDateTime result = 0;
        // The value is compared only for accepted texts; for the others the return value alone
        // counts.
        ASSERT_EQ(TryStrToDate(QString::fromUtf8(c.text), result), c.valid) << c.text;
        if (c.valid)
            EXPECT_DOUBLE_EQ(result, c.expected) << c.text;
    }
    // The time survives the trip through a negative serial: -1.25 comes back as 06:00 and not as
    // 18:00.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), StrToDate("29/12/1899 06:00")),
              QStringLiteral("29/12/1899 06:00"));
    try {
        // April has thirty days, so each number is within its usual range and only the combination
        // is refused.
        StrToDate(QStringLiteral("31/04/2026"));
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'31/04/2026' no es una fecha válida"));
    }
}
