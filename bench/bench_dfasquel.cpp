// Cost of filling the list of employees to print (CopiarEmpleadosTemporal) over a generated
// company, with the status display following every employee as the run attaches it. The cost
// per employee must stay flat from 1,000 to 10,000 contracts.
#include "benchmain.h"
#include "DFasquel.h"
#include "DFasquelForma.h"
#include "UEstProc.h"
#include "UGnLibre.h"
#include "clientdataset.h"
#include "gaugeinterface.h"
#include "generator.h"
#include "remoteserver.h"
#include "schema.h"
#include "sclientdataset.h"
#include "sqlappserver.h"

#include <QApplication>
#include <QLabel>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// Keeps the gauge's range and progress in plain fields and repaints nothing, so the status display
// can drive it without painting a gauge inside the measured time.
class GaugeMemoria : public IGauge
{
public:
    int MinValue() const override { return m_min; }
    void setMinValue(int v) override { m_min = v; }
    int MaxValue() const override { return m_max; }
    void setMaxValue(int v) override { m_max = v; }
    int Progress() const override { return m_progress; }
    void setProgress(int v) override { m_progress = v; }
    QColor ForeColor() const override { return m_color; }
    void setForeColor(const QColor &c) override { m_color = c; }
    void Repaint() override {}

private:
    int m_min = 0, m_max = 0, m_progress = 0;
    QColor m_color;
};

// The process form's part in the walk: its RegistrarProc feeds the status display.
class FormaBanco : public IFrmFasquel, public TCustomRemoteServer
{
public:
    // The server pointer is borrowed, so it must outlive the form. The data set gets this same
    // object as its remote server, which is why the class also derives from TCustomRemoteServer.
    explicit FormaBanco(TAppServer *servidor) : m_servidor(servidor)
    {
        m_qryGeneral.setName(QStringLiteral("QryGeneral"));
        m_qryGeneral.setProviderName(QStringLiteral("DtsPGeneral"));
        m_qryGeneral.setRemoteServer(this);
    }
    // Hands the display the addresses of this object's own gauge and labels, so the form must stay
    // alive while the display is in use. The benchmark calls it again before each pass.
    void iniciarEstado(int items)
    {
        IniciarEstado(&m_gauge, items, &m_info, &m_tiempo, &m_item, &m_desc, true);
    }

    QString Driver() const override { return QStringLiteral("ORACLE"); }
    QString CodiUsua() const override { return QStringLiteral("BANCO"); }
    bool CheckBox1() const override { return true; }
    void RegistrarProc(double pDoCodEmpl, const QString &pStNomEmpl, int pInNumRgpr,
                       const QString &pStDesProc, int pInTotItem) override
    {
        // gEstTimer may be null. When it exists, its connection is pointed at this form before the
        // employee is registered.
        if (gEstTimer)
            gEstTimer->FDComCnction = this;
        RegistrarProceso(CodiUsua(), QStringLiteral("VFasquel"), 666, 1, pDoCodEmpl,
                         pStNomEmpl, pInNumRgpr, QStringLiteral("N"), pStDesProc, Now(),
                         pInTotItem);
    }
    QString gStTipNomi() const override { return QStringLiteral("'D'"); }
    QChar gChTipCesa() const override { return QLatin1Char('D'); }
    int cmbEmpresaItemIndex() const override { return 0; }
    QString cmbEmpresaItemText(int) const override { return QStringLiteral("1"); }
    int VXDBQbe1Tag() const override { return 1; }
    SClientDataSet &QryGeneral() override { return m_qryGeneral; }
    void setRecordCountText(const QString &text) override { m_registros = text; }
    TCustomRemoteServer *DCOMCnction() override { return this; }
    TDataSet *CdsGnEmpre() override { return nullptr; }
    // Answers 1 at once and leaves the output arguments and the error text untouched, so no remote
    // work enters the measure.
    int ExecRemoteFunction(const QString &, const QVariantList &, QVariantList &,
                           QString &) override
    {
        return 1;
    }
    int ApplicationTag() const override { return 1; }
    QString ApplicationTitle() const override { return QStringLiteral("Vorbax"); }
    QString ParamStr(int) const override { return QString(); }
    TAppServer *GetServer() override { return m_servidor; }

private:
    TAppServer *m_servidor;
    SClientDataSet m_qryGeneral;
    GaugeMemoria m_gauge;
    QLabel m_info, m_tiempo, m_item, m_desc;
    QString m_registros;
};

// One generated company of n contracts, loaded and ready for the listing.
struct Escenario
{
    // Members are destroyed in reverse order: the module first, then the form, the server, and
    // last the folder that holds the database file. Keep this order, since the form borrows the
    // server.
    QTemporaryDir carpeta;
    std::unique_ptr<TSqlAppServer> servidor;
    std::unique_ptr<FormaBanco> forma;
    std::unique_ptr<TDtmGnLibre> gnLibre;
    std::unique_ptr<TDtmFasquel> dm;
    // Empty means the scenario is ready. Otherwise the constructor stopped early and the four
    // pointers above are still null.
    QString error;

