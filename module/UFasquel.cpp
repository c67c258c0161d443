#include "UFasquel.h"
#include "UFasquelApoyo.h"
#include "UFasquelGuardas.h"

#include "DFasquel.h"
#include "DFasquelForma.h"
#include "UEstProc.h"
#include "UGnLibre.h"
#include "Ugnproce.h"
#include "application.h"
#include "clientdataset.h"
#include "datasource.h"
#include "dbgrid.h"
#include "eabort.h"
#include "exceptions.h"
#include "formatting.h"
#include "gauge.h"
#include "sclientdataset.h"
#include "sdcomconnection.h"
#include "vnotas.h"
#include "vxdbqbe.h"
#include "vxfecha.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TFrmFasquel *FrmFasquel = nullptr;
// Text of the employee query as it stood in FormCreate, before a selection was added. It is the
// starting point for each new selection, so it must not be overwritten with a filtered text.
QString gStSqlEmpleado;
QChar gChTipCesa;
// Quoted, comma-separated list rebuilt by Procesar at the start of each run; the data module reads
// it through TEnlaceReporte, so it has to be set before the listing is copied.
QString gStTipNomi;

namespace {

const QString kNombreProg = QStringLiteral("VFasquel");
constexpr int32_t kProceso = 666;   // the module's rows in the status display

// The grid's columns, in order.
const QStringList kColumnasGrid = {
    QStringLiteral("cod_empl"), QStringLiteral("nom_empl"), QStringLiteral("ape_empl"),
    QStringLiteral("nro_cont"), QStringLiteral("tip_cont"), QStringLiteral("cod_cenp"),
    QStringLiteral("cod_ccos"), QStringLiteral("for_pago"), QStringLiteral("cod_tnom"),
    QStringLiteral("cod_gpro"), QStringLiteral("rmt_nive"), QStringLiteral("cod_arbo"),
    QStringLiteral("ide_arbo"), QStringLiteral("cod_niv1"), QStringLiteral("cod_niv2"),
    QStringLiteral("cod_niv3"), QStringLiteral("cod_niv4"), QStringLiteral("cod_niv5"),
    QStringLiteral("cod_niv6"), QStringLiteral("cod_niv7"), QStringLiteral("fec_anti"),
    QStringLiteral("cod_esca"),
};

QLabel *etiqueta(const QString &nombre, const QString &texto, QWidget *padre, bool negrita)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    if (negrita) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

namespace ufasquel {

// Turns a missing data module into a readable exception instead of a null dereference. The
// constructor calls it too, so the form cannot be built before the module exists.
TDtmFasquel &dtmFasquel()
{
    if (!DtmFasquel)
        throw Exception(QStringLiteral("El módulo de datos del reporte no está creado."));
    return *DtmFasquel;
}

TDtmGnLibre &dtmGnLibre()
{
    if (!DtmGnLibre)
        throw Exception(QStringLiteral("La librería general no está cargada."));
    return *DtmGnLibre;
}

// The company code travels in Application()->Tag. It is narrowed to 16 bits here, so it has to fit
// in the range up to 32767.
int16_t codigoEmpresa()
{
    return int16_t(Application()->Tag);
}

// Parameter list for queries whose only parameter is the company; the code goes as a 32-bit
// integer, unlike codigoEmpresa.
TVariantArray soloEmpresa()
{
    return {Variant(int32_t(Application()->Tag))};
}

// The program's own Exception already carries a QString, so it is asked first; what() of other
// exceptions is read as UTF-8.
QString mensajeDe(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const Exception *>(&error))
        return e->Message();
    return QString::fromUtf8(error.what());
}

// Call it only inside a catch block: it rethrows the exception being handled to find its type, and
// a bare throw with none active ends the program.
QString mensajeActual()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return mensajeDe(e);
    } catch (...) {
        return QStringLiteral("Error desconocido.");
    }
}

} // namespace ufasquel

