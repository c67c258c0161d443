// The host's batch road end to end: vorbax-host run with no display, the module loaded at run
// time, the settlement run on a copy of the demo database, the report exported to PDF and
// read back with pdftotext.
#include "scratchdatabase.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A test reads the outcome from codigo: the host's own exit code when it ended by itself, -2 when
// it was ended by a signal or crashed, -1 when it had to be killed after the time limit. The tests
// expect 0, 1 or 2 from the host, so the two negative values cannot be mistaken for an answer of
// its own.
struct Corrida
{
    int codigo = -1;
    QStringList salida;     // standard output, by line
    QString errores;        // standard error
};

// What the host said, once it has ended; a host that did not end in time is killed and
// answers code -1.
Corrida corridaDe(QProcess &p, bool termino)
{
    Corrida r;
    // The second wait lets QProcess collect the killed child before p goes out of scope in the
    // caller. Whatever it had printed is dropped, so a run that timed out comes back with codigo
    // -1 and both texts empty.
    if (!termino) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    // Empty parts are skipped so that the closing newline does not count as a line: "a\nb\n" gives
    // two entries, not three. The tests rely on this when they ask for a salida of exactly 3
    // lines, and it also means that blank lines are not noticed.
    r.salida = QString::fromLocal8Bit(p.readAllStandardOutput())
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Standard error stays in one piece, newlines included, because several tests look for a
    // message together with the newline that ends it.
    r.errores = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Each test gets its own scratch copy of the demo database in m_base and runs the real host on it
// as a separate process. A test prepares the data or the environment first, then calls anfitrion()
// or arrancarLote(), and judges the run by exit code, output lines, the PDF's text and the files
// left in m_carpeta.
class LoteAnfitrion : public ::testing::Test
{
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, so the tests can take
    // for granted that m_base exists.
    void SetUp() override
    {
        const QString demo = vxtest::binaryDir() + QStringLiteral("/data/vorbax-demo.sqlite");
        if (!QFileInfo::exists(demo))
            GTEST_SKIP() << "no demo database";
        m_carpeta = vxtest::scratchDir(QStringLiteral("form-anfitrion"));
        m_base = m_carpeta + QStringLiteral("/demo.sqlite");
        // QFile::copy does not overwrite: it fails if the target is already there, which is why
        // reponerBase() removes the file before it copies again.
        ASSERT_TRUE(QFile::copy(demo, m_base));
    }

    // Company 1 of the demo at 26/12/2026, the given employees only.
    static QStringList empleados(std::initializer_list<const char *> codigos)
    {
        // The result is meant to be extended by the caller with <<, as in the first test, which
        // adds --pdf and its path.
        QStringList opciones{QStringLiteral("--empresa"), QStringLiteral("1"),
                             QStringLiteral("--fecha"), QStringLiteral("26/12/2026")};
        // Empty for the first condition and "O " from the second on, so that the conditions are
        // joined by "or". For {"11", "22"} the options end in --condicion "cod_empl = 11"
        // --condicion "O cod_empl = 22".
        QString enlace;
        for (const char *codigo : codigos) {
            opciones << QStringLiteral("--condicion")
                     << enlace + QStringLiteral("cod_empl = ") + QLatin1String(codigo);
            enlace = QStringLiteral("O ");
        }
        return opciones;
    }

    // The host with no display at all: it must choose the offscreen platform itself.
    Corrida anfitrion(const QStringList &opciones, const QString &carpetaTrabajo = QString(),
                      const QString &runtime = QString()) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: if the shell that runs the tests had set it, the host's own
        // choice of platform would not be put to the test.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(v));
        // The check is for a null string, not an empty one: the default argument leaves
        // XDG_RUNTIME_DIR as inherited, while an empty string that was passed on purpose would be
        // set.
        if (!runtime.isNull())
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Applied last, so a variable a test puts in m_entorno wins over the inherited one and
        // over the changes above.
        for (auto v = m_entorno.cbegin(); v != m_entorno.cend(); ++v)
            env.insert(v.key(), v.value());
        p.setProcessEnvironment(env);
        // The modifier runs in the child after the fork and before the host's program is loaded,
        // so what it changes, such as a resource limit, holds for the host and not for the test
        // process. Code there should keep to plain system calls, since the child is a copy of a
        // process that may have had other threads.
        if (m_enElHijo)
            p.setChildProcessModifier(m_enElHijo);
        // Needed by tests that give --pdf a relative path: the host resolves it against its
        // working directory.
        if (!carpetaTrabajo.isEmpty())
            p.setWorkingDirectory(carpetaTrabajo);
        // The database always comes first, as --alias, so the callers' options leave it out.
        p.start(vxtest::binaryDir() + QStringLiteral("/bin/vorbax-host"),
                QStringList{QStringLiteral("--alias"), m_base} + opciones);
        return corridaDe(p, p.waitForFinished(120000));
    }

    // The final "-" sends the text to standard output instead of a file, and -layout keeps words
    // that share a printed line on one line of text, which impresos() needs to find a document
    // number at the end of its line. A null string comes back if pdftotext cannot be started or
    // takes more than 60 seconds.
    static QString textoDelPdf(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf,
                                              QStringLiteral("-")});
        if (!p.waitForFinished(60000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    void ejecutarEnBase(const QString &sql) const
    {
        // The inner block matters: db and q must be destroyed before removeDatabase() is called,
        // or Qt warns that the connection is still in use. Removing the name lets the next call
        // add it again and leaves the file closed before the host opens it.
        const QString nombre = QStringLiteral("lote-preparar");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            db.setDatabaseName(m_base);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(nombre);
    }

    // An unreadable file gives an empty array, not a hash. A test that compares two prints should
    // first check that the one taken before the run is not empty, or two failed reads would pass
    // as equal.
    QByteArray huellaBase() const
    {
        QFile f(m_base);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // The employees a report prints, by code, as often as their headers are printed.
    static QMap<QString, int> impresos(const QString &texto)
    {
        // Matches a document type, one space and the digits, with the newline right after them:
        // "C.C. 31567890" at the end of a line yields 31567890, while the same number followed by
        // more text on its line is not counted. It is static so that the pattern is built once.
        static const QRegularExpression documento(
            QStringLiteral(R"((?:C\.C\.|C\.E\.|NIT|T\.I\.) (\d+)\n)"));
        QMap<QString, int> codigos;
        // A code met for the first time enters the map at 0 and is raised to 1, so an employee
        // whose header is printed twice ends at 2. Comparing two such maps shows missing, extra
        // and repeated employees at once.
        for (auto m = documento.globalMatch(texto); m.hasNext();)
            ++codigos[m.next().captured(1)];
        return codigos;
    }

    // The database as the demo makes it.
    void reponerBase() const
    {
        QFile::remove(m_base);
        ASSERT_TRUE(QFile::copy(vxtest::binaryDir() + QStringLiteral("/data/vorbax-demo.sqlite"),
                                m_base));
    }

    // Company 1's report on the demo data as they are: who it prints.
    QMap<QString, int> impresosDeLaEmpresa() const
    {
        // Has to be called before the test damages the data, since it reports on m_base as it is
        // at that moment. It writes to a file name of its own, so the liquidacion.pdf of the run
        // under test does not exist beforehand on its account.
        const QString pdf = m_carpeta + QStringLiteral("/sanos.pdf");
        const Corrida r = anfitrion({QStringLiteral("--empresa"), QStringLiteral("1"),
                                     QStringLiteral("--fecha"), QStringLiteral("26/12/2026"),
                                     QStringLiteral("--todos"), QStringLiteral("--pdf"), pdf});
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that has a result.
        EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
        return impresos(textoDelPdf(pdf));
    }

    // Every line of standard error is the host's own.
    static void soloLineasPropias(const QString &errores)
    {
        for (const QString &l : errores.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            EXPECT_TRUE(l.startsWith(QStringLiteral("vorbax-host: "))) << l.toStdString();
    }

    // A file that cannot be opened and an empty one both give an empty array, so comparisons are
    // made against contents known not to be empty.
    static QByteArray bytesDe(const QString &ruta)
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Opening for writing alone empties an existing file, so the result holds just these bytes.
    // They reach the disk when f is destroyed at the end of the call, before a host is started.
    static void escribirArchivo(const QString &ruta, const QByteArray &bytes)
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
        f.write(bytes);
    }

    // A database of many contracts in place of the demo: a run that takes a while.
    void baseGrande(int contratos) const
    {
        QProcess gen;
        // The seed is fixed so that repeated runs work on the same data, and --replace is there
        // because SetUp() has already put the demo at this path.
        gen.start(vxtest::binaryDir() + QStringLiteral("/bin/vorbax-gendb"),
                  {QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--companies"),
                   QStringLiteral("1"), QStringLiteral("--contracts"),
                   QString::number(contratos), QStringLiteral("--sqlite"), m_base,
                   QStringLiteral("--replace")});
        ASSERT_TRUE(gen.waitForFinished(120000));
        ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    }

    // The batch road of company 1 on 26/12/2026 into pdf, started and left running, for the
    // tests that stop it.
    void arrancarLote(QProcess &p, const QString &pdf) const
    {
        // The caller owns p, so it can poll the process, send it a signal and read its output
        // afterwards. Unlike anfitrion(), this start does not apply m_entorno or m_enElHijo, and
        // of the display variables it removes just QT_QPA_PLATFORM.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(vxtest::binaryDir() + QStringLiteral("/bin/vorbax-host"),
                {QStringLiteral("--alias"), m_base, QStringLiteral("--empresa"),
                 QStringLiteral("1"), QStringLiteral("--fecha"), QStringLiteral("26/12/2026"),
                 QStringLiteral("--todos"), QStringLiteral("--pdf"), pdf});
    }

    QString m_carpeta;
    QString m_base;
    QMap<QString, QString> m_entorno;      // variables for the host's environment
    std::function<void()> m_enElHijo;      // run in the host's process before it starts
};

// Stands between the host and the database server. The first time a client sends the
// mark, every connection is cut and nothing listens any more: to the host, the server has
// stopped.
class ServidorQueSeDetiene : public QObject
{
public:
    // The mark has to be given in capitals, because aceptar() compares it with the client's bytes
    // turned to capitals. It is plain bytes to look for, not a pattern.
    ServidorQueSeDetiene(const QString &host, int puerto, QByteArray marca)
        : m_host(host), m_puerto(quint16(puerto)), m_marca(std::move(marca))
    {
        connect(&m_escucha, &QTcpServer::newConnection, this, [this] { aceptar(); });
        // No port is given, so the system picks a free one and tests can run side by side.
        // puerto() tells which, and is 0 if listening failed, which the tests check before
        // starting the host.
        m_escucha.listen(QHostAddress::LocalHost);
    }

    quint16 puerto() const { return m_escucha.serverPort(); }
    bool detenido() const { return m_detenido; }

private:
    void aceptar()
    {
        // One newConnection signal can stand for several waiting clients, so the queue is emptied.
        // Each client gets a connection of its own to the real server, since the host may open
        // more than one.
        while (QTcpSocket *cliente = m_escucha.nextPendingConnection()) {
            auto *servidor = new QTcpSocket(this);
            // The sockets become children of the proxy and are not deleted before it. The lambdas
            // below hold plain pointers to both ends, which stay valid for that reason even after
            // a disconnection.
            cliente->setParent(this);
            // This returns before the connection is made. What the client sends meanwhile is held
            // by the socket and goes out once it is connected.
            servidor->connectToHost(m_host, m_puerto);
            m_sockets << cliente << servidor;
            connect(cliente, &QTcpSocket::readyRead, this, [this, cliente, servidor] {
                const QByteArray datos = cliente->readAll();
                // The bytes that hold the mark are not passed on, so the server does not receive
                // that statement and the host waits for an answer that ends in a cut connection.
                // Turning them to capitals finds the mark however the SQL is written.
                if (datos.toUpper().contains(m_marca))
                    detener();
                else
                    servidor->write(datos);
            });
            connect(servidor, &QTcpSocket::readyRead, this,
                    [cliente, servidor] { cliente->write(servidor->readAll()); });
            // When one end closes, the other is closed too. disconnectFromHost() first sends what
            // is still waiting to be written, so an ordinary goodbye loses no data, in contrast to
            // the abort() in detener().
            connect(cliente, &QTcpSocket::disconnected, servidor, &QTcpSocket::disconnectFromHost);
            connect(servidor, &QTcpSocket::disconnected, cliente, &QTcpSocket::disconnectFromHost);
        }
    }

    void detener()
    {
        // The listener is closed before the sockets are cut, and both happen without returning to
        // the event loop, so a host that tries to connect again at once is refused. Each abort()
        // sets off the disconnected handlers of the pair during the loop; they do not touch
        // m_sockets, so going through it stays valid.
        m_detenido = true;
        m_escucha.close();
        for (QTcpSocket *s : std::as_const(m_sockets))
            s->abort();
    }

    QTcpServer m_escucha;
    QString m_host;
    quint16 m_puerto;
    QByteArray m_marca;
    QList<QTcpSocket *> m_sockets;
    bool m_detenido = false;
};

// The host on PostgreSQL through the proxy, as the batch road of the demo's company on
// 26/12/2026 into pdf. The proxy answers in this process's event loop, so the host's end is
// waited for in one.
Corrida anfitrionPorServidor(const ServidorQueSeDetiene &pServidor,
                             const TSqlConnectionSettings &pDatos, const QString &pStEmpresa,
                             const QString &pStPdf)
{
    // Connecting finished before start() makes sure that even a host that ends at once stops the
    // loop. The timer belongs to espera, so it does nothing if the loop object is gone before the
    // 120 seconds are over.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    QEventLoop espera;
    QObject::connect(&p, &QProcess::finished, &espera, &QEventLoop::quit);
    QTimer::singleShot(120000, &espera, &QEventLoop::quit);
    p.start(vxtest::binaryDir() + QStringLiteral("/bin/vorbax-host"),
            {QStringLiteral("--protocolo"), QStringLiteral("PGSQL"), QStringLiteral("--servidor"),
             QStringLiteral("127.0.0.1:%1").arg(pServidor.puerto()), QStringLiteral("--alias"),
             pDatos.databaseName, QStringLiteral("--usuario"), pDatos.user,
             QStringLiteral("--empresa"), pStEmpresa, QStringLiteral("--fecha"),
             QStringLiteral("26/12/2026"), QStringLiteral("--todos"), QStringLiteral("--pdf"),
             pStPdf});
    espera.exec();
    // The loop ends either way, by the host's end or by the timer. The process state tells which:
    // if it is still running, corridaDe() kills it and answers -1.
    return corridaDe(p, p.state() == QProcess::NotRunning);
}

} // namespace

