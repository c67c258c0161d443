/*
 * Builds the base window of a process form and keeps three things in step: the company shown in
 * the combo box, the application object's Tag and the CdsGnEmpre dataset. The constructor lays out
 * the widgets and loads the datasets from an embedded definition, without connecting. DoCreate
 * then opens the connection, lists the companies and loads the initial one. Later picks by the
 * user go through the same virtual cmbEmpresaChange. Failures in the company handler and in posted
 * messages are caught here, because exceptions must not travel through Qt's event dispatch.
 */
#include "frmformaprocesos.h"

#include "Ugnproce.h"
#include "application.h"
#include "datasource.h"
#include "definitionloader.h"
#include "eabort.h"
#include "exceptions.h"
#include "messageevent.h"
#include "sclientdataset.h"
#include "sdcomconnection.h"
#include "vnotas.h"
#include "vxdbqbe.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The message of the exception being handled.
QString mensajeDeFallo()
{
    // Works only inside a catch block, since it rethrows the current exception. Exception is tried
    // first so that its own text is used rather than what().
    try {
        throw;
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Error desconocido.");
    }
}

} // namespace

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside the unnamed
// one above.
static void initWidgetResources()
{
    Q_INIT_RESOURCE(widgets);
}

TFrmFormaProcesos::TFrmFormaProcesos(QWidget *parent)
    : QWidget(parent), m_connection(std::make_unique<SDCOMConnection>()),
      m_dtsFrm(std::make_unique<TDataSource>())
{
    initWidgetResources();
    setObjectName(QStringLiteral("FrmFormaProcesos"));
    // The public pointers are plain aliases; the unique_ptr members own the objects.
    DCOMCnction = m_connection.get();
    DtsFrm = m_dtsFrm.get();
    NotasVorbax = new TVNotas(this);
    NotasVorbax->setObjectName(QStringLiteral("NotasVorbax"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    MnMnuPrincipal = new QMenuBar(this);
    MnMnuPrincipal->setObjectName(QStringLiteral("MnMnuPrincipal"));
    layout->setMenuBar(MnMnuPrincipal);

    auto *top = new QHBoxLayout();
    auto *lblEmpresa = new QLabel(QStringLiteral("&Empresa:"), this);
    cmbEmpresa = new QComboBox(this);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setMinimumContentsLength(8);
    lblEmpresa->setBuddy(cmbEmpresa);
    top->addWidget(lblEmpresa);
    top->addWidget(cmbEmpresa);
    top->addStretch(1);
    layout->addLayout(top);

    ScBFrm = new QScrollArea(this);
    ScBFrm->setObjectName(QStringLiteral("ScBFrm"));
    // Lets the inner widget grow with the window instead of staying at its preferred size.
    ScBFrm->setWidgetResizable(true);
    ScBFrm->setFrameShape(QFrame::NoFrame);
    auto *area = new QWidget(ScBFrm);
    ScBFrmLayout = new QVBoxLayout(area);
    ScBFrmLayout->setContentsMargins(0, 0, 0, 0);
    ScBFrm->setWidget(area);
    layout->addWidget(ScBFrm, 1);

    PnlOkCancel = new QWidget(this);
    PnlOkCancel->setObjectName(QStringLiteral("PnlOkCancel"));
    auto *buttons = new QHBoxLayout(PnlOkCancel);
    buttons->setContentsMargins(0, 0, 0, 0);
    VXDBQbe1 = new TVXDBQbe(PnlOkCancel);
    VXDBQbe1->setObjectName(QStringLiteral("VXDBQbe1"));
    VXDBQbe1->setEnabled(false);
    BitBtnTodos = new QPushButton(QStringLiteral("&Todos"), PnlOkCancel);
    BitBtnTodos->setObjectName(QStringLiteral("BitBtnTodos"));
    BitBtnTodos->setToolTip(QStringLiteral("Todos los empleados de la empresa"));
    BitBtnTodos->setEnabled(false);
    BitBtnAcepta = new QPushButton(QStringLiteral("&Aceptar"), PnlOkCancel);
    BitBtnAcepta->setObjectName(QStringLiteral("BitBtnAcepta"));
    BitBtnAyuda = new QPushButton(QStringLiteral("Ay&uda"), PnlOkCancel);
    BitBtnAyuda->setObjectName(QStringLiteral("BitBtnAyuda"));
    BitBtnCancela = new QPushButton(QStringLiteral("&Cancelar"), PnlOkCancel);
    BitBtnCancela->setObjectName(QStringLiteral("BitBtnCancela"));
    buttons->addWidget(VXDBQbe1);
    buttons->addWidget(BitBtnTodos);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnAcepta);
    buttons->addWidget(BitBtnAyuda);
    buttons->addWidget(BitBtnCancela);
    layout->addWidget(PnlOkCancel);

    auto *status = new QHBoxLayout();
    Panel3 = new QLabel(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    LblRegistros = new QLabel(this);
    LblRegistros->setObjectName(QStringLiteral("LblRegistros"));
    LblRegistros->setFrameShape(QFrame::StyledPanel);
    LblRegistros->setMinimumWidth(60);
    LblRegistros->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblRegistros->setToolTip(QStringLiteral("Registros"));
    status->addWidget(Panel3, 1);
    status->addWidget(LblRegistros);
    layout->addLayout(status);

    QFile definition(QStringLiteral(":/vx/widgets/forms/TFrmFormaProcesos.json"));
    if (!definition.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("No se encontró la definición de la forma de procesos."));
    // The datasets must exist before the lookups below, which go by name: renaming one in the
    // definition also means changing it here.
    loadDataSetDefinitions(QString::fromUtf8(definition.readAll()), this, DCOMCnction);
    CdsGnEmpre = &findDataSetAs<SClientDataSet>(this, QStringLiteral("CdsGnEmpre"));
    m_cdsListaEmpresas = &findDataSetAs<SClientDataSet>(this, QStringLiteral("CdsListaEmpresas"));
    QryGeneral = &findDataSetAs<SClientDataSet>(this, QStringLiteral("QryGeneral"));

    // The user's choice of a company, also when it is the one already shown.
    connect(cmbEmpresa, &QComboBox::activated, this, [this] {
        // The activated signal comes from the user's choice only, not from setCurrentIndex, so
        // code that selects a company must call cmbEmpresaChange itself.
        try {
            cmbEmpresaChange();
        } catch (...) {
            Application()->HandleException();
        }
    });
    connect(BitBtnTodos, &QPushButton::clicked, this, [this] { VXDBQbe1->ClickTodos(); });
    connect(BitBtnCancela, &QPushButton::clicked, this, [this] { close(); });
}

TFrmFormaProcesos::~TFrmFormaProcesos()
{
    // The datasets go before the connection they name.
    m_dtsFrm.reset();
    // Left to QWidget's destructor, the datasets would outlive m_connection, because members are
    // destroyed before the base class. The search returns its own list, so deleting children does
    // not disturb the loop.
    const auto children = findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly);
    for (QObject *child : children)
        if (dynamic_cast<TDataSet *>(child))
            delete child;
}

void TFrmFormaProcesos::DoCreate()
{
    // Runs after construction because virtual calls made in the constructor would not reach a
    // descendant's overrides. FormCreate must come first: it fills the list that the second step
    // reads. A failure that leaves here makes CreateForm delete the form.
    FormCreate();
    SeleccionarEmpresaInicial();
}

void TFrmFormaProcesos::FormCreate()
{
    // Values already set on the connection win; the session's identifiers only fill the gaps.
    if (DCOMCnction->ServerGUID.isEmpty())
        DCOMCnction->ServerGUID = gStServerGUID;
    if (DCOMCnction->ServerName.isEmpty())
        DCOMCnction->ServerName = gStServerName;

    // What the form was started with, for the host to read; the password is not among it.
    setProperty("sesionParametros", gSlParams ? *gSlParams : QStringList());
    // Tells a session with no parsed parameters from one whose list is empty, since both give an
    // empty sesionParametros.
    setProperty("sesionTieneParametros", bool(gSlParams));
    setProperty("sesionCondicion", gStParHpv);
    setProperty("sesionVersionCliente", gStVersionCliente);
    setProperty("sesionFechaCliente", gStFechaCliente);
    setProperty("sesionUsuario", gStParUsu);
    setProperty("sesionEmpresa", gStParEmp);

    TSessionConnection session;
    session.protocol = gStProtocolo;
    session.alias = gStAliasCnx;
    session.server = gStParSrv;
    session.user = gStParUsu;
    session.password = gStParPas;
    session.dialect = gStDriver;
    // Must precede llenarEmpresas, whose dataset reads through this connection.
    DCOMCnction->open(session);
    llenarEmpresas();
}

void TFrmFormaProcesos::llenarEmpresas()
{
    // Clearing and filling the combo box moves its current index; listeners must not take those
    // steps for a choice.
    const QSignalBlocker block(cmbEmpresa);
    cmbEmpresa->clear();
    SClientDataSet &list = *m_cdsListaEmpresas;
    list.Close();
    list.Open();
    for (list.First(); !list.Eof(); list.Next())
        cmbEmpresa->addItem(list.FieldByName(QStringLiteral("COD_EMPR")).AsString());
    list.Close();

    // The host's company is shown selected, as the host left it in the application object.
    bool ok = false;
    // The code is compared as a number written back to text: " 007 " becomes 7 and matches the
    // item "7", but not "70". Text that is not a number selects nothing.
    const int hostCompany = gStParEmp.trimmed().toInt(&ok);
    const int index = ok ? cmbEmpresa->findText(QString::number(hostCompany)) : -1;
    // Qt selects the first item added to an empty combo box, so -1 has to be set explicitly or the
    // first company would appear chosen.
    cmbEmpresa->setCurrentIndex(index);
    if (index >= 0)
        Application()->Tag = hostCompany;
}

void TFrmFormaProcesos::SeleccionarEmpresaInicial()
{
    if (cmbEmpresa->currentIndex() >= 0) {
        try {
            // The virtual call, so a descendant loads its own data for the company too.
            cmbEmpresaChange();
            return;
        } catch (const EAbort &) {
            // A cancellation clears the selection without any message.
            deshacerSeleccion();
            return;
        } catch (...) {
            // Shown once the event loop runs, over the window: the start-up itself may have
            // no one to answer a message box (the batch road).
            const QString mensaje = mensajeDeFallo();
            deshacerSeleccion();
            // The text is captured by value because the exception is gone when the timer fires.
            // With the form as context, the message is dropped if the form is destroyed first.
            QTimer::singleShot(0, this, [mensaje] {
                Application()->MessageBox(mensaje, Application()->Title, MB_OK | MB_ICONERROR);
            });
            return;
        }
    }
    // With no company only the base version runs: it sets Tag to 0 and closes CdsGnEmpre, without
    // calling a descendant's override.
    TFrmFormaProcesos::cmbEmpresaChange();
}

void TFrmFormaProcesos::deshacerSeleccion()
{
    // A company half loaded must not be run: the clerk picks it again.
    {
        const QSignalBlocker block(cmbEmpresa);
        cmbEmpresa->setCurrentIndex(-1);
    }
    // Called by its qualified name so that an override that has just failed is not run again.
    TFrmFormaProcesos::cmbEmpresaChange();
}

void TFrmFormaProcesos::VerificarEmpresa() const
{
    if (EmpresaSeleccionada() < 0)
        throw Exception(QStringLiteral("No hay una empresa seleccionada: elija la empresa en la "
                                       "lista «Empresa» antes de liquidar."));
}

int TFrmFormaProcesos::EmpresaSeleccionada() const
{
    // Callers test for a negative value, so code 0 counts as a selected company.
    if (cmbEmpresa->currentIndex() < 0)
        return -1;
    return cmbEmpresa->currentText().toInt();
}

void TFrmFormaProcesos::cmbEmpresaChange()
{
    // Closed before anything else, so the previous company's row is not left open if there is no
    // selection or the new query fails.
    CdsGnEmpre->Close();
    const int code = EmpresaSeleccionada();
    if (code < 0) {
        Application()->Tag = 0;
        return;
    }
    Application()->Tag = code;
    // The parameter is a 16-bit integer: codes up to 32767 pass unchanged.
    CdsGnEmpre->ParamByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(int16_t(code));
    CdsGnEmpre->Open();
}

void TFrmFormaProcesos::TgAsignarRptPreview(const QList<QObject *> &modules)
{
    // Each call replaces the previous list. The weak pointers do not own the modules and turn null
    // when one is deleted, so readers must check them.
    m_previewModules.clear();
    for (QObject *m : modules)
        m_previewModules.append(m);
}

int TFrmFormaProcesos::ExecRemoteFunction(const QString &name, const QVariantList &params,
                                          QVariantList &results, QString &message)
{
    return DCOMCnction->GetServer()->ExecRemoteFunction(name, params, results, message);
}

void TFrmFormaProcesos::CambiarTamano(int ancho, int alto)
{
    // Negative sizes count as 0, and Qt still applies the widget's minimum size: (-5, 300) asks
    // for 0 by 300.
    resize(qMax(0, ancho), qMax(0, alto));
}

void TFrmFormaProcesos::CambiarAltura(int alto)
{
    resize(width(), qMax(0, alto));
}

// Ignores every message; a descendant overrides it to handle its own.
void TFrmFormaProcesos::WndProc(TMessage &)
{
}

bool TFrmFormaProcesos::event(QEvent *event)
{
    if (event->type() == TMessageEvent::eventType()) {
        try {
            // The cast relies on the type check above, so no other event class may use that type
            // number.
            WndProc(static_cast<TMessageEvent *>(event)->message());
        } catch (...) {
            Application()->HandleException();
        }
        // The message counts as handled even when WndProc failed, as the error has already been
        // shown.
        return true;
    }
    return QWidget::event(event);
}
