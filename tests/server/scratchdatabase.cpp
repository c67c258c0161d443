#include "scratchdatabase.h"

#include "testsupport.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
QAtomicInt counter;
}

bool ScratchDatabase::backendAvailable(Backend backend)
{
    return backend == Sqlite || vxtest::pgSettings().available();
}

const char *ScratchDatabase::backendName(Backend backend)
{
    return backend == Sqlite ? "SQLite" : "PostgreSQL";
}

ScratchDatabase::ScratchDatabase(Backend backend) : m_backend(backend)
{
    const int n = counter.fetchAndAddRelaxed(1);
    m_connectionName = QStringLiteral("scratch-%1").arg(n);
    if (backend == Sqlite) {
        const QString file = vxtest::scratchDir(QStringLiteral("server")) + "/test.sqlite";
        m_settings = TSqlConnectionSettings::sqlite(file);
        m_direct = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_direct.setDatabaseName(file);
        m_direct.open();
        return;
    }
    const vxtest::PgSettings pg = vxtest::pgSettings();
    m_schema = QStringLiteral("vxsrv_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    m_settings.driver = QStringLiteral("QPSQL");
    m_settings.host = pg.host;
    m_settings.port = pg.port;
    m_settings.user = pg.user;
    m_settings.databaseName = pg.database;
    m_settings.options = QStringLiteral("options=-csearch_path=%1").arg(m_schema);
    m_direct = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    m_direct.setHostName(pg.host);
    m_direct.setPort(pg.port);
    m_direct.setUserName(pg.user);
    m_direct.setDatabaseName(pg.database);
    if (!m_direct.open()) {
        ADD_FAILURE() << m_direct.lastError().text().toStdString();
        return;
    }
    exec(QStringLiteral("SET client_min_messages TO WARNING"));
    exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
    exec(QStringLiteral("SET search_path TO %1").arg(m_schema));
}

ScratchDatabase::~ScratchDatabase()
{
    if (!m_schema.isEmpty() && m_direct.isOpen())
        QSqlQuery(m_direct).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
    m_direct.close();
    m_direct = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<TSqlAppServer> ScratchDatabase::server(const QString &hostDialect) const
{
    auto s = std::make_unique<TSqlAppServer>(m_settings, hostDialect);
    s->open();
    return s;
}

void ScratchDatabase::exec(const QString &sql) const
{
    QSqlQuery q(m_direct);
    if (!q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QVariant ScratchDatabase::scalar(const QString &sql) const
{
    QSqlQuery q(m_direct);
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.value(0);
}
