// The host's batch road end to end: vorbax-host run with no display, the module loaded at run
// time, the settlement run on a copy of the demo database, the report exported to PDF and
// read back with pdftotext.
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The defaults describe a run that gave nothing, so an early return from `anfitrion` already reads
// as a failure.
struct Corrida
{
    // Stays at -1 when the process did not start or did not finish in time; -2 stands for a crash.
    // Neither can pass for the 0 or the 1 that the tests expect.
    int codigo = -1;
    QStringList salida;     // standard output, by line
    QString errores;        // standard error
};

class LoteAnfitrion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString demo = vxtest::binaryDir() + QStringLiteral("/data/vorbax-demo.sqlite");
        // A skip in SetUp also keeps the test body from running, so no test works with an empty
        // `m_base`.
        if (!QFileInfo::exists(demo))
            GTEST_SKIP() << "no demo database";
        m_carpeta = vxtest::scratchDir(QStringLiteral("form-anfitrion"));
        m_base = m_carpeta + QStringLiteral("/demo.sqlite");
        // QFile::copy refuses to overwrite, so the folder must not already hold a demo.sqlite.
        // Working on the copy keeps one run's changes out of the shared demo database.
        ASSERT_TRUE(QFile::copy(demo, m_base));
    }

    // The host with no display at all: it must choose the offscreen platform itself.
    Corrida anfitrion(const QStringList &opciones) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: a value inherited from the caller's environment would make the
        // choice in the host's place.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(v));
        p.setProcessEnvironment(env);
        // The arguments go as a list with no shell between, so a condition with blanks and quotes
        // arrives as one argument.
        p.start(vxtest::binaryDir() + QStringLiteral("/bin/vorbax-host"),
                QStringList{QStringLiteral("--alias"), m_base} + opciones);
        Corrida r;
        // Also false when the program could not be started. After the kill, the second wait lets
        // the process end before `p` is destroyed.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // exitCode() means something only after a normal exit.
        r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        // Empty parts are dropped so that the newline closing the last line does not count: three
        // printed lines give a size of 3.
        r.salida = QString::fromLocal8Bit(p.readAllStandardOutput())
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        r.errores = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // The final "-" makes pdftotext write to standard output instead of a file. A timeout or a
    // failed start gives an empty string, which the caller has to check.
    static QString textoDelPdf(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf,
                                              QStringLiteral("-")});
        if (!p.waitForFinished(60000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString m_carpeta;
    QString m_base;
};

} // namespace

TEST_F(LoteAnfitrion, TheRunEndsInTheSummaryOnStandardOutputAndThePdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = m_carpeta + QStringLiteral("/liquidacion.pdf");
    // The first condition has no connector and the later ones begin with "O", which together
    // select three employees.
    const Corrida r = anfitrion({QStringLiteral("--empresa"), QStringLiteral("1"),
                                 QStringLiteral("--fecha"), QStringLiteral("26/12/2026"),
                                 QStringLiteral("--condicion"),
                                 QStringLiteral("cod_empl = 1144056789"),
                                 QStringLiteral("--condicion"),
                                 QStringLiteral("O cod_empl = 31567890"),
                                 QStringLiteral("--condicion"),
                                 QStringLiteral("O cod_empl = 1088234567"),
                                 QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    // Fatal on purpose: the lines below index `salida` up to 2.
    ASSERT_EQ(r.salida.size(), 3) << r.salida.join('|').toStdString();
    // Only the prefix is compared, since the elapsed time changes from run to run.
    EXPECT_TRUE(r.salida[0].startsWith(QStringLiteral("Tiempo Total de Liquidación: ")));
    EXPECT_EQ(r.salida[1], QStringLiteral("Registros procesados: 3 de 3"));
    EXPECT_EQ(r.salida[2], QStringLiteral("Proceso Terminado Exitosamente."));
    // The PDF's path is announced on standard error, which leaves standard output with the summary
    // alone.
    EXPECT_TRUE(r.errores.contains(pdf)) << r.errores.toStdString();

    const QString texto = textoDelPdf(pdf);
    ASSERT_FALSE(texto.isEmpty());
    const qsizetype luz = texto.indexOf(QStringLiteral("LUZ MARINA"));
    const qsizetype juan = texto.indexOf(QStringLiteral("JUAN CARLOS"));
    // Needed before the order check: with `luz` at -1, any position of `juan` would satisfy it.
    EXPECT_GE(luz, 0) << texto.left(2000).toStdString();
    EXPECT_GT(juan, luz);                                           // employee-code order
    EXPECT_EQ(texto.indexOf(QStringLiteral("CAMILO ERNESTO")), -1);  // no concept rows
}

TEST_F(LoteAnfitrion, EveryEmployeeOfTheCompany)
{
    const QString pdf = m_carpeta + QStringLiteral("/empresa2.pdf");
    const Corrida r = anfitrion({QStringLiteral("--empresa"), QStringLiteral("2"),
                                 QStringLiteral("--fecha"), QStringLiteral("26/12/2026"),
                                 QStringLiteral("--todos"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    ASSERT_EQ(r.salida.size(), 3);
    EXPECT_EQ(r.salida[1], QStringLiteral("Registros procesados: 10 de 10"));
    // QFileInfo gives size 0 for a missing file, so this covers both an absent and an empty PDF.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST_F(LoteAnfitrion, ARunThatCannotEndExitsNonZeroWithItsMessage)
{
    struct Caso { QStringList opciones; QString mensaje; };
    // In order: a well-formed date that is not in the calendar, a company outside the list, a
    // condition whose value is not a plain number, and a PDF in a folder that does not exist.
    const Caso casos[] = {
        {{QStringLiteral("--fecha"), QStringLiteral("31/02/2026"), QStringLiteral("--todos")},
         QStringLiteral("no tiene un formato válido de fecha")},
        {{QStringLiteral("--empresa"), QStringLiteral("9"), QStringLiteral("--todos")},
         QStringLiteral("La empresa «9» no está en la lista de empresas.")},
        {{QStringLiteral("--condicion"), QStringLiteral("cod_empl = 1' OR '1'='1")},
         QStringLiteral("no es un número válido")},
        {{QStringLiteral("--todos"), QStringLiteral("--pdf"),
          m_carpeta + QStringLiteral("/no/existe/x.pdf")},
         QStringLiteral("no existe")},
    };
    for (const Caso &c : casos) {
        const Corrida r = anfitrion(c.opciones);
        // Exactly 1, not just non-zero: a crash (-2) or a timeout (-1) must not count as an
        // orderly refusal.
        EXPECT_EQ(r.codigo, 1) << c.opciones.join(' ').toStdString();
        EXPECT_TRUE(r.salida.isEmpty()) << r.salida.join('|').toStdString();
        EXPECT_TRUE(r.errores.contains(c.mensaje)) << r.errores.toStdString();
    }
}
