// The preview window as a person uses it: its tool rows at its own size, find, the saved
// prepared report, the proposed file names, and the progress window of a long step.
#include "archivossesion.h"
#include "exceptions.h"
#include "formatsettings.h"
#include "frxmemorydataset.h"
#include "frxpagesetupdialog.h"
#include "frxpreparedfile.h"
#include "frxpreviewform.h"
#include "frxprogresswindow.h"
#include "frxreport.h"
#include "reporttestutil.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The orders report: client NOMBRE lines, and as many orders per client as asked.
class PreviewReport : public ::testing::Test
{
protected:
    // The lambda reads pedidosPorCliente through this at each call instead of keeping a copy, so a
    // test can change the counts after SetUp and before prepare(). A client missing from the hash
    // gets 2 orders.
    void SetUp() override
    {
        resetFormatSettings();
        rpttest::setUpOrders(report, clientes, pedidos,
                             [this](int cod) { return pedidosPorCliente.value(cod, 2); });
    }

    // ASSERT_TRUE needs a void function and returns from this helper alone; a test whose
    // preparation fails records the failure and still runs its next line.
    void prepare()
    {
        ASSERT_TRUE(report.PrepareReport());
    }

    // Pages (0-based) whose texts hold the text, any case.
    QList<int> pagesWith(const QString &text) const
    {
        QList<int> r;
        const TfrxPreparedPages &pages = report.PreparedPages();
        for (int p = 0; p < pages.count(); ++p) {
            for (const TfrxPrimitive &it : pages.page(p).items) {
                if (it.kind == TfrxPrimitive::Text
                    && it.text.contains(text, Qt::CaseInsensitive)) {
                    // One hit is enough: the break lists a page once however many of its texts
                    // match, and the outer loop keeps the result in page order.
                    r << p;
                    break;
                }
            }
        }
        return r;
    }

    TfrxReport report;
    TfrxMemoryDataSet clientes{QStringLiteral("Clientes"), {"COD", "NOMBRE", "CIUDAD"}};
    TfrxMemoryDataSet pedidos{QStringLiteral("Pedidos"), {"COD_CLIE", "NUMERO", "VALOR"}};
    // Client 2's 150 orders spread the report over several pages. The find tests rest on that:
    // they need at least three pages, "Ana" on the first alone and "Carla" on a single later one.
    QHash<int, int> pedidosPorCliente{{2, 150}};
};

// Only builds the path and creates no file. Tests that reuse a name write over what is there or
// remove it first.
QString scratch(const QString &name)
{
    return vxtest::scratchDir(QStringLiteral("report_preview_form")) + QLatin1Char('/') + name;
}

} // namespace

// ---- tool rows --------------------------------------------------------------------------

TEST_F(PreviewReport, EveryActionIsOnScreenAtTheDefaultSizeWithThousandsOfPages)
{
    // 5,000 pages: the page box and its total are as wide as they get.
    TfrxPreparedPages many;
    TfrxPreparedPage page;
    // The size is in 96ths of an inch and the other two in millimetres, for the same sheet: 8.5 in
    // x 96 = 816 and 8.5 in x 25.4 = 215.9. The page has no items, since only the number of pages
    // matters here.
    page.size = QSizeF(816, 1056);
    page.widthMm = 215.9;
    page.heightMm = 279.4;
    for (int i = 0; i < 5000; ++i)
        many.addPage(page);
    report.setPreparedPages(many);
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    form->show();
    // The tool rows are laid out while events run, so geometry and visibility mean something only
    // after this call.
    QApplication::processEvents();

    QStringList seen;
    // Qt gives the extension button of a tool bar the object name searched for here, and shows
    // that button when the actions do not fit in the row.
    for (QToolBar *bar : {form->fileBar(), form->pageBar()}) {
        // Nothing went to the overflow menu.
        for (QWidget *w : bar->findChildren<QWidget *>(QStringLiteral("qt_toolbar_ext_button")))
            EXPECT_FALSE(w->isVisible()) << bar->windowTitle().toStdString();
        for (QAction *a : bar->actions()) {
            if (a->isSeparator())
                continue;
            QWidget *w = bar->widgetForAction(a);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible()) << a->text().toStdString();
            // The widget is a child of the bar, so its geometry is already in the bar's
            // coordinates and can be compared with the bar's own rect.
            EXPECT_TRUE(bar->rect().contains(w->geometry())) << a->text().toStdString();
            // A bar may itself reach past the window, so the right edge is also mapped to the
            // form's coordinates and held against its width.
            EXPECT_LE(bar->mapTo(form.get(), w->geometry().topRight()).x(), form->width());
            // Actions without a text are checked for their place alone. Those with one must also
            // explain themselves in a tooltip, and are gathered for the list of names below.
            if (!a->text().isEmpty()) {
                seen << a->text();
                EXPECT_FALSE(a->toolTip().isEmpty()) << a->text().toStdString();
            }
        }
    }
    for (const char *name : {"Imprimir", "Abrir", "Guardar", "Exportar a PDF",
                             "Configurar página", "Cerrar", "Primera", "Anterior", "Siguiente",
                             "Última", "Buscar"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(name))) << name;
    // The page arrows show the platform's icons.
    for (QAction *a : form->pageBar()->actions()) {
        if (a->text() == QStringLiteral("Última") || a->text() == QStringLiteral("Primera"))
            EXPECT_FALSE(a->icon().isNull());
    }

    form->lastPage();
    // The status line counts pages from 1, while pageIndex() counts from 0: the last page is index
    // 4999 and reads 5000.
    EXPECT_EQ(form->statusText(), QStringLiteral("Página 5000 de 5000, 100 %"));
    QApplication::processEvents();
    form->grab().save(scratch(QStringLiteral("vista-5000.png")));

    // One zoom text: the zoom box; no label says "100 %" beside it.
    EXPECT_EQ(form->zoomBox()->currentText(), QStringLiteral("100 %"));
    // Each label or button whose text holds a percent sign adds one, as the bool counts as 0 or 1.
    // The zoom box is neither a label nor a button, so its own text is not counted.
    int labels = 0;
    for (QLabel *l : form->pageBar()->findChildren<QLabel *>())
        labels += l->text().contains(QLatin1Char('%'));
    for (QAbstractButton *b : form->pageBar()->findChildren<QAbstractButton *>())
        labels += b->text().contains(QLatin1Char('%'));
    EXPECT_EQ(labels, 0);
    form->zoomIn();
    EXPECT_EQ(form->zoomBox()->currentText(), QStringLiteral("125 %"));
    // setEditText() changes the text without the signal that typing ends with, so editingFinished
    // is raised by hand. The form then reads "80" as a percentage, giving a zoom of 0.8, and
    // writes the text back as "80 %".
    form->zoomBox()->setEditText(QStringLiteral("80"));
    QMetaObject::invokeMethod(form->zoomBox()->lineEdit(), "editingFinished");
    EXPECT_DOUBLE_EQ(form->zoom(), 0.8);
    EXPECT_EQ(form->zoomBox()->currentText(), QStringLiteral("80 %"));
}

