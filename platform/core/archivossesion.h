#pragma once

#include <QString>

// The files of the session that no file the process writes may take the place of: those the
// session names (its database with the files SQLite keeps beside it, its settings files) and
// those the process holds open or mapped (the database, the module, the libraries). The
// names are kept on the Qt application, which the host and the module share.
namespace vxarchivos {

// A SQLite database of the session, with its -wal, -shm and -journal.
void ProtegerBaseDeDatos(const QString &pStRuta);
// A settings file of the session; pCsNombre: whether its name is found in any letter case.
void ProtegerConfiguracion(const QString &pStRuta,
                           Qt::CaseSensitivity pCsNombre = Qt::CaseSensitive);

// Why a new file must not be put at pStDestino, in words that follow "«destino»: " (for
// example "es la base de datos «...», que la sesión tiene abierta"): one of the session's
// files by whatever path leads to it (a relative path, a symbolic or a hard link), or,
// links resolved, something that is not a regular file (a folder, a FIFO, a device, a
// socket). Empty when a new file can take its place.
QString MotivoDeRechazo(const QString &pStDestino);

} // namespace vxarchivos
