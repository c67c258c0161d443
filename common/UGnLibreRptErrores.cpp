/*
 * Builds the error report on first demand and refills that same instance for each session.
 * GenerarRptError first has PrepararRptError bind the caller's company dataset, reopen QryGnDloge
 * for the session and prepare the report, then shows the result. Names the report asks for are
 * answered by RptErroresGetValue from the gSt values, so these have to be set before a report is
 * requested.
 */
#include "UGnLibre.h"

#include "frxDBDataSetAdapter.h"
#include "clientdataset.h"
#include "exceptions.h"
#include "frxprogresswindow.h"
#include "frxreport.h"
#include "sclientdataset.h"

#include <QDate>

// The error report: the in-memory error list, then the session's server-side rows.

TfrxReport &TDtmGnLibre::RptErrores()
{
    if (m_rptErrores)
        return *m_rptErrores;
    auto *reporte = new TfrxReport(this);
    reporte->setObjectName(QStringLiteral("RptErrores"));
    try {
        reporte->LoadFromResource(QStringLiteral(":/gnlibre/RptErrores.json"));
    } catch (...) {
        // m_rptErrores is still null at this point, so after the rethrow a later call starts again
        // with a new report.
        delete reporte;
        throw;
    }
    m_frxDtsErrores = new TfrxDBDataSetAdapter(QStringLiteral("CdsRptErrores"), reporte);
    m_frxDtsErrores->setObjectName(QStringLiteral("frxDtsErrorres"));
    m_frxDtsErrores->setDataSet(CdsRptErrores);
    m_frxDtsGnDloge = new TfrxDBDataSetAdapter(QStringLiteral("QryGnDloge"), reporte);
    m_frxDtsGnDloge->setObjectName(QStringLiteral("frxDtsGnDloge"));
    m_frxDtsGnDloge->setDataSet(QryGnDloge);
    // Unbound until GenerarRptError names the caller's company dataset.
    m_frxDtsGnEmpre = new TfrxDBDataSetAdapter(QStringLiteral("QryGnEmpre"), reporte);
    m_frxDtsGnEmpre->setObjectName(QStringLiteral("frxDtsGnEmpre"));
    for (TfrxDBDataSetAdapter *ds : {m_frxDtsErrores, m_frxDtsGnDloge, m_frxDtsGnEmpre})
        reporte->setDataSet(ds->userName(), ds);
    // A name RptErroresGetValue does not know leaves valor untouched, and the report receives an
    // invalid QVariant.
    reporte->OnGetValue = [this](const QString &nombre) {
        QVariant valor;
        RptErroresGetValue(nombre, valor);
        return valor;
    };
    // Set last because this pointer is also the "already built" mark: once it is set, later calls
    // return at the top and skip the adapters and the handler.
    m_rptErrores = reporte;
    return *reporte;
}

void TDtmGnLibre::RptErroresGetValue(const QString &VarName, QVariant &Value)
{
    if (VarName == QLatin1String("gStCodUsua"))
        Value = gStCodUsua;
    if (VarName == QLatin1String("gStNomProg"))
        Value = gStCodProg;
    // A title of exactly one blank stands for "none given" and becomes "Reporte Errores"; other
    // texts, the empty one included, pass through as they are.
    if (VarName == QLatin1String("gStTituloReporte"))
        Value = gStTituloRpt == QLatin1String(" ") ? QStringLiteral("Reporte Errores")
                                                    : gStTituloRpt;
    if (VarName == QLatin1String("gStRptDefinicion"))
        Value = gStRptDefinicion;
}

void TDtmGnLibre::PrepararRptError(int32_t pInSessionID, SClientDataSet *pQryGnEmpre)
{
    if (!pQryGnEmpre)
        throw EArgumentError(QStringLiteral("Reporte de errores: no se indicó el conjunto de "
                                            "datos de la empresa."));
    // Must come before the next line: the first call to RptErrores is what creates
    // m_frxDtsGnEmpre.
    TfrxReport &reporte = RptErrores();
    m_frxDtsGnEmpre->setDataSet(pQryGnEmpre);

    QryGnDloge->setRemoteServer(pQryGnEmpre->RemoteServer());
    // Closed before the parameters change, so that Open runs the query with this session's values
    // instead of keeping the rows of an earlier report.
    QryGnDloge->Close();
    QryGnDloge->ParamByName(QStringLiteral("PSM_COD_EMPR")).setAsSmallInt(gSmCodigoEmpresa);
    QryGnDloge->ParamByName(QStringLiteral("PIN_RMT_LOGP")).setAsInteger(pInSessionID);
    QryGnDloge->Open();

    const QString hoy = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    // simplified() closes the gap a blank program code leaves: "Errores  26-12-2026" becomes
    // "Errores 26-12-2026".
    reporte.ProposedFileName = QStringLiteral("Errores %1 %2").arg(gStCodProg.trimmed(), hoy)
                                   .simplified();
    TfrxProgressWindow::prepareReport(reporte, nullptr);
}

void TDtmGnLibre::GenerarRptError(int32_t pInSessionID, SClientDataSet *pQryGnEmpre,
                                  bool pBoCliente)
{
    Q_UNUSED(pBoCliente);
    PrepararRptError(pInSessionID, pQryGnEmpre);
    RptErrores().ShowPreparedReport();
}
