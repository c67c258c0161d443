#pragma once

#include "datetime.h"
#include "exceptions.h"
#include "variant.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <vector>

class IFrmFasquel;
class SClientDataSet;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TDtmGnLibre;
class TField;
class TfrxDBDataSetAdapter;
class TfrxReport;

// The settlement of one employee of the list cannot be read from the stored data (a text
// in a numeric column): the message names the contract; the others can still be printed.
class EFalloEmpleado : public EConvertError
{
public:
    EFalloEmpleado(double pDoCodEmpl, QString pStNroCont, const QString &pStMensaje)
        : EConvertError(pStMensaje), CodEmpl(pDoCodEmpl), NroCont(std::move(pStNroCont))
    {
    }
    // "Contrato <número>: <why>", the message every such failure is recorded with.
    static EFalloEmpleado DelContrato(double pDoCodEmpl, const QString &pStNroCont,
                                      const QString &pStMotivo)
    {
        return EFalloEmpleado(pDoCodEmpl, pStNroCont,
                              QStringLiteral("Contrato %1: %2").arg(pStNroCont.trimmed(),
                                                                    pStMotivo));
    }
    double CodEmpl;
    QString NroCont;
};

// Contracts left out of a company-wide read because their rows do not read: each failure,
// and the contract's key as it is stored (COD_EMPL, NRO_CONT).
struct TContratosIlegibles
{
    std::vector<EFalloEmpleado> fallidos;
    QVector<QPair<QVariant, QVariant>> claves;
    void clear()
    {
        fallidos.clear();
        claves.clear();
    }
};

// The report data module: every query of the settlement run and of the report, the list of
// employees to print and the values of the current run. Its components are declared in the
// stored definition (DFasquel*.json, compiled in as resources) and wired to the handlers
// below by name.
class TDtmFasquel : public QObject
{
public:
    explicit TDtmFasquel(QObject *owner = nullptr);
    ~TDtmFasquel() override;

    // The process form: the connection of every query, the call-backs. The module is created
    // before the form, so the form hands itself over once it exists.
    void setForma(IFrmFasquel *forma);
    IFrmFasquel *Forma() const { return m_forma; }
    // Creation event, run by the application object right after construction.
    void DoCreate();

    // --- fields ---------------------------------------------------------------------------
    int16_t gSmNroReli = 0;            // re-settlement number; nothing sets it
    long double gExLice = 0;           // days not worked of the current employee
    long double gExValDed = 0;         // running total of deductions
    long double gExValDev = 0;         // running total of earnings
    bool gBoPrintBandDeven = false;    // the concept-lines band has rows
    int gInNumEmpl = 0;                // employees processed in the current run

    // === employee list ====================================================================
    SClientDataSet *QryEmpleado = nullptr;
    TDataSource *DtsEmpleado = nullptr;
    SClientDataSet *QryBiCargo = nullptr;
    SClientDataSet *QryNmMdeja = nullptr;

    // Opens the employee list for the company selected in the form (empty until the user
    // queries), or, the first time only, with the host's command-line SQL fragment.
    void pAbrirQuery();
    void QryEmpleadoCalcFields(TDataSet &DataSet);
    void QryEmpleadotip_contGetText(TField &Sender, QString &Text, bool DisplayText);
    void QryEmpleadotip_docuGetText(TField &Sender, QString &Text, bool DisplayText);
    void QryRegLiqutip_cesaGetText(TField &Sender, QString &Text, bool DisplayText);
    void DtsEmpleadoDataChange(TDataSource &Sender, TField *Field);

    // === company parameters and dormant queries ===========================================
    SClientDataSet *QryNmParco = nullptr;
    SClientDataSet *QryNmParam = nullptr;
    SClientDataSet *QryNmPadef = nullptr;
    SClientDataSet *QryConcParco1 = nullptr;
    SClientDataSet *QryConcParco2 = nullptr;
    SClientDataSet *QryConcParco3 = nullptr;
    SClientDataSet *QryBiEntpr = nullptr;
    TDataSource *DtsBiEntPr = nullptr;
    SClientDataSet *QryNmEscar = nullptr;
    SClientDataSet *QryEmpresa = nullptr;
    SClientDataSet *QryDiaNoTrab = nullptr;
    SClientDataSet *QryTemporal = nullptr;
    SClientDataSet *QrySumPreno = nullptr;
    SClientDataSet *QrySumCesanParc = nullptr;
    SClientDataSet *QryNmBases = nullptr;
    SClientDataSet *QryBaseVaca = nullptr;
    SClientDataSet *QryXPrima = nullptr;

    QString NombreCcost(int16_t pSmCodCcos);
    QString NombreTercero(long double pExCodTerc);
    QString NombreEstadoCargo(const QString &pStCodigoEstadoCargo);
    void DtmFasquelCreate(QObject *Sender);

