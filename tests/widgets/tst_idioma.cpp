// Qt's own dialogs as the suite speaks: the print dialog's texts that Qt's Spanish catalogue
// lacks, from the suite's own catalogue, and the file dialogs' dates and sizes in Colombian
// Spanish whatever the system's locale is.
#include "idioma.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Looks for the Spanish qtbase file in the translations folder of the Qt in use; without it the
// expected texts could not appear, so the test is skipped.
bool catalogoDeQt()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                             + QStringLiteral("/qtbase_es.qm"));
}

// The text a control of the dialog shows.
QString textoDe(QWidget &dialogo, const char *nombre)
{
    // A name that is not found gives null, and qobject_cast passes null through, so both casts
    // below fail quietly and the last return handles it.
    QWidget *w = dialogo.findChild<QWidget *>(QString::fromLatin1(nombre));
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    // The angle brackets make a value that matches no expected text but explains the failure: a
    // line edit gives "<QLineEdit>", a missing control "<no está>".
    return w ? QStringLiteral("<%1>").arg(QString::fromLatin1(w->metaObject()->className()))
             : QStringLiteral("<no está>");
}

} // namespace

TEST(Idioma, ThePrintDialogSaysInSpanishWhatQtsCatalogueLeavesInEnglish)
{
    vxidioma::UsarEspanol();
    if (!catalogoDeQt())
        GTEST_SKIP() << "Qt's Spanish translations are not installed";
#ifdef VX_SIN_TRADUCCION_PROPIA
    // GTEST_SKIP returns from the test, so in such a build nothing below runs, though it still has
    // to compile.
    GTEST_SKIP() << "built without Qt's lrelease: no catalogue of the suite's own";
#endif
    ASSERT_TRUE(vxidioma::TraduccionPropiaInstalada());

    QPrinter impresora(QPrinter::HighResolution);
    QPrintDialog dialogo(&impresora);
    dialogo.show();
    const struct
    {
        // Object name that Qt gives the widget inside its dialog, not a visible text.
        const char *control;
        const char *texto;
    } casos[] = {
        {"duplex", "Impresión a doble cara"},
        {"noDuplex", "No"},
        {"duplexLong", "Encuadernación por el lado largo"},
        {"duplexShort", "Encuadernación por el lado corto"},
        {"pagesRadioButton", "Páginas"},
        // Qt's own catalogue still speaks for the rest.
        {"printAll", "Imprimir todo"},
        {"colorMode", "Modo de color"},
    };
    // EXPECT keeps the loop going after a mismatch, and the control's name in the output tells
    // which row failed.
    for (const auto &c : casos)
        EXPECT_EQ(textoDe(dialogo, c.control), QString::fromUtf8(c.texto)) << c.control;
    auto *paginas = dialogo.findChild<QWidget *>(QStringLiteral("pagesLineEdit"));
    ASSERT_NE(paginas, nullptr);
    EXPECT_TRUE(paginas->toolTip().startsWith(QStringLiteral("Escriba páginas o intervalos")))
        << paginas->toolTip().toStdString();

    // The printer's properties, a dialog of their own: their tabs.
    QStringList pestanas;
    // The click below opens a modal dialog and does not return until that dialog closes. The timer
    // keeps firing inside the dialog's own event loop, which is where the tabs are read and the
    // dialog is dismissed.
    QTimer reloj;
    reloj.setInterval(20);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // The class is private to Qt, so it is recognised by its name instead of by a cast.
            if (!w->isVisible() || !w->inherits("QPrintPropertiesDialog"))
                continue;
            if (auto *t = w->findChild<QTabWidget *>(QStringLiteral("tabs")))
                for (int i = 0; i < t->count(); ++i)
                    pestanas << t->tabText(i);
            // Queued, so the dialog closes after this slot has returned and not while the loop is
            // still walking the widgets. A further tick before that would only add the same tab
            // names again, which the contains checks tolerate.
            QMetaObject::invokeMethod(qobject_cast<QDialog *>(w), &QDialog::reject,
                                      Qt::QueuedConnection);
        }
    });
    reloj.start();
    auto *propiedades = dialogo.findChild<QPushButton *>(QStringLiteral("properties"));
    ASSERT_NE(propiedades, nullptr);
    propiedades->click();
    // Reached once the properties dialog has been rejected; the tab names are complete by then.
    reloj.stop();
    EXPECT_TRUE(pestanas.contains(QStringLiteral("Avanzado"))) << pestanas.join('|').toStdString();
    EXPECT_TRUE(pestanas.contains(QStringLiteral("Página"))) << pestanas.join('|').toStdString();
    EXPECT_FALSE(pestanas.contains(QStringLiteral("Advanced")));
}

