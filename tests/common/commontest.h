/*
 * Gives tests readable QString values in failure messages and short ways to build a TDateTime and
 * show it to the millisecond.
 */
#pragma once

#include "datetime.h"

#include <QString>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline TDateTime fecha(int y, int m, int d)
{
    return EncodeDate(uint16_t(y), uint16_t(m), uint16_t(d));
}

inline QString textoFecha(TDateTime value)
{
    return toQDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
