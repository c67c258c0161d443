/*
 * Raises EAbort, the silent cancellation that ShowException does not display.
 */
#pragma once

#include "exceptions.h"

[[noreturn]] inline void Abort()
{
    throw EAbort(QStringLiteral("Operación cancelada"));
}
