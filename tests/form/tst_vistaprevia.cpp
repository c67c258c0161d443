// The run's preview as a clerk meets it: the file name it proposes, the progress window
// while a long report is prepared, which "Cancelar" stops without leaving the form stuck,
// and printing through Qt's print dialog to a file.
#include "formafixture.h"

#include "frxpreviewform.h"
#include "frxprogresswindow.h"
#include "clientdataset.h"
#include "dbgrid.h"
#include "frxreport.h"
#include "sclientdataset.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <functional>

namespace {

class VistaFasquel : public FormaFasquel
{
protected:
    void SetUp() override
    {
        FormaFasquel::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        forma->cmbEmpresa->setCurrentIndex(forma->cmbEmpresa->findText(QStringLiteral("1")));
        forma->cmbEmpresaChange();
        forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
        forma->AlMostrarVista = [this](TfrxPreviewForm &vista) {
            ++vistas;
            paginas = vista.pageCount();
            propuesto = vista.proposedFileName(QStringLiteral("pdf"));
            if (!pdf.isEmpty()) {
                vista.exportToPdf(pdf);
                estado = vista.statusMessage();
            }
            if (enLaVista)
                enLaVista(vista);
        };
    }

    TfrxReport &reporte() { return *DtmFasquel->frxRptFasquel; }

    int vistas = 0;
    int paginas = 0;
    QString propuesto;
    QString pdf;
    QString estado;
    std::function<void(TfrxPreviewForm &)> enLaVista;
};

// Acts once on each window as it shows (the print dialog and the dialogs it opens), while
// they run their own message loops. What it does to them must be queued: a dialog opened
// from inside the handler would stop it.
class AlAparecer
{
public:
    explicit AlAparecer(std::function<void(QWidget &)> accion) : m_accion(std::move(accion))
    {
        m_reloj.setInterval(20);
        QObject::connect(&m_reloj, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || m_vistas.contains(w))
                    continue;
                m_vistas.insert(w);
                m_accion(*w);
            }
        });
        m_reloj.start();
    }

private:
    std::function<void(QWidget &)> m_accion;
    QTimer m_reloj;
    QSet<QWidget *> m_vistas;
};

void pulsar(QAbstractButton *boton)
{
    ASSERT_NE(boton, nullptr);
    QMetaObject::invokeMethod(boton, &QAbstractButton::click, Qt::QueuedConnection);
}

// "Page size: 612 x 792 pts (letter)" of pdfinfo; empty without it.
QString tamanoPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000))
        return QString();
    for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (l.startsWith(QStringLiteral("Page size:")))
            return l.mid(10).simplified();
    return QString();
}

} // namespace

TEST_F(VistaFasquel, TheExportProposesTheCompanyAndTheDateAndConfirmsIt)
{
    pdf = vxtest::scratchDir(QStringLiteral("vista_fasquel")) + QStringLiteral("/l.pdf");
    seleccionarTres();
    forma->BitBtnProceso();
    ASSERT_EQ(vistas, 1);
    EXPECT_EQ(propuesto,
              QStringLiteral("Liquidación INDUSTRIAS ANDINAS DEL VALLE S.A.S. 26-12-2026.pdf"));
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_TRUE(estado.startsWith(QStringLiteral("Reporte exportado a"))) << estado.toStdString();

    // Another date, another name.
    forma->EdtFecCesan->setText(QStringLiteral("15/01/2027"));
    forma->BitBtnProceso();
    ASSERT_EQ(vistas, 2);
    EXPECT_TRUE(propuesto.endsWith(QStringLiteral(" 15-01-2027.pdf"))) << propuesto.toStdString();
}

TEST_F(VistaFasquel, CancelDuringALongPreparationShowsNothingAndLeavesTheFormUsable)
{
    seleccionar({});   // "Todos"
    // The clerk left the grid on a row of his own.
    TDataSet &lista = *DtmFasquel->QryEmpleado;
    lista.setRecNo(3);
    // A slow preparation: every page takes longer than the window waits before it shows.
    int contadas = 0;
    reporte().OnProgress = [&contadas](TfrxProgressStep, int, int) {
        ++contadas;
        QThread::msleep(TfrxProgressWindow::kShowAfterMs + 10);
        return true;
    };
    QString etiqueta;
    bool cursorOcupado = false;
    QTimer cancelar;
    cancelar.setInterval(10);
    QObject::connect(&cancelar, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible()) {
                etiqueta = d->labelText();
                cursorOcupado = QApplication::overrideCursor()
                                && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
                if (auto *b = d->findChild<QAbstractButton *>(); b && b->text() == "Cancelar")
                    b->click();
            }
        }
    });
    cancelar.start();
    forma->BitBtnProceso();
    cancelar.stop();

    EXPECT_TRUE(etiqueta.startsWith(QStringLiteral("Páginas preparadas:")))
        << etiqueta.toStdString();
    EXPECT_TRUE(cursorOcupado);
    // Nothing for the cancel: no summary (it comes once the report is prepared, and would
    // call the run a success), no error box, no preview.
    EXPECT_TRUE(mostrados.isEmpty()) << mostrados.value(0).texto.toStdString();
    EXPECT_FALSE(forma->btnErrores->isEnabled());
    EXPECT_EQ(vistas, 0);
    EXPECT_EQ(reporte().PreparedPages().count(), 0);
    const int listados = DtmFasquel->TblLocal->RecordCount();
    EXPECT_LT(contadas, listados);

    // The form is usable: not busy, its buttons on, the cursor back, and the same list shows
    // in full when asked again.
    EXPECT_FALSE(forma->CorridaEnCurso());
    EXPECT_TRUE(forma->BitBtnAcepta->isEnabled());
    EXPECT_TRUE(forma->cmbEmpresa->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The grid back on the row it was on before the run, not where the preparation stopped.
    EXPECT_EQ(lista.RecNo(), 3);
    EXPECT_EQ(forma->dbgrdDBGrdEmpleados->currentIndex().row(), 2);
    reporte().OnProgress = nullptr;
    forma->PrepararPgina1->trigger();
    EXPECT_EQ(vistas, 1);
    EXPECT_GE(paginas, listados);
    EXPECT_TRUE(mostrados.isEmpty());
    EXPECT_EQ(lista.RecNo(), 3);
}

