/*
 * Checks how a report definition and its datasets become prepared pages: band order, grouping,
 * page breaks, suppression of empty bands, stretching, splitting, pictures and highlighting. The
 * client and order tests share a fixture whose scroll callback filters the orders for the current
 * client; they change the rows or the JSON text, then prepare. The later tests build small reports
 * from inline definitions with their own datasets. Results are read from the prepared primitives,
 * by name, text and rectangle, without drawing anything. Expected positions are in pixels at 96
 * per inch, starting from a 10 mm margin.
 */
#include "exceptions.h"
#include "formatsettings.h"
#include "formatting.h"
#include "frxmemorydataset.h"
#include "frxreport.h"
#include "reporttestutil.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Gives the definition as text so a test can edit a property before loading it.
QString fixtureText(const QString &name)
{
    QFile f(rpttest::fixture(name));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Clients grouped by city; moving to a client shows that client's orders, as a master moves
// its detail.
class PedidosReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetFormatSettings();
        report.setDataSet(QStringLiteral("Clientes"), &clientes);
        report.setDataSet(QStringLiteral("Pedidos"), &pedidos);
        report.setPrintDateTime(QDateTime(QDate(2026, 3, 15), QTime(14, 5, 9)));
        // The callback reads orders each time it runs, so a test may replace them after SetUp, as
        // long as it does so before preparing.
        clientes.onScroll = [this] {
            const int cod = clientes.value(QStringLiteral("COD")).toInt();
            QVector<QVariantList> rows;
            for (const QVariantList &o : orders) {
                if (o.at(0).toInt() == cod)
                    rows << o;
            }
            pedidos.setRows(rows);
        };
        setClients({{1, "Ana", "Bogotá"}, {2, "Beto", "Bogotá"}, {3, "Carla", "Cali"}});
        // Client 2 has no orders on purpose: the tests for empty details depend on Beto.
        orders = {{1, 101, 1500.5}, {1, 102, 20.0}, {3, 301, 7.0}};
    }

    void setClients(const QVector<QVariantList> &rows) { clientes.setRows(rows); }

    // An empty text means the stock definition. The assertion leaves only this helper when it
    // fails, and the calling test goes on with its own checks.
    void load(const QString &text = QString())
    {
        if (text.isEmpty())
            report.LoadFromFile(rpttest::fixture(QStringLiteral("pedidos.json")));
        else
            report.LoadFromText(text);
        ASSERT_TRUE(report.PrepareReport());
    }

    const TfrxPreparedPages &pages() const { return report.PreparedPages(); }

    TfrxReport report;
    TfrxMemoryDataSet clientes{QStringLiteral("Clientes"), {"COD", "NOMBRE", "CIUDAD"}};
    TfrxMemoryDataSet pedidos{QStringLiteral("Pedidos"), {"COD_CLIE", "NUMERO", "VALOR"}};
    // Rows follow the column order of pedidos; the first value is the client code that the
    // callback compares.
    QVector<QVariantList> orders;
};

} // namespace

