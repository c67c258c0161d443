// Costs of the data layer on the module's hot paths: the re-query's skip path, opening a large
// answer, and the per-employee filter of the run's concept rows.
#include "UGnLibre.h"
#include "appserver.h"
#include "clientdataset.h"
#include "remoteserver.h"
#include "sclientdataset.h"

#include <benchmark/benchmark.h>

namespace {

// Answers every statement with the same prepared rows, so only the client side is measured.
class FixedServer : public TAppServer, public TCustomRemoteServer
{
public:
    // Every openProvider call returns these rows whatever the statement or its parameters, so a
    // benchmark has to fill this in before its dataset opens.
    TProviderResult result;
    TProviderResult openProvider(const QString &, const QString &, const QVector<TProviderParam> &) override
    {
        return result;
    }
    int EjecutarSQL(QVariant &, QVariant &, QVariant &) override { return 0; }
    int DiviPol(QVariant &, QVariant &, QVariant &) override { return 0; }
    QDateTime BuscarFechaServidor() override { return {}; }
    int ExecRemoteFunction(const QString &, const QVariantList &, QVariantList &, QString &) override
    {
        return 1;
    }
    QString dialect() const override { return "SQLITE"; }
    // The object is both the connection and the server behind it, so a dataset that is given it as
    // remote server reaches openProvider above.
    TAppServer *GetServer() override { return this; }
};

// COD_EMPL goes up by one every 30 rows and NRO_CONT cycles through 0, 1 and 2. Row i = 31 is {1,
// 1000000000001, "1", 46.5}. The filter benchmark builds its conditions from this same pattern.
TProviderResult rows(int n)
{
    TProviderResult r;
    r.columns = {{"COD_EMPR", QMetaType::Int, 0}, {"COD_EMPL", QMetaType::Double, 0},
                 {"NRO_CONT", QMetaType::QString, 12}, {"VAL_ACUM", QMetaType::Double, 0}};
    r.rows.reserve(n);
    for (int i = 0; i < n; ++i)
        r.rows.push_back({1, double(1000000000000LL + i / 30), QString::number(i % 3), i * 1.5});
    return r;
}

void BM_ReConsultarSkip(benchmark::State &state)
{
    FixedServer server;
    server.result = rows(1);
    SClientDataSet qry;
    qry.setName("QryBiCargo");
    qry.setRemoteServer(&server);
    qry.setProviderName("DtsPBiCargo");
    qry.setSQL({"SELECT * FROM BI_CARGO WHERE COD_EMPR = :P_COD_EMPR AND COD_CARG = :P_COD_CARG"});
    qry.Params().Items(0).setDataType(ftSmallint);
    qry.Params().Items(1).setDataType(ftString);
    TDtmGnLibre lib;
    const TVariantArray values{Variant(1), Variant("GER")};
    // The first call runs untimed, so each timed call repeats values that were already asked for.
    // Without it the first iteration would also measure the real query.
    lib.ReConsultar(qry, values);
    for (auto _ : state)
        lib.ReConsultar(qry, values);
}
BENCHMARK(BM_ReConsultarSkip);

void BM_OpenRows(benchmark::State &state)
{
    FixedServer server;
    server.result = rows(int(state.range(0)));
    SClientDataSet qry;
    qry.setName("QryPrenoIngYEgr");
    qry.setRemoteServer(&server);
    qry.setProviderName("DtsPPrenoIngYEgr");
    qry.setSQL({"SELECT 1"});
    // The names and their order follow the columns built by rows(). COD_EMPR is declared
    // ftSmallint although the server sends an Int.
    qry.addField("COD_EMPR", ftSmallint);
    qry.addField("COD_EMPL", ftFloat);
    qry.addField("NRO_CONT", ftString, 12);
    qry.addField("VAL_ACUM", ftFloat);
    for (auto _ : state) {
        // Closing first makes each Open load the whole answer again. The time spent in Close is
        // part of the figure.
        qry.Close();
        qry.Open();
    }
    // Items are rows, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenRows)->Arg(100000)->Unit(benchmark::kMillisecond);

// One employee's rows out of range(0) concept rows (30 per employee): the cost per filter must
// not grow with the number of rows.
void BM_FilterOneEmployee(benchmark::State &state)
{
    FixedServer server;
    server.result = rows(int(state.range(0)));
    SClientDataSet qry;
    qry.setName("QryPrenoIngYEgr");
    qry.setRemoteServer(&server);
    qry.setProviderName("DtsPPrenoIngYEgr");
    qry.setSQL({"SELECT 1"});
    qry.Open();
    qry.setFiltered(true);
    // 3,000 rows give 100 employees and 300,000 give 10,000. The argument must be at least 30, or
    // the modulo that advances e would divide by zero.
    const int employees = int(state.range(0)) / 30;
    int e = 0;
    for (auto _ : state) {
        // The filter text changes on each pass. For e = 4 it asks for employee 1000000000004 and
        // contract '1'. An employee's 30 consecutive rows hold each contract number ten times, so
        // the condition matches 10 rows at either size.
        qry.setFilter(QStringLiteral("((cod_empl = %1) AND (nro_cont = '%2'))")
                          .arg(1000000000000LL + e).arg(e % 3));
        benchmark::DoNotOptimize(qry.RecordCount());
        e = (e + 1) % employees;
    }
}
BENCHMARK(BM_FilterOneEmployee)->Arg(3000)->Arg(300000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
