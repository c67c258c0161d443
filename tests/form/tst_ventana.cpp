// The window as a clerk meets it: the first run straight after start-up, the demo as
// run-demo.sh opens it, one message for a bad date, the summary as the run's one outcome, the
// window's size on the screen, the grid's columns and Qt's own texts.
#include "formafixture.h"

#include "DFasquelForma.h"
#include "UGnLibre.h"
#include "clientdataset.h"
#include "dbgrid.h"
#include "formatting.h"
#include "frxpreviewform.h"
#include "frxreport.h"
#include "hostbatch.h"
#include "hostsession.h"
#include "hostwindow.h"
#include "idioma.h"
#include "modulehost.h"
#include "sclientdataset.h"
#include "vxfecha.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCommandLineParser>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <vector>

namespace {

const QString kExito = QStringLiteral("Proceso Terminado Exitosamente.");
const QString kConErrores = QStringLiteral("Proceso Terminado con Errores. Ver Detalle.");

class VentanaFasquel : public FormaFasquel
{
protected:
    void SetUp() override
    {
        FormaFasquel::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        forma->AlMostrarVista = [this](TfrxPreviewForm &vista) {
            ++vistas;
            volcado = DtmFasquel->frxRptFasquel->dumpPreparedPages();
            Q_UNUSED(vista);
        };
    }

    // "Todos", then "Preliminar", as the clerk clicks them.
    void todosYCorrer()
    {
        forma->BitBtnTodos->click();
        forma->BitBtnAcepta->click();
    }

    // The companies of the listed contracts.
    QSet<int> empresasListadas() const
    {
        QSet<int> r;
        TDataSet &lista = *DtmFasquel->QryEmpleado;
        for (lista.First(); !lista.Eof(); lista.Next())
            r.insert(lista.FieldByName(QStringLiteral("cod_empr")).AsInteger());
        return r;
    }

    bool huboResumenExitoso() const
    {
        for (const Mostrado &m : mostrados)
            if (m.texto.startsWith(QStringLiteral("Tiempo Total de Liquidación: ")))
                return m.texto.endsWith(kExito);
        return false;
    }

    // A change to the database the window works on, by another connection.
    void enBase(const QString &sql)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("otra"));
            db.setDatabaseName(m_base);
            ASSERT_TRUE(db.open());
            ejecutar(db, sql);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otra"));
    }

    // The batch road on the same form: it answers its summary instead of showing it, and
    // takes the message boxes for the time of its run.
    QVariantMap lote(const QVariantMap &opciones)
    {
        QVariantMap r;
        EXPECT_TRUE(QMetaObject::invokeMethod(forma, "EjecutarLote",
                                              Q_RETURN_ARG(QVariantMap, r),
                                              Q_ARG(QVariantMap, opciones)));
        Application()->setMessageBoxHook([this](const QString &t, const QString &c, int f) {
            mostrados.append({t, c, f});
            return IDOK;
        });
        return r;
    }

    int vistas = 0;
    QString volcado;
};

class EmpresaAjena : public VentanaFasquel
{
protected:
    void prepararSesion() override { gStParEmp = QStringLiteral("77"); }
};

