// The whole settlement run as the batch road drives it: company change, every employee of
// the company selected, the run with its status display, the list of employees to print,
// and the report prepared and exported to PDF, over a generated company on SQLite. The cost
// per contract must stay flat from 100 to 10,000 contracts.
#include "benchmain.h"
#include "CFasquel.h"
#include "UFasquel.h"
#include "Ugnproce.h"
#include "application.h"
#include "benchdatabase.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// One generated company of n contracts on a file of its own.
struct Base
{
    QTemporaryDir carpeta;
    QString archivo;
    QString error;

    explicit Base(int contratos) : archivo(carpeta.filePath(QStringLiteral("corrida.sqlite")))
    {
        error = generarBaseSqlite(archivo, contratos, 11);
    }
};

// Keeps each generated base, and so its temporary folder, until main clears the map.
std::map<int, std::unique_ptr<Base>> bases;

void BM_Corrida(benchmark::State &state)
{
    const int contratos = int(state.range(0));
    auto &base = bases[contratos];
    if (!base)
        base = std::make_unique<Base>(contratos);
    if (!base->error.isEmpty()) {
        state.SkipWithError(base->error.toUtf8().constData());
        return;
    }

    // The session is cleared first and then filled in, before the forms are created. The alias
    // changes with each size, since every base has its own file.
    clearSession();
    gStProtocolo = QStringLiteral("SQLITE");
    gStAliasCnx = base->archivo;
    gStParEmp = QStringLiteral("1");
    gStParPerCon = QStringLiteral("S");
    gStCodiUsua = QStringLiteral("BANCO");
    CrearFormas();
    const QString pdf = base->carpeta.filePath(QStringLiteral("liquidacion.pdf"));
    const QVariantMap opciones = {{QStringLiteral("empresa"), QStringLiteral("1")},
                                  {QStringLiteral("fecha"), QStringLiteral("26/12/2026")},
                                  {QStringLiteral("todos"), true},
                                  {QStringLiteral("pdf"), pdf}};
    QVariantMap r;
    for (auto _ : state) {
        r = FrmFasquel->EjecutarLote(opciones);
        // EjecutarLote reports a failure through an "error" entry in its result, so each pass has
        // to look for it. The break only leaves the loop, and the unload below still runs.
        if (r.contains(QStringLiteral("error"))) {
            state.SkipWithError(r.value(QStringLiteral("error")).toString().toUtf8().constData());
            break;
        }
    }
    VOpUnLoadDll();

    state.SetComplexityN(contratos);
    // Seconds per contract: 100 contracts in one iteration of 5 s are 20 per second, inverted 0.05
    // s.
    state.counters["segundos_por_contrato"] = benchmark::Counter(
        contratos, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["paginas"] = r.value(QStringLiteral("paginas")).toDouble();
    // The size is read from the file on disk after the run, in units of 1,048,576 bytes. It is 0
    // if no PDF was written.
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
}
// Each size runs once, because one pass is already a complete settlement. Real time makes the
// rates and the complexity fit use the wall clock, so waiting for the disk counts as well.
BENCHMARK(BM_Corrida)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    return correrBenchmarks(argc, argv, [] {
        bases.clear();
        TApplication::destroyInstance();
    });
}
