#pragma once

#include <QString>

// Field, parameter and column names match in any letter case. A name of another length never
// does, and most names are asked for as they are spelled: both are settled before the
// letter-by-letter comparison.
inline bool sameName(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}
