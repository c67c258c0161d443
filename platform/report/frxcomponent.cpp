/*
 * Names a report object through QObject's objectName and refuses text on objects without any.
 */
#include "frxcomponent.h"

#include "exceptions.h"

TfrxComponent::TfrxComponent(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

void TfrxComponent::setText(const QString &)
{
    throw EReportError(QStringLiteral("El objeto \"%1\" del reporte no tiene texto.").arg(name()));
}
