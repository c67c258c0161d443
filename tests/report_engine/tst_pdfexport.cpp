/*
 * Checks the PDF export along its two roads: painting pages prepared beforehand, and streaming,
 * where pages are laid out and painted in turn and none is kept. ExportToPDF streams when the
 * report holds no prepared pages, so the tests choose the road by calling PrepareReport or
 * ClearPreparedPages just before it. One group of tests expects both roads to give the same text,
 * pixels and images. The other makes the export fail, stops it or refuses its target, and then
 * checks that the old file is unchanged and that nothing else is left in the folder.
 */
#include "archivossesion.h"
#include "exceptions.h"
#include "formatsettings.h"
#include "frxmemorydataset.h"
#include "frxmemoview.h"
#include "frxreport.h"
#include "reporttestutil.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// One employee per page under a page header with the company logo read from data, and the
// page count in the footer (so the streaming export counts the pages first).
const char kFotos[] = R"({"report": "fotos", "dataSets": ["Empresa", "Ds"],
  "bands": [
    {"name": "PageHeader1", "kind": "pageHeader", "height": 60, "objects": [
      {"name": "Logo", "type": "picture", "left": 0, "top": 0, "width": 96, "height": 48,
       "dataSet": "Empresa", "field": "LOGO"},
      {"name": "Titulo", "left": 100, "top": 0, "width": 400, "height": 20, "bold": true,
       "text": "LIQUIDACIÓN DE PRUEBA"}]},
    {"name": "MasterData1", "kind": "masterData", "dataSet": "Ds", "height": 30,
     "startNewPage": true, "objects": [
      {"name": "Nombre", "left": 0, "top": 0, "width": 300, "height": 16, "bold": true,
       "text": "[Ds.\"NOMBRE\"]"},
      {"name": "Valor", "left": 300, "top": 0, "width": 100, "height": 16, "hAlign": "right",
       "text": "[Ds.\"VALOR\"]"}]},
    {"name": "PageFooter1", "kind": "pageFooter", "height": 20, "objects": [
      {"name": "Pagina", "left": 0, "top": 0, "width": 300, "height": 16, "italic": true,
       "text": "Página [Page#] de [TotalPages#]"}]}
  ]})";

// Draws a small logo in memory, white with a blue and a red block, and returns it as PNG bytes.
// The painter must end before the image is saved, and the buffer writes straight into the returned
// array.
QByteArray logoPng()
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(4, 4, 24, 24, QColor(20, 60, 160));
    p.fillRect(34, 8, 26, 16, QColor(200, 40, 40));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Holds the report, its two data sets and a target path in a scratch folder. Scrolling the
// employees refills the company row, and failAtRow can make that scroll throw to imitate a query
// that fails half way. Tests that replace onScroll or OnProgress work on this same shared report.
class FotosReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetFormatSettings();
        report.LoadFromText(QString::fromUtf8(kFotos));
        report.setPrintDateTime(QDateTime(QDate(2026, 3, 15), QTime(14, 5, 9)));
        report.setDataSet(QStringLiteral("Empresa"), &empresa);
        report.setDataSet(QStringLiteral("Ds"), &ds);
        // Every employee reads the company again, as a re-run query does: equal bytes in a
        // buffer of their own each time.
        const QByteArray png = logoPng();
        ds.onScroll = [this, png] {
            // With -1 the failure is off. It is tested before the company row is filled, so the
            // failing record leaves the earlier row as it was.
            if (failAtRow >= 0 && ds.recNo() == failAtRow)
                throw EReportError(QStringLiteral("Falla la consulta del empleado."));
            // Building the array from pointer and size copies the bytes; a plain copy of png would
            // share one buffer, and the picture would be recognised too easily.
            empresa.setRows({{QByteArray(png.constData(), png.size())}});
        };
        // The rows come after the handler, so that a scroll caused by filling them already loads
        // the logo.
        rows(5);
        dir = vxtest::scratchDir(QStringLiteral("report_pdfexport"));
        target = dir + QStringLiteral("/liquidacion.pdf");
    }

    void rows(int n)
    {
        QVector<QVariantList> r;
        // Row 3 is "ÁNGELA MARÍA NÚÑEZ 3" with the value 2001. The accents make the text checks
        // cover more than plain ASCII.
        for (int i = 0; i < n; ++i)
            r << QVariantList{QStringLiteral("ÁNGELA MARÍA NÚÑEZ %1").arg(i + 1), 1000.5 * i};
        ds.setRows(r);
    }

    // Writes the PDF of the pages prepared beforehand (kept) or streaming (none prepared).
    int exportPdf(const QString &path, bool kept)
    {
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns int.
        if (kept) {
            EXPECT_TRUE(report.PrepareReport());
        } else {
            report.ClearPreparedPages();
        }
        return report.ExportToPDF(path);
    }

    QStringList filesInDir() const
    {
        // Hidden and system entries are listed too, so that a temporary file left behind or a
        // named pipe shows up in the comparison.
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    void writeOldPdf()
    {
        // Opening for writing empties an earlier file, and the destructor closes this one, so the
        // bytes are on file when the helper returns.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oldBytes);
    }

    QByteArray fileBytes(const QString &path) const
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, which differs from oldBytes, so a vanished
        // old file fails the comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TfrxReport report;
    TfrxMemoryDataSet empresa{QStringLiteral("Empresa"), {"LOGO"}};
    TfrxMemoryDataSet ds{QStringLiteral("Ds"), {"NOMBRE", "VALOR"}};
    int failAtRow = -1;
    QString dir;
    QString target;
    const QByteArray oldBytes = QByteArray("%PDF-1.4 liquidación anterior\n%%EOF\n");
};

