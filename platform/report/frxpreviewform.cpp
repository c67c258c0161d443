#include "frxpreviewform.h"

#include "exceptions.h"
#include "frxpagesetupdialog.h"
#include "frxpreparedpages.h"
#include "frxpreparedfile.h"
#include "frxpreviewpage.h"
#include "frxprogresswindow.h"
#include "frxreport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kNoIcon = -1;

// A name every file system takes: no folder separators or reserved characters, no control
// characters, single blanks.
QString safeFileName(const QString &name)
{
    QString s = name;
    static const QRegularExpression reserved(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    s.replace(reserved, QStringLiteral(" "));
    s = s.simplified();
    while (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s.left(120).trimmed();
}

// The text as the page shows it: an HTML text without its tags and entities, its blanks
// collapsed as they are drawn.
QString shownText(const TfrxPrimitive &item)
{
    if (!item.style || !item.style->html)
        return item.text;
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString s = item.text;
    s.replace(lineBreak, QStringLiteral("\n"));
    s.remove(tag);
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s.simplified();
}

bool holds(const TfrxPrimitive &item, const QString &text)
{
    if (item.kind != TfrxPrimitive::Text)
        return false;
    if (item.text.contains(text, Qt::CaseInsensitive))
        return true;
    return item.style && item.style->html
           && shownText(item).contains(text, Qt::CaseInsensitive);
}

// The first text from (page, item) on that holds the text; false when there is none.
bool findIn(const TfrxPreparedPages &pages, const QString &text, int fromPage, int fromItem,
            int &page, int &item)
{
    if (text.isEmpty())
        return false;
    for (int p = qMax(0, fromPage); p < pages.count(); ++p) {
        const QVector<TfrxPrimitive> &items = pages.page(p).items;
        for (int i = p == fromPage ? qMax(0, fromItem) : 0; i < items.size(); ++i) {
            if (holds(items.at(i), text)) {
                page = p;
                item = i;
                return true;
            }
        }
    }
    return false;
}

} // namespace

TfrxPreviewForm::TfrxPreviewForm(TfrxReport &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_zoom(report.PreviewOptions.zoom)
{
    setWindowTitle(QStringLiteral("Vista previa"));
    QSize size(900, 700);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBars();
    layout->addWidget(m_fileBar);
    layout->addWidget(m_pageBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Mid);
    m_view = new TfrxPreviewPage;
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);

    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    m_statusPage = new QLabel(this);
    m_status->addPermanentWidget(m_statusPage);
    layout->addWidget(m_status);
    refresh();
}

TfrxPreviewForm::~TfrxPreviewForm() = default;

QAction *TfrxPreviewForm::addAction(QToolBar *bar, const QString &text, const QString &tip,
                                    int icon, const QString &themeIcon,
                                    void (TfrxPreviewForm::*slot)())
{
    QIcon i = themeIcon.isEmpty() ? QIcon() : QIcon::fromTheme(themeIcon);
    if (i.isNull() && icon != kNoIcon)
        i = style()->standardIcon(QStyle::StandardPixmap(icon), nullptr, this);
    QAction *action = bar->addAction(i, text, this, slot);
    action->setToolTip(tip);
    return action;
}

void TfrxPreviewForm::buildToolBars()
{
    // First row: what is done with the report, with its names beside the icons.
    m_fileBar = new QToolBar(QStringLiteral("Reporte"), this);
    m_fileBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *print = addAction(m_fileBar, QStringLiteral("Imprimir"),
                               QStringLiteral("Imprimir el reporte (Ctrl+P)"), kNoIcon,
                               QStringLiteral("document-print"),
                               &TfrxPreviewForm::printWithDialog);
    print->setShortcut(QKeySequence::Print);
    QAction *open = addAction(m_fileBar, QStringLiteral("Abrir"),
                              QStringLiteral("Abrir un reporte preparado guardado (Ctrl+O)"),
                              QStyle::SP_DialogOpenButton, QString(),
                              &TfrxPreviewForm::openWithDialog);
    open->setShortcut(QKeySequence::Open);
    QAction *save = addAction(m_fileBar, QStringLiteral("Guardar"),
                              QStringLiteral("Guardar el reporte preparado en un archivo "
                                             "(Ctrl+S)"),
                              QStyle::SP_DialogSaveButton, QString(),
                              &TfrxPreviewForm::saveWithDialog);
    save->setShortcut(QKeySequence::Save);
    addAction(m_fileBar, QStringLiteral("Exportar a PDF"),
              QStringLiteral("Exportar el reporte a un archivo PDF"), QStyle::SP_FileIcon,
              QString(), &TfrxPreviewForm::exportWithDialog);
    addAction(m_fileBar, QStringLiteral("Configurar página"),
              QStringLiteral("Papel, orientación y márgenes; el reporte se prepara de nuevo"),
              QStyle::SP_FileDialogDetailedView, QString(), &TfrxPreviewForm::pageSetup);
    auto *spacer = new QWidget(m_fileBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_fileBar->addWidget(spacer);
    QAction *close = m_fileBar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                          QStringLiteral("Cerrar"), this, &QDialog::accept);
    close->setToolTip(QStringLiteral("Cerrar la vista previa"));

    // Second row: pages, zoom and find; the page arrows as icons with their names as tips.
    m_pageBar = new QToolBar(QStringLiteral("Páginas"), this);
    m_pageBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addAction(m_pageBar, QStringLiteral("Primera"), QStringLiteral("Primera página"),
              QStyle::SP_MediaSkipBackward, QString(), &TfrxPreviewForm::firstPage);
    addAction(m_pageBar, QStringLiteral("Anterior"), QStringLiteral("Página anterior"),
              QStyle::SP_MediaSeekBackward, QString(), &TfrxPreviewForm::priorPage);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setMinimum(1);
    m_pageBox->setToolTip(QStringLiteral("Página mostrada"));
    m_pageBar->addWidget(m_pageBox);
    m_pageLabel = new QLabel(this);
    m_pageBar->addWidget(m_pageLabel);
    addAction(m_pageBar, QStringLiteral("Siguiente"), QStringLiteral("Página siguiente"),
              QStyle::SP_MediaSeekForward, QString(), &TfrxPreviewForm::nextPage);
    addAction(m_pageBar, QStringLiteral("Última"), QStringLiteral("Última página"),
              QStyle::SP_MediaSkipForward, QString(), &TfrxPreviewForm::lastPage);
    m_pageBar->addSeparator();

    QAction *out = m_pageBar->addAction(QStringLiteral("−"), this, &TfrxPreviewForm::zoomOut);
    out->setToolTip(QStringLiteral("Alejar"));
    out->setShortcut(QKeySequence::ZoomOut);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->setToolTip(QStringLiteral("Zoom: un porcentaje, el ancho de la página o la "
                                         "página completa"));
    for (int z : {50, 75, 100, 150, 200, 400})
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(z), z / 100.0);
    m_zoomBox->addItem(QStringLiteral("Ancho de página"), -1.0);
    m_zoomBox->addItem(QStringLiteral("Página completa"), -2.0);
    m_zoomBox->setMinimumContentsLength(8);
    m_pageBar->addWidget(m_zoomBox);
    QAction *in = m_pageBar->addAction(QStringLiteral("+"), this, &TfrxPreviewForm::zoomIn);
    in->setToolTip(QStringLiteral("Acercar"));
    in->setShortcut(QKeySequence::ZoomIn);
    connect(m_zoomBox, &QComboBox::activated, this, [this] { zoomFromBox(); });
    connect(m_zoomBox->lineEdit(), &QLineEdit::editingFinished, this,
            &TfrxPreviewForm::zoomFromBox);
    m_pageBar->addSeparator();

    m_findEdit = new QLineEdit(this);
    m_findEdit->setPlaceholderText(QStringLiteral("Buscar texto"));
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMinimumWidth(140);
    m_findEdit->setMaximumWidth(200);
    m_pageBar->addWidget(m_findEdit);
    QAction *find = m_pageBar->addAction(QStringLiteral("Buscar"), this,
                                         &TfrxPreviewForm::findNext);
    find->setToolTip(QStringLiteral("Buscar el texto desde la página mostrada (F3: siguiente)"));
    find->setShortcut(QKeySequence::FindNext);
    // "Buscar" has no standard icon: it keeps its name.
    if (auto *button = m_pageBar->widgetForAction(find))
        static_cast<QToolButton *>(button)->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {out, in}) {
        if (auto *button = m_pageBar->widgetForAction(a))
            static_cast<QToolButton *>(button)->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    auto *focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence::Find);
    connect(focusFind, &QAction::triggered, this, [this] {
        m_findEdit->setFocus();
        m_findEdit->selectAll();
    });
    QDialog::addAction(focusFind);

    connect(m_findEdit, &QLineEdit::returnPressed, this, &TfrxPreviewForm::findNext);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_page)
            setPageIndex(v - 1);
    });
}

