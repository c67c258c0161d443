/*
 * Runs the vorbax-host program as a separate process and judges it by its exit code and the text
 * it writes. Most tests go through one helper, which adds the option that closes the window, so a
 * run ends without anyone at the screen. Tests that open the demo database skip themselves when
 * its file is absent. The help test starts the process on its own, because it needs an environment
 * without a display and the two output channels kept apart.
 */
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct HostRun
{
    // Stays -1 when the process did not start or did not finish in time; a crash gives -2. Neither
    // can be mistaken for the 0 or 1 the tests expect.
    int exitCode = -1;
    QString output;
};

// Runs the host as a person would, closing its window shortly after it opens.
HostRun host(QStringList args, const QByteArray &password = QByteArray())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Null, not empty, is the test: an empty but non-null password is still handed over, while the
    // default leaves the inherited environment as it is.
    if (!password.isNull())
        env.insert(QStringLiteral("VORBAX_CLAVE"), QString::fromUtf8(password));
    p.setProcessEnvironment(env);
    // Standard error joins the output, so the checks that a password does not appear cover both
    // channels.
    p.setProcessChannelMode(QProcess::MergedChannels);
    args << QStringLiteral("--cerrar-tras") << QStringLiteral("200");
    p.start(vxtest::binaryDir() + QStringLiteral("/bin/vorbax-host"), args);
    HostRun r;
    if (!p.waitForFinished(60000)) {
        // The second wait lets the killed process end before the QProcess is destroyed.
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

bool demoAvailable()
{
    return QFileInfo::exists(vxtest::binaryDir() + QStringLiteral("/data/vorbax-demo.sqlite"));
}

} // namespace

TEST(Host, WithNoOptionsItOpensTheDemoDatabaseAndUnloadsOnClose)
{
    if (!demoAvailable())
        GTEST_SKIP() << "no demo database";
    const HostRun r = host({});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}

TEST(Host, ASettingsFileCarriesTheSessionAndThePasswordStaysHidden)
{
    if (!demoAvailable())
        GTEST_SKIP() << "no demo database";
    const QString dir = vxtest::scratchDir(QStringLiteral("host"));
    QFile ini(dir + QStringLiteral("/sesion.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The alias names a database that does not exist: the failure message must repeat that path,
    // which shows the file was read, and must not carry the password beside it.
    ini.write("[Sesion]\nProtocolo=SQLITE\nAlias=/no/such/vorbax.sqlite\nClave=s3creta\n"
              "Empresa=2\nSesionID=9\n");
    ini.close();
    HostRun r = host({QStringLiteral("--configuracion"), ini.fileName()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains(QStringLiteral("/no/such/vorbax.sqlite")))
        << r.output.toStdString();
    EXPECT_FALSE(r.output.contains(QStringLiteral("s3creta")));

    // Options override the file.
    r = host({QStringLiteral("--configuracion"), ini.fileName(), QStringLiteral("--alias"),
              vxtest::binaryDir() + QStringLiteral("/data/vorbax-demo.sqlite")},
             "otra-clave");
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_FALSE(r.output.contains(QStringLiteral("otra-clave")));
}

TEST(Host, BadInputEndsWithAMessage)
{
    struct Case { QStringList args; const char *message; };
    // Each message is only a fragment of the expected text, read as UTF-8 because of its accents.
    const Case cases[] = {
        {{QStringLiteral("--sesion"), QStringLiteral("x")}, "no es válido"},
        {{QStringLiteral("--protocolo"), QStringLiteral("FOO")}, "FOO"},
        {{QStringLiteral("--configuracion"), QStringLiteral("/no/such.ini")}, "No se puede leer"},
        {{QStringLiteral("--modulo"), QStringLiteral("/no/such.vxmd")}, "No se pudo cargar"},
    };
    for (const Case &c : cases) {
        const HostRun r = host(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_TRUE(r.output.contains(QString::fromUtf8(c.message))) << r.output.toStdString();
    }
}

TEST(Host, TheWindowOpensWithTheDateOfTheCommandLineAndRefusesOneThatIsNoDate)
{
    if (!demoAvailable())
        GTEST_SKIP() << "no demo database";
    // A date alone opens the window, not the batch road (which would print its summary).
    HostRun r = host({QStringLiteral("--fecha"), QStringLiteral("26/12/2026")});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_FALSE(r.output.contains(QStringLiteral("Registros procesados")))
        << r.output.toStdString();
    // The first has the shape of a date but a day February lacks; the second is no date at all.
    // Both must be quoted back in the message.
    for (const QString &mala : {QStringLiteral("31/02/2026"), QStringLiteral("mañana")}) {
        r = host({QStringLiteral("--fecha"), mala});
        EXPECT_EQ(r.exitCode, 1) << mala.toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("no tiene un formato válido de fecha: «")
                                      + mala + QStringLiteral("»")))
            << r.output.toStdString();
    }
}

// The help needs no display, and every line of it is Spanish, Qt's own too.
TEST(Host, TheHelpShowsWithoutADisplayInSpanish)
{
    for (const char *option : {"--help", "-h", "--help-all"}) {
        SCOPED_TRACE(option);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables Qt is given no display and no offscreen platform, so help that
        // needed a window system would fail here.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(v));
        p.setProcessEnvironment(env);
        p.start(vxtest::binaryDir() + QStringLiteral("/bin/vorbax-host"),
                {QString::fromLatin1(option)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString ayuda = QString::fromLocal8Bit(p.readAllStandardOutput());
        EXPECT_TRUE(ayuda.startsWith(QStringLiteral("Uso: "))) << ayuda.toStdString();
        EXPECT_TRUE(ayuda.contains(QStringLiteral("Opciones:")));
        EXPECT_TRUE(ayuda.contains(QStringLiteral("Muestra esta ayuda sobre las opciones")));
        EXPECT_TRUE(ayuda.contains(QStringLiteral("--pdf <archivo>")));
        for (const char *ingles : {"Usage:", "Options:", "Arguments:", "Displays help"})
            EXPECT_FALSE(ayuda.contains(QString::fromLatin1(ingles))) << ingles;
        // The channels are separate in this run, so a stray warning from Qt would also fail the
        // test.
        EXPECT_EQ(p.readAllStandardError(), QByteArray());
    }
}