TEST_F(VistaFasquel, PrintingStartsOnTheReportsPaperKeepsTheClerksChoiceAndNamesTheFile)
{
    seleccionarTres();
    const QString carpeta = vxtest::scratchDir(QStringLiteral("vista_imprimir"));
    struct Impresion
    {
        QPageSize::PageSizeId elegido;    // what the clerk picks in the printer's properties
        QString archivo;
        QPageSize::PageSizeId enElDialogo = QPageSize::Custom;
        QString enPropiedades;
        QString estado;
    };
    // The first print on the report's paper; the second on A4, picked by the clerk; the
    // third opens on that A4 still.
    Impresion impresiones[] = {
        {QPageSize::Letter, carpeta + QStringLiteral("/carta.pdf")},
        {QPageSize::A4, carpeta + QStringLiteral("/a4.pdf")},
        {QPageSize::A4, carpeta + QStringLiteral("/otra.pdf")},
    };
    QPageLayout delReporte;
    QPageLayout antesDelDialogo;
    bool nativa = false;
    enLaVista = [&](TfrxPreviewForm &vista) {
        delReporte = reporte().PageLayout();
        antesDelDialogo = vista.printer().pageLayout();
        nativa = vista.printer().outputFormat() == QPrinter::NativeFormat;
        if (nativa)
            return;
        QAction *imprimir = nullptr;
        for (QAction *a : vista.fileBar()->actions())
            if (a->text() == QStringLiteral("Imprimir"))
                imprimir = a;
        ASSERT_NE(imprimir, nullptr);
        for (Impresion &i : impresiones) {
            AlAparecer clerk([&i](QWidget &w) {
                if (auto *dialogo = qobject_cast<QPrintDialog *>(&w)) {
                    i.enElDialogo = dialogo->printer()->pageLayout().pageSize().id();
                    if (auto *archivo = dialogo->findChild<QLineEdit *>("filename"))
                        archivo->setText(i.archivo);
                    pulsar(dialogo->findChild<QPushButton *>("properties"));
                } else if (w.inherits("QPrintPropertiesDialog")) {
                    auto *papel = w.findChild<QComboBox *>("pageSizeCombo");
                    ASSERT_NE(papel, nullptr);
                    i.enPropiedades = papel->currentText();
                    const int elegido = papel->findText(QPageSize(i.elegido).name());
                    ASSERT_GE(elegido, 0);
                    papel->setCurrentIndex(elegido);
                    auto *botones = w.findChild<QDialogButtonBox *>();
                    ASSERT_NE(botones, nullptr);
                    pulsar(botones->button(QDialogButtonBox::Ok));
                    // Then "Imprimir" of the print dialog, once the properties have closed.
                    auto *impresion = qobject_cast<QDialog *>(w.parentWidget());
                    ASSERT_NE(impresion, nullptr);
                    QMetaObject::invokeMethod(impresion, &QDialog::accept, Qt::QueuedConnection);
                }
            });
            imprimir->trigger();
            i.estado = vista.statusMessage();
        }
    };
    forma->BitBtnProceso();
    ASSERT_EQ(vistas, 1);
    // The report's paper: Letter, portrait, given to the printer before its dialog.
    EXPECT_EQ(delReporte.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(antesDelDialogo.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(antesDelDialogo.orientation(), QPageLayout::Portrait);
    if (nativa)
        GTEST_SKIP() << "a system printer is the default: not printed to a file";

    const struct
    {
        QPageSize::PageSizeId dialogo;
        const char *pdf;
    } esperado[] = {
        {QPageSize::Letter, "612 x 792 pts (letter)"},
        {QPageSize::Letter, "595 x 842 pts (A4)"},
        {QPageSize::A4, "595 x 842 pts (A4)"},
    };
    for (int n = 0; n < 3; ++n) {
        const Impresion &i = impresiones[n];
        EXPECT_EQ(i.enElDialogo, esperado[n].dialogo) << n;
        EXPECT_EQ(i.enPropiedades, QPageSize(esperado[n].dialogo).name()) << n;
        EXPECT_EQ(i.estado, QStringLiteral("Reporte impreso en el archivo \"%1\".")
                                .arg(QDir::toNativeSeparators(i.archivo)))
            << n;
        ASSERT_GT(QFileInfo(i.archivo).size(), 0) << n;
        const QString tamano = tamanoPdf(i.archivo);
        if (!tamano.isEmpty())
            EXPECT_EQ(tamano, QString::fromLatin1(esperado[n].pdf)) << n;
    }
}