// Object ids of the images that pdfimages lists, one entry per page that draws one.
QStringList imageObjects(const QString &pdf)
{
    int rc = 0;
    const QString list = rpttest::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf},
                                      &rc);
    EXPECT_EQ(rc, 0);
    QStringList ids;
    // page num type width height color comp bpc enc interp object ID ...
    for (const QString &line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2)) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        // Only rows of type "image" count, which leaves out masks that the tool lists in rows of
        // their own. The object number is the eleventh column, index 10.
        if (cols.size() > 10 && cols.at(2) == QLatin1String("image"))
            ids << cols.at(10);
    }
    return ids;
}

QVector<QImage> renderPages(const QString &pdf, const QString &prefix)
{
    int rc = 0;
    rpttest::run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                              QStringLiteral("72"), pdf, prefix}, &rc);
    EXPECT_EQ(rc, 0);
    const QFileInfo info(prefix);
    QVector<QImage> pages;
    // The tool pads page numbers to equal length, so sorting by name is also page order.
    for (const QString &png : QDir(info.path()).entryList({info.fileName() + "*.png"},
                                                         QDir::Files, QDir::Name))
        pages << QImage(info.path() + QLatin1Char('/') + png);
    return pages;
}

// Ignores the signal of a file grown past the limit, so that the write fails instead.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit is lowered, because its default action would end
        // the process at the first write past the limit.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit changes. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the limit goes back first, while the signal is still ignored.
        // Both settings belong to the whole process, so the object should live only around the
        // export.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

TEST_F(FotosReport, APictureOnEveryPageIsDecodedOnceAndEmbeddedOnce)
{
    ASSERT_TRUE(report.PrepareReport());
    const QVector<const TfrxPrimitive *> logos = rpttest::items(report.PreparedPages(),
                                                                QStringLiteral("Logo"));
    ASSERT_EQ(logos.size(), 5);
    for (const TfrxPrimitive *logo : logos) {
        // The picture keeps its own 64 x 32 pixels; the 96 x 48 box of the design only says where
        // it is drawn.
        EXPECT_EQ(logo->image.size(), QSize(64, 32));
        // QImage copies that share their pixels have the same cache key. Each record brought a new
        // buffer with equal bytes, so equal keys show that the content was recognised and not
        // decoded again.
        EXPECT_EQ(logo->image.cacheKey(), logos.first()->image.cacheKey());   // one image
    }

    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "páginas guardadas" : "en flujo");
        EXPECT_EQ(exportPdf(target, kept), 5);
        const QStringList ids = imageObjects(target);
        EXPECT_EQ(ids.size(), 5);                                       // drawn on every page
        // Five rows with one distinct object number mean that every page refers to the same
        // embedded image.
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 1) << ids.join(' ').toStdString();
    }
}