// ---- find -------------------------------------------------------------------------------

TEST_F(PreviewReport, FindStartsOnThePageOnScreenGoesOnFromTheHitAndWrapsOnce)
{
    prepare();
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    ASSERT_GE(form->pageCount(), 3);
    const QList<int> ana = pagesWith(QStringLiteral("Ana"));
    const QList<int> carla = pagesWith(QStringLiteral("Carla"));
    // The page numbers expected further down hold only with this layout, so the test stops here if
    // the data or the report design moves these names.
    ASSERT_EQ(ana, QList<int>{0});
    ASSERT_EQ(carla.size(), 1);
    ASSERT_GT(carla.first(), 0);
    const int last = form->pageCount() - 1;

    // A miss first, then a text that is there: found from the page on screen, not from
    // where the miss started.
    form->setPageIndex(last);
    // A miss must leave the page on screen where it was.
    EXPECT_FALSE(form->findText(QStringLiteral("no aparece")));
    EXPECT_EQ(form->pageIndex(), last);
    form->setPageIndex(1);
    ASSERT_TRUE(form->findText(QStringLiteral("LISTADO")));
    EXPECT_EQ(form->pageIndex(), 1);
    // markedItem() is the index of the hit among the items of its page, and -1 when nothing is
    // marked.
    EXPECT_GE(form->markedItem(), 0);
    // An ordinary hit leaves the status line empty; a message appears when the search has gone
    // round the end, as tested below.
    EXPECT_TRUE(form->statusMessage().isEmpty());

    // Continuing walks every page from there on, then goes round once to the first.
    for (int p = 2; p <= last; ++p) {
        // The heading is on each page, so each call moves one page on. With four pages the hits
        // come on 1, 2 and 3, then on 0 with the message, then on 1 again.
        ASSERT_TRUE(form->findText(QStringLiteral("LISTADO")));
        EXPECT_EQ(form->pageIndex(), p);
    }
    ASSERT_TRUE(form->findText(QStringLiteral("LISTADO")));
    EXPECT_EQ(form->pageIndex(), 0);
    EXPECT_TRUE(form->statusMessage().contains(QStringLiteral("primera página")))
        << form->statusMessage().toStdString();
    ASSERT_TRUE(form->findText(QStringLiteral("LISTADO")));
    EXPECT_EQ(form->pageIndex(), 1);

    // A text only before the page on screen is still found, round the end.
    form->setPageIndex(last);
    // The lower-case "ana" also shows that case is ignored, as the name is printed "Ana".
    ASSERT_TRUE(form->findText(QStringLiteral("ana")));
    EXPECT_EQ(form->pageIndex(), 0);
    // The only hit found again is still a hit, not "not found".
    ASSERT_TRUE(form->findText(QStringLiteral("ana")));
    EXPECT_EQ(form->pageIndex(), 0);

    // Moving to another page makes that page the start again.
    form->setPageIndex(carla.first());
    ASSERT_TRUE(form->findText(QStringLiteral("ana")));
    EXPECT_EQ(form->pageIndex(), 0);
    form->setPageIndex(carla.first());
    // The page just set is searched too and not skipped: the hit is on that very page.
    ASSERT_TRUE(form->findText(QStringLiteral("carla")));
    EXPECT_EQ(form->pageIndex(), carla.first());

    EXPECT_FALSE(form->findText(QStringLiteral("no aparece")));
    // A miss also takes away the mark left by the hit before it.
    EXPECT_EQ(form->markedItem(), -1);
}

