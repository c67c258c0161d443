/*
 * Shared base for tests that run once per database backend. A fixture creates a BaseDemo in SetUp
 * and calls VX_REQUIERE_BASE at once, because base() and servidor() dereference pointers that stay
 * null when the backend is unavailable.
 */
#pragma once

#include "UGnLibre.h"
#include "commontest.h"
#include "remoteserver.h"
#include "scratchdatabase.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QStringList>
#include <memory>

// The demo database on one backend, with the application server over it and the library's
// direct connection (an SDatabase) on the same database.
class BaseDemo : public TCustomRemoteServer
{
public:
    explicit BaseDemo(ScratchDatabase::Backend backend);

    bool lista() const { return m_lista; }
    ScratchDatabase &base() { return *m_base; }
    TSqlAppServer &servidor() { return *m_servidor; }
    SDatabase &directa() { return m_directa; }
    TAppServer *GetServer() override { return m_servidor.get(); }

    // The first column of every row, as text.
    QStringList columna(const QString &sql);
    QVariant escalar(const QString &sql) { return m_base->scalar(sql); }
    void exec(const QString &sql) { m_base->exec(sql); }

private:
    // Declared first and therefore destroyed last, after the server and the direct connection that
    // work on it.
    std::unique_ptr<ScratchDatabase> m_base;
    std::unique_ptr<TSqlAppServer> m_servidor;
    SDatabase m_directa;
    bool m_lista = false;
};

std::string nombreBackend(const testing::TestParamInfo<ScratchDatabase::Backend> &info);

// Expands to two arguments of INSTANTIATE_TEST_SUITE_P: the backends, and the function that names
// each run.
#define VX_BACKENDS                                                                       \
    ::testing::Values(ScratchDatabase::Sqlite, ScratchDatabase::Postgres), nombreBackend

// An unavailable backend skips the test, but an available one whose demo did not load fails it.
// Both macros inside return from the calling function, which must therefore return void.
#define VX_REQUIERE_BASE(demo)                                                           \
    do {                                                                                 \
        if (!ScratchDatabase::backendAvailable(GetParam()))                              \
            GTEST_SKIP() << "PostgreSQL no disponible (scripts/with-postgres.sh)";       \
        ASSERT_TRUE((demo)->lista());                                                    \
    } while (0)
