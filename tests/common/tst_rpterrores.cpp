/*
 * Takes the error report of TDtmGnLibre from logged entries to prepared pages, a PDF and a preview
 * window. The fixture opens the company's dataset through the demo database and starts a log for
 * session 4711. A test then adds server rows with GrabarLog, list lines with GrabarLogCli, or
 * both, calls PrepararRptError or GenerarRptError with that session number and company, and looks
 * up the printed objects by name. The last two tests need no database: they ask the report's value
 * handler for variables and read its definition.
 */
#include "gnlibreprueba.h"

#include "exceptions.h"
#include "formatsettings.h"
#include "frxpreviewform.h"
#include "frxprogresswindow.h"
#include "frxreport.h"
#include "sclientdataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

// The error report: the in-memory list, then the session's server-side rows, under the
// company's header; prepared, dumped against a golden file and exported to PDF.

namespace {

// A constant print time keeps the header and the golden dump the same on every run. It appears as
// "Fecha: 26/12/2026" and "Hora: 10:30:05".
const QDateTime kImpresion(QDate(2026, 12, 26), QTime(10, 30, 5));

// Compares with golden/<file>; a missing file is written and the test fails saying so.
// VX_UPDATE_GOLDEN=1 rewrites it.
void esperarDorado(const QString &file, const QString &actual)
{
    const QString ruta = vxtest::sourceDir() + QStringLiteral("/tests/common/golden/") + file;
    QFile f(ruta);
    // Only the exact value 1 asks for a rewrite; with anything else an existing file is compared.
    const bool rehacer = qEnvironmentVariable("VX_UPDATE_GOLDEN") == QLatin1String("1");
    if (rehacer || !f.exists()) {
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        // A fatal assertion returns from this helper only, so the calling test goes on after it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(actual.toUtf8());
        // A requested rewrite passes silently. A missing file fails once, so that a new dump gets
        // looked at before it serves as the reference.
        if (!rehacer)
            ADD_FAILURE() << "golden file was missing and has been written: "
                          << ruta.toStdString();
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList e = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList a = actual.split(QLatin1Char('\n'));
    // value() yields an empty string past the end of a list, so texts with different line counts
    // can be walked together up to the longer one.
    for (int i = 0; i < qMax(e.size(), a.size()); ++i) {
        if (e.value(i) != a.value(i)) {
            // Only the first difference is reported, because one extra line would make every later
            // line differ as well.
            ADD_FAILURE() << file.toStdString() << " differs at line " << i + 1
                          << "\n expected: " << e.value(i).toStdString()
                          << "\n   actual: " << a.value(i).toStdString();
            return;
        }
    }
}

// Collects the printed objects with this name, page by page in the order they are stored, so
// first() and last() follow that order. The pointers refer to items held by the pages and must not
// be used after the report is prepared again or cleared.
QVector<const TfrxPrimitive *> objetos(const TfrxPreparedPages &pages, const QString &nombre)
{
    QVector<const TfrxPrimitive *> out;
    for (int p = 0; p < pages.count(); ++p)
        for (const TfrxPrimitive &item : pages.page(p).items)
            if (item.name == nombre)
                out << &item;
    return out;
}

class RptErroresTest : public ::testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    void SetUp() override
    {
        // Set before anything is prepared, since the date in the header is written with the global
        // settings.
        FormatSettings() = colombianFormatSettings();
        demo = std::make_unique<BaseDemo>(GetParam());
        VX_REQUIERE_BASE(demo);
        empresa.setName(QStringLiteral("QryGnEmpre"));
        empresa.setRemoteServer(demo.get());
        empresa.setProviderName(QStringLiteral("DtsPGnEmpre"));
        empresa.setSQL({QStringLiteral("SELECT NOM_EMPR, NIT_EMPR, BMP_REPO, PAI_EMPR"),
                        QStringLiteral("FROM GN_EMPRE WHERE COD_EMPR = 1")});
        empresa.Open();
        // Starts the log in direct mode on thread 1, so the GrabarLog calls of a test go to the
        // table at once. The start itself adds no row, which the empty report relies on.
        lib.InicLog(QStringLiteral("VFasquel"), 1, 4711, &demo->directa(),
                    QStringLiteral("ADMIN"), fecha(2026, 12, 26), QString(), 1);
        lib.RptErrores().setPrintDateTime(kImpresion);
    }

    // Two server rows (two threads), written before the list's lines.
    void filasServidor()
    {
        // Both calls share one key, so they end up in a single row and print as two lines of one
        // object.
        lib.GrabarLog(31567890.0, QStringLiteral("El contrato no tiene registro de cesantías"));
        lib.GrabarLog(43876543.0, QStringLiteral("Segunda línea de la misma fila"));
        // A start with thread 2 changes the key while the session stays 4711, so the next entry
        // opens a second row of the same report.
        lib.InicLog(QStringLiteral("VFasquel"), 1, 4711, &demo->directa(),
                    QStringLiteral("ADMIN"), fecha(2026, 12, 26), QString(), 2);
        lib.GrabarLogQ2(QStringLiteral("Fila del hilo 2"));
        // Another session's row is not printed.
        lib.InicLog(QStringLiteral("VFasquel"), 1, 4712, &demo->directa(),
                    QStringLiteral("ADMIN"), fecha(2026, 12, 26), QString(), 1);
        lib.GrabarLog(1, QStringLiteral("otra sesión"));
        // Puts the log back on the session and thread that SetUp chose, so what a test does next
        // belongs to the reported session.
        lib.InicLog(QStringLiteral("VFasquel"), 1, 4711, &demo->directa(),
                    QStringLiteral("ADMIN"), fecha(2026, 12, 26), QString(), 1);
    }

    // Declared first so that it is destroyed last: the company dataset and the log both work
    // through it.
    std::unique_ptr<BaseDemo> demo;
    SClientDataSet empresa;
    TDtmGnLibre lib;
};

// The error report's preview on screen, if one is.
TfrxPreviewForm *vistaAbierta()
{
    TfrxPreviewForm *vista = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TfrxPreviewForm *>(w); f && f->isVisible())
            vista = f;
    return vista;
}

} // namespace