using namespace ufasquel;

// What the report data module asks of the form, answered by the form and its base.
class TFrmFasquel::TEnlaceReporte final : public IFrmFasquel
{
public:
    // Keeps only a reference. The form owns this object through m_enlace, so the reference stays
    // valid as long as the link exists.
    explicit TEnlaceReporte(TFrmFasquel &forma) : m_forma(forma) {}

    QString Driver() const override { return m_forma.Driver(); }
    QString CodiUsua() const override { return m_forma.CodiUsua(); }
    bool CheckBox1() const override { return m_forma.CheckBox1(); }
    void RegistrarProc(double pDoCodEmpl, const QString &pStNomEmpl, int pInNumRgpr,
                       const QString &pStDesProc, int pInTotItem) override
    {
        m_forma.RegistrarProc(pDoCodEmpl, pStNomEmpl, pInNumRgpr, pStDesProc, pInTotItem);
    }
    // The leading :: is required: inside this class the plain name means this very method, not the
    // global variable.
    QString gStTipNomi() const override { return ::gStTipNomi; }
    QChar gChTipCesa() const override { return ::gChTipCesa; }
    int cmbEmpresaItemIndex() const override { return m_forma.cmbEmpresa->currentIndex(); }
    QString cmbEmpresaItemText(int index) const override
    {
        return m_forma.cmbEmpresa->itemText(index);
    }
    int VXDBQbe1Tag() const override { return m_forma.VXDBQbe1->Tag; }
    SClientDataSet &QryGeneral() override { return *m_forma.QryGeneral; }
    void setRecordCountText(const QString &text) override { m_forma.LblRegistros->setText(text); }
    TCustomRemoteServer *DCOMCnction() override { return m_forma.DCOMCnction; }
    TDataSet *CdsGnEmpre() override { return m_forma.CdsGnEmpre; }
    int ExecRemoteFunction(const QString &name, const QVariantList &params,
                           QVariantList &results, QString &message) override
    {
        return m_forma.ExecRemoteFunction(name, params, results, message);
    }
    int ApplicationTag() const override { return Application()->Tag; }
    QString ApplicationTitle() const override { return Application()->Title; }
    QString ParamStr(int index) const override { return Application()->ParamStr(index); }

private:
    TFrmFasquel &m_forma;
};

// ---- creation -------------------------------------------------------------------------------

TFrmFasquel::TFrmFasquel(QWidget *parent)
    : TFrmFormaProcesos(parent), m_enlace(std::make_unique<TEnlaceReporte>(*this))
{
    setObjectName(QStringLiteral("FrmFasquel"));
    setWindowTitle(QStringLiteral("GESTION ADMON. DE REC. HUMANOS - Nómina - Reporte de "
                                  "Liquidación"));
    HelpContext = 5604005;
    NotasVorbax->TituloForma = QStringLiteral("Liquidación Definitiva Tervaloma");
    // The connection's identity is set before setForma below hands this form, and with it the
    // connection, to the data module.
    DCOMCnction->ServerGUID = gStServerGUID;
    DCOMCnction->ServerName = QStringLiteral("VFasquel.VFasquelDmr");
    crearComponentes();
    crearMenu();
    resize(681, 506);

    // The report data module exists before the form: its datasets reach the server through
    // this form's connection from now on.
    dtmFasquel().setForma(m_enlace.get());
}

TFrmFasquel::~TFrmFasquel()
{
    // Another form may have taken the global pointer meanwhile; it is cleared only when it still
    // names this one.
    if (FrmFasquel == this)
        FrmFasquel = nullptr;
    // The datasets belong to the data module, not to the form, so grid, filter and data source let
    // go of them before the widgets are destroyed.
    dbgrdDBGrdEmpleados->setDataSource(nullptr);
    VXDBQbe1->setDataSet(nullptr);
    DtsFrm->setDataSet(nullptr);
    // m_enlace is destroyed right after this body, so the module must drop it now. The comparison
    // keeps a link set by another form untouched.
    if (DtmFasquel && DtmFasquel->Forma() == m_enlace.get())
        DtmFasquel->setForma(nullptr);
}

