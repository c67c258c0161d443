/*
 * Converts between calendar fields, Qt's date types and a double that counts days from 30 December
 * 1899. The fields go through a day number in which 01/01/0001 is 1: encoding adds days up to it
 * and subtracts kDateDelta, decoding adds kDateDelta back and splits off calendar cycles.
 * DecodeDate, DecodeTime and DayOfWeek check the range first and throw, while the Qt bridges
 * answer bad input with 0 or an invalid object.
 */
#include "datetime.h"

#include "exceptions.h"
#include "formatting.h"

#include <cmath>

namespace {
const uint16_t kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
constexpr double kMsPerDay = 86400000.0;

// Only a value inside the range reaches an integer conversion.
void requireValid(TDateTime value)
{
    if (!IsValidDateTime(value))
        throw EConvertError(QStringLiteral("'%1' no es una fecha y hora válida")
                                .arg(FloatToStr(value)));
}

// The day number counted from 01/01/0001 as day 1.
long long serialOf(TDateTime value)
{
    // Cut toward zero, not down: -1.25 is day -1 at 06:00, and rounding down would give day -2.
    return static_cast<long long>(std::trunc(value)) + static_cast<long long>(kDateDelta);
}
} // namespace

bool IsValidDateTime(TDateTime value)
{
    if (!std::isfinite(value))
        return false;
    const double day = std::trunc(value);
    // The time is cut off before comparing, because -693593.75 is still 01/01/0001 at 18:00
    // although it is less than MinDateTime.
    return day >= MinDateTime && day <= std::trunc(MaxDateTime);
}

bool IsLeapYear(uint16_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

uint16_t DaysInAMonth(uint16_t year, uint16_t month)
{
    if (month < 1 || month > 12)
        return 0;
    return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime &result)
{
    // A false return leaves result untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > DaysInAMonth(year, month))
        return false;
    int d = day;
    for (int m = 1; m < month; ++m)
        d += DaysInAMonth(year, m);
    const int y = year - 1;
    // For 30/12/1899, d is 364 and y is 1898: 692770 + 474 - 18 + 4 + 364 = 693594, so the result
    // is 0.
    const int days = y * 365 + y / 4 - y / 100 + y / 400 + d;
    result = double(days) - kDateDelta;
    return true;
}

TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Argumento no válido para codificar una fecha (%1-%2-%3)")
                                .arg(year).arg(month).arg(day));
    return result;
}

TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec)
{
    if (hour > 23 || min > 59 || sec > 59 || msec > 999)
        throw EConvertError(QStringLiteral("Argumento no válido para codificar una hora"));
    return (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / kMsPerDay;
}

void DecodeDate(TDateTime value, uint16_t &year, uint16_t &month, uint16_t &day)
{
    requireValid(value);
    const long long serial = serialOf(value);
    // Count back from the day number: 400-, 100-, 4- and 1-year cycles.
    long long t = serial - 1;
    long long y = 1;
    y += (t / 146097) * 400;
    t %= 146097;
    long long c = t / 36524;
    // The 400th year's extra day makes the quotient 4: on 31/12/2000 t is 146096, exactly 4 *
    // 36524, yet it belongs to the fourth century.
    if (c == 4)
        c = 3;
    y += c * 100;
    t -= c * 36524;
    y += (t / 1461) * 4;
    t %= 1461;
    long long i = t / 365;
    // The same on 31 December of a leap year: t is 1460, which must stay in the fourth year as its
    // day 365 counted from 0.
    if (i == 4)
        i = 3;
    y += i;
    t -= i * 365;
    year = static_cast<uint16_t>(y);
    uint16_t m = 1;
    while (t >= DaysInAMonth(year, m)) {
        t -= DaysInAMonth(year, m);
        ++m;
    }
    month = m;
    day = static_cast<uint16_t>(t + 1);
}

void DecodeTime(TDateTime value, uint16_t &hour, uint16_t &min, uint16_t &sec, uint16_t &msec)
{
    requireValid(value);
    long long ms = std::llround(std::fabs(value - std::trunc(value)) * kMsPerDay);
    // The last half millisecond rounds up to 24:00; it is held at 23:59:59.999 because DecodeDate
    // would not move to the next day.
    if (ms >= (long long)kMsPerDay)
        ms = (long long)kMsPerDay - 1;
    hour = static_cast<uint16_t>(ms / 3600000);
    min = static_cast<uint16_t>(ms / 60000 % 60);
    sec = static_cast<uint16_t>(ms / 1000 % 60);
    msec = static_cast<uint16_t>(ms % 1000);
}

uint16_t DayOfWeek(TDateTime value)
{
    requireValid(value);
    // Day 0 has number 693594, which leaves 6 when divided by 7 and gives 7, a Saturday.
    return static_cast<uint16_t>(serialOf(value) % 7 + 1);
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }
TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime fromQDate(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return double(QDate(1899, 12, 30).daysTo(date));
}

TDateTime fromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0;
    const double days = fromQDate(dateTime.date());
    const double frac = dateTime.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before day 0 the time is subtracted, so 29/12/1899 06:00 is -1.25.
    return days >= 0 ? days + frac : days - frac;
}

QDate toQDate(TDateTime value)
{
    if (!IsValidDateTime(value))
        return QDate();
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::trunc(value)));
}

QDateTime toQDateTime(TDateTime value)
{
    if (!IsValidDateTime(value))
        return QDateTime();
    const qint64 ms = std::llround(TimeOf(value) * kMsPerDay);
    // Capped as in DecodeTime, since 86400000 is no valid QTime.
    return QDateTime(toQDate(value), QTime::fromMSecsSinceStartOfDay(int(qMin<qint64>(ms, 86399999))));
}

TDateTime Now() { return fromQDateTime(QDateTime::currentDateTime()); }
TDateTime Date() { return fromQDate(QDate::currentDate()); }
