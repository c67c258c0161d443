/*
 * Carries a report from its definition text to prepared pages, and from those to the screen, a
 * printer or a PDF file. Loading fills the bands, objects and script; PrepareReport runs the
 * engine over them into m_prepared, which the preview and Print then read. Those two prepare on
 * demand through ensurePrepared and otherwise reuse the pages already there, so changed data shows
 * only after the pages are prepared anew. Registered datasets, functions and callbacks are not
 * part of the definition and survive a new load.
 */
#include "frxreport.h"

#include "exceptions.h"
#include "frxdefinitionreader.h"
#include "frxengine.h"
#include "frxpagerenderer.h"
#include "frxpdfexport.h"
#include "frxpreviewform.h"
#include "frxscriptengine.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

TfrxReport::TfrxReport(QObject *parent) : QObject(parent)
{
}

TfrxReport::~TfrxReport() = default;

// Preview options, PDF options and variables are reset here too, so a caller that sets its own
// must do it after loading.
void TfrxReport::clearDefinition()
{
    m_prepared.clear();
    qDeleteAll(m_bands);     // objects go with their bands
    m_bands.clear();
    m_objects.clear();
    m_declaredDataSets.clear();
    m_script.clear();
    m_name.clear();
    m_page = TfrxPageSettings();
    PreviewOptions = TfrxPreviewSettings();
    PDFExport = TfrxPDFSettings();
    Variables.clear();
}

// The content is decoded as UTF-8. A file that cannot be opened throws before anything is cleared,
// so the current definition stays.
void TfrxReport::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("No se puede abrir la definición de reporte \"%1\": %2")
                               .arg(path, file.errorString()));
    LoadFromText(QString::fromUtf8(file.readAll()), path);
}

void TfrxReport::LoadFromResource(const QString &path)
{
    // "reports/a" becomes ":/reports/a"; a path that already starts with ":" is used as it is.
    const QString resource = path.startsWith(QLatin1Char(':')) ? path
                                                                : QStringLiteral(":/") + path;
    if (!QFile::exists(resource))
        throw EReportError(QStringLiteral("No existe el recurso de reporte \"%1\".")
                               .arg(resource));
    LoadFromFile(resource);
}

void TfrxReport::LoadFromText(const QString &text, const QString &origin)
{
    // The old definition goes before the new one is read. Together with the clearing in the catch
    // block, a failed load leaves the report empty, neither half filled nor as it was before.
    clearDefinition();
    m_origin = origin.isEmpty() ? QStringLiteral("(texto)") : origin;
    try {
        TfrxDefinitionReader(*this, m_origin).read(text.toUtf8());
        // Compiling the script now makes a syntax error show at load instead of during
        // preparation.
        TfrxScriptEngine::checkSyntax(m_script);
    } catch (...) {
        clearDefinition();
        throw;
    }
}

// Splits the declaration with one expression: "function Suma(a, b: Integer): Double;" gives the
// name Suma, the parameters a and b and the result type Double. A function without a result type,
// or a procedure with one, is rejected. The parameter list ends at the first ")".
void TfrxReport::AddFunction(const QString &declaration, const QString &category,
                             const QString &description)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(function|procedure)\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(\\(([^)]*)\\))?\\s*"
        "(:\\s*([A-Za-z_][A-Za-z0-9_]*))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(declaration);
    const bool isFunction = m.hasMatch()
                            && m.captured(1).compare(QLatin1String("function"),
                                                     Qt::CaseInsensitive) == 0;
    if (!m.hasMatch() || (isFunction && m.captured(6).isEmpty())
        || (!isFunction && !m.captured(6).isEmpty()))
        throw EReportError(QStringLiteral("Declaración de función de reporte no válida: "
                                          "\"%1\".").arg(declaration));
    TfrxFunctionInfo info;
    info.name = m.captured(2);
    info.declaration = declaration;
    info.category = category;
    info.description = description;
    info.resultType = m.captured(6);
    // "a, b: Integer; const c: String = 'x'" -> a, b, c
    for (const QString &group : m.captured(4).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString names = group.section(QLatin1Char(':'), 0, 0).trimmed();
        names.remove(QRegularExpression(QStringLiteral("^(const|var|out)\\s+"),
                                        QRegularExpression::CaseInsensitiveOption));
        for (const QString &n : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
            info.parameters << n.trimmed();
    }
    // Names are unique in any letter case: registering one again replaces the earlier entry in
    // place.
    for (TfrxFunctionInfo &f : m_functions) {
        if (f.name.compare(info.name, Qt::CaseInsensitive) == 0) {
            f = info;
            return;
        }
    }
    m_functions << info;
}