// Uses a small window at double zoom, so that the page is taller than the part in view and the hit
// can be seen only if findText() moves the scroll bar.
TEST_F(PreviewReport, AHitLowOnThePageIsScrolledIntoSight)
{
    prepare();
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    form->resize(700, 500);
    form->show();
    form->setZoom(2.0);
    // The scroll area works out its new range while events run; the bar must be settled at 0
    // before the search for the later comparison to mean anything.
    QApplication::processEvents();
    auto *scroll = form->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    // "Carla" prints low on its page.
    const QList<int> carla = pagesWith(QStringLiteral("Carla"));
    ASSERT_EQ(carla.size(), 1);
    ASSERT_TRUE(form->findText(QStringLiteral("Carla")));
    // markedItem() counts within the page of the hit, so the item is looked up on the page that
    // pagesWith() found.
    const TfrxPrimitive &hit =
        report.PreparedPages().page(carla.first()).items.at(form->markedItem());
    // Item rectangles are in page units at 100 %, so they are multiplied by the zoom to compare
    // them with the scroll position: a centre at 400 lies at 800 here.
    const int y = qRound(hit.rect.center().y() * 2.0);
    const int top = scroll->verticalScrollBar()->value();
    EXPECT_GE(y, top);
    EXPECT_LE(y, top + scroll->viewport()->height());
}

// With html set, the search sees the text without its tags, with the two spaces as one, &nbsp; as
// a plain space and &amp; as "&". The stored text is searched as well, but separately.
TEST_F(PreviewReport, FindReadsHtmlTextsAsTheyAreShown)
{
    TfrxMemoView *memo = report.FindMemo(QStringLiteral("MemoPedidosDe"));
    memo->setText(QStringLiteral("<b>12</b>  Pedidos de <i>cliente</i>&nbsp;&amp; otros"));
    // The style is copied, changed and then set as a whole, so the change goes through setStyle().
    // It must come before prepare(), which is what turns memos into prepared texts.
    TfrxTextStyle style = *memo->style();
    style.html = true;
    memo->setStyle(style);
    prepare();
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    EXPECT_TRUE(form->findText(QStringLiteral("12 Pedidos de cliente & otros")));
    EXPECT_TRUE(form->findText(QStringLiteral("<i>cliente")));   // the stored text, too
    // This matches neither form: the stored text goes on with "<" after "b>12", and the shown one
    // has no "b>". A search over a mixture of the two would wrongly find it.
    EXPECT_FALSE(form->findText(QStringLiteral("b>12 ")));
}

// Hits on the same page must be told apart by item and not by page alone; otherwise the second
// search would skip the rest of the page or stay on the first hit.
TEST_F(PreviewReport, FindWalksTwoHitsOnOnePage)
{
    // One page, two clients: "Pedidos: 2" is printed under each.
    pedidosPorCliente = {};
    // With the hash empty, both clients fall back to 2 orders, so the same total is printed twice
    // on one page.
    clientes.setRows({{1, "Ana", "Bogotá"}, {2, "Beto", "Bogotá"}});
    prepare();
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    ASSERT_EQ(form->pageCount(), 1);
    ASSERT_TRUE(form->findText(QStringLiteral("Pedidos: 2")));
    const int first = form->markedItem();
    ASSERT_TRUE(form->findText(QStringLiteral("Pedidos: 2")));
    const int second = form->markedItem();
    // The second hit is further on in item order, and the third search goes round to the first one
    // again.
    EXPECT_GT(second, first);
    ASSERT_TRUE(form->findText(QStringLiteral("Pedidos: 2")));
    EXPECT_EQ(form->markedItem(), first);
}

// ---- saved prepared reports -------------------------------------------------------------