// The three employees are given out of order on purpose. 1144056789 comes before 31567890 on the
// command line, and would also come first if codes were compared as text, yet LUZ MARINA
// (31567890) must be printed before JUAN CARLOS (1144056789): the order is by number.
TEST_F(LoteAnfitrion, TheRunEndsInTheSummaryOnStandardOutputAndThePdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = m_carpeta + QStringLiteral("/liquidacion.pdf");
    const Corrida r = anfitrion(empleados({"1144056789", "31567890", "1088234567"})
                                << QStringLiteral("--pdf") << pdf);
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    ASSERT_EQ(r.salida.size(), 3) << r.salida.join('|').toStdString();
    EXPECT_TRUE(r.salida[0].startsWith(QStringLiteral("Tiempo Total de Liquidación: ")));
    // All three selected count as processed, also the one who has no concept rows and therefore
    // does not appear in the PDF.
    EXPECT_EQ(r.salida[1], QStringLiteral("Registros procesados: 3 de 3"));
    EXPECT_EQ(r.salida[2], QStringLiteral("Proceso Terminado Exitosamente."));
    EXPECT_TRUE(r.errores.contains(pdf)) << r.errores.toStdString();

    const QString texto = textoDelPdf(pdf);
    // An empty text would make the last check below, that a name is absent, pass without meaning
    // anything.
    ASSERT_FALSE(texto.isEmpty());
    const qsizetype luz = texto.indexOf(QStringLiteral("LUZ MARINA"));
    const qsizetype juan = texto.indexOf(QStringLiteral("JUAN CARLOS"));
    EXPECT_GE(luz, 0) << texto.left(2000).toStdString();
    EXPECT_GT(juan, luz);                                           // employee-code order
    EXPECT_EQ(texto.indexOf(QStringLiteral("CAMILO ERNESTO")), -1);  // no concept rows
}

