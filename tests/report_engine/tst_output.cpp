/*
 * Checks the orders report once it leaves the engine: as a dump, as a PDF, through a printer and
 * in the preview window. The fixture prepares the two pages before each test, so a test works on
 * pages that already exist unless it clears them first. The PDF tests read the result back with
 * command line tools such as pdftotext and pdftoppm, which must be installed, and judge text,
 * fonts, paper size and rendered pixels. inkShare and inkBox turn a rendered page into numbers
 * that can be held against limits.
 */
#include "exceptions.h"
#include "formatsettings.h"
#include "frxmemorydataset.h"
#include "frxpreviewform.h"
#include "frxpreviewpage.h"
#include "frxreport.h"
#include "reporttestutil.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Share of pixels that are not white.
double inkShare(const QImage &image)
{
    // A null image has no pixels, and the division at the end would be zero by zero.
    if (image.isNull())
        return 0;
    qint64 ink = 0;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        // Grey values from 200 to 255 count as paper, so the faint edges of smoothed letters add
        // nothing.
        for (int x = 0; x < img.width(); ++x)
            ink += qGray(line[x]) < 200;
    }
    return double(ink) / (double(img.width()) * img.height());
}

// The smallest rectangle that holds every pixel that is not white, in shares of the image.
QRectF inkBox(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    // The box starts inside out, so the first ink pixel sets all four sides. If there is none,
    // right stays at -1 and the result is an empty rectangle.
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qGray(line[x]) >= 200)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (right < 0)
        return QRectF();
    // Right and bottom are the last ink pixels themselves, hence the + 1. Ink in columns 10 to 19
    // of an image 100 pixels wide gives left 0.1 and width 0.1.
    return QRectF(double(left) / img.width(), double(top) / img.height(),
                  double(right + 1 - left) / img.width(), double(bottom + 1 - top) / img.height());
}

// The orders report over three clients and two pages' worth of orders, with an HTML memo.
class OutputReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetFormatSettings();
        // Client 2 gets 60 orders and the other two get 2 each; these 64 rows are what fills the
        // second page.
        rpttest::setUpOrders(report, clientes, pedidos, [](int cod) { return cod == 2 ? 60 : 2; });
        report.FindMemo(QStringLiteral("MemoPedidosDe"))->setText(
            QStringLiteral("Pedidos de <b>cliente</b> <i>activo</i>"));
        // The style is copied, changed and set again as a whole, which keeps the memo's other
        // settings. Both text and style must be in place before PrepareReport lays the pages out.
        TfrxTextStyle style = *report.FindMemo(QStringLiteral("MemoPedidosDe"))->style();
        style.html = true;
        report.FindMemo(QStringLiteral("MemoPedidosDe"))->setStyle(style);
        ASSERT_TRUE(report.PrepareReport());
    }

    TfrxReport report;
    TfrxMemoryDataSet clientes{QStringLiteral("Clientes"), {"COD", "NOMBRE", "CIUDAD"}};
    TfrxMemoryDataSet pedidos{QStringLiteral("Pedidos"), {"COD_CLIE", "NUMERO", "VALOR"}};
};

} // namespace

TEST_F(OutputReport, DumpMatchesTheGoldenFile)
{
    // A wrong page count ends the test here, before expectGolden could write a missing golden file
    // from a wrong layout.
    ASSERT_EQ(report.PreparedPages().count(), 2);
    rpttest::expectGolden(QStringLiteral("pedidos.dump"), report.dumpPreparedPages());
}

