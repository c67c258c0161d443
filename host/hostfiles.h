#pragma once

#include <QString>
#include <QStringList>

// The files this process holds: its open descriptors, its mapped files (the module and the
// libraries) and the ones named. A target that is one of them, by whatever path leads to it
// (a relative path, a symbolic link, a hard link), must never be overwritten.
class THostFiles
{
public:
    // The held file that pStDestino is, or an empty text when it is none of them (also when
    // it does not exist yet).
    static QString ArchivoRetenido(const QString &pStDestino,
                                   const QStringList &pSlNombrados = QStringList());
};
