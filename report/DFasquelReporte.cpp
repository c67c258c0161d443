// The settlement report's wiring: its definition, its datasets, the registration and dispatch
// of the six report functions and the answers to its variables.
#include "DFasquel.h"

#include "DFasquelForma.h"
#include "UGnLibre.h"
#include "clientdataset.h"
#include "datasource.h"
#include "definitionloader.h"
#include "exceptions.h"
#include "formatsettings.h"
#include "frxDBDataSetAdapter.h"
#include "frxengine.h"
#include "frxreport.h"
#include "sclientdataset.h"

#include <QFile>

namespace {

const QString kDefinicionReporte = QStringLiteral(":/report/frxRptFasquel.json");

// The process form fixes the settlement type of every run of this module.
const QString kPrograma = QStringLiteral("VFasquel");

// One report function: declaracion is what the report registers, nombre is what registration looks
// up and the dispatch compares. Both must name the same function. llamarFuncionReporte reads the
// table by position, so moving an entry means changing the call at that index too.
struct TFuncionReporte
{
    const char *declaracion;
    const char *nombre;
};

// In the order of registration, which is also the order of the dispatch's tests.
constexpr TFuncionReporte kFunciones[] = {
    {"function RptBfGpHeader1 : Extended;", "RptBfGpHeader1"},
    {"function RptBfDetail : Boolean;", "RptBfDetail"},
    {"function RptBfSubDetal1 : Boolean;", "RptBfSubDetal1"},
    {"function RptBfChild5 : Boolean;", "RptBfChild5"},
    {"function RptBfDetail2 : Boolean;", "RptBfDetail2"},
    {"function RptBfGpFooter1 : Boolean;", "RptBfGpFooter1"},
};

// Letter case does not matter, as in Pascal script: "rptbfdetail" matches RptBfDetail.
bool mismoNombre(const QString &pStLlamado, const char *pStFuncion)
{
    return pStLlamado.toUpper() == QString::fromLatin1(pStFuncion).toUpper();
}

} // namespace

// Can run again on the same module: the datasets are looked up each time, while the report and its
// adapters are built once.
void TDtmFasquel::DataModuleCreate(QObject *)
{
    QryDLCesan = &findDataSetAs<SClientDataSet>(this, QStringLiteral("QryDLCesan"));
    QryNmCuent = &findDataSetAs<SClientDataSet>(this, QStringLiteral("QryNmCuent"));
    QryGnTexpr = &findDataSetAs<SClientDataSet>(this, QStringLiteral("QryGnTexpr"));
    DtsDLCesan = FuenteDatos(QStringLiteral("DtsDLCesan"));
    EnlazarConsultasPrestaciones();

    if (!frxRptFasquel) {
        frxRptFasquel = new TfrxReport(this);
        frxRptFasquel->setObjectName(QStringLiteral("frxRptFasquel"));
        // The definition goes first: loading a definition starts the report afresh.
        if (QFile::exists(kDefinicionReporte))
            frxRptFasquel->LoadFromResource(kDefinicionReporte);

        // Each adapter gets a function that reads the member when it is called, not the pointer's
        // value at this moment. A dataset assigned or replaced later is therefore the one found.
        auto adaptador = [this](const char *nombre, TfrxDBDataSetAdapter::TObtenerDataSet ds) {
            auto *a = new TfrxDBDataSetAdapter(QString::fromLatin1(nombre), std::move(ds), this);
            frxRptFasquel->setDataSet(a->userName(), a);
            return a;
        };
        frxDBLocal = adaptador("TblLocal", [this]() -> TDataSet * { return TblLocal; });
        frxDBEmpleado = adaptador("QryEmpleado", [this]() -> TDataSet * { return QryEmpleado; });
        frxDBDlCesan = adaptador("QryDLCesan", [this]() -> TDataSet * { return QryDLCesan; });
        frxDBPrenoIngYEgr = adaptador("QryPrenoIngYEgr",
                                      [this]() -> TDataSet * { return QryPrenoIngYEgr; });
        // The company row lives on the base form, which is handed over after creation.
        frxDBGnEmpre2 = adaptador("QryGnEmpresa", [this]() -> TDataSet * {
            // Null until the form has been handed over, so the adapter's function can be called
            // before that.
            return m_forma ? m_forma->CdsGnEmpre() : nullptr;
        });

        frxRptFasquel->OnUserFunction = [this](const QString &nombre, const QVariantList &args) {
            return frxRptFasquelUserFunction(nombre, args);
        };
        frxRptFasquel->OnGetValue = [this](const QString &variable) {
            QVariant valor;
            frxRptFasquelGetValue(variable, valor);
            return valor;
        };
    }

    // Stands outside the block above, so missing functions are added on every run. The lookup by
    // name keeps one from being registered twice.
    for (const TFuncionReporte &f : kFunciones)
        if (!frxRptFasquel->findFunction(QString::fromLatin1(f.nombre)))
            frxRptFasquel->AddFunction(QString::fromLatin1(f.declaracion), QString(), QString());
}