TEST_F(OutputReport, PdfHoldsTheTextsWithEmbeddedFontsAndDrawsThePages)
{
    const QString dir = vxtest::scratchDir(QStringLiteral("report_pdf"));
    const QString pdf = dir + QStringLiteral("/pedidos.pdf");
    report.ExportToPDF(pdf);
    ASSERT_TRUE(QFile::exists(pdf));

    int rc = 0;
    // The final dash sends the text to standard output, which is what run returns.
    const QString text = rpttest::run(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &rc);
    ASSERT_EQ(rc, 0);
    for (const char *fixed : {"LISTADO DE PEDIDOS", "Página 1 de 2", "Página 2 de 2",
                              "Ciudad: Bogotá", "Fin de Cali con Carla", "Vorbax by Quillet",
                              "Pedidos de cliente activo"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(fixed))) << fixed;
    EXPECT_FALSE(text.contains(QStringLiteral("<b>")));   // tags honoured, not printed

    const QString info = rpttest::run(QStringLiteral("pdfinfo"), {pdf}, &rc);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
    // Letter is 8.5 x 11 inches, and at 72 points per inch that is 612 x 792.
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts")));   // letter

    const QString fonts = rpttest::run(QStringLiteral("pdffonts"), {pdf}, &rc);
    ASSERT_EQ(rc, 0);
    // The first two lines are the column titles and the dashes under them.
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty()) << fonts.toStdString();
    bool bold = false, italic = false;
    for (const QString &line : lines) {
        // name type encoding emb sub uni object ID
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        ASSERT_GE(cols.size(), 7) << line.toStdString();
        // The columns are counted from the end because the font type may hold a space, as in "CID
        // TrueType". The object ID takes the last two words, with uni, sub and emb before them, so
        // emb is fifth from the end: index 4 of 9 words.
        EXPECT_EQ(cols.at(cols.size() - 5), QStringLiteral("yes")) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("LiberationSans"))) << line.toStdString();
        bold |= line.contains(QStringLiteral("Bold"));
        italic |= line.contains(QStringLiteral("Italic"));
    }
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);

    const QString prefix = dir + QStringLiteral("/pagina");
    rpttest::run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                              QStringLiteral("50"), QStringLiteral("-f"),
                                              QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), pdf, prefix}, &rc);
    ASSERT_EQ(rc, 0);
    // The tool adds a page number to the prefix, so the file is found by pattern instead of by a
    // fixed name.
    const QStringList png = QDir(dir).entryList({QStringLiteral("pagina*.png")});
    ASSERT_EQ(png.size(), 1);
    const QImage page(dir + QLatin1Char('/') + png.first());
    // At 50 dots per inch Letter becomes 8.5 x 50 = 425 by 11 x 50 = 550 pixels.
    EXPECT_EQ(page.size(), QSize(425, 550));
    EXPECT_GT(inkShare(page), 0.005);
}

TEST_F(OutputReport, PdfExportFailuresAreReported)
{
    // Two ways to fail: a folder that does not exist, and no file name at all.
    EXPECT_THROW(report.ExportToPDF(QStringLiteral("/no/existe/carpeta/x.pdf")), EReportError);
    EXPECT_THROW(report.ExportToPDF(QString()), EReportError);
}