    explicit Escenario(int contratos)
    {
        const QString archivo = carpeta.filePath(QStringLiteral("banco.sqlite"));
        vxdb::GeneratorOptions opciones;
        opciones.seed = 7;
        opciones.companies = 1;
        opciones.contractsPerCompany = contratos;
        {
            // The inner block ends the life of this handle before removeDatabase runs. Qt expects
            // no open handle to a connection that is being removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("banco-gen"));
            db.setDatabaseName(archivo);
            // The chain stops at the first step that fails. A failed open writes nothing to error,
            // so the general text below stands in for it.
            if (!db.open() || !vxdb::createSchema(db, &error)
                || !vxdb::generate(db, opciones, &error))
                error = error.isEmpty() ? QStringLiteral("no se abre la base") : error;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("banco-gen"));
        if (!error.isEmpty())
            return;
        servidor = std::make_unique<TSqlAppServer>(TSqlConnectionSettings::sqlite(archivo));
        servidor->open();
        forma = std::make_unique<FormaBanco>(servidor.get());
        gnLibre = std::make_unique<TDtmGnLibre>();
        // The global is set before the TDtmFasquel module is built and used.
        DtmGnLibre = gnLibre.get();
        dm = std::make_unique<TDtmFasquel>();
        dm->setForma(forma.get());

        // The company's whole list, as a query-by-example selection leaves it.
        dm->QryEmpleado->addSQL(QStringLiteral(" AND a.cod_empr = 1"));
        // The list must be open before the period dates are worked out, because cod_pare is read
        // from its current row.
        dm->QryEmpleado->Open();
        gDtFecCesan = fromQDate(opciones.settlementDate);
        const TVariantArray empresa = {Variant(int32_t(1))};
        gnLibre->ReConsultar(*dm->QryEmpresa, empresa);
        dm->CalcularFechasPeriodo(
            int16_t(dm->QryEmpleado->FieldByName(QStringLiteral("cod_pare")).AsInteger()),
            gDtFecInic, gDtFecFina);
        dm->ReConsultarQryPreno();
    }
};

// Built once per size; released before the application object goes.
std::map<int, std::unique_ptr<Escenario>> escenarios;

// Indexing the map creates an empty slot the first time a size is asked for, and that slot is then
// filled. A scenario that failed is kept too, so its error is reported again without another
// attempt.
Escenario &escenario(int contratos)
{
    auto &e = escenarios[contratos];
    if (!e)
        e = std::make_unique<Escenario>(contratos);
    // Scenarios of several sizes live side by side but share this one global, so it is pointed at
    // the right one on every call and not just after building.
    DtmGnLibre = e->gnLibre.get();
    return *e;
}

void BM_CopiarEmpleadosTemporal(benchmark::State &state)
{
    Escenario &e = escenario(int(state.range(0)));
    if (!e.error.isEmpty()) {
        state.SkipWithError(e.error.toUtf8().constData());
        return;
    }
    const int empleados = e.dm->QryEmpleado->RecordCount();
    for (auto _ : state) {
        // The log, the display and the counter are reset on every pass, inside the timed part.
        // Without zeroing gInNumEmpl, the check after the loop could not compare it with the
        // employees of a single pass.
        e.gnLibre->InicLog();
        e.forma->iniciarEstado(empleados);
        e.dm->gInNumEmpl = 0;
        e.dm->CopiarEmpleadosTemporal();
    }
    // The counter speaks for the last pass only. If it differs from the list, the result is marked
    // as an error with the first logged message, since a pass cut short would look fast.
    if (e.dm->gInNumEmpl != empleados) {
        TClientDataSet &errores = *e.gnLibre->CdsRptErrores;
        errores.First();
        const QString primero = errores.IsEmpty()
            ? QString() : errores.FieldByName(QStringLiteral("TXT_ERRO")).AsString();
        const QString mensaje =
            QStringLiteral("no se recorrieron todos los empleados: ") + primero;
        state.SkipWithError(mensaje.toUtf8().constData());
    }
    // The fit uses the employees really in the list, not the number of contracts asked for.
    state.SetComplexityN(empleados);
    state.SetItemsProcessed(int64_t(state.iterations()) * empleados);
    // The rate is inverted to give seconds per employee: 10,000 employees in a pass of 2 s read as
    // 0.0002 s, or 200 microseconds.
    state.counters["por_empleado"] = benchmark::Counter(
        empleados, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["listados"] = double(e.dm->TblLocal->RecordCount());
}
BENCHMARK(BM_CopiarEmpleadosTemporal)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

// The callback clears the scenarios while the application object still exists, because each form
// holds QLabel widgets, which cannot outlive it.
int main(int argc, char **argv)
{
    return correrBenchmarks(argc, argv, [] {
        escenarios.clear();
    });
}