namespace {

// Every kind of primitive, a shared style and a picture used twice.
TfrxPreparedPages handMadePages(bool withPicture = true)
{
    // A single style object serves the texts of both pages; the round trip test checks by pointer
    // that reading the file gives one shared object again.
    auto style = std::make_shared<TfrxTextStyle>();
    style->font.name = QStringLiteral("Arial");
    style->font.size = 11;
    style->font.bold = true;
    style->font.color = QColor(10, 20, 30);
    style->align = Qt::AlignRight | Qt::AlignVCenter;
    style->html = true;
    style->fill = QColor(233, 233, 233);
    style->frame.sides = fsLeft | fsBottom;
    style->frame.width = 2;
    style->update();
    // The sides differ and one pixel stands out on a transparent ground, so swapped sides, a moved
    // pixel or lost transparency would show when the images are compared.
    QImage logo(12, 7, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    logo.setPixel(3, 4, qRgba(200, 10, 10, 255));

    TfrxPreparedPages pages;
    for (int p = 0; p < 2; ++p) {
        TfrxPreparedPage page;
        page.size = QSizeF(1056, 816);
        page.widthMm = 279.4;
        page.heightMm = 215.9;
        page.landscape = true;
        TfrxPrimitive text;
        text.kind = TfrxPrimitive::Text;
        text.rect = QRectF(10.5, 20.25, 300, 18);
        text.name = QStringLiteral("Memo1");
        // The text carries markup, a double space, accents, quotes and a line break, and ends with
        // the page number so that the two pages are not alike.
        text.text = QStringLiteral("<b>12</b>  Liquidación ñandú \"comillas\"\n%1").arg(p);
        text.style = style;
        TfrxPrimitive line;
        line.kind = TfrxPrimitive::Line;
        // Built from two points, not from x, y, width and height: a level line from (0, 40) to
        // (700, 40), whose rectangle has height 0. Such an empty rectangle has to survive saving
        // too.
        line.rect = QRectF(QPointF(0, 40), QPointF(700, 40));
        line.color = Qt::blue;
        line.lineWidth = 1.5;
        TfrxPrimitive box;
        box.kind = TfrxPrimitive::Rect;
        box.rect = QRectF(5, 5, 50, 60);
        box.color = Qt::black;
        box.fill = QColor(1, 2, 3);
        TfrxPrimitive picture;
        picture.kind = TfrxPrimitive::Picture;
        picture.name = QStringLiteral("Logo");
        picture.rect = QRectF(0, 0, 64, 64);
        picture.image = logo;
        picture.keepAspect = false;
        page.items << text << line << box;
        // The picture goes last, so the text, line and box keep indexes 0 to 2 with or without it,
        // and the picture is item 3 when present.
        if (withPicture)
            page.items << picture;
        pages.addPage(page);
    }
    return pages;
}

} // namespace

TEST(PreparedFile, RoundTripKeepsEveryPrimitiveStylesAndPictures)
{
    const TfrxPreparedPages pages = handMadePages();
    const TfrxPreparedFile::Contents back = TfrxPreparedFile::fromBytes(
        TfrxPreparedFile::toBytes(pages, QStringLiteral("frxRptFasquel")), QStringLiteral("x"));
    EXPECT_EQ(back.reportName, QStringLiteral("frxRptFasquel"));
    ASSERT_EQ(back.pages.count(), 2);
    EXPECT_EQ(back.pages.dump(), pages.dump());
    const TfrxPrimitive &a = back.pages.page(0).items.at(0);
    const TfrxPrimitive &b = back.pages.page(1).items.at(0);
    EXPECT_EQ(a.style.get(), b.style.get());   // shared again, as prepared pages share it
    // handMadePages() sets font.bold and never qfont, so a bold qfont here shows that the drawing
    // font follows from the stored fields.
    EXPECT_EQ(a.style->qfont.bold(), true);
    EXPECT_EQ(a.style->frame.width, 2.0);
    EXPECT_EQ(a.style->fill, QColor(233, 233, 233));
    const TfrxPrimitive &pic = back.pages.page(1).items.at(3);
    // QImage takes images of different formats as unequal, so the one read back is brought to the
    // format of the original before the pixels are compared.
    EXPECT_EQ(pic.image.convertToFormat(QImage::Format_ARGB32),
              pages.page(1).items.at(3).image);
    EXPECT_FALSE(pic.keepAspect);
    EXPECT_TRUE(back.pages.page(0).landscape);
    EXPECT_EQ(back.pages.page(0).items.at(1).lineWidth, 1.5);
    // The picture is stored once for both pages.
    const QByteArray once = TfrxPreparedFile::toBytes(pages, QString());
    // A file of one page already holds the picture once, so twice its size counts the picture
    // twice. Two pages that share a stored picture must come out smaller than that.
    TfrxPreparedPages onePage;
    onePage.addPage(pages.page(0));
    EXPECT_LT(once.size(), 2 * TfrxPreparedFile::toBytes(onePage, QString()).size());
}

TEST_F(PreviewReport, SaveAndOpenShowTheSameReportWithoutItsData)
{
    prepare();
    const QString path = scratch(QStringLiteral("pedidos.vxr"));
    // Kept as the reference, because the next prepare() replaces the pages held by the report.
    const QString prepared = report.dumpPreparedPages();
    {
        std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
        form->savePrepared(path);
        EXPECT_TRUE(form->statusMessage().contains(QStringLiteral("guardado")));
    }
    // Another preview, of other data: opening the file shows the saved pages.
    clientes.setRows({{9, "Zoe", "Pasto"}});
    prepare();
    // Without this check, the equality after opening could hold even if openPrepared() did
    // nothing.
    ASSERT_NE(report.dumpPreparedPages(), prepared);
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    form->show();
    form->openPrepared(path);
    // Opening replaces the prepared pages of the report itself, not just what the form shows, so
    // both are checked.
    EXPECT_EQ(report.dumpPreparedPages(), prepared);
    EXPECT_EQ(form->pageCount(), report.PreparedPages().count());
    EXPECT_EQ(form->pageIndex(), 0);
    EXPECT_TRUE(form->statusMessage().contains(QStringLiteral("abierto")));
    // "Carla" is not in the new data, whose one client is "Zoe", so this text can only come from
    // the file.
    ASSERT_TRUE(form->findText(QStringLiteral("Carla")));
    // What was opened prints and exports as prepared pages do.
    const QString pdf = scratch(QStringLiteral("abierto.pdf"));
    form->exportToPdf(pdf);
    // The size is 0 for a file that does not exist, so this covers both a missing file and a
    // nearly empty one.
    EXPECT_GT(QFile(pdf).size(), 1000);
}

// "Guardar" refuses what the PDF export refuses: a file of the session or something that is
// no file keeps what it held.
TEST_F(PreviewReport, SaveRefusesAFileOfTheSessionAndWhatIsNoFile)
{
    prepare();
    const QString database = scratch(QStringLiteral("guardar-sesion.sqlite"));
    const QString fifo = scratch(QStringLiteral("guardar-tuberia.vxr"));
    const QByteArray old("datos de la sesión");
    {
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // mkfifo() fails when the path exists, so a fifo left by an earlier run is removed first.
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // From here on the path counts as a file of the session, which save() must refuse. The fifo
    // needs no such call: not being a regular file is reason enough.
    vxarchivos::ProtegerBaseDeDatos(database);
    for (const QString &target : {database, fifo}) {
        SCOPED_TRACE(target.toStdString());
        // A try block instead of EXPECT_THROW, because the wording is checked as well. The fifo
        // must be refused before it is opened: opening one for writing waits until somebody reads,
        // and nobody does here.
        try {
            TfrxPreparedFile::save(target, report.PreparedPages(), QString());
            ADD_FAILURE() << "no se rechazó";
        } catch (const EReportError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se guarda el reporte en «")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("Elija otro archivo.")));
        }
    }
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // A save that had put a regular file in place of the fifo would make this true.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

namespace {

// Puts a valid header before any payload: 8 bytes of magic, 4 of version, 8 of payload length and
// 32 of SHA-256, with both numbers big-endian. These 52 bytes are what mid(52) drops elsewhere.
// The checksum covers the payload alone, so a changed version still leaves it right.
QByteArray withHeader(const QByteArray &payload, quint32 version = TfrxPreparedFile::kVersion)
{
    // The length is given explicitly so that exactly eight bytes are taken, the last one being the
    // 0x1A.
    QByteArray out("VXRPREP\x1A", 8);
    char n[8];
    qToBigEndian<quint32>(version, n);
    // The buffer has room for the 8-byte length; the version fills only its first 4 bytes, so just
    // those are appended.
    out.append(n, 4);
    qToBigEndian<quint64>(quint64(payload.size()), n);
    out.append(n, 8);
    out += QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
    return out + payload;
}

} // namespace

TEST_F(PreviewReport, ADamagedOrForeignFileGetsAMessageAndChangesNothing)
{
    prepare();
    const QByteArray good = TfrxPreparedFile::toBytes(report.PreparedPages(), report.name());
    QByteArray flipped = good;
    // XOR with 0x40 turns over exactly one bit of the middle byte and keeps the length, so the
    // size alone cannot give the damage away.
    flipped[good.size() / 2] = char(flipped.at(good.size() / 2) ^ 0x40);
    // A payload that passes the checksum but claims two billion pictures.
    QDataStream::Version v = QDataStream::Qt_6_0;
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        out.setVersion(v);
        // The report name comes first and then the number of pictures, with nothing after it. A
        // reader that reserved room by that number would ask for two billion entries.
        out << QStringLiteral("x") << qint32(2000000000);
    }
    // The name labels a failure, and message is a fragment the error text must contain.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    // Three answers are told apart. Bytes without the magic are no prepared report; the right
    // magic with broken contents is damage; version 2 is newer than this reader, while 0 is
    // damage. Cutting 10 bytes or adding one leaves a length in the header that no longer agrees
    // with what follows it.
    const std::vector<Case> cases = {
        {"empty", QByteArray(), "no es un reporte preparado"},
        {"a text file", QByteArray("Nombre;Valor\nAna;1\n"), "no es un reporte preparado"},
        {"a PDF", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"), "no es un reporte preparado"},
        {"magic only", good.left(8), "dañado"},
        {"cut short", good.left(good.size() - 10), "dañado"},
        {"one bit changed", flipped, "dañado"},
        {"a longer tail", good + QByteArray("x"), "dañado"},
        {"a newer format", withHeader(good.mid(52), 2), "versión más nueva"},
        {"version zero", withHeader(good.mid(52), 0), "dañado"},
        {"an impossible count", withHeader(huge), "dañado"},
        {"payload of garbage", withHeader(QByteArray(300, '\xff')), "dañado"},
    };
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    // Any page but the first will do: a failed opening that reset the view to page 0 would go
    // unnoticed from there.
    form->setPageIndex(1);
    const QString before = report.dumpPreparedPages();
    for (const Case &c : cases) {
        const QString path = scratch(QStringLiteral("malo.vxr"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing writes out what QFile still buffers; openPrepared() opens the path by itself and
        // would otherwise read a shorter file. The next case writes over the same path, as
        // WriteOnly empties it.
        f.close();
        try {
            form->openPrepared(path);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const EReportError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message)))
                << c.name << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("malo.vxr"))) << c.name;
        }
        // The pages and the page on screen are checked after each case, so a reader that replaced
        // the report before finding the damage would be caught.
        EXPECT_EQ(report.dumpPreparedPages(), before) << c.name;
        EXPECT_EQ(form->pageIndex(), 1) << c.name;
    }
    // A missing file must raise the same exception type as a damaged one, so a caller needs to
    // catch only that.
    EXPECT_THROW(form->openPrepared(scratch(QStringLiteral("no-existe.vxr"))), EReportError);
    EXPECT_EQ(report.dumpPreparedPages(), before);
}