void TFrmFasquel::crearComponentes()
{
    // Top panel: the settlement date with its picker and the monthly-base option.
    Panel1 = new QWidget(ScBFrm->widget());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(4, 4, 4, 4);
    auto *fecha = new QVBoxLayout();
    LblFecCesan = etiqueta(QStringLiteral("LblFecCesan"), QStringLiteral("F&echa de Pago"),
                           Panel1, false);
    EdtFecCesan = new QLineEdit(Panel1);
    EdtFecCesan->setObjectName(QStringLiteral("EdtFecCesan"));
    EdtFecCesan->setMaximumWidth(110);
    LblFecCesan->setBuddy(EdtFecCesan);
    VxFecCesan = new TVxFecha(Panel1);
    VxFecCesan->setObjectName(QStringLiteral("VxFecCesan"));
    VxFecCesan->setAutoRaise(true);
    VxFecCesan->setToolTip(QStringLiteral("Fecha"));
    auto *filaFecha = new QHBoxLayout();
    filaFecha->addWidget(EdtFecCesan);
    filaFecha->addWidget(VxFecCesan);
    fecha->addWidget(LblFecCesan);
    fecha->addLayout(filaFecha);
    ChkCheckBox1 = new QCheckBox(QStringLiteral("Mostrar Base de Liquidación Mensual"), Panel1);
    ChkCheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ChkCheckBox1->setChecked(true);
    panel->addLayout(fecha);
    panel->addSpacing(24);
    panel->addWidget(ChkCheckBox1, 0, Qt::AlignBottom);
    panel->addStretch(1);
    setTabOrder(ChkCheckBox1, EdtFecCesan);
    setTabOrder(EdtFecCesan, VxFecCesan);
    ScBFrmLayout->addWidget(Panel1);

    // The page control: the employees to process and the run statistics.
    PgeProceso = new QTabWidget(ScBFrm->widget());
    PgeProceso->setObjectName(QStringLiteral("PgeProceso"));
    ScBFrmLayout->addWidget(PgeProceso, 1);

    tsGrid = new QWidget();
    tsGrid->setObjectName(QStringLiteral("tsGrid"));
    auto *grid = new QVBoxLayout(tsGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    dbgrdDBGrdEmpleados = new TDBGrid(tsGrid);
    dbgrdDBGrdEmpleados->setObjectName(QStringLiteral("dbgrdDBGrdEmpleados"));
    QPalette infoBk = dbgrdDBGrdEmpleados->palette();
    infoBk.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));   // clInfoBk
    dbgrdDBGrdEmpleados->setPalette(infoBk);
    dbgrdDBGrdEmpleados->horizontalHeader()->setFont(QFont(QStringLiteral("Arial"), 8));
    dbgrdDBGrdEmpleados->setColumns(kColumnasGrid);
    dbgrdDBGrdEmpleados->setDataSource(DtsFrm);
    grid->addWidget(dbgrdDBGrdEmpleados);
    PgeProceso->addTab(tsGrid, QStringLiteral("Empleados a procesar"));

    // The statistics page keeps its stored geometry; only the button follows the width.
    TbsProgreso = new QWidget();
    TbsProgreso->setObjectName(QStringLiteral("TbsProgreso"));
    grp1 = new QGroupBox(TbsProgreso);
    grp1->setObjectName(QStringLiteral("grp1"));
    grp1->setGeometry(8, 8, 625, 121);
    Label5 = etiqueta(QStringLiteral("Label5"), QStringLiteral("Último Empleado Liquidado:"),
                      grp1, true);
    Label5->setGeometry(12, 20, 200, 16);
    LblNomEmpl = etiqueta(QStringLiteral("LblNomEmpl"), QStringLiteral("Último Empleado"),
                          grp1, false);
    LblNomEmpl->setGeometry(216, 20, 300, 16);
    Label16 = etiqueta(QStringLiteral("Label16"), QStringLiteral("Tiempo Transcurrido:"), grp1,
                       true);
    Label16->setGeometry(12, 44, 200, 16);
    LblEllapsed = etiqueta(QStringLiteral("LblEllapsed"), QString(), grp1, false);
    LblEllapsed->setGeometry(216, 44, 200, 16);
    LblItemActual = etiqueta(QStringLiteral("LblItemActual"), QStringLiteral("0 de 0"), grp1,
                             true);
    LblItemActual->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblItemActual->setGeometry(625 - 12 - 140, 44, 140, 16);
    LblDesProc = etiqueta(QStringLiteral("LblDesProc"), QString(), grp1, false);
    LblDesProc->setGeometry(12, 68, 400, 16);
    LblDesProc->setVisible(false);
    GgePorProc = new TGauge(grp1);
    GgePorProc->setObjectName(QStringLiteral("GgePorProc"));
    GgePorProc->setForeColor(QColor(0x00, 0xFF, 0x00));   // clLime
    QFont gaugeFont(QStringLiteral("Arial"));
    gaugeFont.setBold(true);
    GgePorProc->setFont(gaugeFont);
    GgePorProc->setMaxValue(0);
    GgePorProc->setProgress(0);
    GgePorProc->setGeometry(12, 90, 625 - 24, 21);
    btnActualizar = new QPushButton(QStringLiteral("Actualizar"), TbsProgreso);
    btnActualizar->setObjectName(QStringLiteral("btnActualizar"));
    btnActualizar->setGeometry(276, 137, 94, 25);
    PgeProceso->addTab(TbsProgreso, QStringLiteral("Estadísticas del proceso"));
    PgeProceso->setCurrentWidget(tsGrid);
    PgeProceso->installEventFilter(this);

    // The button panel: preview, print, errors; help and cancel stay out of view.
    BitBtnAcepta->setText(QStringLiteral("&Preliminar"));
    BitBtnAcepta->setToolTip(QStringLiteral("Presentación Preliminar"));
    BitBtnImprimir = new QPushButton(QStringLiteral("Imprimir"), PnlOkCancel);
    BitBtnImprimir->setObjectName(QStringLiteral("BitBtnImprimir"));
    BitBtnImprimir->setToolTip(QStringLiteral("Imprimir"));
    btnErrores = new QPushButton(QStringLiteral("Errores"), PnlOkCancel);
    btnErrores->setObjectName(QStringLiteral("btnErrores"));
    btnErrores->setEnabled(false);
    if (auto *botones = qobject_cast<QBoxLayout *>(PnlOkCancel->layout())) {
        const int i = botones->indexOf(BitBtnAcepta);
        botones->insertWidget(i + 1, BitBtnImprimir);
        botones->insertWidget(i + 2, btnErrores);
    }
    BitBtnAyuda->setVisible(false);
    BitBtnCancela->setVisible(false);
    // Tab goes top to bottom: the date panel and the pages, then the buttons as they stand.
    setTabOrder(btnActualizar, VXDBQbe1);
    setTabOrder(VXDBQbe1, BitBtnTodos);
    setTabOrder(BitBtnTodos, BitBtnAcepta);
    setTabOrder(BitBtnAcepta, BitBtnImprimir);
    setTabOrder(BitBtnImprimir, btnErrores);
    Panel3->setText(QString());
    VXDBQbe1->Tag = 1;

    const auto manejar = [this](void (TFrmFasquel::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (...) {
                Application()->HandleException();
            }
        };
    };
    connect(BitBtnAcepta, &QPushButton::clicked, this, manejar(&TFrmFasquel::BitBtnProceso));
    connect(BitBtnImprimir, &QPushButton::clicked, this, manejar(&TFrmFasquel::BitBtnProceso));
    connect(btnActualizar, &QPushButton::clicked, this,
            manejar(&TFrmFasquel::btnActualizarClick));
    VXDBQbe1->OnClick = [this](TVXDBQbe &) { VXDBQbe1Click(); };
    connect(btnErrores, &QPushButton::clicked, this, manejar(&TFrmFasquel::btnErroresClick));
    VxFecCesan->OnClick = [this](TVxFecha &sender) { VxFecCesanClick(sender); };
    EdtFecCesan->installEventFilter(this);
    connect(EdtFecCesan, &QLineEdit::textChanged, this, [this] { m_fechaRechazada.reset(); });
}