TEST_F(FotosReport, StreamingExportGivesThePagesOfTheKeptPagesAndKeepsNone)
{
    QVector<std::tuple<TfrxProgressStep, int, int>> heard;
    // Returning true lets the export go on; the calls are recorded in order to be compared one by
    // one.
    report.OnProgress = [&](TfrxProgressStep step, int done, int total) {
        heard.append({step, done, total});
        return true;
    };
    const QString kept = dir + QStringLiteral("/guardadas.pdf");
    const QString streamed = dir + QStringLiteral("/flujo.pdf");
    ASSERT_EQ(exportPdf(kept, true), 5);
    // The export of the kept pages has reported its own steps, which must not mix with those of
    // the streaming one.
    heard.clear();
    ASSERT_EQ(exportPdf(streamed, false), 5);
    EXPECT_TRUE(report.PreparedPages().isEmpty());

    // Counting pass, then laid out and painted page by page with the count known.
    QVector<std::tuple<TfrxProgressStep, int, int>> expected;
    // The total is 0 while it is not yet known. Five counting calls and five pairs make 15
    // entries, and the pairs show that a page is reported as painted before the next one is
    // reported as prepared.
    for (int i = 1; i <= 5; ++i)
        expected.append({TfrxProgressStep::Preparing, i, 0});
    for (int i = 1; i <= 5; ++i) {
        expected.append({TfrxProgressStep::Preparing, i, 0});
        expected.append({TfrxProgressStep::Exporting, i, 5});
    }
    EXPECT_EQ(heard, expected);

    int rc = 0;
    const QString keptText = rpttest::run(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-layout"), kept, QStringLiteral("-")},
                                          &rc);
    const QString streamedText = rpttest::run(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), streamed, QStringLiteral("-")},
        &rc);
    // These fixed texts make sure that the comparison below is not between two files that are
    // empty or wrong in the same way.
    EXPECT_TRUE(keptText.contains(QStringLiteral("Página 5 de 5")));
    EXPECT_TRUE(keptText.contains(QStringLiteral("ÁNGELA MARÍA NÚÑEZ 3")));
    EXPECT_EQ(streamedText, keptText);

    const QVector<QImage> a = renderPages(kept, dir + QStringLiteral("/guardada"));
    const QVector<QImage> b = renderPages(streamed, dir + QStringLiteral("/flujo"));
    ASSERT_EQ(a.size(), 5);
    ASSERT_EQ(b.size(), 5);
    for (int i = 0; i < a.size(); ++i)
        EXPECT_TRUE(a.at(i) == b.at(i)) << "página " << i + 1;
}

// Boxes that take a new look on every record, and rich text: the pages are painted on a
// thread of their own while the next are laid out, with fonts and layouts of its own; the file
// is still the one the kept pages give, byte for byte but for its creation date.
TEST_F(FotosReport, PagesPaintedWhileTheNextArePreparedGiveTheSameFile)
{
    report.LoadFromText(QString::fromUtf8(R"({"report": "estilos", "dataSets": ["Ds"],
      "bands": [
        {"name": "MasterData1", "kind": "masterData", "dataSet": "Ds", "height": 60,
         "startNewPage": true, "objects": [
          {"name": "Nombre", "left": 0, "top": 0, "width": 300, "height": 16, "bold": true,
           "text": "[Ds.\"NOMBRE\"]"},
          {"name": "Nota", "left": 0, "top": 20, "width": 300, "height": 36, "html": true,
           "text": "<b>Valor</b> <i>[Ds.\"VALOR\"]</i><br>línea <u>dos</u>"}]}
      ]})"));
    // The new definition names the data set again, so it is attached again after loading.
    report.setDataSet(QStringLiteral("Ds"), &ds);
    rows(400);   // more looks than the painting thread keeps at once
    // The memo is looked up after the load, since it belongs to the definition just read.
    TfrxMemoView *nombre = report.FindMemo(QStringLiteral("Nombre"));
    ASSERT_NE(nombre, nullptr);
    // This replaces the fixture's handler, so the company is no longer read. The hue follows the
    // record number and starts over after 360, which gives neighbouring pages different colours.
    ds.onScroll = [&] { nombre->setColor(QColor::fromHsv(ds.recNo() % 360, 40, 250).name()); };

    const QString kept = dir + QStringLiteral("/guardadas.pdf");
    const QString streamed = dir + QStringLiteral("/flujo.pdf");
    ASSERT_EQ(exportPdf(kept, true), 400);
    ASSERT_EQ(exportPdf(streamed, false), 400);
    const auto withoutDate = [this](const QString &path) {
        QByteArray bytes = fileBytes(path);
        // Cuts from the key up to, but not including, the closing bracket of the date, so
        // "/CreationDate (D:...)" leaves just ")". A file without the key is compared whole.
        const int at = bytes.indexOf("/CreationDate");
        return at < 0 ? bytes : bytes.remove(at, bytes.indexOf(')', at) - at);
    };
    const QByteArray a = withoutDate(kept);
    // Unreadable files come back empty and would be equal, so a minimum size is asked for first.
    EXPECT_GT(a.size(), 10000);
    EXPECT_TRUE(a == withoutDate(streamed));
}

