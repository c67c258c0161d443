#pragma once

#include <QDate>

namespace vxdb {

// Days from start to end, both counted, in the commercial calendar of payroll: months of
// 30 days, years of 360; the 31st counts as the 30th and the last day of February as the
// 30th when it ends a period. 1 January to 31 December is 360.
int commercialDays(const QDate &start, const QDate &end);

} // namespace vxdb
