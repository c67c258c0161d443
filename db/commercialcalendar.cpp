#include "commercialcalendar.h"

namespace vxdb {

namespace {

int endDay(const QDate &date)
{
    if (date.month() == 2)
        return date.day() == date.daysInMonth() ? 30 : date.day();
    return qMin(date.day(), 30);
}

} // namespace

int commercialDays(const QDate &start, const QDate &end)
{
    const int y1 = start.year(), m1 = start.month();
    const int y2 = end.year(), m2 = end.month();
    // From the last day of one February to the day before the last of a later one: whole
    // commercial years, without the extra day.
    if (m1 == 2 && m2 == 2 && start.day() == start.daysInMonth()
        && end.addDays(1).day() == end.addDays(1).daysInMonth() && end.addDays(1).month() == 2) {
        const int d1 = endDay(start);
        const int d2 = endDay(end.addDays(1));
        return 360 * (y2 - y1) + 30 * (m2 - m1) + (d2 - d1);
    }
    const int d1 = m1 == 2 ? start.day() : qMin(start.day(), 30);
    const int d2 = endDay(end);
    return 360 * (y2 - y1) + 30 * (m2 - m1) + (d2 - d1) + 1;
}

} // namespace vxdb