TEST_F(OutputReport, PrintsThroughAPrinter)
{
    const QString pdf = vxtest::scratchDir(QStringLiteral("report_print"))
                        + QStringLiteral("/impreso.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // With a PDF file as its output the printer needs no device, and the file shows what was
    // printed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(report.Print(&printer));
    int rc = 0;
    const QString text = rpttest::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")},
                                      &rc);
    EXPECT_TRUE(text.contains(QStringLiteral("LISTADO DE PEDIDOS")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página 2 de 2")));
    // The call without a printer is tried only where no default printer exists; elsewhere it could
    // put a real job in the queue.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // With no printer, printing says so instead of pretending it printed.
        EXPECT_THROW(report.Print(), EReportError);
    }
}

TEST_F(OutputReport, APrinterKeepsItsPaperAndThePageIsFittedToIt)
{
    // Before the first print the report's own paper: the design's.
    EXPECT_EQ(report.PageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(report.PageLayout().orientation(), QPageLayout::Portrait);
    const QString dir = vxtest::scratchDir(QStringLiteral("report_print_paper"));
    const struct
    {
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        const char *pdfinfo;
    } cases[] = {
        {QPageSize::Letter, QPageLayout::Portrait, "612 x 792 pts (letter)"},
        {QPageSize::A4, QPageLayout::Portrait, "595 x 842 pts (A4)"},
        // Unfitted, the lower third of each page would fall off the paper.
        {QPageSize::A4, QPageLayout::Landscape, "842 x 595 pts (A4)"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString pdf = dir + QStringLiteral("/impreso%1.pdf").arg(++n);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The paper is chosen on the printer before printing, and the checks after Print expect
        // the same size and orientation still there.
        printer.setPageLayout(QPageLayout(QPageSize(c.paper), c.orientation, QMarginsF()));
        ASSERT_TRUE(report.Print(&printer)) << n;
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.paper) << n;
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation) << n;
        int rc = 0;
        const QString info = rpttest::run(QStringLiteral("pdfinfo"), {pdf}, &rc);
        ASSERT_EQ(rc, 0) << n;
        // The tool pads its columns with spaces, so the line is picked by its title and simplified
        // before it is compared.
        const QStringList size =
            info.split(QLatin1Char('\n')).filter(QStringLiteral("Page size:"));
        ASSERT_EQ(size.size(), 1) << n;
        EXPECT_EQ(size.first().simplified(),
                  QStringLiteral("Page size: ") + QString::fromLatin1(c.pdfinfo))
            << n;
        const QString text = rpttest::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")},
                                          &rc);
        EXPECT_TRUE(text.contains(QStringLiteral("LISTADO DE PEDIDOS"))) << n;
        EXPECT_TRUE(text.contains(QStringLiteral("Página 2 de 2"))) << n;

        // The Letter page scaled to fit the paper and centred on it: the ink stays inside.
        const QString prefix = dir + QStringLiteral("/pagina%1").arg(n);
        // The -singlefile option leaves the page number out of the name, so the image is exactly
        // the prefix plus .png.
        rpttest::run(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                      QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix},
                     &rc);
        ASSERT_EQ(rc, 0) << n;
        const QSizeF paper = QPageSize(c.paper).size(QPageSize::Point);
        // QPageSize gives the upright size, so width and height are swapped for landscape.
        const QSizeF sheet = c.orientation == QPageLayout::Landscape ? paper.transposed() : paper;
        // The page shrinks to the tighter side and is not enlarged, hence the limit of 1. On
        // upright A4 the factor is 595 / 612 = 0.97; on landscape A4 it is 595 / 792 = 0.75, which
        // makes the page about 460 points wide on a sheet of 842.
        const double fit = qMin(1.0, qMin(sheet.width() / 612, sheet.height() / 792));
        // The free space is halved on both sides. On landscape A4 the page takes 0.55 of the
        // width, so it starts at about 0.23.
        const QRectF placed((1 - 612 * fit / sheet.width()) / 2,
                            (1 - 792 * fit / sheet.height()) / 2, 612 * fit / sheet.width(),
                            792 * fit / sheet.height());
        const QRectF ink = inkBox(QImage(prefix + QStringLiteral(".png")));
        ASSERT_FALSE(ink.isEmpty()) << n;
        // The margin of 0.01 allows for rounding to whole pixels; at 40 dots per inch it is about
        // three pixels across an upright sheet.
        EXPECT_TRUE(placed.adjusted(-0.01, -0.01, 0.01, 0.01).contains(ink))
            << n << " ink " << ink.left() << "," << ink.top() << " " << ink.width() << "x"
            << ink.height() << " placed " << placed.left() << "," << placed.top();
    }
}