TEST_F(PedidosReport, MasterDetailGroupsChildAndFootersPrintInBandOrder)
{
    load();
    ASSERT_EQ(pages().count(), 1);
    // One "name=text" entry per printed memo, in print order. Ana has two orders, Beto none and
    // Carla one, so the list covers a full, an empty and a single-row detail. The 1500.5 goes
    // through FloatToStr so that it follows the current decimal separator.
    const QStringList expected = {
        "MemoTitulo=LISTADO DE PEDIDOS",
        "MemoPagina=Página 1 de 1",
        "MemoEmpresa=Tessel Grain - 15/03/2026 14:05:09",
        "MemoCiudad=Ciudad: Bogotá",
        "MemoNombre=1. Ana",
        "MemoPedidosDe=Pedidos del cliente",
        "MemoNumero=101",
        "MemoValor=" + FloatToStr(1500.5),
        "MemoNumero=102",
        "MemoValor=20",
        "MemoCuenta=Pedidos: 2",
        "MemoNombre=2. Beto",
        "MemoPedidosDe=Pedidos del cliente",
        "MemoCuenta=Pedidos: 0",          // the data footer prints once, rows or not
        "MemoFinCiudad=Fin de Bogotá con Beto",   // the footer reads its group's last row
        "MemoCiudad=Ciudad: Cali",
        "MemoNombre=3. Carla",
        "MemoPedidosDe=Pedidos del cliente",
        "MemoNumero=301",
        "MemoValor=7",
        "MemoCuenta=Pedidos: 1",
        "MemoFinCiudad=Fin de Cali con Carla",
        "MemoPie=Vorbax by Quillet",
    };
    EXPECT_EQ(rpttest::texts(pages(), 0), expected);

    // Bands follow each other down the page; the page footer sits on the bottom margin.
    const TfrxPrimitive *title = rpttest::item(pages(), 0, QStringLiteral("MemoTitulo"));
    const TfrxPrimitive *city = rpttest::item(pages(), 0, QStringLiteral("MemoCiudad"));
    const TfrxPrimitive *ana = rpttest::item(pages(), 0, QStringLiteral("MemoNombre"));
    const TfrxPrimitive *foot = rpttest::item(pages(), 0, QStringLiteral("MemoPie"));
    // 10 mm at 96 dpi is about 37.8 pixels.
    const double margin = 10 * 96 / 25.4;
    EXPECT_NEAR(title->rect.top(), margin, 0.01);
    EXPECT_NEAR(title->rect.left(), margin, 0.01);
    // The page header takes 40 pixels and the city header 20, so the city starts at about 77.8 and
    // the first client at 97.8.
    EXPECT_NEAR(city->rect.top(), margin + 40, 0.01);
    EXPECT_NEAR(ana->rect.top(), margin + 60, 0.01);
    EXPECT_NEAR(ana->rect.left(), margin + 10, 0.01);
    // 279.4 mm is 11 inches, or 1056 pixels; less the margin, the footer must end at about 1018.2.
    EXPECT_NEAR(foot->rect.bottom(), 279.4 * 96 / 25.4 - margin, 0.01);
}

TEST_F(PedidosReport, PreparingAgainStartsFromTheFirstRow)
{
    load();
    const QString first = report.dumpPreparedPages();
    // Leaves the cursor on the second client, so the next run has to rewind the dataset itself. An
    // equal dump also shows that the new pages replace the old ones instead of being added to
    // them.
    clientes.Next();
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.dumpPreparedPages(), first);
}

TEST_F(PedidosReport, OverflowingBandsStartNewPagesWithHeaderFooterAndPageNumbers)
{
    // Builds 120 clients with three orders each. The first 60 are in one city and the rest in the
    // other, so equal cities stay together and form two groups.
    QVector<QVariantList> rows;
    orders.clear();
    for (int i = 1; i <= 120; ++i) {
        rows << QVariantList{i, QStringLiteral("Cliente %1").arg(i),
                             i <= 60 ? QStringLiteral("Bogotá") : QStringLiteral("Cali")};
        for (int k = 0; k < 3; ++k)
            orders << QVariantList{i, i * 10 + k, 1.0 * k};
    }
    setClients(rows);
    load();
    const int n = pages().count();
    // Only a lower limit, so small layout changes don't break the test; the checks below use the
    // real count.
    ASSERT_GE(n, 5);
    const double pageHeight = 279.4 * 96 / 25.4;
    const double margin = 10 * 96 / 25.4;
    int clients = 0;
    for (int p = 0; p < n; ++p) {
        const QStringList t = rpttest::texts(pages(), p);
        EXPECT_EQ(t.first(), QStringLiteral("MemoTitulo=LISTADO DE PEDIDOS")) << p;
        // Page 1 must already show the final total, although that number is known only once the
        // last page is laid out.
        EXPECT_EQ(t.at(1), QStringLiteral("MemoPagina=Página %1 de %2").arg(p + 1).arg(n));
        EXPECT_EQ(t.last(), QStringLiteral("MemoPie=Vorbax by Quillet")) << p;
        // Nothing runs into the page footer.
        const double footerTop = pageHeight - margin - 20;
        // The page footer is 20 pixels high, so its top is at 1056 - 37.8 - 20 = 998.2. The 0.01
        // allows for rounding.
        for (const TfrxPrimitive &it : pages().page(p).items) {
            if (it.name != QLatin1String("MemoPie"))
                EXPECT_LE(it.rect.bottom(), footerTop + 0.01) << it.name.toStdString();
        }
        clients += t.filter(QStringLiteral("MemoNombre=")).size();
    }
    // A client lost or printed twice at a page break would change this total.
    EXPECT_EQ(clients, 120);
}

