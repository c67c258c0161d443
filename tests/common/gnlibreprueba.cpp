/*
 * Builds a scratch database, loads the demo data and points the direct connection at it. When a
 * step fails the constructor returns early and lista() stays false, so a test has to ask before it
 * uses the rest.
 */
#include "gnlibreprueba.h"

#include "generator.h"
#include "schema.h"

BaseDemo::BaseDemo(ScratchDatabase::Backend backend)
{
    if (!ScratchDatabase::backendAvailable(backend))
        return;
    m_base = std::make_unique<ScratchDatabase>(backend);
    if (!m_base->loadDemo())
        return;
    QSqlDatabase db = m_base->direct();
    m_servidor = m_base->server();
    m_directa.setConnection(db);
    // Names no dialect test of the library knows: the "other dialect" branches run.
    m_directa.DriverName = backend == ScratchDatabase::Sqlite ? QStringLiteral("SQLITE")
                                                              : QStringLiteral("PGSQL");
    m_lista = true;
}

// A failed query is reported as a test failure and yields an empty list; the test itself goes on.
QStringList BaseDemo::columna(const QString &sql)
{
    QStringList out;
    QSqlQuery q(m_base->direct());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::string nombreBackend(const testing::TestParamInfo<ScratchDatabase::Backend> &info)
{
    return ScratchDatabase::backendName(info.param);
}
