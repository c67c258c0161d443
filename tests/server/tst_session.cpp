// The base form's connection: sessions mapped to backends, failures in Spanish without the
// password, reconnection.
#include "exceptions.h"
#include "scratchdatabase.h"
#include "sdcomconnection.h"
#include "testsupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

// The text is distinctive, so finding it in a message means the password leaked and not that some
// common word matched.
const QString kPassword = QStringLiteral("S3creta-Vorbax!");

TSessionConnection session(const char *protocol, const QString &alias, const QString &server = {})
{
    // The fields are filled by position: protocol, alias, server, user, password, dialect.
    // Reordering them in TSessionConnection would swap values here without a compile error
    // wherever the types agree.
    return TSessionConnection{QString::fromLatin1(protocol), alias, server, "vorbax", kPassword,
                              "MSSQL"};
}

TEST(Session, MapsProtocolsToBackends)
{
    // The protocol is written in lower case here and in upper case below: its case does not
    // matter. For SQLite the alias is the file's path.
    TSqlConnectionSettings s = SDCOMConnection::settingsFor(session("sqlite", "/tmp/x.sqlite"));
    EXPECT_EQ(s.driver, QStringLiteral("QSQLITE"));
    EXPECT_EQ(s.databaseName, QStringLiteral("/tmp/x.sqlite"));

    // The server text is split at the colon into host and port, and the alias names the database.
    s = SDCOMConnection::settingsFor(session("PGSQL", "vorbax", "db.example.co:6543"));
    EXPECT_EQ(s.driver, QStringLiteral("QPSQL"));
    EXPECT_EQ(s.host, QStringLiteral("db.example.co"));
    EXPECT_EQ(s.port, 6543);
    EXPECT_EQ(s.databaseName, QStringLiteral("vorbax"));
    EXPECT_EQ(s.user, QStringLiteral("vorbax"));
    EXPECT_EQ(s.password, kPassword);

    s = SDCOMConnection::settingsFor(session("PGSQL", "vorbax", "db.example.co"));
    // Without a port in the text the setting is -1, the value Qt uses for the driver's default
    // port.
    EXPECT_EQ(s.port, -1);

    s = SDCOMConnection::settingsFor(session("ODBC", "NominaDSN"));
    EXPECT_EQ(s.driver, QStringLiteral("QODBC"));
    EXPECT_EQ(s.databaseName, QStringLiteral("NominaDSN"));
}

// Every failure is an EServerError in Spanish that never shows the password.
void expectRefused(const TSessionConnection &s, const char *expected)
{
    // A connection of its own for each attempt, so no state is left over from an earlier refusal.
    // An exception of another type is not caught here and fails the test.
    SDCOMConnection connection;
    try {
        connection.open(s);
        ADD_FAILURE() << "opened " << s.protocol.toStdString() << " " << s.alias.toStdString();
    } catch (const EServerError &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(expected), Qt::CaseInsensitive))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(kPassword)) << e.Message().toStdString();
    }
    // A failed open must not leave the object looking connected.
    EXPECT_FALSE(connection.Connected());
}

TEST(Session, RefusesBadSessionsClearly)
{
    const QString dir = vxtest::scratchDir("session");
    const QString missing = dir + "/no-existe.sqlite";
    expectRefused(session("SQLITE", missing), "No existe el archivo");
    // SQLite creates a missing file when it opens one, so the file must be looked for before the
    // driver is asked.
    EXPECT_FALSE(QFile::exists(missing)); // no empty database left behind
    expectRefused(session("SQLITE", ""), "archivo");
    // A directory does exist, so testing for existence alone would let it through.
    expectRefused(session("SQLITE", dir), "no es un archivo");
    // SQLite opens a file without reading it, and bad content shows at the first read. These 4096
    // bytes lack its header, so the refusal proves that open also looks inside.
    QFile junk(dir + "/basura.sqlite");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    // Closing writes the buffered bytes to disk before the connection looks at the file.
    junk.close();
    expectRefused(session("SQLITE", junk.fileName()), "no es una base de datos SQLite");
    expectRefused(session("DCOM", "x"), "Protocolo de conexión desconocido");
    expectRefused(session("PGSQL", "vorbax", "localhost:puerto"), "puerto");
    expectRefused(session("PGSQL", "", "localhost"), "base de datos");
    // Nothing listens on port 1.
    expectRefused(session("PGSQL", "vorbax", "127.0.0.1:1"), "No se pudo conectar");
    // Qt's ODBC driver is a plugin that may not be installed; without it the message would be
    // about the driver and not the connection.
    if (QSqlDatabase::isDriverAvailable("QODBC"))
        expectRefused(session("ODBC", "OrigenQueNoExiste"), "No se pudo conectar");
}

