/*
 * Sets up and tears down the database that one test works in. The constructor takes a number
 * unique in the process, builds the connection names from it and leaves two ways in: settings from
 * which server() opens servers, and a direct connection that exec, scalar and load share. For
 * PostgreSQL an extra administrative connection creates the database first, and the destructor
 * drops it through that same connection. Errors in exec, scalar and load become non-fatal test
 * failures, so a caller goes on unless it looks at the result.
 */
#include "scratchdatabase.h"

#include "generator.h"
#include "schema.h"

#include "testsupport.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Shared by all instances in the process: Qt registers connections globally by name, and adding a
// name twice replaces the earlier connection.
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
    // A database of its own: the catalogue then shows the tables unqualified, as in the
    // "public" schema of a real installation.
    const vxtest::PgSettings pg = vxtest::pgSettings();
    // The process id keeps parallel test runs apart and n the instances within one run: process
    // 4711 starts with vxsrv_4711_0.
    m_database = QStringLiteral("vxsrv_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    m_admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName + "-admin");
    m_admin.setHostName(pg.host);
    m_admin.setPort(pg.port);
    m_admin.setUserName(pg.user);
    m_admin.setDatabaseName(pg.database);
    // On this early return m_direct stays invalid, but m_database is already set, so the
    // destructor still removes the admin connection.
    if (!m_admin.open()) {
        ADD_FAILURE() << m_admin.lastError().text().toStdString();
        return;
    }
    QSqlQuery(m_admin).exec(QStringLiteral("CREATE DATABASE %1").arg(m_database));
    m_settings.driver = QStringLiteral("QPSQL");
    m_settings.host = pg.host;
    m_settings.port = pg.port;
    m_settings.user = pg.user;
    m_settings.databaseName = m_database;
    m_direct = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    m_direct.setHostName(pg.host);
    m_direct.setPort(pg.port);
    m_direct.setUserName(pg.user);
    m_direct.setDatabaseName(m_database);
    if (!m_direct.open())
        ADD_FAILURE() << m_direct.lastError().text().toStdString();
    exec(QStringLiteral("SET client_min_messages TO WARNING"));
}

ScratchDatabase::~ScratchDatabase()
{
    m_direct.close();
    // The handle must be let go before removeDatabase, or Qt warns that the connection is still in
    // use.
    m_direct = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    if (!m_database.isEmpty()) {
        // PostgreSQL refuses to drop a database that has sessions; FORCE ends those of a server
        // still open.
        if (m_admin.isOpen())
            QSqlQuery(m_admin).exec(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
        m_admin.close();
        m_admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName + "-admin");
    }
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
    // A result without rows is a failure too; a row holding NULL is not.
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.value(0);
}

bool ScratchDatabase::loadDemo() const
{
    vxdb::GeneratorOptions options;
    options.demo = true;
    return load(options);
}

bool ScratchDatabase::load(const vxdb::GeneratorOptions &options) const
{
    QSqlDatabase db = m_direct;
    QString error;
    if (!vxdb::createSchema(db, &error)) {
        ADD_FAILURE() << "schema: " << error.toStdString();
        return false;
    }
    if (!vxdb::generate(db, options, &error)) {
        ADD_FAILURE() << "data: " << error.toStdString();
        return false;
    }
    return true;
}
