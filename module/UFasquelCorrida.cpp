// The settlement run from the window: its values, the listing, the summary that is its one
// outcome, and the report's preparation and preview.
#include "UFasquel.h"
#include "UFasquelApoyo.h"
#include "UFasquelGuardas.h"

#include "DFasquel.h"
#include "UGnLibre.h"
#include "Ugnproce.h"
#include "application.h"
#include "appserver.h"
#include "clientdataset.h"
#include "eabort.h"
#include "exceptions.h"
#include "formatting.h"
#include "frxpreviewform.h"
#include "frxprogresswindow.h"
#include "frxreport.h"
#include "sclientdataset.h"
#include "sdcomconnection.h"
#include "vnotas.h"
#include "dbgrid.h"
#include "vxdbqbe.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <optional>

using namespace ufasquel;

// One run at a time: while it lives, what could start another run or change the list under
// it is disabled; each control gets back the state it had.
class TFrmFasquel::TCorridaActiva
{
public:
    explicit TCorridaActiva(TFrmFasquel &forma) : m_forma(forma)
    {
        m_forma.m_corriendo = true;
        for (QWidget *w : {static_cast<QWidget *>(forma.BitBtnAcepta),
                           static_cast<QWidget *>(forma.BitBtnImprimir),
                           static_cast<QWidget *>(forma.cmbEmpresa),
                           static_cast<QWidget *>(forma.VXDBQbe1),
                           static_cast<QWidget *>(forma.BitBtnTodos),
                           static_cast<QWidget *>(forma.dbgrdDBGrdEmpleados)}) {
            m_controles.append({w, w->isEnabled()});
            w->setEnabled(false);
        }
        for (QAction *a : {forma.PresentacinPreliminar1, forma.Imprimir1, forma.PrepararPgina1,
                           forma.Salir1}) {
            m_acciones.append({a, a->isEnabled()});
            a->setEnabled(false);
        }
    }
    ~TCorridaActiva()
    {
        for (const auto &[w, activo] : std::as_const(m_controles))
            if (w)
                w->setEnabled(activo);
        for (const auto &[a, activo] : std::as_const(m_acciones))
            if (a)
                a->setEnabled(activo);
        m_forma.m_corriendo = false;
    }
    TCorridaActiva(const TCorridaActiva &) = delete;
    TCorridaActiva &operator=(const TCorridaActiva &) = delete;

private:
    TFrmFasquel &m_forma;
    QVector<QPair<QPointer<QWidget>, bool>> m_controles;
    QVector<QPair<QPointer<QAction>, bool>> m_acciones;
};

// ---- the run --------------------------------------------------------------------------------

void TFrmFasquel::BitBtnProceso()
{
    if (m_corriendo)
        return;   // a click that the run's own message processing let through
    if (m_fechaRechazada && *m_fechaRechazada == EdtFecCesan->text()) {
        // The click that took the focus out of a bad date: the exit check's message is
        // the one the clerk gets.
        volverAFecha();
        return;
    }
    const TFormaOcupada ocupada(*this);
    try {
        Procesar();
    } catch (...) {
        Application()->HandleException();
    }
}

void TFrmFasquel::Procesar()
{
    if (m_corriendo)
        return;
    const TFormaOcupada ocupada(*this);
    std::optional<TCorridaActiva> corrida(std::in_place, *this);
    TDtmFasquel &dm = dtmFasquel();
    TDtmGnLibre &libre = dtmGnLibre();
    const TFilaDeLista fila(*dm.QryEmpleado);
    // Without a company every query would run for company 0.
    VerificarEmpresa();
    // A list that could not be opened said why when it was asked for.
    if (!dm.QryEmpleado->Active())
        throw Exception(QStringLiteral("No hay una lista de empleados para liquidar: la consulta "
                                       "de empleados no se pudo abrir. Consulte de nuevo los "
                                       "empleados (Todos o la consulta por ejemplo) y liquide."));

    gDtHorInic = Now();
    try {
        gDtFecCesan = StrToDate(EdtFecCesan->text());
    } catch (...) {
        volverAFecha();
        throw;
    }
    gStTipNomi = ListaTiposNomina();
    libre.ReConsultar(*dm.QryDiaNoTrab, soloEmpresa());
    libre.ReConsultar(*dm.QryEmpresa, soloEmpresa());
    dm.CalcularFechasPeriodo(
        int16_t(dm.QryEmpleado->FieldByName(QStringLiteral("cod_pare")).AsInteger()),
        gDtFecInic, gDtFecFina);
    dm.ReConsultarQryPreno();

    MostrarEstadisticas(true);
    Application()->ProcessMessages();
    PgeProceso->setCurrentWidget(TbsProgreso);
    m_empresaCorrida = codigoEmpresa();
    libre.LimpiarLogErrores(DCOMCnction, codigoEmpresa(), gInSessionID, gStCodiUsua,
                            gStNombProg);
    libre.InicLog();
    IniciaProc(dm.QryEmpleado->RecordCount());

    dm.gInNumEmpl = 0;
    std::exception_ptr falloListado;
    QString mensajeListado;
    try {
        dm.CopiarEmpleadosTemporal();
    } catch (const EAbort &) {
        throw;   // a stop the batch road was asked for: no summary
    } catch (...) {
        falloListado = std::current_exception();
        mensajeListado = mensajeActual();
    }

    MostrarEstadisticas(false);
    TDateTime fin = 0;
    try {
        fin = fromQDateTime(DCOMCnction->GetServer()->BuscarFechaServidor());
    } catch (...) {
        // The server that failed the listing fails here again: the listing's failure is
        // the one message of the run.
        if (falloListado)
            std::rethrow_exception(falloListado);
        throw;
    }
    if (falloListado) {
        // A listing that failed as a whole is an error of the run: the summary must say so.
        // One line in the list, as every other.
        libre.GrabarLogQ2Cli(mensajeListado.replace(QLatin1Char('\r'), QLatin1Char(' ')));
        MostrarResumen(fin);
        std::rethrow_exception(falloListado);
    }

    dm.TblLocal->setIndexFieldNames(QStringLiteral("COD_EMPL;NRO_CONT"));
    if (m_lote) {
        // The batch road exports the report itself and completes the summary with it.
        MostrarResumen(fin);
        return;
    }
    // The window: the summary once the report is prepared, so that it also speaks for the
    // employees whose data the preparation could not read.
    TfrxReport &r = reporte();
    try {
        PrepararReporte(r);
    } catch (const EAbort &) {
        // Cancelled by the clerk: no outcome to tell.
        btnErrores->setEnabled(libre.gBoIndErro);
        throw;
    } catch (...) {
        MostrarResumen(finDeCorrida(fin));
        throw;
    }
    MostrarResumen(finDeCorrida(fin));
    corrida.reset();
    VerReporte(r);
}