// Checks the selection of a whole company other than the first. It looks at the PDF's size alone,
// so it also runs where pdftotext is not installed.
TEST_F(LoteAnfitrion, EveryEmployeeOfTheCompany)
{
    const QString pdf = m_carpeta + QStringLiteral("/empresa2.pdf");
    const Corrida r = anfitrion({QStringLiteral("--empresa"), QStringLiteral("2"),
                                 QStringLiteral("--fecha"), QStringLiteral("26/12/2026"),
                                 QStringLiteral("--todos"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    ASSERT_EQ(r.salida.size(), 3);
    EXPECT_EQ(r.salida[1], QStringLiteral("Registros procesados: 10 de 10"));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

// Options that cannot be used must stop the host with code 1, nothing on standard output and a
// message about the very option at fault. Cases without --empresa or --fecha leave the host to its
// own defaults.
TEST_F(LoteAnfitrion, ARunThatCannotEndExitsNonZeroWithItsMessage)
{
    struct Caso { QStringList opciones; QString mensaje; };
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
        // Hostile options get their own messages, not a later step's.
        {{QStringLiteral("--empresa"), QStringLiteral("  "), QStringLiteral("--todos")},
         QStringLiteral("' no es válido: debe ser un número entero")},
        {{QStringLiteral("--empresa"), QStringLiteral("1 OR 1=1"), QStringLiteral("--todos")},
         QStringLiteral("El código de empresa '1 OR 1=1' no es válido")},
        {{QStringLiteral("--condicion"), QStringLiteral("nom_empl es nulo OR 1=1")},
         QStringLiteral("tiene texto que no es parte de ella: «OR 1=1»")},
        {{QStringLiteral("--condicion"), QStringLiteral("nom_empl no es nulo ; DELETE")},
         QStringLiteral("tiene texto que no es parte de ella: «; DELETE»")},
    };
    for (const Caso &c : casos) {
        const Corrida r = anfitrion(c.opciones);
        EXPECT_EQ(r.codigo, 1) << c.opciones.join(' ').toStdString();
        EXPECT_TRUE(r.salida.isEmpty()) << r.salida.join('|').toStdString();
        EXPECT_TRUE(r.errores.contains(c.mensaje)) << r.errores.toStdString();
        // This text belongs to a later step of the settlement. Seeing it would mean that a bad
        // option got through and failed further on with a message that does not help the user.
        EXPECT_FALSE(r.errores.contains(QStringLiteral("No Existe Código de Conceptos")));
    }
}

TEST_F(LoteAnfitrion, APdfThatWouldReplaceTheDatabaseIsRefusedBeforeTheRun)
{
    const QByteArray antes = huellaBase();
    ASSERT_FALSE(antes.isEmpty());
    const QString enlace = m_carpeta + QStringLiteral("/enlace.pdf");
    const QString duro = m_carpeta + QStringLiteral("/duro.pdf");
    // QFile::link makes a symbolic link, which resolving the path uncovers. The hard link made
    // next is a second name for the same file and has no path to resolve, so only comparing the
    // files themselves can recognise it.
    ASSERT_TRUE(QFile::link(m_base, enlace));
    ASSERT_EQ(::link(QFile::encodeName(m_base).constData(), QFile::encodeName(duro).constData()),
              0);
    // The folder must exist for "sub/../demo.sqlite" to lead to the database, because the system
    // looks up each part of the path.
    QDir(m_carpeta).mkpath(QStringLiteral("sub"));
    const QStringList destinos = {m_base, QStringLiteral("demo.sqlite"),
                                  QStringLiteral("sub/../demo.sqlite"), enlace, duro};
    for (const QString &destino : destinos) {
        // Run from inside m_carpeta, so that the two relative targets name the database. The same
        // file is thus given in five ways: by full path, by bare name, through "..", by symbolic
        // link and by hard link.
        const Corrida r = anfitrion({QStringLiteral("--todos"), QStringLiteral("--pdf"), destino},
                                    m_carpeta);
        EXPECT_EQ(r.codigo, 1) << destino.toStdString();
        EXPECT_TRUE(r.salida.isEmpty()) << r.salida.join('|').toStdString();
        EXPECT_TRUE(r.errores.contains(QStringLiteral("es la base de datos")))
            << r.errores.toStdString();
        EXPECT_EQ(huellaBase(), antes) << destino.toStdString();
    }
    // The module the host loaded is held too.
    const QString modulo = m_carpeta + QStringLiteral("/CFasquel.vxmd");
    // A copy is loaded and named as the target, so a failure of this check costs the copy and not
    // the module that the other tests use.
    ASSERT_TRUE(QFile::copy(vxtest::binaryDir() + QStringLiteral("/bin/CFasquel.vxmd"), modulo));
    const Corrida r = anfitrion({QStringLiteral("--modulo"), modulo, QStringLiteral("--todos"),
                                 QStringLiteral("--pdf"), modulo});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.errores.contains(QStringLiteral("que la sesión tiene abierto")))
        << r.errores.toStdString();
}

TEST_F(LoteAnfitrion, AReportThatIsNotWrittenNeverEndsInSuccess)
{
    // Under a file-size limit (ulimit -f) smaller than the report: the export fails after the
    // listing, with its message, instead of the system ending the process.
    const QString pdf = m_carpeta + QStringLiteral("/liquidacion.pdf");
    const QByteArray viejo("%PDF-1.4 el reporte de ayer\n%%EOF\n");
    escribirArchivo(pdf, viejo);
    // Only the soft limit is lowered, to 32768 bytes; the hard one is read first and set back
    // unchanged. By default the system ends a process that writes past the limit with SIGXFSZ,
    // which would show here as code -2 instead of 1.
    m_enElHijo = [] {
        rlimit limite{};
        getrlimit(RLIMIT_FSIZE, &limite);
        limite.rlim_cur = 32 * 1024;
        setrlimit(RLIMIT_FSIZE, &limite);
    };
    const Corrida r = anfitrion({QStringLiteral("--empresa"), QStringLiteral("2"),
                                 QStringLiteral("--fecha"), QStringLiteral("26/12/2026"),
                                 QStringLiteral("--todos"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.codigo, 1) << r.errores.toStdString();
    // The listing was complete before the export failed, so the summary still comes out with 10 of
    // 10. Its last line then carries the export's failure in place of the success text.
    ASSERT_EQ(r.salida.size(), 3) << r.salida.join('|').toStdString();
    EXPECT_EQ(r.salida[1], QStringLiteral("Registros procesados: 10 de 10"));
    EXPECT_EQ(r.salida[2], QStringLiteral("No se generó el reporte: No se pudo escribir el "
                                          "archivo PDF «%1»: el archivo supera el tamaño que el "
                                          "sistema permite").arg(pdf));
    EXPECT_FALSE(r.salida.join('\n').contains(QStringLiteral("Exitosamente")));
    EXPECT_FALSE(r.errores.contains(QStringLiteral("reporte exportado")));
    soloLineasPropias(r.errores);
    EXPECT_EQ(bytesDe(pdf), viejo);
    // The pattern also catches a temporary file left beside the report under a longer name, so a
    // half-written export would show up here.
    EXPECT_EQ(QDir(m_carpeta).entryList({QStringLiteral("liquidacion*")},
                                        QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("liquidacion.pdf")});
}

// What a user can name as --pdf and must never lose: the session's own files (its settings,
// those SQLite keeps beside the database), and what is no regular file, links resolved. Each
// is refused before the run with one line saying why, and stays as it was.
TEST_F(LoteAnfitrion, HostileTargetsAreRefusedBeforeTheRunAndKeepTheirBytes)
{
    const QByteArray viejo("contenido que no se puede perder\n");
    const QString sesion = m_carpeta + QStringLiteral("/sesion.ini");
    // The file names the same database the run uses, so it is a settings file the host can really
    // load before it is asked to overwrite it.
    escribirArchivo(sesion, "[Sesion]\nAlias=" + m_base.toUtf8() + "\nEmpresa=1\n");
    const QString textos = m_carpeta + QStringLiteral("/Textos.ini");
    escribirArchivo(textos, "[VERSION]\nMSSQL=70\n");
    const QString config = m_carpeta + QStringLiteral("/config");
    QDir().mkpath(config + QStringLiteral("/vorbax"));
    const QString ajustes = config + QStringLiteral("/vorbax/CFasquel.ini");
    escribirArchivo(ajustes, "[Servidor]\n");
    // The module is copied to a folder of its own so that a CFasquel.ini can lie beside it, which
    // is a different place from the configuration folder above. The two cases test both places.
    const QString modulo = m_carpeta + QStringLiteral("/modulo/CFasquel.vxmd");
    QDir().mkpath(QFileInfo(modulo).path());
    ASSERT_TRUE(QFile::copy(vxtest::binaryDir() + QStringLiteral("/bin/CFasquel.vxmd"), modulo));
    const QString junto = QFileInfo(modulo).path() + QStringLiteral("/CFasquel.ini");
    escribirArchivo(junto, "[Servidor]\n");
    const QString anterior = m_carpeta + QStringLiteral("/anterior.pdf");
    escribirArchivo(anterior, viejo);
    const QString fifo = m_carpeta + QStringLiteral("/tuberia.pdf");
    // Opening a named pipe for writing waits until somebody reads from it. A host that got as far
    // as opening this target would hang until the time limit and answer -1, not 1.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString aLaTuberia = m_carpeta + QStringLiteral("/enlace-tuberia.pdf");
    ASSERT_TRUE(QFile::link(fifo, aLaTuberia));
    const QString carpeta = m_carpeta + QStringLiteral("/es-carpeta.pdf");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // Listening creates the socket file at the full path given, and it is there for as long as
    // this object lives, so it is kept to the end of the test.
    QLocalServer socket;
    const QString rutaSocket = m_carpeta + QStringLiteral("/socket.pdf");
    ASSERT_TRUE(socket.listen(rutaSocket));
    // A device of its own, where this user may make one (as root): /dev/full once became a
    // regular file.
    const QString dispositivo = m_carpeta + QStringLiteral("/lleno.pdf");
    // Making a device needs privileges that an ordinary user lacks. The call then fails,
    // hayDispositivo is false and the device case is left out instead of failing the test.
    const bool hayDispositivo = ::mknod(QFile::encodeName(dispositivo).constData(),
                                        S_IFCHR | 0600, makedev(1, 7)) == 0;

    // Both variables hold for every case below, so the files they point to are in use by the
    // session in each run, not just in the cases that name them.
    m_entorno.insert(QStringLiteral("VORBAX_TEXTOS_INI"), textos);
    m_entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    const auto todos = [](const QString &destino) {
        return QStringList{QStringLiteral("--fecha"), QStringLiteral("26/12/2026"),
                           QStringLiteral("--todos"), QStringLiteral("--pdf"), destino};
    };
    struct Caso
    {
        const char *que;
        QStringList opciones;
        QString destino;            // checked after the run
        // 0 stands for a target that does not exist before the run and must not exist after it;
        // the type check is then skipped and huella() does the comparison.
        mode_t tipo;                // what it must still be
        QString mensaje;
    };
    // destino is not always what --pdf names: for the link to the pipe it is the pipe itself, for
    // TEXTOS.ini the real Textos.ini, and for the empty --pdf an earlier report that has to stay
    // as it was.
    QVector<Caso> casos = {
        {"el archivo de configuración de la sesión",
         QStringList{QStringLiteral("--configuracion"), sesion} + todos(sesion), sesion,
         S_IFREG, QStringLiteral("es el archivo de configuración «%1» de la sesión").arg(sesion)},
        {"Textos.ini, con otras mayúsculas", todos(m_carpeta + QStringLiteral("/TEXTOS.ini")),
         textos, S_IFREG, QStringLiteral("es el archivo de configuración «%1»").arg(textos)},
        {"CFasquel.ini en la carpeta de configuración", todos(ajustes), ajustes, S_IFREG,
         QStringLiteral("es el archivo de configuración «%1»").arg(ajustes)},
        {"CFasquel.ini junto al módulo",
         QStringList{QStringLiteral("--modulo"), modulo} + todos(junto), junto, S_IFREG,
         QStringLiteral("es el archivo de configuración «%1»").arg(junto)},
        {"el diario de la base, que aún no existe", todos(m_base + QStringLiteral("-journal")),
         m_base + QStringLiteral("-journal"), 0,
         QStringLiteral("un archivo que SQLite lleva junto a la base de datos «%1»").arg(m_base)},
        {"el WAL de la base", todos(m_base + QStringLiteral("-wal")),
         m_base + QStringLiteral("-wal"), 0, QStringLiteral("un archivo que SQLite lleva")},
        {"una tubería con nombre", todos(fifo), fifo, S_IFIFO,
         QStringLiteral("es una tubería con nombre (FIFO), no un archivo")},
        {"un enlace a la tubería", todos(aLaTuberia), fifo, S_IFIFO,
         QStringLiteral("es una tubería con nombre (FIFO), no un archivo")},
        {"una carpeta", todos(carpeta), carpeta, S_IFDIR,
         QStringLiteral("es una carpeta, no un archivo")},
        {"un socket", todos(rutaSocket), rutaSocket, S_IFSOCK,
         QStringLiteral("es un socket, no un archivo")},
        {"--pdf vacío", todos(QString()), anterior, S_IFREG,
         QStringLiteral("--pdf no indica ningún archivo")},
        {"nadie seleccionado",
         {QStringLiteral("--fecha"), QStringLiteral("26/12/2026"), QStringLiteral("--pdf"),
          anterior},
         anterior, S_IFREG, QStringLiteral("no se indicó a quién liquidar: use --todos")},
    };
    if (hayDispositivo)
        casos.append({"un dispositivo", todos(dispositivo), dispositivo, S_IFCHR,
                      QStringLiteral("es un dispositivo, no un archivo")});

    // A regular file is represented by its bytes, anything else by its type number, because
    // reading a pipe or a device could block or not end. lstat does not follow links, so a link
    // replaced by a regular file would give a different result.
    const auto huella = [](const QString &ruta) {
        struct stat st {};
        if (::lstat(QFile::encodeName(ruta).constData(), &st) != 0)
            return QByteArray("no existe");
        if (!S_ISREG(st.st_mode))
            return QByteArray::number(st.st_mode & S_IFMT);
        return bytesDe(ruta);
    };
    for (const Caso &c : std::as_const(casos)) {
        SCOPED_TRACE(c.que);
        const QByteArray antes = huella(c.destino);
        // QDir::System is needed to list pipes, sockets and devices. The same listing after the
        // run shows whether the refused run left a temporary or a SQLite side file behind.
        const QStringList archivos = QDir(m_carpeta).entryList(QDir::AllEntries
                                                               | QDir::Hidden | QDir::System);
        const Corrida r = anfitrion(c.opciones);
        EXPECT_EQ(r.codigo, 1);
        EXPECT_TRUE(r.salida.isEmpty()) << r.salida.join('|').toStdString();
        const QStringList lineas = r.errores.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Fatal because the next check reads lineas[0]. One line means that the refusal is not
        // followed by further complaints.
        ASSERT_EQ(lineas.size(), 1) << r.errores.toStdString();
        EXPECT_TRUE(lineas[0].contains(c.mensaje)) << lineas[0].toStdString();
        soloLineasPropias(r.errores);
        EXPECT_EQ(huella(c.destino), antes);
        struct stat st {};
        if (c.tipo)
            EXPECT_TRUE(::stat(QFile::encodeName(c.destino).constData(), &st) == 0
                        && (st.st_mode & S_IFMT) == c.tipo);
        EXPECT_EQ(QDir(m_carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System),
                  archivos);
    }
    // A last look after all the runs, since cases that name other targets could also have written
    // to the session's file.
    EXPECT_EQ(huella(sesion), "[Sesion]\nAlias=" + m_base.toUtf8() + "\nEmpresa=1\n");
}

TEST_F(LoteAnfitrion, OutputHoldsOnlyTheHostsAndTheModulesLines)
{
    // A runtime folder Qt complains about.
    const QString runtime = m_carpeta + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    // This gives mode 0705. The folder named by XDG_RUNTIME_DIR should be open to its owner alone,
    // and Qt writes a warning to standard error when it is not; the test shows that such a line
    // does not reach the user.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                       | QFileDevice::ExeOther);
    const QString pdf = m_carpeta + QStringLiteral("/empresa2.pdf");
    const Corrida r = anfitrion({QStringLiteral("--empresa"), QStringLiteral("2"),
                                 QStringLiteral("--fecha"), QStringLiteral("26/12/2026"),
                                 QStringLiteral("--todos"), QStringLiteral("--pdf"), pdf},
                                QString(), runtime);
    EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
    ASSERT_EQ(r.salida.size(), 3) << r.salida.join('|').toStdString();
    EXPECT_EQ(r.salida[2], QStringLiteral("Proceso Terminado Exitosamente."));
    soloLineasPropias(r.errores);
}

TEST_F(LoteAnfitrion, ATextInANumericColumnFailsThatEmployeeAndTheRunGoesOn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // SQLite accepts text in a column declared as numeric, so the bad value is stored as it is and
    // is met only when the run reads it.
    ejecutarEnBase(QStringLiteral("UPDATE NM_BASES SET VAL_BASE = 'abc' WHERE COD_EMPL = "
                                  "1144056789 AND PRO_CESO = 'C'"));
    const QString pdf = m_carpeta + QStringLiteral("/liquidacion.pdf");
    const Corrida r = anfitrion(empleados({"1144056789", "31567890"})
                                << QStringLiteral("--pdf") << pdf);
    // Code 2 means that the run went through and made its report without some of the employees.
    // Code 1 is for a run that was refused, stopped or left without a report.
    EXPECT_EQ(r.codigo, 2) << r.errores.toStdString();
    ASSERT_EQ(r.salida.size(), 3) << r.salida.join('|').toStdString();
    EXPECT_EQ(r.salida[2], QStringLiteral("Proceso Terminado con Errores. Ver Detalle."));
    EXPECT_TRUE(r.errores.contains(QStringLiteral(
        "vorbax-host: 1144056789  Contrato CT-000101: El valor «abc» de la columna VAL_BASE "
        "de la tabla NM_BASES no es un número.")))
        << r.errores.toStdString();
    const QString texto = textoDelPdf(pdf);
    EXPECT_GE(texto.indexOf(QStringLiteral("LUZ MARINA")), 0) << texto.left(500).toStdString();
    EXPECT_EQ(texto.indexOf(QStringLiteral("JUAN CARLOS")), -1);
}

TEST_F(LoteAnfitrion, SeveralEmployeesWhoseDataDoNotReadAreAllLeftOutOnceEach)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Taken before the update below, as the measure of who should be printed when nothing is
    // wrong.
    const QMap<QString, int> sanos = impresosDeLaEmpresa();
    const QStringList fallidos{QStringLiteral("8305123"), QStringLiteral("52345678"),
                               QStringLiteral("1144056789")};
    ejecutarEnBase(QStringLiteral("UPDATE NM_BASES SET VAL_BASE = 'abc' WHERE COD_EMPL IN (%1) "
                                  "AND PRO_CESO = 'C'").arg(fallidos.join(u',')));
    const QString pdf = m_carpeta + QStringLiteral("/liquidacion.pdf");
    const Corrida r = anfitrion({QStringLiteral("--empresa"), QStringLiteral("1"),
                                 QStringLiteral("--fecha"), QStringLiteral("26/12/2026"),
                                 QStringLiteral("--todos"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.codigo, 2) << r.errores.toStdString();
    ASSERT_EQ(r.salida.size(), 3) << r.salida.join('|').toStdString();
    // Employees whose data fail still count as processed, so the figure is the full 16 and the
    // failure shows in the last line and the exit code.
    EXPECT_EQ(r.salida[1], QStringLiteral("Registros procesados: 16 de 16"));
    EXPECT_EQ(r.salida[2], QStringLiteral("Proceso Terminado con Errores. Ver Detalle."));
    const QString texto = textoDelPdf(pdf);
    for (const QString &codigo : fallidos) {
        SCOPED_TRACE(codigo.toStdString());
        EXPECT_EQ(r.errores.count(QStringLiteral("vorbax-host: %1  Contrato ").arg(codigo)), 1)
            << r.errores.toStdString();
        // The newline keeps the code from matching the start of a longer number.
        EXPECT_EQ(texto.indexOf(QStringLiteral("C.C. %1\n").arg(codigo)), -1);
    }
    EXPECT_EQ(r.errores.count(QStringLiteral("VAL_BASE de la tabla NM_BASES no es un número.")),
              3);
    EXPECT_GE(texto.indexOf(QStringLiteral("C.C. 31567890\n")), 0) << texto.left(500).toStdString();
    EXPECT_GE(texto.indexOf(QStringLiteral("C.C. 1107045678\n")), 0);
    // Everyone else is printed, as often as the report of the data as they are prints him.
    QMap<QString, int> esperados = sanos;
    // remove() answers 1 only if the code was in the map, so this also proves that each of the
    // three is printed when the data are good. Without it, their absence from the report would
    // prove nothing.
    for (const QString &codigo : fallidos)
        EXPECT_EQ(esperados.remove(codigo), 1) << codigo.toStdString();
    EXPECT_EQ(impresos(texto), esperados);
    // Left out together: the export that met the first, one survey of the rest, the export
    // without them.
    EXPECT_TRUE(r.errores.contains(QStringLiteral(
        "vorbax-host: 3 empleado(s) no se incluyeron en el reporte porque sus datos no se "
        "pudieron leer (el reporte se preparó 3 veces).")))
        << r.errores.toStdString();
    soloLineasPropias(r.errores);
}

// Wherever the report meets a stored value that does not read, in a sum of one employee's
// figures or in a read of the whole company, that contract fails alone and named.
TEST_F(LoteAnfitrion, AValueThatDoesNotReadFailsItsContractAloneWhereverItIsRead)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QMap<QString, int> sanos = impresosDeLaEmpresa();
    struct Caso
    {
        const char *donde;
        const char *sql;
        const char *codigo;
        const char *contrato;
        // Held as the words of the message, "column de la tabla table", so it goes into the
        // expected text unchanged. The third case damages two columns of the row and expects just
        // VAL_ACUM to be reported.
        const char *columna;   // and its table
    };
    const Caso casos[] = {
        {"a deduction inside the variable average's computed sum",
         "UPDATE NM_BASES SET VAL_BASE = 'abc' WHERE COD_EMPL = 71234567 AND COD_CONC = 127 "
         "AND PRO_CESO = 'C'",
         "71234567", "CT-000116", "VAL_BASE de la tabla NM_BASES"},
        {"the contract's salary, read with the employee list",
         "UPDATE NM_CONTR SET SUE_BASI = 'abc' WHERE COD_EMPL = 31567890 AND "
         "NRO_CONT = 'CT-000102'",
         "31567890", "CT-000102", "SUE_BASI de la tabla NM_CONTR"},
        {"the company-wide sum of the accumulated payroll",
         "UPDATE NM_ACUMU SET VAL_ACUM = 'abc', CAN_ACUM = 'abc' WHERE COD_EMPL = 16789012 "
         "AND NRO_CONT = 'CT-000108'",
         "16789012", "CT-000108", "VAL_ACUM de la tabla NM_ACUMU"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.donde);
        // Each case starts from the untouched demo. Otherwise the damage of the case before would
        // remain, a second contract would fail and the count of 1 below would not hold.
        reponerBase();
        ejecutarEnBase(QString::fromUtf8(c.sql));
        const QString pdf = m_carpeta + QStringLiteral("/liquidacion.pdf");
        const Corrida r = anfitrion({QStringLiteral("--empresa"), QStringLiteral("1"),
                                     QStringLiteral("--fecha"), QStringLiteral("26/12/2026"),
                                     QStringLiteral("--todos"), QStringLiteral("--pdf"), pdf});
        EXPECT_EQ(r.codigo, 2) << r.errores.toStdString();
        ASSERT_EQ(r.salida.size(), 3) << r.salida.join('|').toStdString();
        EXPECT_EQ(r.salida[2], QStringLiteral("Proceso Terminado con Errores. Ver Detalle."));
        // Counts the failures of all contracts, not just the expected one, so a fault that spreads
        // to other employees through a company-wide query is caught here.
        EXPECT_EQ(r.errores.count(QStringLiteral("  Contrato ")), 1) << r.errores.toStdString();
        EXPECT_TRUE(r.errores.contains(
            QStringLiteral("vorbax-host: %1  Contrato %2: El valor «abc» de la columna %3 no es "
                           "un número.\n")
                .arg(QLatin1String(c.codigo), QLatin1String(c.contrato),
                     QString::fromUtf8(c.columna))))
            << r.errores.toStdString();
        soloLineasPropias(r.errores);
        QMap<QString, int> esperados = sanos;
        EXPECT_EQ(esperados.remove(QLatin1String(c.codigo)), 1);
        EXPECT_EQ(impresos(textoDelPdf(pdf)), esperados);
    }
}

// Whether the process holds a file in the folder (its PDF, being written).
bool escribeEn(qint64 pid, const QString &carpeta)
{
    // Each entry in this folder is a link to a file the process has open. The targets are absolute
    // paths, so carpeta must be absolute too, and the added slash keeps "/x/salida" from matching
    // "/x/salida2". A process that has gone gives an empty list and so false.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget().startsWith(carpeta + QLatin1Char('/')))
            return true;
    return false;
}

TEST_F(LoteAnfitrion, AStopAskedForWhileTheReportIsWrittenKeepsTheOldFileAndSaysSo)
{
    // Enough contracts for the export to take a while.
    baseGrande(600);
    // The report gets a folder apart from the database, which the host also holds open. Any open
    // file seen in here therefore belongs to the export.
    const QString carpeta = QFileInfo(m_carpeta + QStringLiteral("/salida")).absoluteFilePath();
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString pdf = carpeta + QStringLiteral("/liquidacion.pdf");
    const QByteArray viejo("%PDF-1.4 el reporte de ayer\n%%EOF\n");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(viejo);
    }

    struct Caso
    {
        int senal;
        const char *causa;
    };
    for (const Caso &c : {Caso{SIGTERM, "se pidió terminarla, señal 15"},
                          Caso{SIGINT, "Ctrl+C, señal 2"}}) {
        SCOPED_TRACE(c.causa);
        QProcess p;
        arrancarLote(p, pdf);
        ASSERT_TRUE(p.waitForStarted());
        bool visto = false;
        // Looks about every 20 ms until a file in the folder is open or the host has ended.
        // Waiting through QProcess also notices the end, which a plain sleep would not.
        while (!visto && !p.waitForFinished(20))
            visto = escribeEn(p.processId(), carpeta);
        ASSERT_TRUE(visto) << "the run ended before its PDF was seen being written";
        ::kill(pid_t(p.processId()), c.senal);
        ASSERT_TRUE(p.waitForFinished(120000));

        // A signal that is not handled would end the process as a crash. A normal exit with code 1
        // shows that the host caught it and finished in its own way.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QStringList salida = QString::fromLocal8Bit(p.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString errores = QString::fromLocal8Bit(p.readAllStandardError());
        // The listing was over when the signal came, so the three summary lines are there, unlike
        // in the test that stops the run earlier.
        ASSERT_EQ(salida.size(), 3) << salida.join('|').toStdString() << errores.toStdString();
        EXPECT_EQ(salida[2], QStringLiteral("No se generó el reporte: Corrida interrumpida (%1): "
                                            "el PDF no se escribió y «%2» quedó como estaba.")
                                 .arg(QString::fromUtf8(c.causa), pdf));
        soloLineasPropias(errores);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), viejo);
        // The file being written when the signal came must be gone, leaving the old report alone
        // in the folder. The second signal's round starts from that same report.
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("liquidacion.pdf")});
    }
}