void TFrmFasquel::crearMenu()
{
    const auto manejar = [this](void (TFrmFasquel::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (...) {
                Application()->HandleException();
            }
        };
    };
    Archivo1 = new QMenu(QStringLiteral("&Archivo"), MnMnuPrincipal);
    Archivo1->setObjectName(QStringLiteral("Archivo1"));
    const auto item = [this](const char *nombre, const QString &texto, QStyle::StandardPixmap p) {
        QAction *a = Archivo1->addAction(style()->standardIcon(p), texto);
        a->setObjectName(QString::fromLatin1(nombre));
        return a;
    };
    PresentacinPreliminar1 = item("PresentacinPreliminar1",
                                  QStringLiteral("&Presentación Preliminar"),
                                  QStyle::SP_FileDialogContentsView);
    PrepararPgina1 = item("PrepararPgina1", QStringLiteral("&Preparar Página"),
                          QStyle::SP_FileDialogDetailedView);
    Imprimir1 = item("Imprimir1", QStringLiteral("&Imprimir"), QStyle::SP_DialogSaveButton);
    N1 = Archivo1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Salir1 = item("Salir1", QStringLiteral("&Salir"), QStyle::SP_DialogCloseButton);
    const QList<QAction *> existentes = MnMnuPrincipal->actions();
    // Puts the menu in front of the ones already in the bar. With an empty bar the null position
    // makes insertMenu append it.
    MnMnuPrincipal->insertMenu(existentes.isEmpty() ? nullptr : existentes.first(), Archivo1);

    connect(PresentacinPreliminar1, &QAction::triggered, this,
            manejar(&TFrmFasquel::BitBtnProceso));
    connect(Imprimir1, &QAction::triggered, this, manejar(&TFrmFasquel::BitBtnProceso));
    connect(PrepararPgina1, &QAction::triggered, this,
            manejar(&TFrmFasquel::PrepararPgina1Click));
    connect(Salir1, &QAction::triggered, this, manejar(&TFrmFasquel::Salir1Click));
}