    // === payroll period and run concept query ============================================
    SClientDataSet *QryPrenoIngYEgr = nullptr;
    TDataSource *DtsPrenoIngYEgr = nullptr;
    SClientDataSet *QryRegLiqu = nullptr;

    // The first and last day of the group's payroll period that holds the settlement date;
    // both outputs stay as they are when no period holds it.
    void CalcularFechasPeriodo(int16_t pSmCodPare, TDateTime &pDtFecInic, TDateTime &pDtFecFina);
    // Builds and opens the run's concept query, rewrites the settlement-record query.
    void ReConsultarQryPreno();
    void CrearCampoConcepto();
    int MaximoRmtCesa(long double pExCodEmpl, const QString &pStNroCont);

    // === employees to print ==============================================================
    TClientDataSet *TblLocal = nullptr;

    // Refills TblLocal with the listed contracts that have concept rows in the run.
    void CopiarEmpleadosTemporal();
    void TblLocalAfterScroll(TDataSet &DataSet);

    // === report wiring, report functions (added with the report) ==========================
    TfrxReport *frxRptFasquel = nullptr;
    TfrxDBDataSetAdapter *frxDBLocal = nullptr;
    TfrxDBDataSetAdapter *frxDBEmpleado = nullptr;
    TfrxDBDataSetAdapter *frxDBDlCesan = nullptr;
    TfrxDBDataSetAdapter *frxDBPrenoIngYEgr = nullptr;
    TfrxDBDataSetAdapter *frxDBGnEmpre2 = nullptr;
    SClientDataSet *QryDLCesan = nullptr;
    TDataSource *DtsDLCesan = nullptr;
    SClientDataSet *QryNmCuent = nullptr;
    SClientDataSet *QryGnTexpr = nullptr;

    // Creation event: the report loaded from its definition, its datasets and events, the
    // six report functions registered in their order.
    void DataModuleCreate(QObject *Sender);
    // The report's user-function event: the six functions by name in any letter case; an
    // unknown name gives an invalid (empty) result. The arguments are not read.
    QVariant frxRptFasquelUserFunction(const QString &MethodName, const QVariantList &Params);
    // The report's get-value event: the six variables by exact name; any other name leaves
    // Value as it came.
    void frxRptFasquelGetValue(const QString &VarName, QVariant &Value);
    // Re-runs the current employee's final settlement lines (the severance band's rows).
    void ReConsultarQryDLCesan();
    // Replaces the whole text of a report object; EReportError when there is no such text
    // object in the definition.
    void EscribirTexto(const QString &pStObjeto, const QString &pStTexto);
    // The file name the preview proposes for the run's report (no folder, no extension):
    // "Liquidación", the company's name and the settlement date, "Liquidación Tessel Grain
    // 26-12-2026"; without a company row, the date alone follows.
    QString NombreArchivoReporte() const;

    // === employee header, benefits detail and bonus base ===================================
    SClientDataSet *QryBasSuel = nullptr;
    SClientDataSet *QryVaOtCo = nullptr;
    SClientDataSet *QryValCesan = nullptr;
    SClientDataSet *QryGnNivel = nullptr;
    SClientDataSet *QryFondos = nullptr;
    SClientDataSet *QryNmFopev = nullptr;
    SClientDataSet *QryBanco = nullptr;
    SClientDataSet *QryNmBasesVacaciones = nullptr;
    SClientDataSet *QryNmBasesPrimas = nullptr;
    SClientDataSet *QryBasePrim = nullptr;
    SClientDataSet *QryLVacac = nullptr;
    SClientDataSet *QryLPrima = nullptr;
    SClientDataSet *QryNmExvac = nullptr;
    SClientDataSet *QryLCesan = nullptr;
    SClientDataSet *QrySumCesan = nullptr;
    SClientDataSet *QryPrimaBases = nullptr;
    SClientDataSet *qrynmprenomaxfecha = nullptr;
    SClientDataSet *qrynmacumumaxfecha = nullptr;
    SClientDataSet *QRymaxfechabases = nullptr;
    SClientDataSet *qrynmacumm = nullptr;

    // The service-bonus base of the current contract: its bonus bases from the contract's
    // latest accrual on (with no accrual, those of the settlement date only), earnings added
    // and other concept types subtracted.
    long double calculaBasePrima();

    // Runs a step of the report over the list of employees to print (preparing it,
    // exporting it). An employee whose settlement cannot be read from the stored data
    // (EFalloEmpleado) is recorded in the run's error list and taken out of the list, and
    // the step runs again without him; any other failure reaches the caller. After the first
    // such failure the rest of the list is gone through once to find the others (pSondeo,
    // or a preparation without output when none is given), so a run where many fail
    // prepares the report a few times, not once per employee. Answers how many employees
    // were taken out; pInPreparaciones, when given, how many times the step and the survey
    // prepared the report.
    int OmitirFallidos(const std::function<void()> &pPaso,
                       const std::function<void()> &pSondeo = {},
                       int *pInPreparaciones = nullptr);