void TfrxPreviewForm::refresh()
{
    m_view->setPages(&m_report.PreparedPages());
    m_findPage = -1;
    m_findItem = -1;
    m_markedItem = -1;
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
    m_pageBox->blockSignals(true);
    m_pageBox->setMaximum(qMax(1, n));
    m_pageBox->setValue(m_page + 1);
    m_pageBox->blockSignals(false);
    m_pageLabel->setText(QStringLiteral(" de %1 ").arg(n));
    if (!m_zoomBox->lineEdit()->hasFocus())
        m_zoomBox->setEditText(QStringLiteral("%1 %").arg(qRound(m_zoom * 100)));
    m_statusPage->setText(statusText());
    m_view->show(m_page, m_zoom, m_findPage == m_page ? m_markedItem : -1);
}

QString TfrxPreviewForm::statusText() const
{
    return QStringLiteral("Página %1 de %2, %3 %").arg(m_page + 1).arg(pageCount())
        .arg(qRound(m_zoom * 100));
}

QString TfrxPreviewForm::statusMessage() const
{
    return m_status->currentMessage();
}

void TfrxPreviewForm::showMessage(const QString &message)
{
    m_status->showMessage(message);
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

void TfrxPreviewForm::zoomToPageWidth()
{
    if (pageCount() == 0)
        return;
    const double width = m_report.PreparedPages().page(m_page).size.width();
    const int room = m_scroll->viewport()->width() - m_scroll->verticalScrollBar()->sizeHint()
                                                          .width();
    if (width > 0)
        setZoom(room / width);
}

void TfrxPreviewForm::zoomToWholePage()
{
    if (pageCount() == 0)
        return;
    const QSizeF page = m_report.PreparedPages().page(m_page).size;
    const QSize room = m_scroll->viewport()->size();
    if (page.width() > 0 && page.height() > 0)
        setZoom(qMin(room.width() / page.width(), room.height() / page.height()));
}

void TfrxPreviewForm::zoomFromBox()
{
    const int index = m_zoomBox->findText(m_zoomBox->currentText());
    const double preset = index >= 0 ? m_zoomBox->itemData(index).toDouble() : 0;
    if (preset == -1.0) {
        zoomToPageWidth();
    } else if (preset == -2.0) {
        zoomToWholePage();
    } else {
        QString text = m_zoomBox->currentText();
        text.remove(QLatin1Char('%'));
        bool ok = false;
        const double percent = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'))
                                   .toDouble(&ok);
        if (ok && percent > 0)
            setZoom(percent / 100.0);
    }
    m_zoomBox->setEditText(QStringLiteral("%1 %").arg(qRound(m_zoom * 100)));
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

bool TfrxPreviewForm::findText(const QString &text)
{
    const TfrxPreparedPages &pages = m_report.PreparedPages();
    // Going on from the last hit only while the person still looks at it; a new text or
    // another page on screen starts at the top of the page on screen.
    const bool goOn = text == m_findText && m_findPage == m_page && m_findItem >= 0;
    m_findText = text;
    const int fromPage = goOn ? m_findPage : m_page;
    const int fromItem = goOn ? m_findItem + 1 : 0;
    int page = -1, item = -1;
    bool wrapped = false;
    if (!findIn(pages, text, fromPage, fromItem, page, item)) {
        // Nothing after the start: whatever the first page on holds lies before it.
        wrapped = findIn(pages, text, 0, 0, page, item);
        if (!wrapped) {
            m_findPage = -1;
            m_findItem = -1;
            m_markedItem = -1;
            showCurrent();
            return false;
        }
    }
    m_findPage = page;
    m_findItem = item;
    m_markedItem = item;
    m_page = page;
    showCurrent();
    // The hit in sight, wherever on the page it is.
    const QRectF r = pages.page(page).items.at(item).rect;
    m_scroll->ensureVisible(qRound(r.center().x() * m_zoom), qRound(r.center().y() * m_zoom),
                            qRound(r.width() * m_zoom / 2) + 20,
                            qRound(r.height() * m_zoom / 2) + 40);
    showMessage(wrapped ? QStringLiteral("Se llegó al final del reporte; la búsqueda siguió "
                                         "desde la primera página.")
                        : QString());
    return true;
}

void TfrxPreviewForm::findNext()
{
    const QString text = m_findEdit->text();
    if (text.isEmpty()) {
        m_findEdit->setFocus();
        return;
    }
    if (!findText(text)) {
        showMessage(QStringLiteral("No se encontró el texto \"%1\".").arg(text));
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("No se encontró el texto \"%1\".").arg(text));
    }
}

QString TfrxPreviewForm::proposedFileName(const QString &extension) const
{
    QString base = safeFileName(m_report.ProposedFileName);
    if (base.isEmpty())
        base = safeFileName(m_report.name());
    if (base.isEmpty())
        base = QStringLiteral("Reporte");
    return base + QLatin1Char('.') + extension;
}

QString TfrxPreviewForm::proposedPath(const QString &extension) const
{
    QString folder = m_folder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(proposedFileName(extension));
}

void TfrxPreviewForm::rememberFolder(const QString &path)
{
    m_folder = QFileInfo(path).absolutePath();
}

void TfrxPreviewForm::exportToPdf(const QString &path)
{
    {
        const TfrxProgressWindow progress(m_report, this);
        m_report.ExportToPDF(path);
    }
    showMessage(QStringLiteral("Reporte exportado a \"%1\" (%2 páginas).")
                    .arg(QDir::toNativeSeparators(path)).arg(pageCount()));
}

void TfrxPreviewForm::printTo(QPrinter &printer)
{
    {
        const TfrxProgressWindow progress(m_report, this);
        m_report.Print(&printer);
    }
    const QString file = printer.outputFileName();
    if (!file.isEmpty())
        showMessage(QStringLiteral("Reporte impreso en el archivo \"%1\".")
                        .arg(QDir::toNativeSeparators(file)));
    else if (!printer.printerName().isEmpty())
        showMessage(QStringLiteral("Reporte enviado a la impresora \"%1\".")
                        .arg(printer.printerName()));
    else
        showMessage(QStringLiteral("Reporte enviado a la impresora predeterminada."));
}

QPrinter &TfrxPreviewForm::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialogs show the paper that prints; a choice made in them stays until the report's
    // own paper changes.
    const QPageLayout page = m_report.PageLayout();
    if (!m_printerPage || !(*m_printerPage == page)) {
        m_printer->setPageLayout(page);
        m_printerPage = page;
    }
    return *m_printer;
}

