// The window's start as the host asks for it: the settlement date it opens with.
#include "UFasquel.h"

#include "formatting.h"

#include <QLineEdit>

QString TFrmFasquel::PonerFechaLiquidacion(const QString &fecha)
{
    const QString texto = fecha.trimmed();
    // As the run will read it.
    TDateTime leida = 0;
    if (!TryStrToDate(texto, leida))
        return MensajeFechaInvalida() + QStringLiteral(": «") + texto + QStringLiteral("»");
    EdtFecCesan->setText(texto);
    return QString();
}