TEST_P(RptErroresTest, ListLinesPrintBeforeTheServerRows)
{
    filasServidor();
    // The bracketed driver prefix is removed from list lines as well, so the text printed starts
    // at "Falta".
    lib.GrabarLogCli(12, QStringLiteral("[Microsoft]Falta la base de liquidación"));
    lib.GrabarLogCli(QStringLiteral("CT-000103"), QStringLiteral("Sin periodo de nómina"));
    lib.GrabarLogCli(Variant::Null(), QStringLiteral("Tercera"));
    // A single blank selects the default title "Reporte Errores", while an empty string prints an
    // empty title.
    lib.gStTituloRpt = QStringLiteral(" ");
    lib.gStRptDefinicion = QStringLiteral("Liquidación Definitiva");
    lib.PrepararRptError(4711, &empresa);

    const TfrxPreparedPages &pages = lib.RptErrores().PreparedPages();
    ASSERT_EQ(pages.count(), 1);
    const auto lista = objetos(pages, QStringLiteral("MemoErrorCliente"));
    const auto servidor = objetos(pages, QStringLiteral("MemoErrorServidor"));
    // The counts are asserted, not just expected, because the lines below index into both lists.
    ASSERT_EQ(lista.size(), 3);
    ASSERT_EQ(servidor.size(), 2);
    EXPECT_EQ(lista[0]->text, QStringLiteral("<b>12</b>  Falta la base de liquidación"));
    // The text keeps its tags; this flag is what has them drawn as bold and not printed as
    // characters.
    EXPECT_TRUE(lista[0]->style->html);
    // The row is stored with CR LF between its entries, and the report turns that into a plain
    // line feed.
    EXPECT_EQ(servidor[0]->text,
              QStringLiteral("<b>31567890</b>  El contrato no tiene registro de cesantías\n"
                             "<b>43876543</b>  Segunda línea de la misma fila"));
    EXPECT_EQ(servidor[1]->text, QStringLiteral("Fila del hilo 2"));
    // The two bands may touch, so the small margin accepts a list that ends exactly where the
    // server rows begin.
    EXPECT_LT(lista.last()->rect.bottom(), servidor.first()->rect.top() + 0.01);
    // The two-line row grew to show both lines.
    EXPECT_GT(servidor[0]->rect.height(), servidor[1]->rect.height());

    // Odd lines of each band are shaded, counted from the band's own first line.
    const QColor gris(0xe9, 0xe9, 0xe9);
    EXPECT_EQ(lista[0]->style->fill, gris);
    EXPECT_FALSE(lista[1]->style->fill.isValid());
    EXPECT_EQ(lista[2]->style->fill, gris);
    EXPECT_EQ(servidor[0]->style->fill, gris);
    EXPECT_FALSE(servidor[1]->style->fill.isValid());

    // Only the SQLite run compares or rewrites the dump, so the backends do not share one golden
    // file.
    if (GetParam() == ScratchDatabase::Sqlite)
        esperarDorado(QStringLiteral("RptErrores.dump"), lib.RptErrores().dumpPreparedPages());
}

