#pragma once

#include "exceptions.h"

// The run-time's silent abort: it unwinds like any failure, but the default error display
// shows nothing for it.
VX_DECLARE_EXCEPTION(EAbort, Exception)

[[noreturn]] inline void Abort()
{
    throw EAbort(QStringLiteral("Operación cancelada"));
}