// RptBfGpHeader1 is in DFasquelEncabezado.cpp, RptBfDetail in DFasquelPrestaciones.cpp.
QVariant TDtmFasquel::frxRptFasquelUserFunction(const QString &MethodName, const QVariantList &)
{
    // Works in two ways. With m_fallidos null, a failure leaves as an exception and ends the
    // preparation; with a list set by sondearFallidos, it is noted there and the report goes on.
    try {
        return llamarFuncionReporte(MethodName);
    } catch (const EFalloEmpleado &e) {
        if (!m_fallidos)
            throw;
        m_fallidos->push_back(e);
    } catch (const EConvertError &e) {
        // A stored value that does not read: this employee's settlement, not the report's.
        if (!TblLocal || !TblLocal->Active() || TblLocal->Eof() || TblLocal->IsEmpty())
            throw;
        // The conversion error does not say whose value failed, so the current row of TblLocal
        // supplies the employee and contract. That is why the error is passed on unchanged when
        // the list stands on no row.
        const EFalloEmpleado fallo = EFalloEmpleado::DelContrato(
            TblLocal->FieldByName(QStringLiteral("COD_EMPL")).AsFloat(),
            TblLocal->FieldByName(QStringLiteral("NRO_CONT")).AsString(), e.Message());
        // Thrown as EFalloEmpleado so that OmitirFallidos can catch it and take the contract out.
        if (!m_fallidos)
            throw fallo;
        m_fallidos->push_back(fallo);
    }
    return QVariant();   // surveying: the report goes on to the next employees
}

// Repeats pPaso until it ends without an employee failure and returns how many contracts were
// taken out. Say A, B and C fail: the first pass stops at A and removes it, the survey finds and
// removes B and C, and the second pass succeeds. The result is 3 and the count of preparations is
// 3, the survey included. Other exceptions go straight to the caller.
int TDtmFasquel::OmitirFallidos(const std::function<void()> &pPaso,
                                const std::function<void()> &pSondeo, int *pInPreparaciones)
{
    int omitidos = 0;
    int preparaciones = 0;
    // The count goes to the caller's variable when there is one, otherwise to a local that is
    // dropped.
    int &cuenta = pInPreparaciones ? *pInPreparaciones : preparaciones;
    cuenta = 0;
    bool sondeado = false;
    for (;;) {
        try {
            ++cuenta;
            pPaso();
            return omitidos;
        } catch (const EFalloEmpleado &e) {
            // Each pass takes at least one contract out, so the passes end.
            if (!omitirFallido(e.CodEmpl, e.NroCont, e.Message()))
                throw;
            ++omitidos;
            // The survey runs once, after the first failure, so a run without failures pays
            // nothing for it. Whatever it missed is removed one contract per pass.
            if (!sondeado) {
                sondeado = true;
                omitidos += sondearFallidos(pSondeo, cuenta);
            }
        }
    }
}

// Answers false when the contract is no longer in the list. OmitirFallidos then rethrows, since
// repeating the pass would fail the same way for ever.
bool TDtmFasquel::omitirFallido(double pDoCodEmpl, const QString &pStNroCont,
                                const QString &pStMensaje)
{
    TClientDataSet &lista = *TblLocal;
    if (!lista.Locate(QStringLiteral("COD_EMPL;NRO_CONT"),
                      TVariantArray{Variant(pDoCodEmpl), Variant(pStNroCont)}))
        return false;
    // Locate has left the list on the failed row, and Delete removes the current row, so nothing
    // between them may move the cursor.
    gnLibre().GrabarLogCli(Variant(pDoCodEmpl), pStMensaje);
    lista.Delete();
    return true;
}

namespace {

// The pages of a survey go nowhere.
class SinSalida : public TfrxPageSink
{
public:
    void addPage(const TfrxPreparedPage &) override {}
};

} // namespace

// Prepares the report once just to collect failures, then removes the contracts concerned and
// returns how many left the list.
int TDtmFasquel::sondearFallidos(const std::function<void()> &pSondeo, int &pInPreparaciones)
{
    std::vector<EFalloEmpleado> fallidos;
    // The member points at a local vector, so it has to be cleared on each way out; otherwise a
    // later failure would be written to a vector that no longer exists.
    m_fallidos = &fallidos;
    ++pInPreparaciones;
    try {
        if (pSondeo) {
            pSondeo();
        } else {
            SinSalida nada;
            TfrxEngine(*frxRptFasquel).prepare(nada);
        }
    } catch (const EAbort &) {
        // A stop by the user is not a failure to survey past, so it goes up, and the contracts
        // noted so far stay in the list.
        m_fallidos = nullptr;
        throw;
    } catch (...) {
        // Going on past a failure can trip over what it left behind; the passes that follow
        // find what this one did not reach.
    }
    m_fallidos = nullptr;
    int omitidos = 0;
    // Removal waits until the survey is over, because deleting earlier would shift the list under
    // the report walking it. A contract that failed in three bands is noted three times, but only
    // the first finds its row, so it counts once.
    for (const EFalloEmpleado &e : fallidos)
        if (omitirFallido(e.CodEmpl, e.NroCont, e.Message()))   // once, however often it failed
            ++omitidos;
    return omitidos;
}