TEST_F(FotosReport, AWriteThatFailsPartWayKeepsTheOldFileAndSaysSo)
{
    // The 300 pages need more room than the 24 KiB allowed below, so the write fails with pages
    // still to come.
    rows(300);
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "páginas guardadas" : "en flujo");
        writeOldPdf();
        if (kept)
            ASSERT_TRUE(report.PrepareReport());
        else
            report.ClearPreparedPages();
        int exported = 0;
        report.OnProgress = [&](TfrxProgressStep step, int done, int) {
            // Keeps the number of the last page reported as painted, to show later how far the
            // export got.
            if (step == TfrxProgressStep::Exporting)
                exported = done;
            return true;
        };
        QString message;
        {
            // The inner block lifts the limit as soon as the export has ended, before anything
            // else is written.
            const FileSizeLimit limit(24 * 1024);
            ASSERT_TRUE(limit.ok());
            try {
                report.ExportToPDF(target);
            } catch (const EReportError &e) {
                // If nothing is thrown the message stays empty, and the checks of its start and
                // end fail.
                message = e.Message();
            }
        }
        // The callback refers to a variable of this loop pass, so it is removed before that
        // variable goes away.
        report.OnProgress = nullptr;
        EXPECT_TRUE(message.startsWith(QStringLiteral("No se pudo escribir el archivo PDF «")
                                       + QDir::toNativeSeparators(target) + QStringLiteral("»: ")))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("el archivo supera el tamaño que el sistema "
                                                    "permite")))
            << message.toStdString();
        EXPECT_LT(exported, 300);   // stopped when the disk refused, not at the end
        EXPECT_EQ(fileBytes(target), oldBytes);
        // The old file is the only entry, so the partly written one has been removed.
        EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("liquidacion.pdf")});
    }

    // With room again the same export replaces the old file with the whole report.
    report.ClearPreparedPages();
    EXPECT_EQ(report.ExportToPDF(target), 300);
    // Trimming drops the line break that may follow the end marker.
    EXPECT_TRUE(fileBytes(target).trimmed().endsWith("%%EOF"));
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("liquidacion.pdf")});
}

TEST_F(FotosReport, AStopOrAFailureLeavesTheOldFileOrNone)
{
    // Kept pages are not paired with a failing preparation: their records are read before the
    // export starts, so the failure has no place there.
    struct Case
    {
        const char *what;
        bool kept;
        bool oldFile;
        bool failPreparing;   // otherwise the progress callback stops the export
    };
    const Case cases[] = {
        {"guardadas, detenida, con archivo anterior", true, true, false},
        {"guardadas, detenida, sin archivo anterior", true, false, false},
        {"en flujo, detenida, con archivo anterior", false, true, false},
        {"en flujo, detenida, sin archivo anterior", false, false, false},
        {"en flujo, falla la preparación, con archivo anterior", false, true, true},
        {"en flujo, falla la preparación, sin archivo anterior", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a folder without the target, whatever the case before it left
        // there.
        QFile::remove(target);
        if (c.oldFile)
            writeOldPdf();
        failAtRow = -1;
        if (c.kept)
            ASSERT_TRUE(report.PrepareReport());
        else
            report.ClearPreparedPages();
        // Set only after any preparation, so that the failure falls inside ExportToPDF.
        failAtRow = c.failPreparing ? 3 : -1;
        report.OnProgress = [](TfrxProgressStep step, int done, int) {
            // Returning false once the second of five pages is painted stops the export with the
            // work half done.
            return !(step == TfrxProgressStep::Exporting && done == 2);
        };
        // The two ends have different types: a failing query comes out as EReportError, a stop
        // asked for by the callback as EAbort.
        if (c.failPreparing)
            EXPECT_THROW(report.ExportToPDF(target), EReportError);
        else
            EXPECT_THROW(report.ExportToPDF(target), EAbort);
        report.OnProgress = nullptr;
        failAtRow = -1;
        if (c.oldFile) {
            EXPECT_EQ(fileBytes(target), oldBytes);
            EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("liquidacion.pdf")});
        } else {
            EXPECT_TRUE(filesInDir().isEmpty()) << filesInDir().join(' ').toStdString();
        }
    }
}