TEST_F(OutputReport, PreviewZoomsNavigatesAndFinds)
{
    // The test owns the form, and as a local it is destroyed before the fixture's report that it
    // shows.
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    form->show();
    EXPECT_DOUBLE_EQ(form->zoom(), 1.0);
    EXPECT_EQ(form->pageCount(), 2);
    EXPECT_EQ(form->pageIndex(), 0);
    // Zoom 1 means 96 pixels per inch: 8.5 x 96 = 816 and 11 x 96 = 1056.
    EXPECT_EQ(form->pageView()->sizeHint(), QSize(816, 1056));
    form->zoomIn();
    EXPECT_GT(form->zoom(), 1.0);
    EXPECT_GT(form->pageView()->sizeHint().width(), 816);
    form->setZoom(1.0);
    form->zoomOut();
    EXPECT_LT(form->zoom(), 1.0);
    // A zoom beyond the range is not refused but cut to the upper limit of 8.
    form->setZoom(100);
    EXPECT_DOUBLE_EQ(form->zoom(), 8.0);
    form->setZoom(1.0);

    form->nextPage();
    EXPECT_EQ(form->pageIndex(), 1);
    form->nextPage();
    EXPECT_EQ(form->pageIndex(), 1);   // stays on the last page
    form->firstPage();
    form->priorPage();
    EXPECT_EQ(form->pageIndex(), 0);
    form->lastPage();
    EXPECT_EQ(form->statusText(), QStringLiteral("Página 2 de 2, 100 %"));

    // Find walks the hits in page order, then goes round to the first page again.
    form->firstPage();
    // The search includes the current page and ignores case: "página" finds the "Página" on page 1
    // first, without moving.
    ASSERT_TRUE(form->findText(QStringLiteral("página")));
    EXPECT_EQ(form->pageIndex(), 0);
    ASSERT_TRUE(form->findText(QStringLiteral("página")));
    EXPECT_EQ(form->pageIndex(), 1);
    ASSERT_TRUE(form->findText(QStringLiteral("página")));
    EXPECT_EQ(form->pageIndex(), 0);
    // Text found nowhere gives false, so going round does not search for ever.
    EXPECT_FALSE(form->findText(QStringLiteral("no aparece")));

    form->firstPage();
    const QImage shot = form->pageView()->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(816, 1056));
    EXPECT_GT(inkShare(shot), 0.005);
    shot.save(vxtest::scratchDir(QStringLiteral("report_preview")) + QStringLiteral("/p1.png"));
}

TEST_F(OutputReport, StreamingExportDrawsWhatTheKeptPagesDraw)
{
    // Rich text, two pages and the page count: the same file either way.
    const QString dir = vxtest::scratchDir(QStringLiteral("report_stream"));
    const QString kept = dir + QStringLiteral("/guardadas.pdf");
    const QString streamed = dir + QStringLiteral("/flujo.pdf");
    // SetUp has prepared the pages, so the first export paints the kept ones. Once they are
    // cleared, the second has to lay them out again while it writes.
    ASSERT_EQ(report.ExportToPDF(kept), 2);
    report.ClearPreparedPages();
    ASSERT_EQ(report.ExportToPDF(streamed), 2);
    EXPECT_TRUE(report.PreparedPages().isEmpty());

    int rc = 0;
    const QString a = rpttest::run(QStringLiteral("pdftotext"), {kept, QStringLiteral("-")}, &rc);
    const QString b = rpttest::run(QStringLiteral("pdftotext"), {streamed, QStringLiteral("-")},
                                   &rc);
    // Equal texts alone would also pass if both were empty, so one known text is checked as well.
    EXPECT_TRUE(a.contains(QStringLiteral("Página 2 de 2")));
    EXPECT_EQ(a, b);
    // Each PDF's own path serves as the prefix, which gives names such as guardadas.pdf-1.png.
    for (const QString &pdf : {kept, streamed})
        rpttest::run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                  QStringLiteral("50"), pdf, pdf}, &rc);
    for (const char *page : {"-1.png", "-2.png"}) {
        const QImage x(kept + QLatin1String(page));
        const QImage y(streamed + QLatin1String(page));
        // Two images that failed to load would compare as equal, so loading is checked first.
        ASSERT_FALSE(x.isNull()) << page;
        EXPECT_TRUE(x == y) << page;
    }
}
