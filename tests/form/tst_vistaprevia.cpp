// The run's preview as a clerk meets it: the file name it proposes, and the progress window
// while a long report is prepared, which "Cancelar" stops without leaving the form stuck.
#include "formafixture.h"

#include "frxpreviewform.h"
#include "frxprogresswindow.h"
#include "clientdataset.h"
#include "frxreport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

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
        };
    }

    TfrxReport &reporte() { return *DtmFasquel->frxRptFasquel; }

    int vistas = 0;
    int paginas = 0;
    QString propuesto;
    QString pdf;
    QString estado;
};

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
    reporte().OnProgress = nullptr;
    forma->PrepararPgina1->trigger();
    EXPECT_EQ(vistas, 1);
    EXPECT_GE(paginas, listados);
    EXPECT_TRUE(mostrados.isEmpty());
}