// The names differ, so at most one test matches and one function runs. An unknown name gives an
// invalid QVariant. The header's long double is narrowed to double because QVariant has no such
// type.
QVariant TDtmFasquel::llamarFuncionReporte(const QString &MethodName)
{
    QVariant resultado;
    if (mismoNombre(MethodName, kFunciones[0].nombre))
        resultado = double(RptBfGpHeader1());
    if (mismoNombre(MethodName, kFunciones[1].nombre))
        resultado = RptBfDetail();
    if (mismoNombre(MethodName, kFunciones[2].nombre))
        resultado = RptBfSubDetal1();
    if (mismoNombre(MethodName, kFunciones[3].nombre))
        resultado = RptBfChild5();
    if (mismoNombre(MethodName, kFunciones[4].nombre))
        resultado = RptBfDetail2();
    if (mismoNombre(MethodName, kFunciones[5].nombre))
        resultado = RptBfGpFooter1();
    return resultado;
}

// Names must match in letter case here, unlike function names. An unknown variable leaves Value as
// it came, which is an invalid QVariant when called through OnGetValue.
void TDtmFasquel::frxRptFasquelGetValue(const QString &VarName, QVariant &Value)
{
    if (VarName == QLatin1String("gChTipCesa"))
        Value = QString(forma().gChTipCesa());
    if (VarName == QLatin1String("gBoCheckBox1"))
        Value = forma().CheckBox1();
    if (VarName == QLatin1String("gStDateFormat"))
        Value = FormatSettings().ShortDateFormat;
    if (VarName == QLatin1String("gSmCodEmpr"))
        Value = codigoEmpresa();
    if (VarName == QLatin1String("gStCodUsua"))
        Value = forma().CodiUsua();
    if (VarName == QLatin1String("gStNomProg"))
        Value = kPrograma;
}

// A missing object, one without text or a report not yet created raises an error that names the
// object, so a renamed object in the definition does not pass unnoticed.
void TDtmFasquel::EscribirTexto(const QString &pStObjeto, const QString &pStTexto)
{
    TfrxComponent *objeto = frxRptFasquel ? frxRptFasquel->FindObject(pStObjeto) : nullptr;
    if (!objeto || !objeto->hasText())
        throw EReportError(QStringLiteral("El reporte no tiene el objeto de texto \"%1\".")
                               .arg(pStObjeto));
    objeto->setText(pStTexto);
}

TDtmGnLibre &TDtmFasquel::gnLibre() const
{
    if (!DtmGnLibre)
        throw Exception(QStringLiteral("La librería general no está cargada."));
    return *DtmGnLibre;
}

void TDtmFasquel::ReConsultarQryDLCesan()
{
    // The values go by position: company, employee, contract, date. The employee and contract come
    // from QryEmpleado's current row, which TblLocalAfterScroll keeps on the contract of the list.
    gnLibre().ReConsultar(
        *QryDLCesan,
        TVariantArray{Variant(int32_t(codigoEmpresa())),
                      Variant(QryEmpleado->FieldByName(QStringLiteral("cod_empl")).AsFloat()),
                      Variant(QryEmpleado->FieldByName(QStringLiteral("nro_cont")).AsString()),
                      Variant::fromDate(gDtFecCesan)});
}

// Builds a name without extension from the parts that are known, such as "Liquidación EMPRESA UNO
// 26-12-2026". With no company row and no date, only the first word remains.
QString TDtmFasquel::NombreArchivoReporte() const
{
    QString empresa;
    if (TDataSet *cds = m_forma ? m_forma->CdsGnEmpre() : nullptr) {
        if (cds->Active() && !cds->IsEmpty()) {
            // A missing NOM_EMPR column just leaves the company out. simplified() trims the name
            // and turns inner runs of white space into one space.
            if (TField *nombre = cds->FindField(QStringLiteral("NOM_EMPR")))
                empresa = nombre->AsString().simplified();
        }
    }
    QStringList partes{QStringLiteral("Liquidación")};
    if (!empresa.isEmpty())
        partes << empresa;
    if (gDtFecCesan != 0)
        partes << toQDate(gDtFecCesan).toString(QStringLiteral("dd-MM-yyyy"));
    return partes.join(QLatin1Char(' '));
}
