// Read batches: the reads of a report share a transaction where the backend gains from it
// (SQLite), and that transaction never holds back a write, a failure or an idle window.
#include "exceptions.h"
#include "scratchdatabase.h"

#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Backend = ScratchDatabase::Backend;

const QString kRead = QStringLiteral("SELECT COUNT(*) AS N FROM NM_LOTES WHERE COD_EMPR = :E");

QVector<TProviderParam> company(int code)
{
    return {TProviderParam{QStringLiteral("E"), code}};
}

class ReadBatch : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        if (!ScratchDatabase::backendAvailable(GetParam()))
            GTEST_SKIP() << "PostgreSQL not started (scripts/with-postgres.sh)";
        db = std::make_unique<ScratchDatabase>(GetParam());
        db->exec("CREATE TABLE NM_LOTES (COD_EMPR INTEGER, NRO_CONT VARCHAR(12))");
        db->exec("INSERT INTO NM_LOTES VALUES (1, 'C001')");
        server = db->server();
        // Another program's connection to the same database, one that does not wait.
        other = QSqlDatabase::addDatabase(db->settings().driver, "readbatch-other");
        const TSqlConnectionSettings s = db->settings();
        other.setDatabaseName(s.databaseName);
        other.setHostName(s.host);
        other.setPort(s.port);
        other.setUserName(s.user);
        other.setPassword(s.password);
        if (GetParam() == ScratchDatabase::Sqlite)
            other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
    }
    void TearDown() override
    {
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("readbatch-other");
    }

    bool otherWrites(const char *contract)
    {
        QSqlQuery q(other);
        return q.exec(QStringLiteral("INSERT INTO NM_LOTES VALUES (1, '%1')")
                          .arg(QLatin1String(contract)));
    }

    int count(int code) { return server->openProvider("DtsPLotes", kRead, company(code))
                                     .rows.value(0).value(0).toInt(); }

    bool batches() const { return GetParam() == ScratchDatabase::Sqlite; }

    std::unique_ptr<ScratchDatabase> db;
    std::unique_ptr<TSqlAppServer> server;
    QSqlDatabase other;
};

TEST_P(ReadBatch, ReadsShareATransactionThatEndsWithTheScopeAlsoOnAFailure)
{
    try {
        const TReadBatch batch(server.get());
        EXPECT_EQ(count(1), 1);
        EXPECT_EQ(server->readTransactionOpen(), batches());
        {
            const TReadBatch inner(server.get());
            EXPECT_EQ(count(1), 1);
        }
        // An inner scope does not end the outer one's transaction.
        EXPECT_EQ(server->readTransactionOpen(), batches());
        throw EServerError("fallo de la preparación");
    } catch (const EServerError &) {
    }
    EXPECT_FALSE(server->readTransactionOpen());
    EXPECT_TRUE(otherWrites("C002"));
    EXPECT_EQ(count(1), 2);
}

TEST_P(ReadBatch, AWriteInsideTheBatchEndsTheReadsTransactionAndIsKept)
{
    {
        const TReadBatch batch(server.get());
        EXPECT_EQ(count(1), 1);
        EXPECT_EQ(count(2), 0);
        QVariant data = QVariantList{"INSERT INTO NM_LOTES VALUES (:E, :C)", 2, "C100"};
        QVariant aux, message;
        ASSERT_EQ(server->EjecutarSQL(data, aux, message), 0) << message.toString().toStdString();
        EXPECT_FALSE(server->readTransactionOpen());
        // A provider's own write is no read either.
        server->openProvider("DtsPLotes", "INSERT INTO NM_LOTES VALUES (:E, 'C101')", company(2));
        EXPECT_FALSE(server->readTransactionOpen());
        EXPECT_EQ(count(2), 2);
    }
    QSqlQuery seen(other);
    ASSERT_TRUE(seen.exec("SELECT COUNT(*) FROM NM_LOTES WHERE COD_EMPR = 2"));
    ASSERT_TRUE(seen.next());
    EXPECT_EQ(seen.value(0).toInt(), 2);
}

TEST_P(ReadBatch, AFailedStatementDoesNotSpoilTheReadsAfterIt)
{
    const TReadBatch batch(server.get());
    EXPECT_EQ(count(1), 1);
    EXPECT_THROW(server->openProvider("DtsPLotes", "SELECT NO_EXISTE FROM NM_LOTES", {}),
                 EServerError);
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(count(3), 0);
}

TEST_P(ReadBatch, AnIdleEventLoopLetsOtherProgramsWrite)
{
    const TReadBatch batch(server.get());
    EXPECT_EQ(count(1), 1);
    if (batches()) {
        // The file's shared lock is held: a writer that does not wait is refused.
        EXPECT_FALSE(otherWrites("C003"));
    }
    // As a preview sitting open does: the loop waits for the next event.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(server->readTransactionOpen());
    EXPECT_TRUE(otherWrites("C004"));
    // The batch goes on with a transaction of its own that sees the new row.
    EXPECT_EQ(count(1), 2);
    EXPECT_EQ(server->readTransactionOpen(), batches());
}

// The same read asked again inside the transaction answers as the database would: the same
// rows for the same values, other rows for other values, and each answer is the caller's own.
TEST_P(ReadBatch, ARepeatedReadAnswersWhatTheDatabaseHolds)
{
    db->exec("INSERT INTO NM_LOTES VALUES (2, 'C200')");
    const TReadBatch batch(server.get());
    const QString rows = QStringLiteral("SELECT NRO_CONT FROM NM_LOTES WHERE COD_EMPR = :E "
                                        "ORDER BY NRO_CONT");
    TProviderResult first = server->openProvider("DtsPLotes", rows, company(1));
    ASSERT_EQ(first.rows.size(), 1);
    first.rows[0][0] = QStringLiteral("cambiado por quien lo pidió");
    const TProviderResult again = server->openProvider("DtsPLotes", rows, company(1));
    ASSERT_EQ(again.rows.size(), 1);
    EXPECT_EQ(again.rows[0][0].toString(), QStringLiteral("C001"));
    EXPECT_EQ(again.columns.size(), 1);
    EXPECT_EQ(server->openProvider("DtsPLotes", rows, company(2)).rows.value(0).value(0),
              QVariant(QStringLiteral("C200")));
}

// A read that sees the clock is never answered from memory: the time goes on inside a batch.
TEST_P(ReadBatch, AReadThatSeesTheClockRunsEveryTime)
{
    const TReadBatch batch(server.get());
    const struct
    {
        const char *sql;
        QVariant p;
    } cases[] = {
        {"SELECT strftime('%H:%M:%f') AS T", {}},
        {"SELECT julianday() AS T", {}},
        {"SELECT strftime('%H:%M:%f', :P) AS T", QStringLiteral("now")},
    };
    if (!batches())
        GTEST_SKIP() << "answers are remembered only inside SQLite's read transactions";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const auto read = [&] {
            return server->openProvider("DtsPHora", QString::fromUtf8(c.sql),
                                        {TProviderParam{QStringLiteral("P"), c.p}})
                .rows.value(0).value(0).toString();
        };
        const QString first = read();
        QThread::msleep(60);   // no event loop: the transaction stays
        ASSERT_TRUE(server->readTransactionOpen());
        EXPECT_NE(read(), first);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadBatch,
                         ::testing::Values(ScratchDatabase::Sqlite, ScratchDatabase::Postgres),
                         [](const auto &info) {
                             return std::string(ScratchDatabase::backendName(info.param));
                         });

} // namespace