void TfrxPreviewForm::savePrepared(const QString &path)
{
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        TfrxPreparedFile::save(path, m_report.PreparedPages(), m_report.name());
    }
    showMessage(QStringLiteral("Reporte guardado en \"%1\".")
                    .arg(QDir::toNativeSeparators(path)));
}

void TfrxPreviewForm::openPrepared(const QString &path)
{
    TfrxPreparedFile::Contents contents;
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        contents = TfrxPreparedFile::load(path);
    }
    m_report.setPreparedPages(std::move(contents.pages));
    m_page = 0;
    refresh();
    showMessage(QStringLiteral("Reporte abierto de \"%1\" (%2 páginas).")
                    .arg(QDir::toNativeSeparators(path)).arg(pageCount()));
}

void TfrxPreviewForm::reportError(const QString &message)
{
    QMessageBox::critical(this, windowTitle(), message);
}

void TfrxPreviewForm::printWithDialog()
{
    QPrinter &printer = this->printer();
    // The document's name: the file name the dialog proposes for printing to a file.
    printer.setDocName(proposedFileName(QStringLiteral("pdf")));
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        printTo(printer);
    } catch (const EAbort &) {
        showMessage(QStringLiteral("Impresión cancelada."));
    } catch (const Exception &e) {
        reportError(e.Message());
    }
}

