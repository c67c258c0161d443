#pragma once

#include "appserver.h"
#include "remoteserver.h"

#include <QSqlDatabase>
#include <QString>

// A provider over one SQLite file for the data-layer tests: binds every ":NAME" occurrence
// by position and counts the statements it runs.
class SqliteTestServer : public TAppServer, public TCustomRemoteServer
{
public:
    explicit SqliteTestServer(const QString &file);
    ~SqliteTestServer() override;

    QSqlDatabase &db() { return m_db; }
    void exec(const QString &sql);
    int opened = 0;

    TProviderResult openProvider(const QString &providerName, const QString &commandText,
                                 const QVector<TProviderParam> &params) override;
    int EjecutarSQL(QVariant &, QVariant &, QVariant &) override { return 1; }
    int DiviPol(QVariant &, QVariant &, QVariant &) override { return 1; }
    QDateTime BuscarFechaServidor() override { return QDateTime::currentDateTime(); }
    int ExecRemoteFunction(const QString &, const QVariantList &, QVariantList &, QString &) override
    {
        return 1;
    }
    QString dialect() const override { return QStringLiteral("SQLITE"); }
    TAppServer *GetServer() override { return this; }

private:
    QSqlDatabase m_db;
    QString m_name;
};