// Whether the process has a handler of its own for the signal (the run's guard is in place).
bool atrapa(qint64 pid, int senal)
{
    QFile estado(QStringLiteral("/proc/%1/status").arg(pid));
    if (!estado.open(QIODevice::ReadOnly))
        return false;
    // SigCgt is a hexadecimal mask of the signals the process handles, with signal n at bit n - 1.
    // For SIGTERM, 15, the mask is shifted by 14 and its lowest bit read, so a mask of 4000
    // answers true; for SIGHUP, 1, it is not shifted at all.
    for (const QByteArray &linea : estado.readAll().split('\n')) {
        if (!linea.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const qulonglong mascara = linea.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mascara >> (senal - 1)) & 1;
    }
    return false;
}

TEST_F(LoteAnfitrion, AStopInTheFirstSecondOfARunEndsItWithOneLineAndKeepsTheOldFile)
{
    // The listing of 3,000 contracts takes a good part of a second: the stop comes during it,
    // long before the export.
    baseGrande(3000);
    const QString pdf = m_carpeta + QStringLiteral("/liquidacion.pdf");
    const QByteArray viejo("%PDF-1.4 el reporte de ayer\n%%EOF\n");
    struct Caso
    {
        int senal;
        const char *causa;
    };
    for (const Caso &c : {Caso{SIGTERM, "se pidió terminarla, señal 15"},
                          Caso{SIGHUP, "se cerró la terminal, señal 1"}}) {
        SCOPED_TRACE(c.causa);
        // Written anew for each signal, so that each round begins with the old report in place
        // whatever the one before did.
        escribirArchivo(pdf, viejo);
        QProcess p;
        arrancarLote(p, pdf);
        ASSERT_TRUE(p.waitForStarted());
        // The signal must not be sent before the host has its handler, or the system's default
        // action would end it and the test would see a crash. The handler's presence is thus the
        // sign that the run has begun.
        bool enCurso = false;
        while (!enCurso && p.state() == QProcess::Running) {
            enCurso = atrapa(p.processId(), c.senal);
            // A pause of half a millisecond, much shorter than the 20 ms used for the export,
            // because the signal has to land early in the listing.
            if (!enCurso)
                ::usleep(500);
        }
        ASSERT_TRUE(enCurso) << "the run ended before it was seen";
        ::kill(pid_t(p.processId()), c.senal);
        ASSERT_TRUE(p.waitForFinished(120000));

        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        // Stopped in the listing: no summary, one line.
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
        const QString errores = QString::fromLocal8Bit(p.readAllStandardError());
        // The whole of standard error is compared, final newline included, so a second message or
        // a stray line fails the test.
        EXPECT_EQ(errores, QStringLiteral("vorbax-host: Corrida interrumpida (%1): el PDF no se "
                                          "escribió y «%2» quedó como estaba.\n")
                               .arg(QString::fromUtf8(c.causa), pdf));
        EXPECT_EQ(bytesDe(pdf), viejo);
        EXPECT_EQ(QDir(m_carpeta).entryList({QStringLiteral("liquidacion*")},
                                            QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("liquidacion.pdf")});
    }
}

