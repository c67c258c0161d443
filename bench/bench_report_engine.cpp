// Report engine: preparing a simple banded report and exporting it to PDF, for 1,000 and
// 10,000 sections (a master row with a child and three detail rows). Counters give pages per
// second and the flat cost of one page.
#include "frxmemorydataset.h"
#include "frxreport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// The data set names here must match the names Fixture registers. A section prints MasterData1,
// then Child1 through its "child" link, then DetailData1 once per row of Detalle: 18 + 14 + 3 × 14
// = 74 units of height. Titulo and Pagina are evaluated again on each page, and TotalPages# needs
// the final count before the first page can be painted.
const char kDefinition[] = R"({"report": "bench", "dataSets": ["Maestro", "Detalle"],
  "bands": [
    {"name": "PageHeader1", "kind": "pageHeader", "height": 30, "objects": [
      {"name": "Titulo", "width": 718, "height": 20, "bold": true, "hAlign": "center",
       "fontSize": 12, "text": "REPORTE DE PRUEBA"},
      {"name": "Pagina", "left": 518, "top": 14, "width": 200, "height": 16, "hAlign": "right",
       "text": "Página [Page#] de [TotalPages#]"}]},
    {"name": "MasterData1", "kind": "masterData", "dataSet": "Maestro", "height": 18,
     "child": "Child1", "objects": [
      {"name": "Codigo", "width": 100, "height": 18, "frame": "all", "text": "[Maestro.\"COD\"]"},
      {"name": "Nombre", "left": 100, "width": 400, "height": 18, "frame": "TB", "bold": true,
       "text": "[Maestro.\"NOMBRE\"]"}]},
    {"name": "Child1", "kind": "child", "height": 14, "objects": [
      {"name": "Nota", "width": 718, "height": 14, "italic": true, "text": "Detalle:"}]},
    {"name": "DetailData1", "kind": "detailData", "dataSet": "Detalle", "master": "MasterData1",
     "height": 14, "objects": [
      {"name": "Concepto", "left": 20, "width": 300, "height": 14, "text": "[Detalle.\"NOM\"]"},
      {"name": "Valor", "left": 518, "width": 200, "height": 14, "hAlign": "right",
       "text": "[Detalle.\"VAL\"]"},
      {"name": "Regla", "type": "line", "left": 20, "top": 14, "width": 698}]},
    {"name": "PageFooter1", "kind": "pageFooter", "height": 20, "objects": [
      {"name": "Pie", "width": 718, "height": 20, "italic": true, "text": "Vorbax by Quillet"}]}
  ]})";

// The report receives the addresses of the two data sets beside it, so a fixture must stay where
// it was built while its report is in use.
struct Fixture
{
    explicit Fixture(int sections)
    {
        report.LoadFromText(QString::fromLatin1(kDefinition));
        // Values follow the column order given to master below, COD then NOMBRE; codes run from 1
        // to the number of sections.
        for (int i = 0; i < sections; ++i)
            master.appendRow({i + 1, QStringLiteral("Empleado número %1").arg(i + 1)});
        // The same three rows serve every master row, since nothing here filters them by master:
        // 1,000 sections print 3,000 detail rows.
        detail.setRows({{QStringLiteral("Sueldo"), 1250000.5}, {QStringLiteral("Transporte"),
                        140606.0}, {QStringLiteral("Salud"), -50000.0}});
        report.setDataSet(QStringLiteral("Maestro"), &master);
        report.setDataSet(QStringLiteral("Detalle"), &detail);
    }
    TfrxReport report;
    TfrxMemoryDataSet master{QStringLiteral("Maestro"), {"COD", "NOMBRE"}};
    TfrxMemoryDataSet detail{QStringLiteral("Detalle"), {"NOM", "VAL"}};
};

// Call this after the timing loop, with the pages of a single iteration. 200 pages over 5
// iterations make a total of 1,000; in 10 seconds that is 100 pages per second, and kInvert turns
// the same rate into 0.01 seconds per page.
void setCounters(benchmark::State &state, int pages)
{
    const double total = double(pages) * double(state.iterations());
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["s_per_page"] = benchmark::Counter(
        total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Prepare(benchmark::State &state)
{
    // Built before the loop, so loading the definition and filling the rows stay out of the
    // measured time.
    Fixture f(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        f.report.PrepareReport();
        pages = f.report.PreparedPages().count();
    }
    setCounters(state, pages);
}

// What the preview keeps: heap bytes held by the prepared pages, per page.
void BM_KeptBytesPerPage(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    double perPage = 0;
    int pages = 0;
    for (auto _ : state) {
        // Pages left by an earlier iteration must go before the baseline is read, or they would
        // hide part of the growth.
        f.report.ClearPreparedPages();
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        f.report.PrepareReport();
        pages = f.report.PreparedPages().count();
        // Both readings become double before the subtraction, because size_t would wrap if the
        // heap had shrunk. The difference takes in whatever PrepareReport leaves allocated, and
        // the last iteration's figure is the one reported.
        perPage = (double(mallinfo2().uordblks) - double(before)) / pages;
    }
    state.counters["pages"] = pages;
    state.counters["bytes_per_page"] = perPage;
}

void BM_ExportPdf(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    // Preparing ahead of the loop leaves only the export in the measured time; the streaming
    // benchmark below skips this step on purpose.
    f.report.PrepareReport();
    // Removes the folder and the PDF in it when the benchmark returns; the iterations write to the
    // same path.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bench.pdf");
    for (auto _ : state)
        f.report.ExportToPDF(path);
    setCounters(state, f.report.PreparedPages().count());
}

// Prepared and painted page by page, none kept (counting the pages first: the report prints
// its page count).
void BM_ExportPdfStreaming(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bench.pdf");
    int pages = 0;
    for (auto _ : state)
        pages = f.report.ExportToPDF(path);
    // The count comes from the export's own result, as no prepared pages remain to be counted.
    setCounters(state, pages);
}

} // namespace

BENCHMARK(BM_Prepare)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// One iteration is enough, since this benchmark reports memory and not speed.
BENCHMARK(BM_KeptBytesPerPage)->Arg(10000)->Iterations(1);
BENCHMARK(BM_ExportPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportPdfStreaming)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv)
{
    // This must happen before QApplication is constructed, which is when Qt picks its platform
    // plugin. A platform or an X display already set in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
