/*
 * Shows a report's prepared pages in a dialog with zoom, paging, text search, printing, PDF export
 * and page setup. Page, zoom and search actions change a few members and then go through
 * showCurrent(), which brings the controls and the page view into line with them. The form reads
 * the pages from the report each time, so refresh() must follow when they are prepared again. Page
 * indexes count from 0 inside and from 1 on screen.
 */
#include "frxpreviewform.h"

#include "exceptions.h"
#include "frxpreviewpage.h"
#include "frxreport.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

// The report is held by reference and must outlive the form. Starting zoom comes from its preview
// options.
TfrxPreviewForm::TfrxPreviewForm(TfrxReport &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_zoom(report.PreviewOptions.zoom)
{
    setWindowTitle(QStringLiteral("Vista previa"));
    resize(900, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);

    bar->addAction(QStringLiteral("Imprimir"), this, &TfrxPreviewForm::printWithDialog);
    bar->addAction(QStringLiteral("Exportar a PDF"), this, &TfrxPreviewForm::exportWithDialog);
    bar->addAction(QStringLiteral("Configurar página"), this, &TfrxPreviewForm::pageSetup);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Alejar"), this, &TfrxPreviewForm::zoomOut);
    m_zoomLabel = new QLabel(this);
    bar->addWidget(m_zoomLabel);
    bar->addAction(QStringLiteral("Acercar"), this, &TfrxPreviewForm::zoomIn);
    bar->addAction(QStringLiteral("100 %"), this, [this] { setZoom(1.0); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Primera"), this, &TfrxPreviewForm::firstPage);
    bar->addAction(QStringLiteral("Anterior"), this, &TfrxPreviewForm::priorPage);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setMinimum(1);
    bar->addWidget(m_pageBox);
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    bar->addAction(QStringLiteral("Siguiente"), this, &TfrxPreviewForm::nextPage);
    bar->addAction(QStringLiteral("Última"), this, &TfrxPreviewForm::lastPage);
    bar->addSeparator();
    m_findEdit = new QLineEdit(this);
    m_findEdit->setPlaceholderText(QStringLiteral("Buscar texto"));
    m_findEdit->setMaximumWidth(180);
    bar->addWidget(m_findEdit);
    bar->addAction(QStringLiteral("Buscar"), this, &TfrxPreviewForm::findNext);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Cerrar"), this, &QDialog::accept);
    connect(m_findEdit, &QLineEdit::returnPressed, this, &TfrxPreviewForm::findNext);
    // The box counts from 1, so 3 typed by the user means index 2. The comparison skips a redraw
    // when the page is already shown.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_page)
            setPageIndex(v - 1);
    });

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Mid);
    m_view = new TfrxPreviewPage;
    // The view is created without a parent; the scroll area takes ownership here.
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);
    // Comes last because it writes to the view, the page box and both labels.
    refresh();
}

void TfrxPreviewForm::refresh()
{
    m_view->setPages(&m_report.PreparedPages());
    // Positions from an earlier search may not exist in the new pages. Item -1 makes the next
    // search begin at item 0.
    m_findPage = 0;
    m_findItem = -1;
    m_markedItem = -1;
    // Keeps the current page if it still exists, else takes the last one; with no pages the index
    // is 0.
    m_page = qBound(0, m_page, qMax(0, pageCount() - 1));
    showCurrent();
}

int TfrxPreviewForm::pageCount() const
{
    return m_report.PreparedPages().count();
}

void TfrxPreviewForm::showCurrent()
{
    const int n = pageCount();
    // Lowering the maximum can change the box's value by itself. Without the block, that signal
    // would call setPageIndex() and come back here in the middle of the update.
    m_pageBox->blockSignals(true);
    m_pageBox->setMaximum(qMax(1, n));
    m_pageBox->setValue(m_page + 1);
    m_pageBox->blockSignals(false);
    m_pageLabel->setText(QStringLiteral(" de %1 ").arg(n));
    m_zoomLabel->setText(QStringLiteral(" %1 % ").arg(qRound(m_zoom * 100)));
    // The mark belongs to the page of the last hit, so it disappears on other pages and returns
    // when the user goes back.
    m_view->show(m_page, m_zoom, m_findPage == m_page ? m_markedItem : -1);
}

QString TfrxPreviewForm::statusText() const
{
    return QStringLiteral("Página %1 de %2, %3 %").arg(m_page + 1).arg(pageCount())
        .arg(qRound(m_zoom * 100));
}

