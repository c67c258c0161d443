#pragma once

#include "generator.h"
#include "schema.h"

#include <QSqlDatabase>
#include <QString>

// Writes a generated company of the given number of contracts to a new SQLite file; the
// failure's text, or an empty text when the file is ready.
inline QString generarBaseSqlite(const QString &archivo, int contratos, quint64 semilla)
{
    vxdb::GeneratorOptions opciones;
    opciones.seed = semilla;
    opciones.companies = 1;
    opciones.contractsPerCompany = contratos;
    const QString conexion = QStringLiteral("bench-gen");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(archivo);
        if (!db.open())
            error = QStringLiteral("no se abre la base");
        else if (!vxdb::createSchema(db, &error) || !vxdb::generate(db, opciones, &error))
            error = error.isEmpty() ? QStringLiteral("no se generó la base") : error;
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);
    return error;
}