TEST_F(FotosReport, AnUnwritableTargetIsRefusedBeforeAnyPageIsPrepared)
{
    int heard = 0;
    report.OnProgress = [&](TfrxProgressStep, int, int) {
        ++heard;
        return true;
    };
    const QString missing = dir + QStringLiteral("/no/existe/liquidacion.pdf");
    try {
        report.ExportToPDF(missing);
        // Reached only if the export returns normally, which here is the failure.
        ADD_FAILURE() << "la exportación no falló";
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se pudo crear el archivo PDF «")))
            << e.Message().toStdString();
    }
    // Not one progress call was made, so the target was tried before the first page was laid out.
    EXPECT_EQ(heard, 0);
    EXPECT_THROW(report.ExportToPDF(QString()), EReportError);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(FotosReport, AFullDiskKeepsTheOldFileAndSaysSo)
{
    // A real full file system: a small tmpfs, where this user may mount one.
    const QString small = dir + QStringLiteral("/lleno");
    QDir().mkpath(small);
    int rc = 0;
    // Mounting usually needs special rights. Where it fails the test is skipped, and the full disk
    // is not checked on that machine.
    rpttest::run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                           QStringLiteral("-o"), QStringLiteral("size=64k"),
                                           QStringLiteral("tmpfs"), small}, &rc);
    if (rc != 0)
        GTEST_SKIP() << "no se puede montar un tmpfs aquí";
    struct Unmount
    {
        QString path;
        // The destructor runs on every way out of the test, also when an ASSERT returns early. The
        // object is made only after the mount worked, so there is something to unmount.
        ~Unmount() { rpttest::run(QStringLiteral("umount"), {path}); }
    } unmount{small};

    // Enough pages to need more than the 64 KiB of the small file system.
    rows(300);
    const QString pdf = small + QStringLiteral("/liquidacion.pdf");
    {
        // The block closes the file before the export; its bytes are then on the disk and no open
        // handle of the test keeps the mount busy.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oldBytes);
    }
    try {
        report.ExportToPDF(pdf);
        ADD_FAILURE() << "la exportación no falló";
    } catch (const EReportError &e) {
        // The whole message is compared, so both the path and the reason, no space left on the
        // disk, must be right.
        EXPECT_EQ(e.Message(), QStringLiteral("No se pudo escribir el archivo PDF «%1»: no queda "
                                              "espacio en el disco")
                                   .arg(QDir::toNativeSeparators(pdf)));
    }
    EXPECT_EQ(fileBytes(pdf), oldBytes);
    // Hidden files are listed too: a partial file left here would also go on filling the disk.
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("liquidacion.pdf")});
}

// The last look before the rename: the new file is complete and synced, the old one still in
// place; a no keeps it. On the streaming road it is the painting thread that asks,
// with the stop signals blocked, so that the thread that prepares receives them.
TEST_F(FotosReport, TheExportAsksOnceMoreJustBeforeTheNewFileTakesTheOldOnesPlace)
{
    struct Case
    {
        const char *what;
        bool kept;
        bool answer;
    };
    const Case cases[] = {
        {"guardadas, sí", true, true},   {"guardadas, no", true, false},
        {"en flujo, sí", false, true},   {"en flujo, no", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeOldPdf();
        int asked = 0;
        QByteArray atTheTime;
        bool stopsBlocked = false;
        // Runs inside ExportToPDF. It reads the target at that moment and returns the answer of
        // the case: true lets the new file take its place, false ends the export with EAbort.
        report.OnBeforeReplace = [&] {
            ++asked;
            atTheTime = fileBytes(target);
            sigset_t mask;
            sigemptyset(&mask);
            // With no new set given, the call changes nothing and only reads the mask of the
            // thread it runs on.
            pthread_sigmask(SIG_BLOCK, nullptr, &mask);
            stopsBlocked = sigismember(&mask, SIGTERM) && sigismember(&mask, SIGINT)
                           && sigismember(&mask, SIGHUP);
            return c.answer;
        };
        if (c.kept)
            ASSERT_TRUE(report.PrepareReport());
        else
            report.ClearPreparedPages();
        if (c.answer)
            EXPECT_EQ(report.ExportToPDF(target), 5);
        else
            EXPECT_THROW(report.ExportToPDF(target), EAbort);
        report.OnBeforeReplace = nullptr;

        EXPECT_EQ(asked, 1);
        EXPECT_EQ(atTheTime, oldBytes);
        // With kept pages the question comes on the caller's thread, where the signals are open;
        // when streaming it comes on the painting thread, where all three are blocked.
        EXPECT_EQ(stopsBlocked, !c.kept);
        // The file must have changed after a yes and be the old one after a no; either mismatch
        // fails.
        EXPECT_EQ(fileBytes(target) == oldBytes, !c.answer);
        EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("liquidacion.pdf")});
        // The caller's own thread still receives the stops.
        sigset_t mine;
        sigemptyset(&mine);
        pthread_sigmask(SIG_BLOCK, nullptr, &mine);
        EXPECT_FALSE(sigismember(&mine, SIGTERM));
    }
}

