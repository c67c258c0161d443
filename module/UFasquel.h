#pragma once

#include "datetime.h"
#include "frmformaprocesos.h"
#include "messageevent.h"

#include <QChar>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class IFrmFasquel;
class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class TDBGrid;
class TGauge;
class TVxFecha;
class TfrxPreviewForm;
class TfrxReport;

// The module's process form: the settlement date with its check, the option to show the
// monthly settlement base, the employee grid, the run statistics and the settlement run that
// ends in the summary and the report preview. It answers the report data module's call-backs.
class TFrmFasquel : public TFrmFormaProcesos
{
    Q_OBJECT

public:
    explicit TFrmFasquel(QWidget *parent = nullptr);
    ~TFrmFasquel() override;

    // --- event handlers ------------------------------------------------------------------
    void FormCreate() override;
    void cmbEmpresaChange() override;
    void VXDBQbe1Click();
    void VxFecCesanClick(TVxFecha &Sender);
    // Raises the silent abort after posting WM_FECHA_INVALIDA when the date does not read.
    void EdtFecExit();
    void WmFechaInvalida(TMessage &Message);
    void pgcCtrlResize();
    void btnActualizarClick();
    // The run: "&Preliminar", "Imprimir" and their menu items. Failures go to the default
    // error display; a click while a run goes on is ignored.
    void BitBtnProceso();
    void PrepararPgina1Click();
    void Salir1Click();
    // "Errores": the error report of the last run, its error list and then the server's
    // rows of the session (GenerarRptError of the general library).
    void btnErroresClick();

    // --- public operations ---------------------------------------------------------------
    QString CodiUsua() const;
    QString Driver() const;
    void IniciaProc(int pInCantRegis);
    void RegistrarProc(double pDoCodEmpl, const QString &pStNomEmpl, int pInNumRgpr,
                       const QString &pStDesProc, int pInTotItem);
    bool CheckBox1() const;
    QChar TipoCesa() const;
    void PgeProcesoResize();

    QString ListaTiposNomina() const;
    static void AgregarItemLista(const QString &pStItem, QString &pStLista);

    // The run's steps, failures raised instead of shown.
    void Procesar();
    bool CorridaEnCurso() const { return m_corriendo; }

    // When set, the preview is handed to it instead of being shown, and closed afterwards
    // (tests read it).
    std::function<void(TfrxPreviewForm &preview)> AlMostrarVista;

    // The main job without a person: "empresa", "fecha" (short date form), "todos" (bool) or
    // "condiciones" (texts "<campo> <operador> <valor>", "O " before one joins it by OR),
    // "pdf" (the file the report is exported to, with no preview). Answers "resumen" (the
    // summary of the whole run, report and export included: its last line says what failed
    // when the report was not made), "icono", "conErrores", "omitidos" (employees left out
    // of the report), "preparaciones" (how many times the report was prepared), "errores"
    // (the run's error list), "pdf", "paginas" (without a file), and "error" with the
    // message when the run could not end.
    Q_INVOKABLE QVariantMap EjecutarLote(const QVariantMap &opciones);

    // The settlement date the host's window opens with (its --fecha): put in the date field
    // once the start-up's company change has put today's there; a later company change puts
    // today's again. A text that is not a date leaves the field as it was and is answered
    // with the message to show; empty when the date was put.
    Q_INVOKABLE QString PonerFechaLiquidacion(const QString &fecha);

    // The user's date check message.
    static QString MensajeFechaInvalida();
    // The left edge that centres a control of the given width in the given width.
    static int Centrado(int pInAncho, int pInAnchoControl);

    void WndProc(TMessage &message) override;

    // --- components ------------------------------------------------------------------------
    QWidget *Panel1 = nullptr;
    QLabel *LblFecCesan = nullptr;
    QLineEdit *EdtFecCesan = nullptr;
    TVxFecha *VxFecCesan = nullptr;
    QCheckBox *ChkCheckBox1 = nullptr;      // "CheckBox1"
    QTabWidget *PgeProceso = nullptr;
    QWidget *tsGrid = nullptr;
    TDBGrid *dbgrdDBGrdEmpleados = nullptr;
    QWidget *TbsProgreso = nullptr;
    QGroupBox *grp1 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *LblNomEmpl = nullptr;
    QLabel *Label16 = nullptr;
    QLabel *LblEllapsed = nullptr;
    QLabel *LblItemActual = nullptr;
    QLabel *LblDesProc = nullptr;
    TGauge *GgePorProc = nullptr;
    QPushButton *btnActualizar = nullptr;
    QPushButton *BitBtnImprimir = nullptr;
    QPushButton *btnErrores = nullptr;
    QMenu *Archivo1 = nullptr;
    QAction *PresentacinPreliminar1 = nullptr;
    QAction *PrepararPgina1 = nullptr;
    QAction *Imprimir1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Salir1 = nullptr;

    TDateTime gDtHorInic = 0;    // start of the current run

    // The statistics page shown or hidden, as the run and the company change leave it.
    void MostrarEstadisticas(bool pBoVisible);
    bool EstadisticasVisibles() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Refused while a handler with its own message loop runs (the run, the preview, a
    // message box of the form): the form closes itself once that handler has returned.
    void closeEvent(QCloseEvent *event) override;

private:
    class TEnlaceReporte;
    class TCorridaActiva;
    class TFormaOcupada;

    void crearComponentes();
    void crearMenu();
    TfrxReport &reporte() const;
    // "Preparar Página": the report prepared anew over the list and shown, no run.
    void MostrarReporte();
    // Prepares the report over the list; a failure is recorded in the run's error list and
    // enables "Errores", employees whose data do not read are left out, recorded and
    // counted in the answer.
    int PrepararReporte(TfrxReport &r);
    void VerReporte(TfrxReport &r);
    // The run's summary, its icon and "Errores", as the error list leaves them.
    void MostrarResumen(TDateTime pDtFin);
    // The server's time once the report is prepared; pDtFinListado when it does not answer.
    TDateTime finDeCorrida(TDateTime pDtFinListado) const;
    void validarFecha();
    // The batch road's run: company, date, selection, the run and the report or its file.
    void correrLote(const QVariantMap &opciones, QString &resumen, QVariantMap &resultado,
                    int &omitidos);
    // The focus back in the date with its whole text selected, for the clerk to correct.
    void volverAFecha();

    std::unique_ptr<TEnlaceReporte> m_enlace;
    bool m_corriendo = false;
    bool m_lote = false;                // the batch road: the run ends at the ordered list
    std::function<void()> m_revisarParada;   // the batch road: raises EAbort once stopped
    bool m_estadoIniciado = false;
    int m_ocupada = 0;                  // handlers on the stack that process messages
    bool m_cierrePendiente = false;     // a close refused while one of them ran
    // The date as the exit check refused it: its message speaks for it, so a run button
    // clicked while the text stays the same does not start a run (nor a second message).
    std::optional<QString> m_fechaRechazada;
    int16_t m_empresaCorrida = 0;       // the company of the last run, for its error report
};

// Unit values of the form.
extern TFrmFasquel *FrmFasquel;
extern QString gStSqlEmpleado;     // the employee query's stored command text
extern QChar gChTipCesa;           // settlement type: always 'D'
extern QString gStTipNomi;         // quoted payroll-type list of the run

// The form's own message: a field whose text did not pass its check on exit.
constexpr unsigned WM_FECHA_INVALIDA = WM_USER + 100;