TEST_P(RptErroresTest, EmptyReportShowsHeaderAndFooterOnly)
{
    lib.PrepararRptError(4711, &empresa);
    const TfrxPreparedPages &pages = lib.RptErrores().PreparedPages();
    ASSERT_EQ(pages.count(), 1);
    EXPECT_TRUE(objetos(pages, QStringLiteral("MemoErrorCliente")).isEmpty());
    EXPECT_TRUE(objetos(pages, QStringLiteral("MemoErrorServidor")).isEmpty());
    QStringList textos;
    // Name and text are joined so that a failed check can print everything the page holds.
    for (const TfrxPrimitive &p : pages.page(0).items)
        if (p.kind == TfrxPrimitive::Text)
            textos << p.name + QLatin1Char('=') + p.text;
    EXPECT_TRUE(textos.contains(QStringLiteral("MemoNomEmpr=INDUSTRIAS ANDINAS DEL VALLE S.A.S.")))
        << textos.join(QLatin1Char('|')).toStdString();
    // The title was left empty, so the object is still printed but without text.
    EXPECT_TRUE(textos.contains(QStringLiteral("MemoTitulo=")));
    EXPECT_TRUE(textos.contains(QStringLiteral("MemoPrograma=VorbaX: VFasquel")));
    EXPECT_TRUE(textos.contains(QStringLiteral("MemoUsuario=Usuario: ADMIN")));
    EXPECT_TRUE(textos.contains(QStringLiteral("MemoFecha=Fecha: 26/12/2026")));
    EXPECT_TRUE(textos.contains(QStringLiteral("MemoHora=Hora: 10:30:05")));
    EXPECT_TRUE(textos.contains(QStringLiteral("MemoPagina=Página: 1")));
    // Asserted first because first() must not be called on an empty list.
    ASSERT_FALSE(objetos(pages, QStringLiteral("PicLogo")).isEmpty());
    EXPECT_FALSE(objetos(pages, QStringLiteral("PicLogo")).first()->image.isNull());
}

TEST_P(RptErroresTest, ProviderFailureReachesTheCaller)
{
    // The company dataset was opened in SetUp, so the missing table affects only the request for
    // the error rows.
    demo->exec(QStringLiteral("DROP TABLE GN_DLOGE"));
    EXPECT_THROW(lib.PrepararRptError(4711, &empresa), EServerError);
    // The table is still missing here, so getting EArgumentError and not EServerError means that
    // the null company is refused before the server is asked.
    EXPECT_THROW(lib.PrepararRptError(4711, nullptr), EArgumentError);
}

