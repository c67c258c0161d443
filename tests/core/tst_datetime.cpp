/*
 * Checks the conversion between calendar dates and serial numbers, whose whole part counts days
 * from 30 December 1899 and whose fraction is the time of day. It covers known and impossible
 * dates, a round trip over a long run of days, and times down to the millisecond.
 */
#include "datetime.h"
#include "exceptions.h"

#include <gtest/gtest.h>

TEST(DateTime, EncodesKnownSerials)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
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
    // 146097 days are exactly 400 Gregorian years, so every leap-year rule is met, on both sides
    // of day zero.
    for (int i = 0; i < 146097; ++i, day = day.addDays(1)) {
        const TDateTime serial = fromQDate(day);
        uint16_t y, m, d;
        // The fraction grows away from zero, so 18:00 on a day before day zero is the serial minus
        // 0.75.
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