TEST_F(PedidosReport, GroupStartingOnANewPageSkipsTheBreakOnTheFirstPage)
{
    QString text = fixtureText(QStringLiteral("pedidos.json"));
    // If the searched text were not in the definition, replace() would change nothing and the page
    // count below would fail.
    text.replace(QStringLiteral("\"groupFooter\": \"GroupFooter1\","),
                 QStringLiteral("\"groupFooter\": \"GroupFooter1\", \"startNewPage\": true,"));
    load(text);
    // Two groups give two pages: only the second group breaks, since the first already starts on a
    // fresh page.
    ASSERT_EQ(pages().count(), 2);
    EXPECT_TRUE(rpttest::texts(pages(), 0).contains(QStringLiteral("MemoCiudad=Ciudad: Bogotá")));
    EXPECT_FALSE(rpttest::texts(pages(), 0).contains(QStringLiteral("MemoCiudad=Ciudad: Cali")));
    const QStringList second = rpttest::texts(pages(), 1);
    EXPECT_EQ(second.at(1), QStringLiteral("MemoPagina=Página 2 de 2"));
    // The three page header memos take positions 0 to 2, so the group header comes straight after
    // them.
    EXPECT_EQ(second.at(3), QStringLiteral("MemoCiudad=Ciudad: Cali"));
}

TEST_F(PedidosReport, EmptyDetailsCanSuppressTheMasterRowOrTheDataFooter)
{
    QString text = fixtureText(QStringLiteral("pedidos.json"));
    text.replace(QStringLiteral("\"dataSet\": \"Clientes\","),
                 QStringLiteral("\"dataSet\": \"Clientes\", \"printIfDetailEmpty\": false,"));
    load(text);
    QStringList t = rpttest::texts(pages(), 0);
    // Beto disappears but Carla keeps number 3, so a suppressed row still counts in the line
    // number.
    EXPECT_EQ(t.filter(QStringLiteral("MemoNombre=")),
              (QStringList{"MemoNombre=1. Ana", "MemoNombre=3. Carla"}));

    // Read again from the fixture so that the previous edit doesn't carry over.
    text = fixtureText(QStringLiteral("pedidos.json"));
    text.replace(QStringLiteral("\"master\": \"MasterData1\","),
                 QStringLiteral("\"master\": \"MasterData1\", \"printIfEmpty\": false,"));
    load(text);
    t = rpttest::texts(pages(), 0);
    // Beto's "Pedidos: 0" footer is the one that goes; his master row is not affected by this
    // property.
    EXPECT_EQ(t.filter(QStringLiteral("MemoCuenta=")),
              (QStringList{"MemoCuenta=Pedidos: 2", "MemoCuenta=Pedidos: 1"}));
}

TEST_F(PedidosReport, AnEmptyMasterPrintsPageHeaderAndFooterOnly)
{
    setClients({});
    load();
    ASSERT_EQ(pages().count(), 1);
    // The four are the three page header memos and the page footer. No group header or footer
    // appears, because there is no row to open a group.
    EXPECT_EQ(rpttest::texts(pages(), 0).size(), 4);
}

TEST_F(PedidosReport, UnassignedDatasetStopsPreparation)
{
    // Loads directly because load() asserts that preparation succeeds. The null replaces the
    // dataset that SetUp assigned.
    report.LoadFromFile(rpttest::fixture(QStringLiteral("pedidos.json")));
    report.setDataSet(QStringLiteral("Pedidos"), nullptr);
    // Caught by hand rather than with EXPECT_THROW because the message is checked too: it must
    // name both the dataset and the band.
    try {
        report.PrepareReport();
        FAIL() << "no error";
    } catch (const EReportError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El conjunto de datos \"Pedidos\" de "
                                              "\"DetailData1\" no está asignado al reporte."));
    }
    // A failed preparation must not leave partial pages behind.
    EXPECT_EQ(pages().count(), 0);
}

TEST_F(PedidosReport, TextsWrittenAtRunTimeStayAndPrintAsWritten)
{
    load();
    // Written from C++, like the module's report functions: kept across sections and runs,
    // brackets not read as expressions.
    report.FindObject(QStringLiteral("MemoPedidosDe"))->setText(QStringLiteral("[Page#] fijo"));
    // Prepared twice because a run that put the design text back at its end would only show up in
    // the next one.
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_TRUE(report.PrepareReport());
    for (const TfrxPrimitive *p : rpttest::items(pages(), QStringLiteral("MemoPedidosDe")))
        EXPECT_EQ(p->text, QStringLiteral("[Page#] fijo"));
    // One per client. Without this count the loop above would also pass on an empty list.
    EXPECT_EQ(rpttest::items(pages(), QStringLiteral("MemoPedidosDe")).size(), 3);
    // A band has no text, so writing one must raise an error instead of being ignored.
    EXPECT_THROW(report.FindObject(QStringLiteral("MasterData1"))->setText(QStringLiteral("x")),
                 EReportError);
}