void TFrmFasquel::FormCreate()
{
    TDtmFasquel &dm = dtmFasquel();
    gStNombProg = kNombreProg;
    gStSqlEmpleado = dm.QryEmpleado->CommandText();
    VXDBQbe1->setDataSet(dm.QryEmpleado);
    DtsFrm->setDataSet(dm.QryEmpleado);
    dbgrdDBGrdEmpleados->refresh();
    try {
        gBoSqlParam = Application()->ParamStr(4).contains(QLatin1String("SQL"));
    } catch (...) {
        gBoSqlParam = false;
    }
    TFrmFormaProcesos::FormCreate();
    gChTipCesa = QLatin1Char('D');
    if (gStParPerCon == QLatin1String("S")) {
        if (!BitBtnTodos->isEnabled())
            BitBtnTodos->setEnabled(true);
        if (!VXDBQbe1->isEnabled())
            VXDBQbe1->setEnabled(true);
    }
    TgAsignarRptPreview({&dm});
    // Its placeholder texts mean nothing before a run.
    MostrarEstadisticas(false);
}

// ---- company, selection and date ----------------------------------------------------------

void TFrmFasquel::cmbEmpresaChange()
{
    TFrmFormaProcesos::cmbEmpresaChange();
    VXDBQbe1->Empresa = cmbEmpresa->currentIndex() >= 0 ? cmbEmpresa->currentText() : QString();

    TDtmFasquel &dm = dtmFasquel();
    dm.QryEmpleado->Close();
    dm.QryEmpleado->setCommandText(gStSqlEmpleado);
    dm.pAbrirQuery();

    TDtmGnLibre &libre = dtmGnLibre();
    for (SClientDataSet *qry : {dm.QryBiEntpr, dm.QryNmParco, dm.QryNmParam, dm.QryNmEscar,
                                dm.QryConcParco1, dm.QryConcParco2, dm.QryConcParco3,
                                dm.QryNmPadef})
        libre.ReConsultar(*qry, soloEmpresa());

    EdtFecCesan->setText(DateToStr(Date()));
    MostrarEstadisticas(false);
    // The last run's errors belong to the company it ran for.
    btnErrores->setEnabled(false);
}