TEST_F(LoteAnfitrion, AServerThatStopsWhileTheReportIsPreparedNeverEndsInSuccess)
{
    if (!ScratchDatabase::backendAvailable(ScratchDatabase::Postgres))
        GTEST_SKIP() << "PostgreSQL not started (scripts/with-postgres.sh)";
    ScratchDatabase base(ScratchDatabase::Postgres);
    ASSERT_TRUE(base.loadDemo());
    const TSqlConnectionSettings datos = base.settings();
    // The closing text is read by the report's footer only, long after the listing.
    ServidorQueSeDetiene servidor(datos.host, datos.port, QByteArrayLiteral("GN_TEXPR"));
    ASSERT_GT(servidor.puerto(), 0);

    const QString pdf = m_carpeta + QStringLiteral("/liquidacion.pdf");
    QFile viejo(pdf);
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.write("%PDF-1.4 el reporte de ayer");
    viejo.close();

    const Corrida r = anfitrionPorServidor(servidor, datos, QStringLiteral("2"), pdf);
    ASSERT_NE(r.codigo, -1) << "the host did not end";
    const QStringList &salida = r.salida;
    const QString &errores = r.errores;

    // Proves that the mark was met. If the report stopped reading that table, the run would go
    // through undisturbed, and this line would tell why the rest fails.
    EXPECT_TRUE(servidor.detenido());
    EXPECT_EQ(r.codigo, 1) << errores.toStdString();
    ASSERT_EQ(salida.size(), 3) << salida.join('|').toStdString() << errores.toStdString();
    EXPECT_EQ(salida[1], QStringLiteral("Registros procesados: 10 de 10"));
    EXPECT_TRUE(salida[2].startsWith(QStringLiteral("No se generó el reporte: Se perdió la "
                                                    "conexión con la base de datos")))
        << salida[2].toStdString();
    EXPECT_FALSE(salida.join('\n').contains(QStringLiteral("Exitosamente")));
    // One clear message, nothing of the driver's.
    soloLineasPropias(errores);
    const QStringList lineas = errores.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Later queries of the same report fail as well once the server is gone; the user should still
    // get a single line about it.
    ASSERT_EQ(lineas.size(), 1) << errores.toStdString();
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("vorbax-host: Se perdió la conexión")));
    EXPECT_FALSE(lineas[0].contains(QStringLiteral("()")));
    // The old report stays as it was.
    ASSERT_TRUE(viejo.open(QIODevice::ReadOnly));
    EXPECT_EQ(viejo.readAll(), QByteArrayLiteral("%PDF-1.4 el reporte de ayer"));
}