TEST_P(RptErroresTest, ExportsToPdf)
{
    if (GetParam() != ScratchDatabase::Sqlite)
        GTEST_SKIP() << "once is enough";
    filasServidor();
    lib.GrabarLogCli(12, QStringLiteral("Falta la base de liquidación"));
    lib.gStTituloRpt = QStringLiteral(" ");
    lib.PrepararRptError(4711, &empresa);
    const QString pdf = vxtest::scratchDir(QStringLiteral("rpterrores")) + "/errores.pdf";
    lib.RptErrores().ExportToPDF(pdf);
    // The size of a missing file is 0, so this covers both no file and an empty one.
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Checked after the export, so the PDF is still produced and measured where the tool is not
    // installed.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext no está instalado";
    QProcess p;
    // The layout option keeps a code and its text on the same line, and the final dash sends the
    // result to standard output.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *esperado : {"Reporte Errores", "12 Falta la base de liquidación",
                                 "31567890 El contrato no tiene registro de cesantías",
                                 "Fila del hilo 2", "Tessel Grain", "NIT: "})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                  << texto.toStdString();
    // The tags must have been turned into bold type, and session 4712 must have been left out.
    EXPECT_FALSE(texto.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(texto.contains(QStringLiteral("otra sesión")));
}

TEST_P(RptErroresTest, GenerarRptErrorShowsThePreview)
{
    if (GetParam() != ScratchDatabase::Sqlite)
        GTEST_SKIP() << "once is enough";
    // A modal preview would hold the call until someone closed it. Without it GenerarRptError
    // returns with the window still open.
    lib.RptErrores().PreviewOptions.modal = false;
    lib.GenerarRptError(4711, &empresa, true);
    TfrxPreviewForm *vista = vistaAbierta();
    ASSERT_NE(vista, nullptr);
    EXPECT_DOUBLE_EQ(vista->zoom(), 1.0);
    EXPECT_EQ(vista->pageCount(), 1);
    // Closed so that a later search for a visible preview does not find this one.
    vista->close();
}

TEST_P(RptErroresTest, ALongErrorReportShowsItsProgressAndCanBeCancelled)
{
    if (GetParam() != ScratchDatabase::Sqlite)
        GTEST_SKIP() << "once is enough";
    // Enough lines for more than three pages, so progress is reported several times before the
    // end.
    for (int i = 0; i < 400; ++i)
        lib.GrabarLogCli(1000 + i, QStringLiteral("Falta la base de liquidación del contrato"));
    lib.RptErrores().PreviewOptions.modal = false;
    // A slow preparation: every page takes a while.
    lib.RptErrores().OnProgress = [](TfrxProgressStep, int, int) {
        // Each call sleeps a little over half the delay after which the progress window appears,
        // so two calls are enough to pass it. The handler returns true, which leaves the
        // cancelling to the button.
        QThread::msleep(TfrxProgressWindow::kShowAfterMs / 2 + 10);
        return true;
    };
    QString mostrado;
    QTimer cancelar;
    // The timer can fire only if the preparation lets events through while it runs, so this also
    // covers that the window responds.
    cancelar.setInterval(10);
    QObject::connect(&cancelar, &QTimer::timeout, [&mostrado] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible()) {
                // The label is copied before the click, since the dialog may be gone after it.
                mostrado = d->labelText();
                if (auto *b = d->findChild<QAbstractButton *>())
                    b->click();
            }
        }
    });
    cancelar.start();
    EXPECT_THROW(lib.GenerarRptError(4711, &empresa, true), EAbort);
    // Stopped before the second request, whose progress window it would otherwise cancel too.
    cancelar.stop();
    EXPECT_TRUE(mostrado.startsWith(QStringLiteral("Páginas preparadas:")))
        << mostrado.toStdString();
    // No preview of half the pages, no pages kept; the next request works.
    EXPECT_EQ(lib.RptErrores().PreparedPages().count(), 0);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrxPreviewForm *>(w) && w->isVisible());
    // The busy cursor has to be taken off on the cancelled path as well as on the normal one.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Without the sleeping handler the second run prepares the same 400 lines at full speed.
    lib.RptErrores().OnProgress = nullptr;
    lib.GenerarRptError(4711, &empresa, true);
    TfrxPreviewForm *vista = vistaAbierta();
    ASSERT_NE(vista, nullptr);
    EXPECT_GT(vista->pageCount(), 3);
    EXPECT_TRUE(vista->proposedFileName(QStringLiteral("pdf"))
                    .startsWith(QStringLiteral("Errores VFasquel ")));
    vista->close();
}