// The pointer leads into m_functions, so it holds only until the next AddFunction, which may move
// or overwrite the entry.
const TfrxFunctionInfo *TfrxReport::findFunction(const QString &name) const
{
    for (const TfrxFunctionInfo &f : m_functions) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

TfrxComponent *TfrxReport::FindObject(const QString &name) const
{
    return m_objects.value(name, nullptr);
}

// Null both when the name is unknown and when it belongs to an object of another type.
TfrxMemoView *TfrxReport::FindMemo(const QString &name) const
{
    return qobject_cast<TfrxMemoView *>(FindObject(name));
}

TfrxBand *TfrxReport::FindBand(const QString &name) const
{
    return qobject_cast<TfrxBand *>(FindObject(name));
}

void TfrxReport::setDataSet(const QString &name, TfrxDataSet *dataSet)
{
    if (dataSet)
        m_dataSets.insert(name, dataSet);
    else
        m_dataSets.remove(name);
}

TfrxDataSet *TfrxReport::dataSet(const QString &name) const
{
    return m_dataSets.value(name, nullptr);
}

// The old pages are dropped first, so a false result also leaves none behind.
bool TfrxReport::PrepareReport()
{
    m_prepared.clear();
    if (m_bands.isEmpty())
        return false;
    TfrxEngine engine(*this);
    engine.prepare(m_prepared);
    return true;
}

// Existing pages are kept untouched. With none, it prepares now and turns the false of
// PrepareReport into an exception.
void TfrxReport::ensurePrepared()
{
    if (m_prepared.isEmpty() && !PrepareReport())
        throw EReportError(QStringLiteral("No hay una definición de reporte cargada."));
}

TfrxPreviewForm *TfrxReport::createPreview(QWidget *parent)
{
    ensurePrepared();
    auto *form = new TfrxPreviewForm(*this, parent);
    // A modeless form deletes itself on closing. A modal one does not, because ShowPreparedReport
    // deletes it after exec(); other callers of createPreview must then delete it themselves.
    form->setAttribute(Qt::WA_DeleteOnClose, !PreviewOptions.modal);
    return form;
}

void TfrxReport::ShowPreparedReport(QWidget *parent)
{
    TfrxPreviewForm *form = createPreview(parent);
    if (PreviewOptions.modal) {
        form->exec();
        delete form;
    } else {
        form->show();
    }
}

QPageLayout TfrxReport::PageLayout() const
{
    bool landscape = m_page.landscape;
    double width = m_page.paperWidth;
    double height = m_page.paperHeight;
    if (!m_prepared.isEmpty()) {
        const TfrxPreparedPage &first = m_prepared.page(0);
        landscape = first.landscape;
        // QPageLayout wants the portrait size plus an orientation, while a prepared page holds its
        // size as turned. A landscape letter page of 279.4 x 215.9 mm is swapped back to 215.9 x
        // 279.4.
        width = landscape ? first.heightMm : first.widthMm;
        height = landscape ? first.widthMm : first.heightMm;
    }
    return QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(m_page.leftMargin, m_page.topMargin, m_page.rightMargin,
                                 m_page.bottomMargin),
                       QPageLayout::Millimeter);
}

namespace {

// Places a page of the report (in pixels at 96 dpi) on the printer's paper: at its own size
// when the paper is the page's, otherwise scaled to fit and centred.
void placePage(QPainter &painter, const QRectF &paper, const TfrxPreparedPage &page,
               double resolution)
{
    // At 600 dpi the scale is 6.25, so a letter page of 816 x 1056 pixels takes 5100 x 6600 device
    // pixels.
    const double scale = resolution / 96.0;
    const QSizeF own = page.size * scale;
    const double fit = qMin(paper.width() / own.width(), paper.height() / own.height());
    // Within a millimetre either way it is the same paper.
    const double tolerance = resolution / 25.4;
    if (qAbs(own.width() - paper.width()) <= tolerance
        && qAbs(own.height() - paper.height()) <= tolerance) {
        painter.scale(scale, scale);
        return;
    }
    // The smaller ratio wins so that both sides fit. Letter on A4 (210 x 297 mm) scales by about
    // 0.973 to fill the width, leaving about 12.6 mm above and below.
    painter.translate(paper.left() + (paper.width() - own.width() * fit) / 2,
                      paper.top() + (paper.height() - own.height() * fit) / 2);
    painter.scale(scale * fit, scale * fit);
}

} // namespace

bool TfrxReport::Print(QPrinter *printer)
{
    ensurePrepared();
    std::unique_ptr<QPrinter> own;
    if (!printer) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw EReportError(QStringLiteral("No hay una impresora predeterminada disponible."));
        own = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        own->setPageLayout(PageLayout());
        printer = own.get();
    }
    // Makes the painter's origin the paper's corner instead of the margins' corner, which is what
    // placePage computes with.
    printer->setFullPage(true);
    if (printer->docName().isEmpty())
        printer->setDocName(m_name);
    QPainter painter;
    if (!painter.begin(printer))
        throw EReportError(QStringLiteral("No se pudo iniciar la impresión en \"%1\".")
                               .arg(printer->printerName()));
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    // The printer counts pages from 1 and uses 0 for no range. Pages 2 to 4 give from = 1 and to =
    // 4, so indexes 1 to 3 are printed and reported as 1 to 3 of 3. An end past the last page is
    // cut to the page count.
    const int from = printer->fromPage() > 0 ? printer->fromPage() - 1 : 0;
    const int to = printer->toPage() > 0 ? qMin(printer->toPage(), m_prepared.count())
                                         : m_prepared.count();
    for (int i = from; i < to; ++i) {
        // Beginning the painter already opened the first sheet, so a new one is needed only
        // between pages.
        if (i > from)
            printer->newPage();
        // placePage changes the transformation; without save and restore the scales would multiply
        // from page to page.
        painter.save();
        placePage(painter, paper, m_prepared.page(i), printer->resolution());
        TfrxPageRenderer::paint(painter, m_prepared.page(i));
        painter.restore();
        if (OnProgress && !OnProgress(TfrxProgressStep::Printing, i - from + 1, to - from)) {
            printer->abort();
            painter.end();
            throw EAbort(QStringLiteral("Impresión cancelada."));
        }
    }
    return painter.end();
}

int TfrxReport::ExportToPDF(const QString &path)
{
    TfrxPDFExport pdf(PDFExport);
    pdf.setBeforeReplace(OnBeforeReplace);
    // Without prepared pages the export gets the report itself and lays pages out as it writes.
    // With them it needs only the pages, so the title and the progress callback are passed
    // separately.
    if (m_prepared.isEmpty())
        return pdf.exportStreaming(*this, path);
    pdf.exportTo(m_prepared, path, m_name, nullptr, OnProgress);
    return m_prepared.count();
}