void TFrmFasquel::VXDBQbe1Click()
{
    // Goes back to the unfiltered text so that new conditions do not pile up on those of the
    // previous selection.
    dtmFasquel().QryEmpleado->setCommandText(gStSqlEmpleado);
}

void TFrmFasquel::VxFecCesanClick(TVxFecha &Sender)
{
    EdtFecCesan->setText(Sender.Text());
}

void TFrmFasquel::EdtFecExit()
{
    if (dtmGnLibre().EsFecha(Variant(EdtFecCesan->text())))
        return;
    m_fechaRechazada = EdtFecCesan->text();
    Application()->PostMessage(this, WM_FECHA_INVALIDA, 0,
                               reinterpret_cast<intptr_t>(EdtFecCesan));
    Abort();
}

// Shared by the message box of the interactive road and the exception of validarFecha, so both
// give the same wording.
QString TFrmFasquel::MensajeFechaInvalida()
{
    return QStringLiteral("La Fecha de Liquidación de Cesantías")
           + QStringLiteral(" no tiene un formato válido de fecha");
}

void TFrmFasquel::WmFechaInvalida(TMessage &Message)
{
    // The parameter only names the control; it is compared, never followed.
    if (Message.LParam != reinterpret_cast<intptr_t>(EdtFecCesan))
        return;
    const TFormaOcupada ocupada(*this);
    Application()->MessageBox(MensajeFechaInvalida(), Application()->Title, MB_OK);
    volverAFecha();
}

void TFrmFasquel::volverAFecha()
{
    EdtFecCesan->setFocus(Qt::OtherFocusReason);
    EdtFecCesan->selectAll();
}

void TFrmFasquel::WndProc(TMessage &message)
{
    // The message posted by EdtFecExit arrives here; the rest goes to the base class.
    if (message.Msg == WM_FECHA_INVALIDA)
        WmFechaInvalida(message);
    else
        TFrmFormaProcesos::WndProc(message);
}

bool TFrmFasquel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PgeProceso && event->type() == QEvent::Resize) {
        pgcCtrlResize();
    } else if (watched == EdtFecCesan && event->type() == QEvent::FocusOut) {
        // Leaving the field, not the window: a message box or the calendar pop-up taking
        // the focus for a moment is no exit.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
        // A bad date would otherwise open a message box, whose own activation takes the focus and
        // would trigger the check again.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            try {
                EdtFecExit();
            } catch (...) {
                Application()->HandleException();
            }
        }
    }
    // Neither branch consumes the event: the base class decides, so the widgets still get their
    // resize and focus handling.
    return TFrmFormaProcesos::eventFilter(watched, event);
}

// ---- statistics page ----------------------------------------------------------------------