TEST(Idioma, FileDialogsListDatesAndSizesInColombianSpanish)
{
    // Called here as well, so this test does not depend on the other one having run first in the
    // same process.
    vxidioma::UsarEspanol();
    // The tests' process runs under the C locale, as a machine without a locale set does.
    ASSERT_EQ(QLocale::system().name(), QStringLiteral("C"));
    const QString carpeta = vxtest::scratchDir(QStringLiteral("idioma_archivos"));
    const QString ruta = carpeta + QStringLiteral("/Liquidación 31-12-2026.pdf");
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    // 1536 bytes are one and a half times 1024, so the size shown needs a decimal part and with it
    // the locale's decimal separator.
    archivo.write(QByteArray(1536, 'x'));
    archivo.close();
    // Once written: closing it writes it and dates it anew.
    const QDateTime cuando(QDate(2026, 12, 31), QTime(16, 45));
    // setFileTime needs an open file. Opened for reading only, the file has nothing to flush on
    // close, so the date set here stays.
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    ASSERT_TRUE(archivo.setFileTime(cuando, QFileDevice::FileModificationTime));
    archivo.close();

    QFileDialog dialogo(nullptr, QStringLiteral("Exportar a PDF"), carpeta);
    // A native dialog would have no Qt widgets inside, and the search for "treeView" below would
    // find nothing.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setViewMode(QFileDialog::Detail);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.show();
    auto *lista = dialogo.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(lista, nullptr);
    // The folder is read on a thread of Qt's own.
    QModelIndex fila;
    // qWaitFor keeps processing events between checks, which lets the folder's rows arrive in the
    // model; it gives up after 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QAbstractItemModel *m = lista->model();
        const QModelIndex raiz = lista->rootIndex();
        // The row is matched on "Liquid", the part of the name before the accented letter, so the
        // search does not depend on how the accent is encoded.
        for (int r = 0; r < m->rowCount(raiz); ++r)
            if (m->index(r, 0, raiz).data().toString().startsWith(QStringLiteral("Liquid")))
                fila = m->index(r, 0, raiz);
        return fila.isValid();
    }, 10000));
    // In Qt's file system model column 0 is the name, 1 the size, 2 the type and 3 the
    // modification date.
    const QString fecha = fila.siblingAtColumn(3).data().toString();
    EXPECT_EQ(fecha, vxidioma::Locale().toString(cuando, QLocale::ShortFormat));
    EXPECT_FALSE(fecha.contains(QStringLiteral("Dec"))) << fecha.toStdString();
    // Day 31 cannot be a month, so this prefix proves the day-first order as well as the numeric
    // month.
    EXPECT_TRUE(fecha.startsWith(QStringLiteral("31/12/"))) << fecha.toStdString();
    const QString tamano = fila.siblingAtColumn(1).data().toString();
    EXPECT_EQ(tamano, vxidioma::Locale().formattedDataSize(1536)) << tamano.toStdString();
    // The row selected is still the file the dialog answers.
    lista->selectionModel()->select(fila, QItemSelectionModel::ClearAndSelect
                                              | QItemSelectionModel::Rows);
    // The full path must come back unchanged, however the row's date and size are displayed.
    EXPECT_EQ(dialogo.selectedFiles(), QStringList{ruta})
        << dialogo.selectedFiles().join('|').toStdString();
}