TEST(PreparedFile, MangledPayloadsWithAValidChecksumNeverCrash)
{
    // The checksum stops accidents; a made-up file with a right checksum must still be read
    // with care. Random bytes changed in a good payload, the header made to match. (No
    // picture: the picture decoder has its own defences, and says so loudly.)
    const QByteArray good = TfrxPreparedFile::toBytes(handMadePages(false), QStringLiteral("r"));
    const QByteArray payload = good.mid(52);
    // The fixed seed gives the same 400 payloads on each run, so a failure can be repeated.
    QRandomGenerator rng(20261231);
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray p = payload;
        // bounded(4) gives 0 to 3, so 1 to 4 bytes are written. Two may fall on the same place, or
        // a byte may get the value it had, so some rounds can leave the payload readable.
        const int changes = 1 + int(rng.bounded(4));
        for (int i = 0; i < changes; ++i)
            p[int(rng.bounded(int(p.size())))] = char(rng.bounded(256));
        // One round in five, 80 of the 400, also loses its end. The new length runs from 0 to one
        // less than the old, so an empty payload can occur.
        if (round % 5 == 0)
            p.truncate(int(rng.bounded(int(p.size()))));
        // EReportError is the one accepted way to refuse. Another exception, such as a failed
        // allocation, fails the test.
        try {
            const TfrxPreparedFile::Contents c =
                TfrxPreparedFile::fromBytes(withHeader(p), QStringLiteral("f"));
            // Whatever was accepted must be drawable: every text has its style.
            for (int pg = 0; pg < c.pages.count(); ++pg)
                for (const TfrxPrimitive &it : c.pages.page(pg).items)
                    ASSERT_TRUE(it.kind != TfrxPrimitive::Text || it.style);
            (void)c.pages.dump();
        } catch (const EReportError &) {
            ++refused;
        }
    }
    // If no round were refused, the changes would not be reaching the checks of the reader and the
    // loop would prove little.
    EXPECT_GT(refused, 0);
}