namespace {

// One band with a memo that grows and four neighbours that react differently: "Debajo" uses the
// default shift, "Lado" moves only when it lies under the grown memo, "Quieto" never moves, and
// "Regla" stretches to the band's height. "Sigue" is a child band that stays unlinked until the
// test names it.
const char kStretch[] = R"({"report": "estirar", "dataSets": ["Ds"],
  "bands": [
    {"name": "MasterData1", "kind": "masterData", "dataSet": "Ds", "height": 40,
     "stretched": true, "objects": [
      {"name": "Largo", "left": 0, "top": 0, "width": 120, "height": 16, "stretch": "grow",
       "text": "[Ds.\"TEXTO\"]"},
      {"name": "Lado", "left": 200, "top": 20, "width": 100, "height": 16, "shift": "overlap",
       "text": "al lado"},
      {"name": "Debajo", "left": 0, "top": 20, "width": 100, "height": 16, "text": "debajo"},
      {"name": "Quieto", "left": 300, "top": 24, "width": 100, "height": 16, "shift": "never",
       "text": "quieto"},
      {"name": "Regla", "type": "line", "left": 500, "top": 0, "width": 0, "height": 0,
       "stretch": "max"}
    ]},
    {"name": "Sigue", "kind": "child", "height": 10, "objects": [
      {"name": "Siguiente", "left": 0, "top": 0, "width": 100, "height": 10, "text": "x"}]}
  ]})";

} // namespace

TEST(ReportStretch, GrowingTextPushesWhatFollowsDown)
{
    TfrxReport report;
    QString def = QString::fromLatin1(kStretch);
    // Links the child band, whose position then shows where the master band really ended.
    def.replace(QStringLiteral("\"stretched\": true,"),
                QStringLiteral("\"stretched\": true, \"child\": \"Sigue\","));
    report.LoadFromText(def);
    TfrxMemoryDataSet ds(QStringLiteral("Ds"), {"TEXTO"});
    ds.appendRow({QStringLiteral("corto")});
    ds.appendRow({QStringLiteral("un texto bastante largo que no cabe en una sola línea y "
                                 "necesita varias para verse completo")});
    report.setDataSet(QStringLiteral("Ds"), &ds);
    ASSERT_TRUE(report.PrepareReport());
    const TfrxPreparedPages &pages = report.PreparedPages();
    const double top = 10 * 96 / 25.4;

    // The short text keeps its design height and the band its own.
    const TfrxPrimitive *shortText = rpttest::item(pages, 0, QStringLiteral("Largo"), 0);
    EXPECT_DOUBLE_EQ(shortText->rect.height(), 16);
    const TfrxPrimitive *next1 = rpttest::item(pages, 0, QStringLiteral("Siguiente"), 0);
    EXPECT_NEAR(next1->rect.top(), top + 40, 0.01);

    const TfrxPrimitive *grown = rpttest::item(pages, 0, QStringLiteral("Largo"), 1);
    // The second row starts below the first row's 40-pixel band and its 10-pixel child, at about
    // 87.8.
    const double bandTop = top + 40 + 10;
    const double growth = grown->rect.height() - 16;
    // The band has 4 spare pixels under "Debajo", which ends at 36 of 40. Growth above 20 makes
    // sure the band itself has to grow.
    ASSERT_GT(growth, 20);
    EXPECT_NEAR(grown->rect.top(), bandTop, 0.01);
    // Only the memo below moves, by exactly the growth. With a growth of 32, its top goes from 20
    // to 52 within the band.
    EXPECT_NEAR(rpttest::item(pages, 0, QStringLiteral("Debajo"), 1)->rect.top(),
                bandTop + 20 + growth, 0.01);
    // "Lado" covers 200 to 300 across and the grown memo 0 to 120, so they share no column and it
    // stays put.
    EXPECT_NEAR(rpttest::item(pages, 0, QStringLiteral("Lado"), 1)->rect.top(), bandTop + 20,
                0.01);   // not under the grown text
    EXPECT_NEAR(rpttest::item(pages, 0, QStringLiteral("Quieto"), 1)->rect.top(), bandTop + 24,
                0.01);
    // The band ends at its lowest object but never shrinks below its design height. With a growth
    // of 32 that is max(40, 20 + 32 + 16) = 68.
    const double bandHeight = qMax(40.0, 20 + growth + 16);
    // The line is designed with no height, so it can only reach the band's bottom if it is
    // stretched after the other objects have settled the height.
    EXPECT_NEAR(rpttest::item(pages, 0, QStringLiteral("Regla"), 1)->rect.bottom(),
                bandTop + bandHeight, 0.01);
    EXPECT_NEAR(rpttest::item(pages, 0, QStringLiteral("Siguiente"), 1)->rect.top(),
                bandTop + bandHeight, 0.01);
}

