/*
 * Checks two widgets from the outside: a gauge that turns a value within a range into a percentage
 * and a bar, and a date picker that turns a chosen day into text. The gauge tests set the range
 * before the progress, because progress is clamped to the limits in force. The picker tests reach
 * a date through Choose or through the calendar's signals and count how often OnClick fires.
 */
#include "exceptions.h"
#include "formatsettings.h"
#include "gauge.h"
#include "vxfecha.h"

#include <QCalendarWidget>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

TEST(Gauge, PercentDoneIsTruncatedAndZeroForAnEmptyRange)
{
    struct Case { int min, max, progress, percent; };
    const Case cases[] = {
        {0, 0, 0, 0}, {0, 3, 1, 33}, {0, 3, 2, 66}, {0, 3, 3, 100}, {10, 20, 15, 50},
        {0, 7, 5, 71},
    };
    for (const Case &c : cases) {
        TGauge g;
        // The maximum goes first because a minimum above it is refused. For 10..20 at 15 the
        // result is 5 * 100 / 10 = 50; for 0..7 at 5 it is 71.4, cut to 71.
        g.setMaxValue(c.max);
        g.setMinValue(c.min);
        g.setProgress(c.progress);
        EXPECT_EQ(g.PercentDone(), c.percent) << c.min << ".." << c.max << " at " << c.progress;
        EXPECT_EQ(g.Text(), QString::number(c.percent) + QLatin1Char('%'));
    }
}

TEST(Gauge, ProgressStaysInsideTheRangeAndFollowsIt)
{
    TGauge g;
    g.setMaxValue(10);
    g.setProgress(25);
    EXPECT_EQ(g.Progress(), 10);
    g.setProgress(-4);
    EXPECT_EQ(g.Progress(), 0);
    g.setProgress(8);
    g.setMaxValue(5);            // a smaller maximum pulls the progress down with it
    EXPECT_EQ(g.Progress(), 5);
    EXPECT_THROW(g.setMaxValue(-1), EArgumentError);
    EXPECT_THROW(g.setMinValue(6), EArgumentError);
    // A refused limit leaves the old one in place.
    EXPECT_EQ(g.MaxValue(), 5);
}

TEST(Gauge, DrawsTheBarInTheForeColour)
{
    TGauge g;
    g.resize(100, 20);
    g.setMaxValue(4);
    g.setProgress(1);
    g.setForeColor(QColor(0, 255, 0));
    g.setBackColor(Qt::white);
    // One of four over 100 pixels fills roughly x = 0 to 24, so 5 falls in the bar and 90 outside
    // it.
    const QImage image = g.grab().toImage();
    EXPECT_EQ(g.ForeColor(), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(5, 3)), QColor(0, 255, 0));     // inside the done quarter
    EXPECT_EQ(QColor(image.pixel(90, 3)), QColor(Qt::white));    // beyond it
}

TEST(VxFecha, TheChosenDateIsHeldAsTextWhenTheClickFires)
{
    resetFormatSettings();
    TVxFecha picker;
    QString seen;
    int clicks = 0;
    picker.OnClick = [&](TVxFecha &sender) {
        ++clicks;
        // Read inside the handler, so the text must already be set when OnClick runs.
        seen = sender.Text();
    };
    EXPECT_EQ(picker.Text(), QString());
    picker.Choose(QDate(2026, 12, 15));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen, QStringLiteral("15/12/2026"));
    picker.Choose(QDate());      // no day chosen: nothing happens
    EXPECT_EQ(clicks, 1);
}

TEST(VxFecha, AClickOnACalendarDayChoosesItOnce)
{
    resetFormatSettings();
    TVxFecha picker;
    picker.setDate(QDate(2026, 2, 10));
    picker.show();
    int clicks = 0;
    picker.OnClick = [&](TVxFecha &) { ++clicks; };
    QTest::mouseClick(&picker, Qt::LeftButton);
    ASSERT_TRUE(picker.CalendarVisible());
    EXPECT_EQ(picker.Calendar()->selectedDate(), QDate(2026, 2, 10));
    // Clicking a day and then confirming it with Enter reports it twice; only one counts.
    emit picker.Calendar()->clicked(QDate(2026, 2, 20));
    emit picker.Calendar()->activated(QDate(2026, 2, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(picker.CalendarVisible());
    EXPECT_EQ(picker.Text(), QStringLiteral("20/02/2026"));
}