void TFrmFasquel::MostrarResumen(TDateTime pDtFin)
{
    TDtmFasquel &dm = dtmFasquel();
    const bool conErrores = dtmGnLibre().gBoIndErro;
    const QString resumen =
        QStringLiteral("Tiempo Total de Liquidación: ")
        + TDtmGnLibre::TimeEllapsed(gDtHorInic, pDtFin) + QLatin1Char('\r')
        + QStringLiteral("Registros procesados: ") + QString::number(dm.gInNumEmpl)
        + QStringLiteral(" de ") + QString::number(VXDBQbe1->DataSet()->RecordCount())
        + QLatin1Char('\r')
        + (conErrores ? QStringLiteral("Proceso Terminado con Errores. Ver Detalle.")
                      : QStringLiteral("Proceso Terminado Exitosamente."));
    Application()->MessageBox(resumen, NotasVorbax->TituloForma,
                              MB_OK | (conErrores ? MB_ICONERROR : MB_ICONINFORMATION));
    btnErrores->setEnabled(conErrores);
}

TDateTime TFrmFasquel::finDeCorrida(TDateTime pDtFinListado) const
{
    // The settlement is computed while the report is prepared: the run's time includes it.
    // The listing's end stands when the server does not answer.
    try {
        return fromQDateTime(DCOMCnction->GetServer()->BuscarFechaServidor());
    } catch (...) {
        return pDtFinListado;
    }
}

TfrxReport &TFrmFasquel::reporte() const
{
    TfrxReport *r = dtmFasquel().frxRptFasquel;
    if (!r)
        throw EReportError(QStringLiteral("El reporte de liquidación no está cargado."));
    return *r;
}

int TFrmFasquel::PrepararReporte(TfrxReport &r)
{
    const TReadBatch lecturas(DCOMCnction->GetServer());
    r.ProposedFileName = dtmFasquel().NombreArchivoReporte();
    int omitidos = 0;
    try {
        // The survey for failures is a preparation too, under the same progress window.
        const auto preparar = [&r, this] {
            if (!TfrxProgressWindow::prepareReport(r, this))
                throw EReportError(QStringLiteral("El reporte de liquidación no tiene una "
                                                  "definición cargada."));
        };
        omitidos = dtmFasquel().OmitirFallidos(preparar, preparar);
    } catch (const EAbort &) {
        throw;
    } catch (...) {
        const QString mensaje = QStringLiteral("No se pudo preparar el reporte: ")
                                + mensajeActual();
        dtmGnLibre().GrabarLogQ2Cli(mensaje);
        btnErrores->setEnabled(true);
        throw EReportError(mensaje);
    }
    if (omitidos > 0)
        btnErrores->setEnabled(true);
    return omitidos;
}

void TFrmFasquel::VerReporte(TfrxReport &r)
{
    if (!AlMostrarVista) {
        r.ShowPreparedReport(this);
        return;
    }
    std::unique_ptr<TfrxPreviewForm> vista(r.createPreview(this));
    vista->setAttribute(Qt::WA_DeleteOnClose, false);
    AlMostrarVista(*vista);
    vista->close();
}

void TFrmFasquel::MostrarReporte()
{
    TfrxReport &r = reporte();
    const int omitidos = PrepararReporte(r);
    if (omitidos > 0) {
        // No run and so no summary: the clerk learns it here.
        const TFormaOcupada ocupada(*this);
        Application()->MessageBox(
            QStringLiteral("%1 empleado(s) no se incluyeron en el reporte porque sus datos no "
                           "se pudieron leer. Ver Detalle.").arg(omitidos),
            NotasVorbax->TituloForma, MB_OK | MB_ICONERROR);
    }
    VerReporte(r);
}

void TFrmFasquel::PrepararPgina1Click()
{
    if (m_corriendo)
        return;
    const TFormaOcupada ocupada(*this);
    const TFilaDeLista fila(*dtmFasquel().QryEmpleado);
    MostrarReporte();
}

void TFrmFasquel::btnErroresClick()
{
    if (m_corriendo)
        return;
    const TFormaOcupada ocupada(*this);
    TDtmGnLibre &libre = dtmGnLibre();
    // The run's error list is in memory only and knows no company, user or program: the
    // server's rows and the report's footer are those of the run.
    libre.gSmCodigoEmpresa = m_empresaCorrida;
    libre.gStCodProg = gStNombProg;
    if (libre.gStCodUsua.trimmed().isEmpty())
        libre.gStCodUsua = gStCodiUsua;
    libre.GenerarRptError(gInSessionID, CdsGnEmpre, false);
}