namespace {

// Encodes a plain picture in memory, as a blob field would hold it. The format is named because
// there is no file extension to take it from.
QByteArray pngBytes(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(ReportObjects, HtmlShadingPicturesAndInvisibleChildren)
{
    TfrxReport report;
    report.LoadFromText(QStringLiteral(R"({"report": "errores", "dataSets": ["Errores"],
      "bands": [
        {"name": "MasterData1", "kind": "masterData", "dataSet": "Errores", "height": 20,
         "child": "Child1", "objects": [
          {"name": "Texto", "width": 500, "height": 16, "html": true,
           "highlight": {"condition": "<Line#> % 2 == 1", "fill": "#e9e9e9"},
           "text": "[Errores.\"TXT_ERRO\"]"},
          {"name": "Logo", "type": "picture", "left": 600, "width": 60, "height": 20,
           "dataSet": "Errores", "field": "BMP"}]},
        {"name": "Child1", "kind": "child", "height": 5, "visible": false,
         "printChildIfInvisible": true, "child": "Child2"},
        {"name": "Child2", "kind": "child", "height": 5, "objects": [
          {"name": "Nieto", "width": 50, "height": 5, "text": "nieto"}]}
      ]})"));
    TfrxMemoryDataSet ds(QStringLiteral("Errores"), {"TXT_ERRO", "BMP"});
    QByteArray platformBlob = pngBytes(30, 10, qRgb(0, 0, 255));
    // The prefix is a length byte, 7, and the seven letters of the class name: 8 bytes before the
    // PNG data starts.
    platformBlob.prepend(QByteArray("\x07TBitmap", 8));
    ds.appendRow({QStringLiteral("<b>12</b>  primero"), pngBytes(40, 20, qRgb(255, 0, 0))});
    ds.appendRow({QStringLiteral("<b>13</b>  segundo"), platformBlob});
    ds.appendRow({QStringLiteral("tercero"), QVariant()});
    report.setDataSet(QStringLiteral("Errores"), &ds);
    ASSERT_TRUE(report.PrepareReport());
    const TfrxPreparedPages &pages = report.PreparedPages();

    const QVector<const TfrxPrimitive *> rows = rpttest::items(pages, QStringLiteral("Texto"));
    ASSERT_EQ(rows.size(), 3);
    // The prepared text keeps its tags and its double space; the html flag in the style marks it
    // for later interpretation.
    EXPECT_EQ(rows[0]->text, QStringLiteral("<b>12</b>  primero"));
    EXPECT_TRUE(rows[0]->style->html);
    EXPECT_EQ(rows[0]->style->fill, QColor(233, 233, 233));   // odd lines shaded
    // An invalid colour means no fill. It also shows that the highlight of row 1 doesn't leak into
    // the style of row 2.
    EXPECT_FALSE(rows[1]->style->fill.isValid());
    EXPECT_EQ(rows[2]->style->fill, QColor(233, 233, 233));

    const QVector<const TfrxPrimitive *> logos = rpttest::items(pages, QStringLiteral("Logo"));
    ASSERT_EQ(logos.size(), 3);
    EXPECT_EQ(logos[0]->image.size(), QSize(40, 20));
    EXPECT_EQ(logos[1]->image.size(), QSize(30, 10));   // class-name prefix skipped
    // A null field still produces a picture primitive, only with a null image, which is why the
    // count above is three.
    EXPECT_TRUE(logos[2]->image.isNull());

    // An invisible child hands over to its own child.
    EXPECT_EQ(rpttest::items(pages, QStringLiteral("Nieto")).size(), 3);
    // The grandchild starts right under the 20-pixel master row, so the invisible band's 5 pixels
    // take no space.
    EXPECT_NEAR(rpttest::items(pages, QStringLiteral("Nieto"))[0]->rect.top(),
                10 * 96 / 25.4 + 20, 0.01);
}

namespace {

// The %1 is the html flag, filled in by the test so that plain and rich text go through the same
// layout. The master band may both stretch and split, between a header and a footer of 20 pixels
// each.
const char kSplit[] = R"({"report": "partir", "dataSets": ["Ds"],
  "bands": [
    {"name": "PageHeader1", "kind": "pageHeader", "height": 20, "objects": [
      {"name": "Cabeza", "width": 300, "height": 20, "text": "Errores"}]},
    {"name": "MasterData1", "kind": "masterData", "dataSet": "Ds", "height": 16,
     "stretched": true, "allowSplit": true, "objects": [
      {"name": "Texto", "width": 700, "height": 16, "stretch": "grow", "html": %1,
       "text": "[Ds.\"TXT\"]"},
      {"name": "Borde", "type": "line", "left": 710, "width": 0, "height": 16,
       "stretch": "max"}]},
    {"name": "PageFooter1", "kind": "pageFooter", "height": 20, "objects": [
      {"name": "Pie", "width": 300, "height": 20, "text": "[Page#]"}]}
  ]})";

} // namespace