// ---- proposed names and the status line -------------------------------------------------

TEST_F(PreviewReport, ExportProposesTheGivenNameAndConfirmsInTheStatusLine)
{
    prepare();
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    EXPECT_EQ(form->proposedFileName(QStringLiteral("pdf")), QStringLiteral("pedidos.pdf"));
    // Characters that file names cannot hold and runs of spaces come down to one space, so "A/B:
    // \"C\"" gives "A B C". A final dot is not doubled by the extension: "S.A." gives "S.A.pdf". A
    // name of blanks alone falls back to the default one.
    const struct
    {
        const char *given;
        const char *proposed;
    } cases[] = {
        {"Liquidación Tessel Grain 26-12-2026", "Liquidación Tessel Grain 26-12-2026.pdf"},
        {"Liquidación A/B: \"C\" *S.A.S.*  26-12-2026",
         "Liquidación A B C S.A.S. 26-12-2026.pdf"},
        {"Empresa S.A.", "Empresa S.A.pdf"},
        {"  \t ", "pedidos.pdf"},
    };
    for (const auto &c : cases) {
        report.ProposedFileName = QString::fromUtf8(c.given);
        EXPECT_EQ(form->proposedFileName(QStringLiteral("pdf")), QString::fromUtf8(c.proposed))
            << c.given;
    }
    report.ProposedFileName = QStringLiteral("Liquidación Tessel Grain 26-12-2026");
    // The same cleaning serves the other file type; the extension is passed without its dot.
    EXPECT_EQ(form->proposedFileName(TfrxPreparedFile::extension()),
              QStringLiteral("Liquidación Tessel Grain 26-12-2026.vxr"));

    const QString pdf = scratch(form->proposedFileName(QStringLiteral("pdf")));
    form->exportToPdf(pdf);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(form->statusMessage().startsWith(QStringLiteral("Reporte exportado a")))
        << form->statusMessage().toStdString();
    EXPECT_TRUE(form->statusMessage().contains(QStringLiteral("26-12-2026.pdf")));
}

// ---- progress of long steps -------------------------------------------------------------

namespace {

// Presses "Cancelar" of the progress window as soon as it shows, and notes what it said.
struct Canceller
{
    QTimer timer;
    QString label;
    QString title;
    // Set to false, the object only watches: it notes label and title and lets the step finish.
    bool cancel = true;

    Canceller()
    {
        timer.setInterval(10);
        // The timer runs only when the step lets events through, which is how this reaches a
        // window opened inside a blocking call. The lambda holds this, so the object must stay
        // where it was made; the connection ends when its timer is destroyed.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QProgressDialog *>(w);
                if (!d || !d->isVisible())
                    continue;
                // Overwritten on each tick while the window is visible, so these hold what it said
                // last.
                label = d->labelText();
                title = d->windowTitle();
                if (cancel) {
                    if (auto *b = d->findChild<QAbstractButton *>())
                        b->click();
                }
            }
        });
        timer.start();
    }
};

} // namespace

