/*
 * Runs the library's clean-up deletes against real tables on SQLite and PostgreSQL and checks
 * which rows survive. LogBaseTest creates the tables in a scratch database and takes an
 * application server from it; ServidorFijo hands that server to the library as its remote
 * connection. Rows carry a label in MARCA, so a test inserts them, calls the library and compares
 * the labels that quedan() still finds.
 */
#include "UGnLibre.h"
#include "exceptions.h"
#include "remoteserver.h"
#include "scratchdatabase.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

// The run's clean-ups of the server-side log and registry, sent through the real
// application server to each backend.

namespace {

// Returns the server it was given and does not own it, so the server must outlive this object.
class ServidorFijo : public TCustomRemoteServer
{
public:
    explicit ServidorFijo(TAppServer *server) : m_server(server) {}
    TAppServer *GetServer() override { return m_server; }

private:
    TAppServer *m_server;
};

class LogBaseTest : public ::testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp with db and servidor still null, and the test body is then
        // not run.
        if (!ScratchDatabase::backendAvailable(GetParam()))
            GTEST_SKIP() << "PostgreSQL not started (scripts/with-postgres.sh)";
        db = std::make_unique<ScratchDatabase>(GetParam());
        // PostgreSQL pads CHAR(8) values with blanks, and the log deletes cope with that through
        // RTRIM. The GN_RGPRO delete has no RTRIM, and its key columns are VARCHAR here.
        for (const char *tabla : {"GN_DLOGE", "GN_LOGPR"})
            db->exec(QStringLiteral("CREATE TABLE %1 (COD_EMPR SMALLINT, RMT_LOGP INTEGER, "
                                    "COD_USUA CHAR(8), COD_PROG CHAR(8), MARCA VARCHAR(20))")
                         .arg(QLatin1String(tabla)));
        db->exec(QStringLiteral("CREATE TABLE GN_RGPRO (RMT_IPRO INTEGER, COD_EMPR SMALLINT, "
                                "COD_USUA VARCHAR(8), COD_PROG VARCHAR(8), MARCA VARCHAR(20))"));
        servidor = db->server();
    }

    // The values are pasted into the SQL text, so they must not contain quotes. The order fits
    // GN_DLOGE and GN_LOGPR only; GN_RGPRO starts with RMT_IPRO instead of COD_EMPR.
    void fila(const char *tabla, int empresa, int sesion, const char *usuario,
              const char *programa, const char *marca)
    {
        db->exec(QStringLiteral("INSERT INTO %1 VALUES (%2, %3, '%4', '%5', '%6')")
                     .arg(QLatin1String(tabla)).arg(empresa).arg(sesion)
                     .arg(QLatin1String(usuario), QLatin1String(programa), QLatin1String(marca)));
    }

    // Sorted by label, so expected lists must be written in alphabetical order.
    QStringList quedan(const char *tabla)
    {
        QStringList out;
        QSqlQuery q(db->direct());
        q.exec(QStringLiteral("SELECT MARCA FROM %1 ORDER BY MARCA").arg(QLatin1String(tabla)));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    std::unique_ptr<ScratchDatabase> db;
    // Declared after db so that it is destroyed before the database it came from.
    std::unique_ptr<TSqlAppServer> servidor;
    TDtmGnLibre lib;
};

} // namespace

// The first two rows match the key in different case and must go. Each of the other four differs
// in exactly one key column, so a condition dropped from the WHERE would delete one of them and
// show which.
TEST_P(LogBaseTest, LimpiarLogErroresDeletesOnlyTheRunsRows)
{
    for (const char *tabla : {"GN_DLOGE", "GN_LOGPR"}) {
        fila(tabla, 3, 4711, "ADMIN", "VFASQUEL", "borra1");
        fila(tabla, 3, 4711, "admin", "VFasquel", "borra2");
        fila(tabla, 4, 4711, "ADMIN", "VFASQUEL", "otra empresa");
        fila(tabla, 3, 4712, "ADMIN", "VFASQUEL", "otra sesion");
        fila(tabla, 3, 4711, "OTRO", "VFASQUEL", "otro usuario");
        fila(tabla, 3, 4711, "ADMIN", "VNMLIQUI", "otro programa");
    }
    ServidorFijo conexion(servidor.get());
    lib.LimpiarLogErrores(&conexion, 3, 4711, QStringLiteral(" admin "),
                          QStringLiteral("VFasquel"));
    const QStringList esperado{QStringLiteral("otra empresa"), QStringLiteral("otra sesion"),
                               QStringLiteral("otro programa"), QStringLiteral("otro usuario")};
    EXPECT_EQ(quedan("GN_DLOGE"), esperado);
    EXPECT_EQ(quedan("GN_LOGPR"), esperado);
}

// Dropping the detail table makes the first delete fail in the database itself. The surviving
// GN_LOGPR row, which does match the key, proves that the second delete was never sent.
TEST_P(LogBaseTest, AFailedFirstDeleteStopsBeforeTheSecond)
{
    db->exec(QStringLiteral("DROP TABLE GN_DLOGE"));
    fila("GN_LOGPR", 3, 4711, "ADMIN", "VFASQUEL", "sigue");
    ServidorFijo conexion(servidor.get());
    try {
        lib.LimpiarLogErrores(&conexion, 3, 4711, QStringLiteral("ADMIN"),
                              QStringLiteral("VFASQUEL"));
        ADD_FAILURE() << "a failed delete was taken for success";
    } catch (const EServerError &e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Error al Borrar el Detalle del Log de Errores: ")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(quedan("GN_LOGPR"), QStringList{QStringLiteral("sigue")});
}

// Rows a and b differ from the arguments in case alone and are deleted; c has another process
// number and d another company.
TEST_P(LogBaseTest, LimpiarRegistroProcDeletesTheProcessRows)
{
    db->exec(QStringLiteral("INSERT INTO GN_RGPRO VALUES (666, 3, 'ADMIN', 'VFasquel', 'a')"));
    db->exec(QStringLiteral("INSERT INTO GN_RGPRO VALUES (666, 3, 'admin', 'VFASQUEL', 'b')"));
    db->exec(QStringLiteral("INSERT INTO GN_RGPRO VALUES (667, 3, 'ADMIN', 'VFasquel', 'c')"));
    db->exec(QStringLiteral("INSERT INTO GN_RGPRO VALUES (666, 2, 'ADMIN', 'VFasquel', 'd')"));
    ServidorFijo conexion(servidor.get());
    lib.LimpiarRegistroProc(&conexion, 3, 666, QStringLiteral("Admin"),
                            QStringLiteral("vfasquel"));
    EXPECT_EQ(quedan("GN_RGPRO"), (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
}

INSTANTIATE_TEST_SUITE_P(Backends, LogBaseTest,
                         ::testing::Values(ScratchDatabase::Sqlite, ScratchDatabase::Postgres),
                         [](const auto &info) {
                             // The backend's name becomes part of the test's name, so it must be
                             // unique and made of letters, digits or underscores.
                             return std::string(ScratchDatabase::backendName(info.param));
                         });