TEST(Session, UnknownDatabaseOnTheServer)
{
    const vxtest::PgSettings pg = vxtest::pgSettings();
    if (!pg.available())
        GTEST_SKIP() << "PostgreSQL not started (scripts/with-postgres.sh)";
    TSessionConnection s = session("PGSQL", "no_existe_vx",
                                   QStringLiteral("%1:%2").arg(pg.host).arg(pg.port));
    // The test server's own user replaces the invented one, so the refusal concerns the database
    // name and not the user.
    s.user = pg.user;
    expectRefused(s, "No existe la base de datos");
}

TEST(Session, OpensReconnectsAndServes)
{
    // Declared before the connection, so the database is still there when the connection is
    // destroyed.
    ScratchDatabase db(ScratchDatabase::Sqlite);
    db.exec("CREATE TABLE T (A INTEGER)");
    db.exec("INSERT INTO T VALUES (4)");
    SDCOMConnection connection;
    connection.ServerGUID = QStringLiteral("{8D2F1C3A-1B7E-4F5A-9C61-2E4B7A9D0F13}");
    connection.ServerName = QStringLiteral("VFasquel.VFasquelDmr");
    EXPECT_FALSE(connection.Connected());
    EXPECT_THROW(connection.AppServer(), EServerError);
    EXPECT_THROW(connection.GetServer(), EServerError); // no session yet

    connection.open(session("SQLITE", db.settings().databaseName));
    EXPECT_TRUE(connection.Connected());
    // The dialect is the one named in the session, MSSQL, although the backend is SQLite.
    EXPECT_EQ(connection.AppServer()->dialect(), QStringLiteral("MSSQL"));
    // Disconnecting keeps the session's settings. AppServer refuses while disconnected, but
    // GetServer opens the same session again, as the query at the end shows.
    connection.setConnected(false);
    EXPECT_FALSE(connection.Connected());
    EXPECT_THROW(connection.AppServer(), EServerError);
    // A dataset reaching the server reconnects.
    TAppServer *server = connection.GetServer();
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(server->openProvider("DtsPX", "SELECT A FROM T", {}).rows[0][0].toInt(), 4);
}

TEST(Session, PostgreSqlSession)
{
    const vxtest::PgSettings pg = vxtest::pgSettings();
    if (!pg.available())
        GTEST_SKIP() << "PostgreSQL not started (scripts/with-postgres.sh)";
    TSessionConnection s = session("PGSQL", pg.database,
                                   QStringLiteral("%1:%2").arg(pg.host).arg(pg.port));
    s.user = pg.user;
    // With no dialect in the session the server reports its backend's own.
    s.dialect.clear();
    SDCOMConnection connection;
    connection.open(s);
    EXPECT_EQ(connection.AppServer()->dialect(), QStringLiteral("PGSQL"));
    EXPECT_TRUE(connection.AppServer()->BuscarFechaServidor().isValid());
}

} // namespace

namespace {

// Answers with fixed or empty values and needs no database; the test below uses just its address
// and the connected state.
class FakeServer : public TAppServer
{
public:
    TProviderResult openProvider(const QString &, const QString &,
                                 const QVector<TProviderParam> &) override { return {}; }
    int EjecutarSQL(QVariant &, QVariant &, QVariant &) override { return 0; }
    int DiviPol(QVariant &, QVariant &, QVariant &) override { return 0; }
    QDateTime BuscarFechaServidor() override { return {}; }
    int ExecRemoteFunction(const QString &, const QVariantList &, QVariantList &,
                           QString &) override { return 0; }
    QString dialect() const override { return QStringLiteral("MSSQL"); }
};

TEST(Session, GivenServerIsKeptAcrossClosing)
{
    SDCOMConnection connection;
    auto fake = std::make_unique<FakeServer>();
    // The plain pointer is taken before ownership moves to the connection, to compare it later.
    TAppServer *given = fake.get();
    connection.setAppServer(std::move(fake));
    EXPECT_TRUE(connection.Connected());
    connection.close();
    EXPECT_FALSE(connection.Connected());
    // Closing did not destroy the given server: GetServer hands back the same object and connects
    // again, though no session was ever opened.
    EXPECT_EQ(connection.GetServer(), given);
    EXPECT_TRUE(connection.Connected());
}

} // namespace
