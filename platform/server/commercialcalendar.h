#pragma once

#include <QDate>

// Day counts of the payroll's commercial calendar: every month has 30 days and the year 360.
// The 31st is the same day as the 30th; the last day of February counts as the 30th when it
// ends a period. Both ends of a period are counted, so any whole month gives 30 and
// 1 January to 31 December gives 360. Before the start the count is zero or negative.
namespace CommercialCalendar {

int daysBetween(const QDate &start, const QDate &end);

// The commercial days that the periods [aStart, aEnd] and [bStart, bEnd] share; 0 when none.
int overlap(const QDate &aStart, const QDate &aEnd, const QDate &bStart, const QDate &bEnd);

} // namespace CommercialCalendar
