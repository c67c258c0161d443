// Preparing the run's preview over a generated company of 3,000 contracts, with and without
// the progress window a clerk sees meanwhile, and the window's own cost per page on a
// simulated step (steadier than the queries on a shared machine). The window must stay a
// small share of the preparation: about 1 % here.
#include "benchmain.h"
#include "CFasquel.h"
#include "DFasquel.h"
#include "UFasquel.h"
#include "Ugnproce.h"
#include "application.h"
#include "benchdatabase.h"
#include "frxprogresswindow.h"
#include "frxreport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The module loaded over one generated company, after one run of all its contracts: the
// list of employees to print is filled, the report is ready to be prepared again.
struct Corrida
{
    QTemporaryDir carpeta;
    QString error;
    int paginas = 0;

    explicit Corrida(int contratos)
    {
        const QString archivo = carpeta.filePath(QStringLiteral("vista.sqlite"));
        error = generarBaseSqlite(archivo, contratos, 13);
        if (!error.isEmpty())
            return;
        clearSession();
        gStProtocolo = QStringLiteral("SQLITE");
        gStAliasCnx = archivo;
        gStParEmp = QStringLiteral("1");
        gStParPerCon = QStringLiteral("S");
        gStCodiUsua = QStringLiteral("BANCO");
        CrearFormas();
        const QVariantMap r = FrmFasquel->EjecutarLote(
            {{QStringLiteral("empresa"), QStringLiteral("1")},
             {QStringLiteral("fecha"), QStringLiteral("26/12/2026")},
             {QStringLiteral("todos"), true}});
        if (r.contains(QStringLiteral("error")))
            error = r.value(QStringLiteral("error")).toString();
        paginas = r.value(QStringLiteral("paginas")).toInt();
    }

    ~Corrida()
    {
        if (FrmFasquel)
            VOpUnLoadDll();
    }
};

std::unique_ptr<Corrida> corrida;

Corrida *preparada(benchmark::State &state, int contratos)
{
    if (!corrida)
        corrida = std::make_unique<Corrida>(contratos);
    if (!corrida->error.isEmpty()) {
        state.SkipWithError(corrida->error.toUtf8().constData());
        return nullptr;
    }
    return corrida.get();
}

// range(0): 0 without the window, 1 with it.
void BM_PrepararVista(benchmark::State &state)
{
    Corrida *c = preparada(state, 3000);
    if (!c)
        return;
    TfrxReport &reporte = *DtmFasquel->frxRptFasquel;
    const bool conVentana = state.range(0) != 0;
    for (auto _ : state) {
        if (conVentana)
            TfrxProgressWindow::prepareReport(reporte, FrmFasquel);
        else
            reporte.PrepareReport();
    }
    const int paginas = reporte.PreparedPages().count();
    state.counters["paginas"] = paginas;
    state.counters["por_pagina"] = benchmark::Counter(
        paginas, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrepararVista)
    ->ArgName("conVentana")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The window's part alone, without the noise of the queries: a step of 2,000 pages of one
// millisecond each (busy, as preparation is), told to the callback after every page, with
// (1) or without (0) the window, which then shows, repaints and lets events through.
void BM_PasoSimulado(benchmark::State &state)
{
    Corrida *c = preparada(state, 3000);
    if (!c)
        return;
    TfrxReport &reporte = *DtmFasquel->frxRptFasquel;
    const bool conVentana = state.range(0) != 0;
    constexpr int kPaginas = 2000;
    for (auto _ : state) {
        std::unique_ptr<TfrxProgressWindow> ventana;
        if (conVentana)
            ventana = std::make_unique<TfrxProgressWindow>(reporte, FrmFasquel);
        for (int i = 1; i <= kPaginas; ++i) {
            QElapsedTimer pagina;
            pagina.start();
            while (pagina.nsecsElapsed() < 1000000) {
            }
            if (reporte.OnProgress)
                benchmark::DoNotOptimize(reporte.OnProgress(TfrxProgressStep::Preparing, i, 0));
        }
    }
    state.counters["por_pagina"] = benchmark::Counter(
        kPaginas, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PasoSimulado)
    ->ArgName("conVentana")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return correrBenchmarks(argc, argv, [] {
        corrida.reset();
        TApplication::destroyInstance();
    });
}
