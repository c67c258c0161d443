/*
 * Checks the conversions between calendar fields, Qt dates and TDateTime, a double whose whole
 * part counts days from 30/12/1899 and whose fraction is the time of day. Encoding, decoding and
 * the Qt conversions must agree with each other, and values outside the years 1 to 9999 must be
 * refused.
 */
#include "datetime.h"
#include "exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DateTime, EncodesKnownSerials)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    // Two and not one, because 31/12/1899 is day 1.
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_EQ(EncodeDate(2026, 12, 26), fromQDate(QDate(2026, 12, 26)));
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
}

TEST(DateTime, DecodeRoundTripsEveryDayOfFourCenturies)
{
    QDate day(1800, 1, 1);
    // 146097 days are 400 × 365 + 97 leap days, one full Gregorian cycle.
    for (int i = 0; i < 146097; ++i, day = day.addDays(1)) {
        const TDateTime serial = fromQDate(day);
        uint16_t y, m, d;
        // Below zero the fraction still counts forward in the day: -1.75 is 18:00 on day -1.
        // Adding 0.75 there would land on another day.
        DecodeDate(serial >= 0 ? serial + 0.75 : serial - 0.75, y, m, d);
        ASSERT_EQ(QDate(y, m, d), day) << serial;
        ASSERT_EQ(EncodeDate(y, m, d), serial);
    }
}

TEST(DateTime, TimeOfDay)
{
    const TDateTime t = EncodeDate(2026, 3, 1) + EncodeTime(13, 45, 30, 250);
    uint16_t h, mi, s, ms;
    DecodeTime(t, h, mi, s, ms);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(mi, 45);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(ms, 250);
    EXPECT_EQ(toQDateTime(t), QDateTime(QDate(2026, 3, 1), QTime(13, 45, 30, 250)));
    EXPECT_DOUBLE_EQ(fromQDateTime(toQDateTime(t)), t);
}

TEST(DateTime, TheRangeEndsAtTheFirstAndTheLastDay)
{
    uint16_t y, m, d;
    DecodeDate(MinDateTime - 0.5, y, m, d); // noon: the time runs forward
    EXPECT_EQ(QDate(y, m, d), QDate(1, 1, 1));
    // Days are numbered from Sunday as 1.
    EXPECT_EQ(DayOfWeek(MinDateTime), 2); // a Monday
    DecodeDate(MaxDateTime, y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(9999, 12, 31));
    EXPECT_EQ(DayOfWeek(MaxDateTime), 6); // a Friday
    EXPECT_EQ(EncodeDate(1, 1, 1), MinDateTime);
    // Truncated because the upper limit includes the time of the last day.
    EXPECT_EQ(EncodeDate(9999, 12, 31), std::trunc(MaxDateTime));
}

TEST(DateTime, ValuesOutsideTheRangeRaiseInsteadOfOverflowing)
{
    // The first two came from fuzzing: the day before 01/01/0001 and a value whose day
    // number does not fit in 64 bits.
    const double outside[] = {-693594.5, 1e19, -693594.0, 2958466.0, -1e19, 1e300,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const double v : outside) {
        EXPECT_FALSE(IsValidDateTime(v)) << v;
        uint16_t a, b, c, e;
        EXPECT_THROW(DecodeDate(v, a, b, c), EConvertError) << v;
        EXPECT_THROW(DecodeTime(v, a, b, c, e), EConvertError) << v;
        EXPECT_THROW(DayOfWeek(v), EConvertError) << v;
        // The Qt conversions signal the same values with an invalid result and do not throw.
        EXPECT_FALSE(toQDate(v).isValid()) << v;
        EXPECT_FALSE(toQDateTime(v).isValid()) << v;
    }
    try {
        uint16_t a, b, c;
        DecodeDate(1e19, a, b, c);
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1E19' no es una fecha y hora válida"));
    }
}
