// A provider round trip for a one-row statement on SQLite: the settlement run sends
// thousands of these (per-employee look-ups).
#include "sqlappserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// Returns the path of a new database, which the caller has to delete. The process id in the name
// keeps two simultaneous runs apart, and a file left over under the same name is removed first.
QString makeDatabase()
{
    const QString file = QDir::tempPath() + QStringLiteral("/bench_server_%1.sqlite")
                                               .arg(QCoreApplication::applicationPid());
    QFile::remove(file);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench-setup");
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec("CREATE TABLE NM_BASES (COD_EMPR INTEGER, COD_EMPL REAL, NRO_CONT VARCHAR(12),"
               " PRO_CESO VARCHAR(1), FEC_LIQU TIMESTAMP, COD_CONC INTEGER, VAL_BASE REAL)");
        // Covers four of the equality conditions of the measured statement. Every COD_EMPL is
        // different, so the index alone narrows the search to one row.
        q.exec("CREATE INDEX NM_BASES_K ON NM_BASES (COD_EMPR, COD_EMPL, NRO_CONT, FEC_LIQU)");
        // One transaction for all the inserts; otherwise SQLite would commit each of the 5,000 on
        // its own.
        db.transaction();
        q.prepare("INSERT INTO NM_BASES VALUES (1, ?, ?, 'C', '2026-12-26 00:00:00', 1, ?)");
        for (int i = 0; i < 5000; ++i) {
            q.addBindValue(1000.0 + i);
            // The width of 3 is only a minimum: 7 becomes C007, while 1234 becomes C1234.
            q.addBindValue(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')));
            q.addBindValue(1423500.0 + i);
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase("bench-setup");
    return file;
}

void BM_ProviderOneRow(benchmark::State &state)
{
    const QString file = makeDatabase();
    {
        // The enclosing block destroys the server before the database file is removed.
        TSqlAppServer server(TSqlConnectionSettings::sqlite(file), QStringLiteral("MSSQL"));
        server.open();
        const QString sql = QStringLiteral(
            "SELECT VAL_BASE\r\nFROM NM_BASES\r\nWHERE COD_EMPR = :P_COD_MEPR\r\n"
            "  AND COD_EMPL = :P_COD_EMPL\r\n  AND NRO_CONT = :P_NRO_CONT\r\n"
            "  AND PRO_CESO = 'C'\r\n  AND FEC_LIQU = :P_FEC_LIQU\r\n"
            "  AND COD_CONC = :P_COD_CONC\r\n");
        // The loop changes entries 1 and 2 by position, so their order matters. The names must
        // match the markers in the statement letter for letter, P_COD_MEPR included. The date
        // equals the text stored by makeDatabase.
        QVector<TProviderParam> params{
            {"P_COD_MEPR", 1, QMetaType::Short},
            {"P_COD_EMPL", 0.0, QMetaType::Double},
            {"P_NRO_CONT", QString(), QMetaType::QString},
            {"P_FEC_LIQU", QDateTime(QDate(2026, 12, 26), QTime(0, 0)), QMetaType::QDateTime},
            {"P_COD_CONC", 1, QMetaType::Short}};
        int i = 0;
        for (auto _ : state) {
            // The same formulas as in makeDatabase: i = 7 asks for 1007 and C007, which only one
            // row has.
            params[1].value = 1000.0 + i;
            params[2].value = QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
            const TProviderResult r = server.openProvider("DtsPBasSuel", sql, params);
            if (r.rows.size() != 1)
                state.SkipWithError("expected one row");
            benchmark::DoNotOptimize(r);
            // The wrap at 5,000, the number of rows inserted, keeps each look-up on an existing
            // row.
            i = (i + 1) % 5000;
        }
    }
    QFile::remove(file);
}
BENCHMARK(BM_ProviderOneRow);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