TEST_F(PreviewReport, TheProgressWindowShowsAndCancelsALongPreparation)
{
    pedidosPorCliente = {{2, 300}};
    prepare();
    const int full = report.PreparedPages().count();
    // The window needs about two pages to appear, as computed below, so fewer than four would
    // leave too little of the step to cancel.
    ASSERT_GE(full, 4);
    int told = 0;
    // A slow preparation: every page takes a while.
    report.OnProgress = [&told](TfrxProgressStep, int, int) {
        ++told;
        // Each page takes a little over half of kShowAfterMs, so the second one passes the limit:
        // with a limit of 500 ms, two pages take 520.
        QThread::msleep(TfrxProgressWindow::kShowAfterMs / 2 + 10);
        return true;
    };
    {
        Canceller canceller;
        told = 0;
        // Cancelling comes out as EAbort, not as a false result. The report's own callback still
        // runs meanwhile, which is what told counts.
        EXPECT_THROW(TfrxProgressWindow::prepareReport(report, nullptr), EAbort);
        EXPECT_TRUE(canceller.label.startsWith(QStringLiteral("Páginas preparadas:")))
            << canceller.label.toStdString();
        EXPECT_EQ(canceller.title, QStringLiteral("Preparando el reporte"));
    }
    EXPECT_LT(told, full);
    // Nothing half-prepared is kept, the cursor is back, the report's own callback is back.
    EXPECT_EQ(report.PreparedPages().count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog *>(w) && w->isVisible());
    ASSERT_TRUE(bool(report.OnProgress));
    told = 0;
    // Called directly to show that the callback put back is the one set by this test and not
    // merely some callback.
    EXPECT_TRUE(report.OnProgress(TfrxProgressStep::Preparing, 1, 0));
    EXPECT_EQ(told, 1);

    // Uncancelled, the window goes with the step and every page is there.
    {
        Canceller watcher;
        watcher.cancel = false;
        told = 0;
        EXPECT_TRUE(TfrxProgressWindow::prepareReport(report, nullptr));
        EXPECT_FALSE(watcher.label.isEmpty());
    }
    EXPECT_EQ(report.PreparedPages().count(), full);
    // One call for each page, no more and no fewer, also with the progress window in between.
    EXPECT_EQ(told, full);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PreviewReport, ACancelledExportSaysSoAndTheOpenPreviewStays)
{
    prepare();
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    form->show();
    report.OnProgress = [](TfrxProgressStep, int, int) {
        QThread::msleep(TfrxProgressWindow::kShowAfterMs / 2 + 10);
        return true;
    };
    const int pages = form->pageCount();
    Canceller canceller;
    EXPECT_THROW(form->exportToPdf(scratch(QStringLiteral("cancelado.pdf"))), EAbort);
    EXPECT_EQ(canceller.title, QStringLiteral("Exportando el reporte"));
    EXPECT_TRUE(canceller.label.contains(QStringLiteral("exportada")))
        << canceller.label.toStdString();
    // A cancelled export leaves the prepared pages as they were, unlike a cancelled preparation,
    // which keeps none.
    EXPECT_EQ(form->pageCount(), pages);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PreviewReport, ClicksElsewhereAreEatenWhileTheStepRuns)
{
    QPushButton button(QStringLiteral("Preliminar"));
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    // The events are posted, not sent, so they wait in the queue until the running step lets
    // events through. Qt owns and deletes posted events, hence the plain new. It takes both a
    // press and a release inside the button to make one click.
    auto click = [&button] {
        const QPointF at(button.width() / 2.0, button.height() / 2.0);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(&button, new QMouseEvent(t, at, button.mapToGlobal(at),
                                                                 Qt::LeftButton, Qt::LeftButton,
                                                                 Qt::NoModifier));
    };
    // Clicks arrive while the step lets events through, before its window shows.
    int page = 0;
    report.OnProgress = [&](TfrxProgressStep, int, int) {
        if (++page == 1)
            click();
        QThread::msleep(TfrxProgressWindow::kRefreshMs + 5);
        return true;
    };
    {
        // The window must exist before prepare() starts, since it follows the report for as long
        // as it lives; the braces end it before the clicks are counted.
        TfrxProgressWindow window(report, nullptr);
        prepare();
        EXPECT_EQ(window.dialog(), nullptr);   // too short to show it
    }
    // Clicks merely put off until the end of the step would arrive here and be counted.
    QApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    // Afterwards the button takes clicks again.
    click();
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PreviewReport, AShortStepNeverShowsTheWindow)
{
    int shown = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets())
            shown += qobject_cast<QProgressDialog *>(w) != nullptr;
    });
    timer.start();
    TfrxProgressWindow window(report, nullptr);
    EXPECT_TRUE(window.attached());
    prepare();
    EXPECT_EQ(window.dialog(), nullptr);
    EXPECT_EQ(shown, 0);
}

// ---- page setup -------------------------------------------------------------------------

