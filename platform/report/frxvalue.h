#pragma once

#include <QString>
#include <QVariant>

// The text a report shows for a value: empty for null, "True"/"False", numbers in the
// general decimal form and dates in the short date form of the format settings.
QString frxValueText(const QVariant &value);

// A null or invalid value, however the data layer marks it.
bool frxIsNull(const QVariant &value);
