/*
 * Writes prepared pages to a PDF by painting each through the shared page renderer. The input is
 * checked before the writer is set up, then each page sets its own paper size, and a progress
 * dialog may follow along and stop the run. Failures and a cancelled run both end in an
 * EReportError.
 */
#include "frxpdfexport.h"

#include "exceptions.h"
#include "frxpagerenderer.h"
#include "frxpreparedpages.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <memory>

namespace {

// The cast gives null for an application without widgets or when none exists, and a dialog needs
// both widgets and a real display platform.
bool screenAvailable()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance())
           && QGuiApplication::platformName() != QLatin1String("offscreen")
           && QGuiApplication::platformName() != QLatin1String("minimal");
}

// A landscape page of 297x210 mm gives 210x297 here; setting the landscape orientation then turns
// it back. Passing the turned size as well would swap the sides twice.
QPageSize pageSizeOf(const TfrxPreparedPage &page)
{
    // Portrait dimensions; the orientation is set apart.
    const double w = page.landscape ? page.heightMm : page.widthMm;
    const double h = page.landscape ? page.widthMm : page.heightMm;
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

TfrxPDFExport::TfrxPDFExport(const TfrxPDFSettings &settings) : m_settings(settings)
{
}

void TfrxPDFExport::exportTo(const TfrxPreparedPages &pages, const QString &path,
                             const QString &title, QWidget *parent) const
{
    if (pages.isEmpty())
        throw EReportError(QStringLiteral("No hay páginas preparadas para exportar a PDF."));
    if (path.trimmed().isEmpty())
        throw EReportError(QStringLiteral("No se indicó el nombre del archivo PDF."));

    QPdfWriter writer(path);
    // Matches the page pixels, so the renderer needs no scaling.
    writer.setResolution(96);
    writer.setCreator(QStringLiteral("Vorbax"));
    writer.setTitle(title);
    auto setPage = [&](const TfrxPreparedPage &page) {
        writer.setPageSize(pageSizeOf(page));
        writer.setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    };
    // Beginning to paint opens the first page, so its size must be set before that.
    setPage(pages.page(0));

    std::unique_ptr<QProgressDialog> progress;
    if (m_settings.showProgress && screenAvailable()) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Exportando a PDF..."),
                                                     QStringLiteral("Cancelar"), 0,
                                                     pages.count(), parent);
        progress->setWindowModality(Qt::WindowModal);
        // Short exports finish without the dialog appearing.
        progress->setMinimumDuration(500);
    }

    QPainter painter;
    if (!painter.begin(&writer))
        throw EReportError(QStringLiteral("No se pudo crear el archivo PDF \"%1\".").arg(path));
    for (int i = 0; i < pages.count(); ++i) {
        if (i > 0) {
            // The layout takes effect on the page opened next, so it is set before newPage().
            setPage(pages.page(i));
            writer.newPage();
        }
        TfrxPageRenderer::paint(painter, pages.page(i));
        if (progress) {
            // For a modal dialog setValue() also processes events, which lets a click on Cancel
            // arrive.
            progress->setValue(i + 1);
            if (progress->wasCanceled())
                break;
        }
    }
    // Ending the painter finishes the file, and must come before it is removed or measured.
    painter.end();
    if (progress && progress->wasCanceled()) {
        QFile::remove(path);
        throw EReportError(QStringLiteral("Exportación a PDF cancelada."));
    }
    // Catches output that is absent or empty although painting had begun.
    if (!QFileInfo(path).exists() || QFileInfo(path).size() == 0)
        throw EReportError(QStringLiteral("No se pudo escribir el archivo PDF \"%1\".").arg(path));
}
