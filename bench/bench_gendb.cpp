// Generating a large database: 10,000 contracts on SQLite must take seconds, not minutes.

#include "generator.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void generateOnSqlite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    vxdb::GeneratorOptions options;
    options.seed = 2026;
    options.companies = 1;
    options.contractsPerCompany = int(state.range(0));
    vxdb::GeneratorStats stats;
    for (auto _ : state) {
        // Each pass needs an empty database, as createSchema would otherwise meet the tables of
        // the pass before.
        QFile::remove(path);
        {
            // The block destroys db before removeDatabase below, so the connection name is free
            // again for the next pass.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("bench"));
            db.setDatabaseName(path);
            QString error;
            if (!db.open() || !vxdb::createSchema(db, &error)
                || !vxdb::generate(db, options, &error, &stats)) {
                state.SkipWithError(error.toUtf8().constData());
                break;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    }
    state.counters["rows"] = double(stats.rows);
    // The value counts as the work of one iteration. With stats.contracts at 10,000, three
    // iterations in 12 s give 30,000 / 12 = 2,500 contracts per second.
    state.counters["contracts/s"] = benchmark::Counter(
        double(stats.contracts), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// The iteration count is fixed at three, so the library does not repeat this long job until its
// own time target is met.
BENCHMARK(generateOnSqlite)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