void TfrxPreviewForm::exportWithDialog()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar a PDF"),
                                                      proposedPath(QStringLiteral("pdf")),
                                                      QStringLiteral("Archivos PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    rememberFolder(path);
    try {
        exportToPdf(path);
    } catch (const EAbort &) {
        showMessage(QStringLiteral("Exportación cancelada."));
    } catch (const Exception &e) {
        reportError(e.Message());
    }
}

void TfrxPreviewForm::saveWithDialog()
{
    const QString ext = TfrxPreparedFile::extension();
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar reporte"),
                                                proposedPath(ext),
                                                TfrxPreparedFile::fileFilter());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + ext;
    rememberFolder(path);
    try {
        savePrepared(path);
    } catch (const Exception &e) {
        reportError(e.Message());
    }
}

void TfrxPreviewForm::openWithDialog()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Abrir reporte"),
        m_folder.isEmpty() ? QFileInfo(proposedPath(QStringLiteral("x"))).absolutePath()
                           : m_folder,
        TfrxPreparedFile::fileFilter() + QStringLiteral(";;Todos los archivos (*)"));
    if (path.isEmpty())
        return;
    rememberFolder(path);
    try {
        openPrepared(path);
    } catch (const Exception &e) {
        reportError(e.Message());
    }
}