int TFrmFasquel::Centrado(int pInAncho, int pInAnchoControl)
{
    // Each half is rounded down by itself: with a page 681 wide and a button 94 wide, 340 - 47
    // gives a left edge of 293.
    return pInAncho / 2 - pInAnchoControl / 2;
}

void TFrmFasquel::pgcCtrlResize()
{
    btnActualizar->move(Centrado(PgeProceso->width(), btnActualizar->width()),
                        btnActualizar->y());
}

void TFrmFasquel::PgeProcesoResize()
{
}

void TFrmFasquel::MostrarEstadisticas(bool pBoVisible)
{
    // The page is hidden, not removed, so its labels and gauge go on existing and can be updated
    // while it is out of sight.
    PgeProceso->setTabVisible(PgeProceso->indexOf(TbsProgreso), pBoVisible);
}

bool TFrmFasquel::EstadisticasVisibles() const
{
    return PgeProceso->isTabVisible(PgeProceso->indexOf(TbsProgreso));
}

void TFrmFasquel::btnActualizarClick()
{
    // The status display exists only once a run of this form has started it.
    if (!m_estadoIniciado)
        return;
    // Asks for the progress of this company and of the process number under which RegistrarProc
    // writes, so both must keep using kProceso.
    ActualizarEstado(DCOMCnction, codigoEmpresa(), kProceso, GgePorProc, LblNomEmpl,
                     LblEllapsed, LblItemActual, gDtHorInic, LblDesProc);
}

void TFrmFasquel::IniciaProc(int pInCantRegis)
{
    // Must come first: the next statement uses gEstTimer without a test and relies on the status
    // display having been started.
    IniciarEstado(GgePorProc, pInCantRegis, LblNomEmpl, LblEllapsed, LblItemActual, LblDesProc,
                  true);
    gEstTimer->FDtHorInic = Now();
    // Set last, so btnActualizarClick does nothing if starting the display throws.
    m_estadoIniciado = true;
}

void TFrmFasquel::RegistrarProc(double pDoCodEmpl, const QString &pStNomEmpl, int pInNumRgpr,
                                const QString &pStDesProc, int pInTotItem)
{
    if (m_revisarParada)
        m_revisarParada();
    if (gEstTimer)
        gEstTimer->FDComCnction = DCOMCnction;
    RegistrarProceso(gStCodiUsua, gStNombProg, kProceso, codigoEmpresa(), pDoCodEmpl,
                     pStNomEmpl, pInNumRgpr, QStringLiteral("N"), pStDesProc, Now(),
                     pInTotItem);
}

// ---- call-backs ---------------------------------------------------------------------------

QString TFrmFasquel::CodiUsua() const
{
    return gStCodiUsua;
}

QString TFrmFasquel::Driver() const
{
    return gStDriver;
}

bool TFrmFasquel::CheckBox1() const
{
    return ChkCheckBox1->isChecked();
}

QChar TFrmFasquel::TipoCesa() const
{
    return gChTipCesa;
}

QString TFrmFasquel::ListaTiposNomina() const
{
    QString lista;
    AgregarItemLista(QStringLiteral("D"), lista);
    return lista;
}

// Adds one quoted item, with a comma only when the list already has something: D and then X give
// 'D','X', a form that fits an SQL IN list.
void TFrmFasquel::AgregarItemLista(const QString &pStItem, QString &pStLista)
{
    const QString item = QLatin1Char('\'') + pStItem + QLatin1Char('\'');
    pStLista = pStLista.isEmpty() ? item : pStLista + QLatin1Char(',') + item;
}

void TFrmFasquel::Salir1Click()
{
    close();
}

void TFrmFasquel::closeEvent(QCloseEvent *event)
{
    // Refuses the close and remembers it; the last TFormaOcupada to go away repeats it from the
    // event loop.
    if (m_ocupada > 0) {
        m_cierrePendiente = true;
        event->ignore();
        return;
    }
    TFrmFormaProcesos::closeEvent(event);
}