// The host's arguments with which run-demo.sh opens the window: its DEMO=(...) line.
QStringList argumentosDelDemo()
{
    QFile guion(vxtest::sourceDir() + QStringLiteral("/run-demo.sh"));
    if (!guion.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression linea(QStringLiteral("^DEMO=\\((.*)\\)\\s*$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = linea.match(QString::fromUtf8(guion.readAll()));
    return m.hasMatch() ? m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                        : QStringList();
}

// The session as the host reads those arguments, the form loaded for it.
class DemoFasquel : public VentanaFasquel
{
protected:
    void prepararSesion() override
    {
        argumentos = argumentosDelDemo();
        THostSession::addOptions(opciones);
        THostBatch::addOptions(opciones);
        leidas = opciones.parse(QStringList{QStringLiteral("vorbax-host")} + argumentos);
        if (leidas)
            gStParEmp = THostSession::fromCommandLine(opciones).empresa;
    }

    // Whether the host takes these arguments for the batch road, as its main asks.
    bool pidenLote() const
    {
        std::vector<QByteArray> textos{QByteArrayLiteral("vorbax-host")};
        for (const QString &a : argumentos)
            textos.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &t : textos)
            argv.push_back(t.data());
        return THostBatch::requested(int(argv.size()), argv.data());
    }

    QStringList argumentos;
    QCommandLineParser opciones;
    bool leidas = false;
};

} // namespace

// ---- the first run -------------------------------------------------------------------------

TEST_F(VentanaFasquel, TheFirstRunWithoutTouchingTheCompanyIsTheRunOfThatCompany)
{
    // Start-up with host company 1; nothing touched but the date, "Todos" and "Preliminar".
    forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
    todosYCorrer();
    ASSERT_TRUE(huboResumenExitoso()) << mostrados.value(0).texto.toStdString();
    EXPECT_EQ(DtmFasquel->QryEmpleado->RecordCount(), 16);     // company 1's contracts
    EXPECT_EQ(empresasListadas(), QSet<int>{1});
    ASSERT_EQ(vistas, 1);
    const QString primera = volcado;
    EXPECT_GE(primera.indexOf(QStringLiteral("INDUSTRIAS ANDINAS DEL VALLE S.A.S.")), 0);
    EXPECT_GE(primera.indexOf(QStringLiteral("900.123.456-7")), 0);
    EXPECT_EQ(primera.indexOf(QStringLiteral("COMERCIALIZADORA DEL CARIBE")), -1);

    // The same company picked by hand, as the clerk picks it: the same report.
    mostrados.clear();
    const int indice = forma->cmbEmpresa->findText(QStringLiteral("1"));
    forma->cmbEmpresa->setCurrentIndex(indice);
    emit forma->cmbEmpresa->activated(indice);
    forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
    todosYCorrer();
    ASSERT_TRUE(huboResumenExitoso()) << mostrados.value(0).texto.toStdString();
    ASSERT_EQ(vistas, 2);
    EXPECT_TRUE(volcado == primera) << "the two reports differ";
}

TEST_F(EmpresaAjena, AHostCompanyOutOfTheListSelectsNothingAndTheRunRefuses)
{
    EXPECT_EQ(forma->cmbEmpresa->currentIndex(), -1);
    EXPECT_EQ(Application()->Tag, 0);
    EXPECT_FALSE(forma->CdsGnEmpre->Active());
    EXPECT_FALSE(forma->EstadisticasVisibles());
    EXPECT_TRUE(mostrados.isEmpty());

    forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
    todosYCorrer();
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_TRUE(mostrados[0].texto.contains(QStringLiteral("No hay una empresa seleccionada")))
        << mostrados[0].texto.toStdString();
    EXPECT_EQ(mostrados[0].flags & 0xF0, MB_ICONERROR);
    EXPECT_EQ(vistas, 0);
    EXPECT_FALSE(forma->EstadisticasVisibles());
    EXPECT_FALSE(forma->btnErrores->isEnabled());
    EXPECT_TRUE(forma->BitBtnAcepta->isEnabled());
}

// ---- the demo as run-demo.sh opens it -------------------------------------------------------

TEST_F(DemoFasquel, TheWindowAsRunDemoOpensItPrintsTheBatchRoadsReportAtItsFirstRun)
{
    ASSERT_FALSE(argumentos.isEmpty()) << "run-demo.sh has no DEMO=(...) line";
    ASSERT_TRUE(leidas) << opciones.errorText().toStdString();
    EXPECT_FALSE(pidenLote()) << "with a display run-demo.sh opens the window";
    ASSERT_TRUE(opciones.isSet(QStringLiteral("fecha")));
    const QString fecha = opciones.value(QStringLiteral("fecha"));
    // What the host's main does once the form is loaded.
    ASSERT_EQ(THostWindow::setSettlementDate(forma, fecha), QString());
    EXPECT_EQ(forma->EdtFecCesan->text(), fecha);

    // The newcomer touches nothing else.
    todosYCorrer();
    ASSERT_TRUE(huboResumenExitoso()) << mostrados.value(0).texto.toStdString();
    ASSERT_EQ(vistas, 1);
    const QString ventana = volcado;
    // The demo's settlement, not the zeros of a day without data (no severance rows, and a
    // monthly salary of $ 0,00 in every settlement base).
    EXPECT_GE(ventana.indexOf(QStringLiteral("text QRLblValval_pces ")), 0);
    const QStringList bases = ventana.split(QLatin1Char('\n')).filter(
        QRegularExpression(QStringLiteral("^text QRLSueBasiB ")));
    const qsizetype enCero = bases.filter(QStringLiteral("\"$ 0,00\"")).size();
    EXPECT_LT(enCero, bases.size() / 2) << enCero << " of " << bases.size();

    // The README's batch road on the same company and date prints the same report.
    const QVariantMap lote = forma->EjecutarLote({{QStringLiteral("empresa"), gStParEmp},
                                                  {QStringLiteral("fecha"), fecha},
                                                  {QStringLiteral("todos"), true}});
    ASSERT_FALSE(lote.contains(QStringLiteral("error")))
        << lote.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_TRUE(DtmFasquel->frxRptFasquel->dumpPreparedPages() == ventana)
        << "the window's report differs from the batch road's";
}

TEST_F(DemoFasquel, TheHostsDateStaysUntilTheNextCompanyChangeAndABadOneIsRefused)
{
    const QString hoy = DateToStr(Date());
    // The start-up's company change put today's date, as at every company change.
    EXPECT_EQ(forma->EdtFecCesan->text(), hoy);
    for (const QString &mala : {QStringLiteral("31/02/2026"), QStringLiteral("26-12-2026x"),
                                QStringLiteral("zzz"), QString()}) {
        const QString mensaje = THostWindow::setSettlementDate(forma, mala);
        EXPECT_TRUE(mensaje.startsWith(TFrmFasquel::MensajeFechaInvalida()))
            << mala.toStdString() << ": " << mensaje.toStdString();
        EXPECT_EQ(forma->EdtFecCesan->text(), hoy) << mala.toStdString();
    }
    ASSERT_EQ(THostWindow::setSettlementDate(forma, QStringLiteral(" 26/12/2026 ")), QString());
    EXPECT_EQ(forma->EdtFecCesan->text(), QStringLiteral("26/12/2026"));

    const int indice = forma->cmbEmpresa->findText(QStringLiteral("2"));
    ASSERT_GE(indice, 0);
    forma->cmbEmpresa->setCurrentIndex(indice);
    emit forma->cmbEmpresa->activated(indice);
    EXPECT_EQ(forma->EdtFecCesan->text(), hoy);
    EXPECT_FALSE(THostWindow::setSettlementDate(nullptr, QStringLiteral("26/12/2026")).isEmpty());
}

// ---- one message for one bad date ----------------------------------------------------------

TEST_F(VentanaFasquel, OneBadDateGivesOneMessageAndNoRun)
{
    forma->show();
    QApplication::setActiveWindow(forma);
    forma->BitBtnTodos->click();
    struct Caso
    {
        const char *via;
        std::function<void()> correr;
        QString mensaje;
    };
    const Caso casos[] = {
        // The click takes the focus out of the date: the exit check speaks, the run does not
        // start.
        {"Preliminar", [this] { QTest::mouseClick(forma->BitBtnAcepta, Qt::LeftButton); },
         TFrmFasquel::MensajeFechaInvalida()},
        {"Imprimir", [this] { QTest::mouseClick(forma->BitBtnImprimir, Qt::LeftButton); },
         TFrmFasquel::MensajeFechaInvalida()},
        // The menu leaves the focus in the date: the run's date conversion speaks.
        {"menú", [this] { forma->PresentacinPreliminar1->trigger(); },
         QStringLiteral("no es una fecha válida")},
    };
    for (const Caso &c : casos) {
        for (const QString &texto : {QStringLiteral("zzz"), QStringLiteral("31/02/2026")}) {
            const std::string nombre = std::string(c.via) + " " + texto.toStdString();
            mostrados.clear();
            forma->EdtFecCesan->setFocus();
            forma->EdtFecCesan->setText(texto);
            c.correr();
            QApplication::processEvents();
            ASSERT_EQ(mostrados.size(), 1) << nombre;
            EXPECT_TRUE(mostrados[0].texto.contains(c.mensaje))
                << nombre << ": " << mostrados[0].texto.toStdString();
            EXPECT_EQ(vistas, 0) << nombre;
            EXPECT_FALSE(forma->EstadisticasVisibles()) << nombre;
            EXPECT_TRUE(forma->EdtFecCesan->hasFocus()) << nombre;
            EXPECT_EQ(forma->EdtFecCesan->selectedText(), texto) << nombre;
            // Clicked again with the same text: still one message for it.
            mostrados.clear();
            c.correr();
            QApplication::processEvents();
            EXPECT_LE(mostrados.size(), 1) << nombre;
            EXPECT_EQ(vistas, 0) << nombre;
        }
    }

    // A good date typed over it runs.
    mostrados.clear();
    forma->EdtFecCesan->setFocus();
    forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
    QTest::mouseClick(forma->BitBtnAcepta, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(huboResumenExitoso()) << mostrados.value(0).texto.toStdString();
    EXPECT_EQ(vistas, 1);
}

// ---- one run, one outcome ------------------------------------------------------------------

TEST_F(VentanaFasquel, TheWindowsSummaryIsTheRunsOutcomeAsOnTheBatchRoad)
{
    forma->show();
    struct Caso
    {
        const char *nombre;
        QString sql;        // what goes wrong in the data before the run
        QString cierre;
        int icono;
    };
    const Caso casos[] = {
        {"sin fallas", QString(), kExito, MB_ICONINFORMATION},
        // LUZ MARINA's salary base is a text: only the preparation of the report reads it,
        // after the listing went through every employee without a failure.
        {"dato ilegible",
         QStringLiteral("UPDATE NM_BASES SET VAL_BASE = 'x12' WHERE COD_EMPL = 31567890"),
         kConErrores, MB_ICONERROR},
    };
    for (const Caso &c : casos) {
        if (!c.sql.isEmpty())
            enBase(c.sql);
        mostrados.clear();
        vistas = 0;
        forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
        QTest::mouseClick(forma->BitBtnTodos, Qt::LeftButton);
        QTest::mouseClick(forma->BitBtnAcepta, Qt::LeftButton);

        // One message, the summary: no success before it, no second box after it.
        ASSERT_EQ(mostrados.size(), 1) << c.nombre << ": "
                                       << mostrados.value(0).texto.toStdString() << " | "
                                       << mostrados.value(1).texto.toStdString();
        const QStringList ventana = mostrados[0].texto.split(QLatin1Char('\r'));
        ASSERT_EQ(ventana.size(), 3) << c.nombre;
        EXPECT_EQ(ventana[1], QStringLiteral("Registros procesados: 16 de 16")) << c.nombre;
        EXPECT_EQ(ventana[2], c.cierre) << c.nombre;
        EXPECT_EQ(mostrados[0].flags, MB_OK | c.icono) << c.nombre;
        EXPECT_EQ(mostrados[0].titulo, QStringLiteral("Liquidación Definitiva Tervaloma"));
        EXPECT_EQ(forma->btnErrores->isEnabled(), c.icono == MB_ICONERROR) << c.nombre;
        EXPECT_EQ(DtmGnLibre->CdsRptErrores->RecordCount(), c.icono == MB_ICONERROR ? 1 : 0);
        ASSERT_EQ(vistas, 1) << c.nombre;
        EXPECT_EQ(volcado.contains(QStringLiteral("LUZ MARINA")), c.sql.isEmpty()) << c.nombre;

        // The batch road says the same of the same run.
        const QVariantMap r = lote({{"empresa", "1"}, {"fecha", "26/12/2026"}, {"todos", true}});
        ASSERT_FALSE(r.contains("error")) << r.value("error").toString().toStdString();
        EXPECT_EQ(r.value("resumen").toString().split(QLatin1Char('\r')).mid(1), ventana.mid(1))
            << c.nombre;
        EXPECT_EQ(r.value("icono").toInt(), c.icono) << c.nombre;
        EXPECT_EQ(r.value("conErrores").toBool(), c.icono == MB_ICONERROR) << c.nombre;
    }
}

TEST_F(VentanaFasquel, PreparingThePageAgainTellsOfAnEmployeeItLeavesOut)
{
    forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
    todosYCorrer();
    ASSERT_TRUE(huboResumenExitoso());
    ASSERT_FALSE(forma->btnErrores->isEnabled());

    // His data go wrong after the run: "Preparar Página" is no run and has no summary.
    enBase(QStringLiteral("UPDATE NM_BASES SET VAL_BASE = 'x12' WHERE COD_EMPL = 31567890"));
    mostrados.clear();
    forma->PrepararPgina1->trigger();
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_EQ(mostrados[0].texto, QStringLiteral("1 empleado(s) no se incluyeron en el reporte "
                                                 "porque sus datos no se pudieron leer. Ver "
                                                 "Detalle."));
    EXPECT_EQ(mostrados[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(forma->btnErrores->isEnabled());
    EXPECT_EQ(vistas, 2);
    EXPECT_FALSE(volcado.contains(QStringLiteral("LUZ MARINA")));
}

TEST_F(VentanaFasquel, ARunOnADatabaseAnotherProgramHoldsSaysItIsBusy)
{
    forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
    forma->BitBtnTodos->click();
    struct Caso
    {
        const char *cerrojo;
        QStringList sentencias;   // run by the other program, which keeps its lock
    };
    const Caso casos[] = {
        {"SHARED", {QStringLiteral("BEGIN"), QStringLiteral("SELECT COUNT(*) FROM NM_BASES")}},
        {"RESERVED", {QStringLiteral("BEGIN IMMEDIATE")}},
    };
    for (const Caso &c : casos) {
        {
            QSqlDatabase otro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                          QStringLiteral("otro"));
            otro.setDatabaseName(m_base);
            ASSERT_TRUE(otro.open());
            QSqlQuery cerrojo(otro);
            for (const QString &sql : c.sentencias) {
                ASSERT_TRUE(cerrojo.exec(sql)) << c.cerrojo;
                while (cerrojo.next()) {
                }
            }
            mostrados.clear();
            forma->BitBtnAcepta->click();
            cerrojo.finish();
            otro.rollback();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otro"));
        // The run stops at its first write with one message that says what to do.
        ASSERT_EQ(mostrados.size(), 1) << c.cerrojo;
        EXPECT_EQ(mostrados[0].texto,
                  QStringLiteral("Error al Borrar el Detalle del Log de Errores: La base de datos "
                                 "\"%1\" está ocupada (bloqueada por otro programa); intente de "
                                 "nuevo en unos momentos.").arg(m_base))
            << c.cerrojo;
        EXPECT_EQ(mostrados[0].flags & 0xF0, MB_ICONERROR);
        EXPECT_EQ(vistas, 0) << c.cerrojo;
        EXPECT_TRUE(forma->BitBtnAcepta->isEnabled()) << c.cerrojo;
    }
    // The other program done, the same run goes through.
    mostrados.clear();
    forma->BitBtnAcepta->click();
    EXPECT_TRUE(huboResumenExitoso()) << mostrados.value(0).texto.toStdString();
    EXPECT_EQ(vistas, 1);
}

// ---- the window on the screen ---------------------------------------------------------------

TEST(TamanoVentana, TheWindowIsTheClientAreaBoundedByTheScreen)
{
    const QSize cliente(681, 506);
    const QRect pantalla(0, 0, 1280, 800);
    const QRect conPanel(0, 0, 1280, 800 - 32);   // a desktop panel along the bottom
    const QMargins sinMarco;
    const QMargins marco(4, 29, 4, 4);             // a title bar and thin borders
    struct Caso { QSize cliente; QMargins marco; QRect disponible; QSize esperado; };
    const Caso casos[] = {
        {cliente, sinMarco, pantalla, cliente},
        {cliente, marco, conPanel, cliente},
        {cliente, marco, QRect(0, 0, 1366, 768), cliente},
        // What a layout's hint once asked for: cut to what the screen holds with the frame.
        {QSize(1221, 956), marco, conPanel, QSize(1221, 768 - 33)},
        {QSize(1400, 900), marco, pantalla, QSize(1280 - 8, 800 - 33)},
        {cliente, marco, QRect(), cliente},        // no screen known
    };
    for (const Caso &c : casos) {
        const QSize s = THostWindow::sizeOnScreen(c.cliente, c.marco, c.disponible);
        EXPECT_EQ(s, c.esperado) << c.cliente.width() << "x" << c.cliente.height() << " in "
                                 << c.disponible.width() << "x" << c.disponible.height();
    }
}

TEST_F(VentanaFasquel, TheHostWindowOpensAtTheFormsClientAreaWithEverythingInView)
{
    TModuleHost modulo;    // not opened: the form is this test's
    THostWindow ventana(modulo);
    ventana.embed(forma);
    ventana.show();
    QApplication::processEvents();

    const QRect disponible = ventana.screen()->availableGeometry();
    const QSize esperado = THostWindow::sizeOnScreen(QSize(681, 506), QMargins(), disponible);
    EXPECT_EQ(ventana.size(), esperado);
    EXPECT_TRUE(disponible.contains(ventana.frameGeometry()))
        << ventana.frameGeometry().width() << "x" << ventana.frameGeometry().height();
    // Under Xvfb at 1280x800 (the screenshots' screen) the same holds with room to spare.
    EXPECT_EQ(THostWindow::sizeOnScreen(QSize(681, 506), QMargins(), QRect(0, 0, 1280, 800)),
              QSize(681, 506));

    // The form's layout fits its client area: the buttons and the status bar are in view.
    EXPECT_LE(forma->minimumSizeHint().width(), 681);
    EXPECT_LE(forma->minimumSizeHint().height(), 506);
    const QRect dentro = forma->rect();
    for (QWidget *w : {static_cast<QWidget *>(forma->BitBtnAcepta),
                       static_cast<QWidget *>(forma->BitBtnImprimir),
                       static_cast<QWidget *>(forma->btnErrores),
                       static_cast<QWidget *>(forma->BitBtnTodos),
                       static_cast<QWidget *>(forma->Panel3),
                       static_cast<QWidget *>(forma->LblRegistros),
                       static_cast<QWidget *>(forma->EdtFecCesan)}) {
        const QRect r(w->mapTo(forma, QPoint(0, 0)), w->size());
        EXPECT_TRUE(dentro.contains(r)) << w->objectName().toStdString();
    }
    // The statistics page waits for a run; the grid page is what the clerk sees.
    EXPECT_FALSE(forma->EstadisticasVisibles());
    EXPECT_EQ(forma->PgeProceso->currentWidget(), forma->tsGrid);
    ventana.embed(nullptr);
    forma->setParent(nullptr);
}

TEST_F(VentanaFasquel, GridColumnsFitTheirTitlesAndContentsWithinABound)
{
    forma->show();
    forma->BitBtnTodos->click();
    TDBGrid &grid = *forma->dbgrdDBGrdEmpleados;
    ASSERT_EQ(grid.model()->rowCount(), 16);
    const QFontMetrics titulos(grid.horizontalHeader()->font());
    const QFontMetrics celdas(grid.font());
    for (int col = 0; col < grid.model()->columnCount(); ++col) {
        const QString titulo = grid.model()->headerData(col, Qt::Horizontal).toString();
        int ancho = titulos.horizontalAdvance(titulo);
        for (int fila = 0; fila < grid.model()->rowCount(); ++fila)
            ancho = qMax(ancho, celdas.horizontalAdvance(grid.cellText(fila, col)));
        const int columna = grid.columnWidth(col);
        EXPECT_LE(columna, TDBGrid::kMaxColumnWidth) << titulo.toStdString();
        EXPECT_GE(columna, qMin(ancho, TDBGrid::kMaxColumnWidth - 12)) << titulo.toStdString();
    }
    // The titles the fixed width used to cut.
    for (const QString &titulo : {QStringLiteral("Fecha de Antiguedad"),
                                  QStringLiteral("Grupo de Prototipos")}) {
        int col = -1;
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            if (grid.model()->headerData(c, Qt::Horizontal).toString() == titulo)
                col = c;
        ASSERT_GE(col, 0) << titulo.toStdString();
        EXPECT_GT(grid.columnWidth(col), titulos.horizontalAdvance(titulo));
    }
    // The clerk still sets a width of his own.
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    grid.horizontalHeader()->resizeSection(0, 300);
    EXPECT_EQ(grid.columnWidth(0), 300);

    // A list opened while the window is hidden is fitted when the window shows.
    forma->hide();
    forma->BitBtnTodos->click();
    forma->show();
    EXPECT_LT(grid.columnWidth(0), 300);
    EXPECT_GE(grid.columnWidth(0), titulos.horizontalAdvance(
                                       grid.model()->headerData(0, Qt::Horizontal).toString()));
}

// ---- Qt's own texts ------------------------------------------------------------------------

TEST_F(VentanaFasquel, TheCalendarAndQtsOwnTextsSpeakSpanish)
{
    EXPECT_EQ(QLocale().language(), QLocale::Spanish);
    EXPECT_EQ(QLocale().territory(), QLocale::Colombia);
    QCalendarWidget &calendario = *forma->VxFecCesan->Calendar();
    EXPECT_EQ(calendario.locale(), vxidioma::Locale());
    EXPECT_EQ(calendario.locale().monthName(12), QStringLiteral("diciembre"));
    EXPECT_EQ(calendario.locale().dayName(1, QLocale::ShortFormat).left(3),
              QStringLiteral("lun"));

    const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                       + QStringLiteral("/qtbase_es.qm");
    if (!QFileInfo::exists(qm))
        GTEST_SKIP() << "Qt's Spanish translations are not installed (" << qm.toStdString()
                     << ")";
    EXPECT_TRUE(vxidioma::TraduccionesInstaladas());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("Aceptar"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QStringLiteral("Cancelar"));
    // Asked twice, installed once.
    vxidioma::UsarEspanol();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("Aceptar"));
}