void TfrxPreviewForm::setZoom(double zoom)
{
    // The limits are 10 % and 800 %: zooming in from 700 % would give 875 % and stops at 800 %.
    m_zoom = qBound(0.1, zoom, 8.0);
    showCurrent();
}

void TfrxPreviewForm::zoomIn()
{
    // The factor mirrors the division in zoomOut(), so one step in and one out returns to the same
    // zoom unless a limit cut it.
    setZoom(m_zoom * 1.25);
}

void TfrxPreviewForm::zoomOut()
{
    setZoom(m_zoom / 1.25);
}

void TfrxPreviewForm::setPageIndex(int index)
{
    if (pageCount() == 0)
        return;
    // Out-of-range requests stop at the nearest end, which lets the page buttons pass index - 1 or
    // + 1 unchecked.
    m_page = qBound(0, index, pageCount() - 1);
    showCurrent();
}

void TfrxPreviewForm::firstPage() { setPageIndex(0); }
void TfrxPreviewForm::priorPage() { setPageIndex(m_page - 1); }
void TfrxPreviewForm::nextPage() { setPageIndex(m_page + 1); }
void TfrxPreviewForm::lastPage() { setPageIndex(pageCount() - 1); }

// Repeated calls with the same text step from hit to hit. After a hit on page index 2, item 5, the
// next call starts at page 2, item 6, even if the user has paged elsewhere meanwhile.
bool TfrxPreviewForm::findText(const QString &text)
{
    // A new text starts at the top of the visible page. This comparison minds case although the
    // search does not, so retyping in another case starts over.
    if (text != m_findText) {
        m_findText = text;
        m_findPage = m_page;
        m_findItem = -1;
    }
    int page = 0, item = 0;
    if (!m_report.PreparedPages().find(text, m_findPage, m_findItem + 1, page, item)) {
        // The stored position stays at the last hit, so asking again fails again rather than
        // wrapping round.
        m_markedItem = -1;
        showCurrent();
        return false;
    }
    m_findPage = page;
    m_findItem = item;
    m_markedItem = item;
    m_page = page;
    showCurrent();
    return true;
}

void TfrxPreviewForm::findNext()
{
    const QString text = m_findEdit->text();
    if (text.isEmpty())
        return;
    if (!findText(text))
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("No se encontró el texto \"%1\".").arg(text));
}

// Errors pass through to the caller here and in printTo(); the versions with a dialog catch and
// show them.
void TfrxPreviewForm::exportToPdf(const QString &path)
{
    m_report.ExportToPDF(path);
}

void TfrxPreviewForm::printTo(QPrinter &printer)
{
    m_report.Print(&printer);
}

void TfrxPreviewForm::reportError(const QString &message)
{
    QMessageBox::critical(this, windowTitle(), message);
}

void TfrxPreviewForm::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // The range needs at least one page, even when nothing is prepared.
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        printTo(printer);
    } catch (const Exception &e) {
        reportError(e.Message());
    }
}

void TfrxPreviewForm::exportWithDialog()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar a PDF"),
                                                      m_report.name() + QStringLiteral(".pdf"),
                                                      QStringLiteral("Archivos PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    try {
        exportToPdf(path);
    } catch (const Exception &e) {
        reportError(e.Message());
    }
}

void TfrxPreviewForm::pageSetup()
{
    // A reference, so the values written below change the report's own settings.
    TfrxPageSettings &s = m_report.PageSettings();
    QPrinter printer;
    // Size and orientation go before the margins, which are checked against the page they belong
    // to.
    printer.setPageSize(QPageSize(QSizeF(s.paperWidth, s.paperHeight), QPageSize::Millimeter));
    printer.setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(s.leftMargin, s.topMargin, s.rightMargin, s.bottomMargin),
                           QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QPageLayout layout = printer.pageLayout();
    // This size does not include the orientation: A4 landscape gives 210 by 297, and the separate
    // flag records the turn.
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    s.paperWidth = size.width();
    s.paperHeight = size.height();
    s.landscape = layout.orientation() == QPageLayout::Landscape;
    s.leftMargin = m.left();
    s.topMargin = m.top();
    s.rightMargin = m.right();
    s.bottomMargin = m.bottom();
    try {
        // New paper or margins move the bands, so the report is laid out again rather than just
        // redrawn.
        m_report.PrepareReport();
    } catch (const Exception &e) {
        reportError(e.Message());
    }
    // Runs after a failure too, since the page count may have changed either way and the view must
    // match it.
    refresh();
}