namespace {

// What Qt and the platform write to the terminal while it lives, but for the offscreen
// platform's own note on every window it shows.
class PlatformMessages
{
public:
    // qInstallMessageHandler() returns the handler in force, which the destructor puts back.
    // Meanwhile messages are kept and not passed on, so the terminal stays quiet.
    PlatformMessages() { m_before = qInstallMessageHandler(&PlatformMessages::keep); }
    ~PlatformMessages() { qInstallMessageHandler(m_before); }
    // Qt takes a plain function as handler, with no room for an object, so the list is static. It
    // outlives the object and is shared by all of them, so a user clears it before watching.
    static QStringList &kept()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (!message.contains(QLatin1String("does not support propagateSizeHints")))
            kept() << message;
    }
    QtMessageHandler m_before = nullptr;
};

} // namespace

TEST_F(PreviewReport, PageSetupOnAPrinterOfNoSystemSetsThePageAndWritesNoWarning)
{
    prepare();
    std::unique_ptr<TfrxPreviewForm> form(report.createPreview());
    form->show();
    if (form->printer().outputFormat() == QPrinter::NativeFormat)
        GTEST_SKIP() << "a system printer is the default: Qt's own page setup serves it";
    QAction *setup = nullptr;
    for (QAction *a : form->fileBar()->actions())
        if (a->text() == QStringLiteral("Configurar página"))
            setup = a;
    ASSERT_NE(setup, nullptr);

    QString shown;
    // trigger() does not return until the dialog closes, so the dialog is filled in from a timer
    // that runs in the dialog's own event loop.
    QTimer clerk;
    clerk.setInterval(20);
    QObject::connect(&clerk, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<TfrxPageSetupDialog *>(w);
            // A filled shown means the dialog has been dealt with; this stops a second tick from
            // changing it again while the queued accept() is waiting.
            if (!d || !d->isVisible() || !shown.isEmpty())
                continue;
            // Read before anything is changed, as it must be the paper the report came with.
            shown = d->paperBox()->currentText();
            const int a4 = d->paperBox()->findText(QPageSize(QPageSize::A4).name(),
                                                  Qt::MatchStartsWith);
            d->paperBox()->setCurrentIndex(a4);
            d->landscapeButton()->setChecked(true);
            d->marginBox(0)->setValue(20);
            // Queued, so that the dialog closes from the event loop after this handler has
            // returned and not in the middle of its walk over the windows.
            QMetaObject::invokeMethod(d, &QDialog::accept, Qt::QueuedConnection);
        }
    });
    clerk.start();
    QStringList messages;
    {
        const PlatformMessages watch;
        // Cleared after the handler is installed, so the list holds just what comes from the
        // dialog.
        PlatformMessages::kept().clear();
        setup->trigger();
        messages = PlatformMessages::kept();
    }
    clerk.stop();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The dialog showed the report's paper, and set the one chosen.
    EXPECT_TRUE(shown.startsWith(QPageSize(QPageSize::Letter).name())) << shown.toStdString();
    const TfrxPageSettings &s = report.PageSettings();
    EXPECT_TRUE(s.landscape);
    // The paper keeps its upright measures, 210 by 297, and landscape is a separate flag. In the
    // prepared pages the turn is applied, so their width is 297.
    EXPECT_NEAR(s.paperWidth, 210, 0.1);
    EXPECT_NEAR(s.paperHeight, 297, 0.1);
    EXPECT_NEAR(s.leftMargin, 20, 0.01);
    // The top margin was not touched in the dialog and keeps its 10 mm.
    EXPECT_NEAR(s.topMargin, 10, 0.01);
    ASSERT_GT(report.PreparedPages().count(), 0);
    EXPECT_TRUE(report.PreparedPages().page(0).landscape);
    EXPECT_NEAR(report.PreparedPages().page(0).widthMm, 297, 0.1);
    // The printer the preview prints to has it too.
    EXPECT_EQ(form->printer().pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(form->printer().pageLayout().orientation(), QPageLayout::Landscape);
}

TEST(PageSetupDialog, MarginsThatLeaveNoPageAreRefusedWithAMessage)
{
    const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Portrait,
                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    struct Case { double left, right; bool accepted; };
    // The sheet is 148 mm wide. Margins of 70 and 70 leave 8 mm and are refused, and 100 and 100
    // together are wider than the paper.
    const Case cases[] = {
        {10, 10, true},
        {69, 69, true},    // 148 mm less 138: a centimetre left
        {70, 70, false},
        {100, 100, false},
    };
    for (const Case &c : cases) {
        TfrxPageSetupDialog dialog(a5);
        // Box 0 is the left margin and box 2 the right one.
        dialog.marginBox(0)->setValue(c.left);
        dialog.marginBox(2)->setValue(c.right);
        QString message;
        // A refusal opens a message box inside accept(), which waits for an answer. The timer must
        // be running by then, as it is what closes the box and lets the test go on.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&message] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    message = box->text();
                    box->accept();
                }
            }
        });
        answer.start();
        dialog.show();
        dialog.accept();
        // A refused accept() leaves the dialog open with its result still not Accepted. A message
        // must appear in exactly those cases, which the next check covers.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.left;
        EXPECT_EQ(message.isEmpty(), c.accepted) << c.left << message.toStdString();
        if (c.accepted)
            EXPECT_NEAR(dialog.pageLayout().margins(QPageLayout::Millimeter).left(), c.left,
                        0.01);
    }
}