TEST_F(LoteAnfitrion, AFileThatIsNotTheSuitesDatabaseSaysSoAndStaysAsItWas)
{
    struct Caso
    {
        const char *nombre;
        // A null string leaves the file at 0 bytes, which SQLite opens as a valid database without
        // tables. The other case is a true SQLite database that holds somebody else's table.
        QString tabla;      // the file's one table; none: a file of 0 bytes
    };
    const Caso casos[] = {
        {"vacío", QString()},
        {"ajeno", QStringLiteral("CREATE TABLE facturas (numero INTEGER, total REAL)")},
    };
    for (const Caso &c : casos) {
        {
            // The block closes the file before SQLite opens it. Emptying it first takes away the
            // demo's tables in both cases.
            QFile f(m_base);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        if (!c.tabla.isEmpty())
            ejecutarEnBase(c.tabla);
        // Taken after the preparation, so it covers the file exactly as the host receives it. An
        // empty file must stay at 0 bytes, not become a database because it was opened.
        const QByteArray antes = huellaBase();
        const QString pdf = m_carpeta + QStringLiteral("/liquidacion.pdf");
        const Corrida r = anfitrion({QStringLiteral("--todos"), QStringLiteral("--pdf"), pdf});
        EXPECT_EQ(r.codigo, 1) << c.nombre;
        EXPECT_TRUE(r.salida.isEmpty()) << r.salida.join('|').toStdString();
        EXPECT_EQ(r.errores.trimmed(),
                  QStringLiteral("vorbax-host: El archivo \"%1\" no tiene ninguna tabla de "
                                 "Vorbax: está vacío o es la base de datos de otro programa. "
                                 "Indique el archivo de la base de datos de Vorbax.")
                      .arg(m_base))
            << c.nombre;
        EXPECT_EQ(huellaBase(), antes) << c.nombre;
        EXPECT_FALSE(QFileInfo::exists(pdf)) << c.nombre;
    }
}

TEST_F(LoteAnfitrion, AServerThatStopsAtTheStartOfTheRunGivesOneMessage)
{
    if (!ScratchDatabase::backendAvailable(ScratchDatabase::Postgres))
        GTEST_SKIP() << "PostgreSQL not started (scripts/with-postgres.sh)";
    ScratchDatabase base(ScratchDatabase::Postgres);
    ASSERT_TRUE(base.loadDemo());
    const TSqlConnectionSettings datos = base.settings();
    const QString perdida = QStringLiteral("Se perdió la conexión con la base de datos: ");
    struct Caso
    {
        // Searched for as plain bytes, so the dot and the asterisk in the first mark stand for
        // themselves. The three marks are met at different steps, and the message tells which step
        // was cut short.
        QByteArray marca;   // the statement the server stops at
        QString mensaje;    // how the one line starts
    };
    const Caso casos[] = {
        // The days not worked, the first query of the run.
        {QByteArrayLiteral("NM_DIASN.*"), perdida},
        // The clearing of the run's error log.
        {QByteArrayLiteral("GN_DLOGE"),
         QStringLiteral("Error al Borrar el Detalle del Log de Errores: ") + perdida},
        // The server's time for the first employee's progress.
        {QByteArrayLiteral("LOCALTIMESTAMP"),
         QStringLiteral("Error al Inicializar Datos. ") + perdida},
    };
    for (const Caso &c : casos) {
        const std::string nombre = c.marca.toStdString();
        // A proxy that has stopped does not listen again, so each case needs a new one. The
        // database behind it is shared, since the proxy cuts connections and leaves the real
        // server running.
        ServidorQueSeDetiene servidor(datos.host, datos.port, c.marca);
        ASSERT_GT(servidor.puerto(), 0);
        const QString pdf = m_carpeta + QStringLiteral("/liquidacion.pdf");
        QFile viejo(pdf);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        viejo.write("%PDF-1.4 el reporte de ayer");
        viejo.close();

        const Corrida r = anfitrionPorServidor(servidor, datos, QStringLiteral("1"), pdf);
        ASSERT_NE(r.codigo, -1) << nombre << ": the host did not end";
        const QString salida = r.salida.join(QLatin1Char('\n'));
        const QString &errores = r.errores;

        EXPECT_TRUE(servidor.detenido()) << nombre;
        EXPECT_EQ(r.codigo, 1) << nombre << ": " << errores.toStdString();
        // In contrast to the loss during the report, the listing did not finish here, so there is
        // no summary at all.
        EXPECT_TRUE(salida.isEmpty()) << nombre << ": " << salida.toStdString();
        // One line, whole: no second message, no carriage return eating its start.
        const QStringList lineas = errores.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lineas.size(), 1) << nombre << ": " << errores.toStdString();
        // Start and end are checked separately because the middle holds the driver's description
        // of the loss, which can vary.
        EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("vorbax-host: ") + c.mensaje))
            << nombre << ": " << lineas[0].toStdString();
        EXPECT_TRUE(lineas[0].endsWith(QStringLiteral(". La conexión se restablece en la "
                                                      "próxima consulta.")))
            << nombre << ": " << lineas[0].toStdString();
        EXPECT_FALSE(lineas[0].contains(QLatin1Char('\r'))) << nombre;
        ASSERT_TRUE(viejo.open(QIODevice::ReadOnly));
        EXPECT_EQ(viejo.readAll(), QByteArrayLiteral("%PDF-1.4 el reporte de ayer")) << nombre;
        // Closed so that the next case can open the same path and empty it for a fresh old report.
        viejo.close();
    }
}