void TfrxPreviewForm::pageSetup()
{
    QPrinter &printer = this->printer();
    std::optional<QPageLayout> chosen;
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        QPageSetupDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            chosen = printer.pageLayout();
    } else {
        // Qt's page setup takes only the system's printers (a PDF printer gets a warning on
        // the terminal and nothing else): this one sets the same page layout.
        TfrxPageSetupDialog dialog(printer.pageLayout(), this);
        if (dialog.exec() == QDialog::Accepted) {
            chosen = dialog.pageLayout();
            printer.setPageLayout(*chosen);
        }
    }
    if (!chosen)
        return;
    TfrxPageSettings &s = m_report.PageSettings();
    const TfrxPageSettings before = s;
    const TfrxPreparedPages shown = m_report.PreparedPages();
    const QSizeF size = chosen->pageSize().size(QPageSize::Millimeter);
    const QMarginsF m = chosen->margins(QPageLayout::Millimeter);
    s.paperWidth = size.width();
    s.paperHeight = size.height();
    s.landscape = chosen->orientation() == QPageLayout::Landscape;
    s.leftMargin = m.left();
    s.topMargin = m.top();
    s.rightMargin = m.right();
    s.bottomMargin = m.bottom();
    try {
        TfrxProgressWindow::prepareReport(m_report, this);
    } catch (const Exception &e) {
        // Cancelled or failed: the pages on screen and their paper stay as they were.
        s = before;
        m_report.setPreparedPages(shown);
        if (dynamic_cast<const EAbort *>(&e))
            showMessage(QStringLiteral("Preparación cancelada; el reporte sigue como estaba."));
        else
            reportError(e.Message());
    }
    refresh();
}
