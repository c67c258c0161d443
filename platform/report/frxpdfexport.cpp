/*
 * Exports a report to PDF in two ways. exportTo() paints pages already prepared, in the calling
 * thread, while exportStreaming() passes each page through StreamingSink to a painting thread as
 * the engine lays it out. Both write to a TfrxPDFDocument and report to ExportProgress after each
 * page. A cancel is an exception: it unwinds past the document, whose destructor drops the
 * uncommitted file.
 */
#include "frxpdfexport.h"

#include "exceptions.h"
#include "frxengine.h"
#include "frxpdfdocument.h"
#include "frxpdfpainterthread.h"
#include "frxpreparedpages.h"
#include "frxreport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <memory>

namespace {

bool screenAvailable()
{
    // The progress dialog is a widget and needs a QApplication; the two platforms named here show
    // nothing on a screen.
    return qobject_cast<QApplication *>(QCoreApplication::instance())
           && QGuiApplication::platformName() != QLatin1String("offscreen")
           && QGuiApplication::platformName() != QLatin1String("minimal");
}

// The progress of one export: the caller's callback, or the dialog when there is none.
class ExportProgress
{
public:
    ExportProgress(const TfrxPDFSettings &settings, const TfrxPDFExport::Progress &callback,
                   int total, QWidget *parent)
        : m_callback(callback)
    {
        if (!callback && settings.showProgress && screenAvailable()) {
            m_dialog = std::make_unique<QProgressDialog>(
                QStringLiteral("Exportando a PDF..."), QStringLiteral("Cancelar"), 0, total,
                parent);
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(500);
        }
    }

    // False when the export is to stop.
    bool pageDone(int done, int total)
    {
        if (m_callback && !m_callback(TfrxProgressStep::Exporting, done, total))
            return false;
        if (m_dialog) {
            // On a window-modal dialog setValue() processes events itself, so a click on the
            // cancel button is noticed. With a total of 0 the bar just shows activity and gets no
            // value, so events are processed here.
            if (total > 0)
                m_dialog->setValue(done);
            else
                QCoreApplication::processEvents();
            if (m_dialog->wasCanceled())
                return false;
        }
        return true;
    }

private:
    const TfrxPDFExport::Progress &m_callback;
    std::unique_ptr<QProgressDialog> m_dialog;
};

[[noreturn]] void cancelled()
{
    throw EAbort(QStringLiteral("Exportación a PDF cancelada."));
}

// Hands each page to the painting thread as the engine lays it out.
class StreamingSink : public TfrxPageSink
{
public:
    StreamingSink(TfrxPdfPainterThread &painter, ExportProgress &progress, int total)
        : m_painter(painter), m_progress(progress), m_total(total) {}

    void addPage(const TfrxPreparedPage &page) override
    {
        m_painter.add(page);
        // The exception leaves through the engine's prepare(), which ends the layout at this page.
        if (!m_progress.pageDone(++m_pages, m_total))
            cancelled();
    }

private:
    TfrxPdfPainterThread &m_painter;
    ExportProgress &m_progress;
    int m_total;
    int m_pages = 0;
};

// Keeps nothing: the first pass of a report that prints its page count.
class CountingSink : public TfrxPageSink
{
public:
    void addPage(const TfrxPreparedPage &) override {}
};

} // namespace

TfrxPDFExport::TfrxPDFExport(const TfrxPDFSettings &settings) : m_settings(settings)
{
}

void TfrxPDFExport::exportTo(const TfrxPreparedPages &pages, const QString &path,
                             const QString &title, QWidget *parent,
                             const Progress &progress) const
{
    if (pages.isEmpty())
        throw EReportError(QStringLiteral("No hay páginas preparadas para exportar a PDF."));
    TfrxPDFDocument document(path, title, m_beforeReplace);
    ExportProgress report(m_settings, progress, pages.count(), parent);
    for (int i = 0; i < pages.count(); ++i) {
        document.addPage(pages.page(i));
        if (!report.pageDone(i + 1, pages.count()))
            cancelled();   // the document goes with its temporary file
    }
    document.commit();
}

int TfrxPDFExport::exportStreaming(TfrxReport &report, const QString &path,
                                   QWidget *parent) const
{
    if (report.bands().isEmpty())
        throw EReportError(QStringLiteral("No hay una definición de reporte cargada."));
    // Created before any layout, so a refused path or a missing folder is reported without waiting
    // for the counting pass.
    TfrxPDFDocument document(path, report.name(), m_beforeReplace);
    int total = -1;
    if (TfrxEngine::usesTotalPages(report)) {
        CountingSink counter;
        // A whole layout pass run for its count: if it returns 12, the second pass can print 12 as
        // the total from the first page on.
        total = TfrxEngine(report).prepare(counter);
    }
    // The engine takes -1 as an unknown total, while the progress takes 0 for the same case.
    ExportProgress progress(m_settings, report.OnProgress, qMax(0, total), parent);
    {
        TfrxPdfPainterThread painter(document);   // stopped before the document goes
        StreamingSink sink(painter, progress, qMax(0, total));
        // A new engine, so the page and line counters of the counting pass do not carry over.
        TfrxEngine(report).prepare(sink, total);
        painter.commit();
    }
    return document.pageCount();
}