INSTANTIATE_TEST_SUITE_P(Backends, RptErroresTest, VX_BACKENDS);

TEST(RptErroresVariablesTest, ValueHandlerAnswersFourExactNames)
{
    TDtmGnLibre lib;
    lib.gStCodUsua = QStringLiteral("ADMIN");
    lib.gStCodProg = QStringLiteral("VFasquel");
    lib.gStRptDefinicion = QStringLiteral("def");
    auto valor = [&](const char *nombre) {
        // Starts from a marker text, so a name the handler does not know can be told from one it
        // answers with an empty value.
        QVariant v(QStringLiteral("sin tocar"));
        lib.RptErroresGetValue(QString::fromLatin1(nombre), v);
        return v.toString();
    };
    EXPECT_EQ(valor("gStCodUsua"), QStringLiteral("ADMIN"));
    // The name asked for differs from the member that answers it: gStNomProg is filled from
    // gStCodProg.
    EXPECT_EQ(valor("gStNomProg"), QStringLiteral("VFasquel"));
    EXPECT_EQ(valor("gStRptDefinicion"), QStringLiteral("def"));
    // Names are matched with their letter case. The last two are declared in the report, yet this
    // handler leaves them alone.
    for (const char *otro : {"GSTCODUSUA", "gsttituloreporte", "gStDateFormat", "gSmCodEmpr"})
        EXPECT_EQ(valor(otro), QStringLiteral("sin tocar")) << otro;

    // Only exactly one blank is replaced by the default title. An empty text and two blanks are
    // passed on as they are.
    const struct { const char *titulo, *esperado; } casos[] = {
        {"", ""},
        {" ", "Reporte Errores"},
        {"  ", "  "},
        {"Errores de la corrida", "Errores de la corrida"},
    };
    for (const auto &c : casos) {
        lib.gStTituloRpt = QString::fromLatin1(c.titulo);
        EXPECT_EQ(valor("gStTituloReporte"), QString::fromLatin1(c.esperado))
            << "'" << c.titulo << "'";
    }
}

TEST(RptErroresVariablesTest, DefinitionDeclaresTheReportsVariables)
{
    TDtmGnLibre lib;
    TfrxReport &r = lib.RptErrores();
    // Category names begin with a blank, which is part of the key and has to be given in the
    // lookup.
    EXPECT_EQ(r.Variables.names(QStringLiteral(" Globales")),
              (QStringList{QStringLiteral("gStCodUsua"), QStringLiteral("gStDateFormat"),
                           QStringLiteral("gStNomProg"), QStringLiteral("gStRptDefinicion"),
                           QStringLiteral("gStTituloReporte")}));
    EXPECT_EQ(r.Variables.names(QStringLiteral(" Reporte")),
              QStringList{QStringLiteral("gSmCodEmpr")});
    // Letter paper in millimetres: 8.5 × 25.4 = 215.9 and 11 × 25.4 = 279.4.
    EXPECT_EQ(r.PageSettings().paperWidth, 215.9);
    EXPECT_EQ(r.PageSettings().paperHeight, 279.4);
    EXPECT_FALSE(r.PreviewOptions.allowEdit);
    EXPECT_TRUE(r.ScriptText().isEmpty());
}