    // The company code of a text, as a small integer; EConvertError with the module's
    // message when the text is blank or not one.
    static int16_t CodigoEmpresaDeTexto(const QString &pStTexto);

    // === contracts whose rows do not read in a company-wide read ============================
    // The employee list and the run's concept query read the whole company at once: a stored
    // value of one contract that does not read would stop everyone. Those contracts are left
    // out of the read (the query as it is for everyone else) and kept here, each with its
    // failure naming table, column and contract; the listing records them in the run's error
    // list and lists none of them. Each opening of either query finds them anew.
    const std::vector<EFalloEmpleado> &EmpleadosIlegibles() const
    {
        return m_empleadosIlegibles.fallidos;
    }
    // The contract left out of the run's concept query, or null.
    const EFalloEmpleado *ConceptosIlegibles(double pDoCodEmpl, const QString &pStNroCont) const;

private:
    // Binds the header's and the benefits detail's queries (creation event).
    void EnlazarConsultasPrestaciones();
    // How many of the three fixed-concept queries have rows.
    int ContarConceptosParco();
    long double RptBfGpHeader1();
    bool RptBfDetail();
    bool RptBfSubDetal1();
    bool RptBfChild5();
    bool RptBfDetail2();
    bool RptBfGpFooter1();
    TDtmGnLibre &gnLibre() const;
    QVariant llamarFuncionReporte(const QString &MethodName);
    // Records and takes out of the list one employee that failed; false when he is not in it.
    bool omitirFallido(double pDoCodEmpl, const QString &pStNroCont, const QString &pStMensaje);
    // Runs the survey (a preparation without output when none), noting every employee that
    // fails; takes them out.
    int sondearFallidos(const std::function<void()> &pSondeo, int &pInPreparaciones);
    // The read-error handlers of the employee list and the concept query (DFasquelIlegibles).
    void EnlazarLecturasIlegibles();
    bool OmitirEmpleadosIlegibles(SClientDataSet &pQryDatos, const EConvertError &pError,
                                  QString &pStTexto);
    bool OmitirConceptosIlegibles(SClientDataSet &pQryDatos, const EConvertError &pError,
                                  QString &pStTexto);

public:

    // --- handlers bound by name from the stored definition --------------------------------
    using TManejadorDataSet = std::function<void(TDataSet &)>;
    using TManejadorTexto = std::function<void(TField &, QString &, bool)>;
    using TManejadorDatos = std::function<void(TDataSource &, TField *)>;
    // A handler a definition may name; register before the definitions are loaded.
    void RegistrarManejador(const QString &name, TManejadorDataSet handler);
    void RegistrarManejador(const QString &name, TManejadorTexto handler);
    void RegistrarManejador(const QString &name, TManejadorDatos handler);
    // A data source of the definition by name; null when there is none.
    TDataSource *FuenteDatos(const QString &name) const { return m_fuentes.value(name); }

private:
    void VaciarTblLocal();
    void registrarManejadores();
    void cargarDefiniciones();
    void cargarDefinicion(const QString &json);
    int codigoEmpresa() const;
    IFrmFasquel &forma() const;

    IFrmFasquel *m_forma = nullptr;
    // While the failures are surveyed: where the report's functions note them.
    std::vector<EFalloEmpleado> *m_fallidos = nullptr;
    TContratosIlegibles m_empleadosIlegibles;   // left out of QryEmpleado
    TContratosIlegibles m_conceptosIlegibles;   // left out of QryPrenoIngYEgr
    // TblLocal is being filled: its scrolls must not move the employee list.
    bool m_copiandoEmpleados = false;
    QHash<QString, TManejadorDataSet> m_manejadoresDataSet;
    QHash<QString, TManejadorTexto> m_manejadoresTexto;
    QHash<QString, TManejadorDatos> m_manejadoresDatos;
    QHash<QString, TDataSource *> m_fuentes;    // owned
};

// --- unit variables ------------------------------------------------------------------------
extern TDtmFasquel *DtmFasquel;     // the single instance
extern QString gStDriverBD;         // dialect name, copied from the form's Driver
extern TDateTime gDtFecCesan;       // settlement date of the run
extern TDateTime gDtFecInic;        // first day of the run's payroll period
extern TDateTime gDtFecFina;        // last day of the run's payroll period
extern bool gBoSqlParam;            // the command line carries an SQL fragment (first opening)

// Exact digits of a whole code (a 13-digit employee code never turns into an exponent);
// other values in their shortest form with a decimal point.
QString TextoCodigo(double pDoCodigo);
// A quoted SQL and filter literal: the text between single quotes, quotes doubled.
QString TextoLiteral(const QString &pStTexto);
