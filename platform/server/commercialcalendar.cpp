#include "commercialcalendar.h"

#include <algorithm>

namespace CommercialCalendar {

namespace {

bool isLastOfFebruary(const QDate &d)
{
    return d.month() == 2 && d.day() == d.daysInMonth();
}

int endDay(const QDate &d)
{
    if (isLastOfFebruary(d))
        return 30;
    return std::min(d.day(), 30);
}

} // namespace

int daysBetween(const QDate &start, const QDate &end)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    const int years = end.year() - start.year();
    const int months = end.month() - start.month();
    // A year from the last day of one February to the day before the last of the next
    // one is a full commercial year, as the general library counts it.
    if (start.month() == 2 && end.month() == 2 && isLastOfFebruary(start)
        && isLastOfFebruary(end.addDays(1)))
        return 360 * years + 30 * months + (endDay(end.addDays(1)) - endDay(start));
    // A start in February keeps its day; a start on the 31st is the 30th.
    const int d1 = start.month() == 2 ? start.day() : std::min(start.day(), 30);
    return 360 * years + 30 * months + (endDay(end) - d1) + 1;
}

int overlap(const QDate &aStart, const QDate &aEnd, const QDate &bStart, const QDate &bEnd)
{
    const QDate from = std::max(aStart, bStart);
    const QDate to = std::min(aEnd, bEnd);
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    return std::max(0, daysBetween(from, to));
}

} // namespace CommercialCalendar