// The file the clerk chooses in the preview goes through the same export: a file of the
// session, one the process holds or something that is no file is refused before any page
// is prepared, and stays as it was.
TEST_F(FotosReport, ATargetThatMustNotBeReplacedIsRefusedBeforeAnyPageIsPrepared)
{
    const QString settings = dir + QStringLiteral("/sesion.ini");
    const QString database = dir + QStringLiteral("/datos.sqlite");
    const QString held = dir + QStringLiteral("/abierto.pdf");
    const QString folder = dir + QStringLiteral("/carpeta.pdf");
    const QString fifo = dir + QStringLiteral("/tuberia.pdf");
    // The folder and the pipe are made apart below, since they have no bytes to compare.
    for (const QString &f : {settings, database, held}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(oldBytes);
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    // A named pipe has a file name but no content, and opening one for writing can wait for a
    // reader, so the refusal has to come before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    vxarchivos::ProtegerConfiguracion(settings);
    vxarchivos::ProtegerBaseDeDatos(database);
    // This handle stays open until the test ends, which is what makes the file one that the
    // process holds.
    QFile open(held);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));

    struct Case
    {
        QString target;
        QString reason;
    };
    const Case cases[] = {
        {settings, QStringLiteral("es el archivo de configuración «%1» de la sesión")
                       .arg(settings)},
        {database, QStringLiteral("es la base de datos «%1», que la sesión tiene abierta")
                       .arg(database)},
        {database + QStringLiteral("-shm"),
         QStringLiteral("es «%1-shm», un archivo que SQLite lleva junto a la base de datos «%1» "
                        "de la sesión").arg(database)},
        {held, QStringLiteral("es el archivo «%1», que la sesión tiene abierto").arg(held)},
        {folder, QStringLiteral("es una carpeta, no un archivo")},
        {fifo, QStringLiteral("es una tubería con nombre (FIFO), no un archivo")},
    };
    int heard = 0;
    report.OnProgress = [&](TfrxProgressStep, int, int) {
        ++heard;
        return true;
    };
    // Taken once everything is set up, so the comparison at the end shows any file added or
    // removed by the refused exports.
    const QStringList before = filesInDir();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        for (const bool kept : {false, true}) {
            if (kept)
                ASSERT_TRUE(report.PrepareReport());
            else
                report.ClearPreparedPages();
            // Preparing the kept pages may report progress too, so the count starts again right
            // before the export.
            heard = 0;
            try {
                report.ExportToPDF(c.target);
                ADD_FAILURE() << "la exportación no se rechazó";
            } catch (const EReportError &e) {
                // Giving both values to one arg call fills them in a single pass, so a percent
                // sign with a digit inside the path would not be taken for a place to fill.
                EXPECT_EQ(e.Message(), QStringLiteral("No se exporta el reporte a «%1»: %2. "
                                                      "Elija otro archivo.")
                                           .arg(c.target, c.reason));
            }
            EXPECT_EQ(heard, 0);
        }
    }
    report.OnProgress = nullptr;
    // The bytes of the three real files are unchanged after the refusals on both roads.
    for (const QString &f : {settings, database, held})
        EXPECT_EQ(fileBytes(f), oldBytes);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(filesInDir(), before);
}