TEST(ReportSplit, ATextTallerThanThePageGoesOnOverTheNextPages)
{
    for (const bool html : {false, true}) {
        TfrxReport report;
        report.LoadFromText(QString::fromLatin1(kSplit).arg(html ? "true" : "false"));
        QStringList lines;
        // About 940 pixels lie between header and footer, so 250 lines would have to be under 4
        // pixels high to fit on one page.
        for (int i = 1; i <= 250; ++i)
            lines << QStringLiteral("línea %1 del registro de errores").arg(i);
        // The bold tag is opened once and not closed, so it applies to the whole text and has to
        // be carried into each later piece.
        const QString text = (html ? QStringLiteral("<b>") : QString())
                             + lines.join(QLatin1Char('\n'));
        TfrxMemoryDataSet ds(QStringLiteral("Ds"), {"TXT"});
        // The short rows before and after show that splitting leaves its neighbours whole and that
        // printing resumes after the last piece.
        ds.appendRow({QStringLiteral("antes")});
        ds.appendRow({text});
        ds.appendRow({QStringLiteral("después")});
        report.setDataSet(QStringLiteral("Ds"), &ds);
        ASSERT_TRUE(report.PrepareReport());
        const TfrxPreparedPages &pages = report.PreparedPages();
        ASSERT_GE(pages.count(), 3) << html;

        const double bottom = 279.4 * 96 / 25.4 - 10 * 96 / 25.4 - 20;
        QStringList parts;
        for (int p = 0; p < pages.count(); ++p) {
            EXPECT_EQ(rpttest::texts(pages, p).first(), QStringLiteral("Cabeza=Errores"));
            for (const TfrxPrimitive &it : pages.page(p).items) {
                // normalized() makes bottom() the lower edge even if a rectangle has a negative
                // height.
                if (it.name != QLatin1String("Pie"))
                    EXPECT_LE(it.rect.normalized().bottom(), bottom + 0.01) << p;
                if (it.name == QLatin1String("Texto"))
                    parts << it.text;
            }
        }
        // The two short rows plus at least two pieces of the long one.
        ASSERT_GE(parts.size(), 4);
        EXPECT_EQ(parts.first(), QStringLiteral("antes"));
        EXPECT_EQ(parts.last(), QStringLiteral("después"));
        // Every line once, in order; rich text keeps its bold across the break.
        QString joined;
        // Skips the first and last entries, the short rows, leaving only the pieces of the split
        // text.
        for (int i = 1; i < parts.size() - 1; ++i) {
            QString part = parts.at(i);
            if (html) {
                EXPECT_TRUE(part.startsWith(QStringLiteral("<b>"))) << i;
                // Takes out the carried tag so that the pieces can be compared with the plain
                // lines.
                part.remove(QStringLiteral("<b>"));
            }
            // The line break where a page ends belongs to neither piece, so it is put back when
            // joining.
            joined += (joined.isEmpty() ? QString() : QStringLiteral("\n")) + part;
        }
        EXPECT_EQ(joined, lines.join(QLatin1Char('\n'))) << html;
        // The side rule runs alongside on every page.
        EXPECT_EQ(rpttest::items(pages, QStringLiteral("Borde")).size(), parts.size());
    }
}
