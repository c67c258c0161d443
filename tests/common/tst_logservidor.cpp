/*
 * Exercises the error log of TDtmGnLibre against GN_DLOGE on each backend, then the plain text
 * file of errors. A parameterised test starts a log with iniciar, either in direct mode, where an
 * entry reaches the table at once, or in cached mode, where entries wait until the fiftieth
 * arrives or AplicarLogCache is called, and reads the rows back through the demo database. The
 * start has to come before the first entry, because it supplies the key and the connection. The
 * last two tests use no database and follow a scratch file through open, write and close.
 */
#include "gnlibreprueba.h"

#include "exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>

// The server-side error log written through the library's direct connection, on the demo
// database of each backend.

namespace {

class LogServidorBaseTest : public ::testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    void SetUp() override
    {
        demo = std::make_unique<BaseDemo>(GetParam());
        VX_REQUIERE_BASE(demo);
    }

    // Both modes get the same company, log number and user, so only the thread number can tell two
    // starts apart. The program goes in as vfasquel while the stored row is expected to hold
    // VFasquel, so the spelling in the table does not come from this argument.
    void iniciar(bool cache = false, int hilo = 9)
    {
        if (cache)
            lib.InicLogCache(QStringLiteral("vfasquel"), 1, 4711, &demo->directa(),
                             QStringLiteral("ADMIN"), fecha(2026, 12, 26), QString(), hilo);
        else
            lib.InicLog(QStringLiteral("vfasquel"), 1, 4711, &demo->directa(),
                        QStringLiteral("ADMIN"), fecha(2026, 12, 26), QString(), hilo);
    }

    // RMT_ERRO rises in the order of insertion when the database assigns it, so the list follows
    // the order in which the rows were written.
    QStringList textos()
    {
        return demo->columna(QStringLiteral("SELECT TXT_ERRO FROM GN_DLOGE ORDER BY RMT_ERRO"));
    }
    int filas() { return demo->escalar(QStringLiteral("SELECT COUNT(*) FROM GN_DLOGE")).toInt(); }

    // Declared before lib and therefore destroyed after it: lib was handed the address of this
    // object's direct connection.
    std::unique_ptr<BaseDemo> demo;
    TDtmGnLibre lib;
};

} // namespace

TEST_P(LogServidorBaseTest, DirectModeGrowsOneRowPerKey)
{
    iniciar();
    // Longer than the 1024 characters kept of a first entry. Code, tags and "primero " take 27
    // characters, so 997 of the 1100 x's remain in the first part.
    const QString largo(1100, QLatin1Char('x'));
    lib.GrabarLog(Variant(1144056789.0), QStringLiteral("[ODBC]primero ") + largo);
    // A code given as text is still read as a number, so 007 is stored as 7.
    lib.GrabarLog(QStringLiteral("007"), largo);
    // This call takes no code, so the entry gets neither the bold tag nor the two blanks after it.
    lib.GrabarLogQ2(QStringLiteral("  sin código  "));
    // The flag means that an error was logged, so successful writes raise it too.
    EXPECT_TRUE(lib.gBoIndErro);

    const QStringList t = textos();
    ASSERT_EQ(t.size(), 1);
    // Entries that share a key are joined in one row with CR LF, so three writes give three parts.
    const QStringList partes = t.first().split(QStringLiteral("\r\n"));
    ASSERT_EQ(partes.size(), 3) << t.first().left(200).toStdString();
    // Only the row's first entry is cut; the driver prefix went, nothing was trimmed.
    EXPECT_EQ(partes[0].size(), 1024);
    EXPECT_TRUE(partes[0].startsWith(QStringLiteral("<b>1144056789</b>  primero xxx")));
    EXPECT_EQ(partes[1], QStringLiteral("<b>7</b>  ") + largo);
    EXPECT_EQ(partes[2], QStringLiteral("  sin código  "));

    // The row carries the log's key as given.
    QSqlQuery q(demo->base().direct());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, RMT_THRD, "
                                      "ACT_ESTA, ACT_USUA FROM GN_DLOGE")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 4711);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("VFasquel"));   // as the master writes it
    EXPECT_EQ(q.value(4).toInt(), 9);
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("A"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("ADMIN"));

    // Another thread number is another row.
    iniciar(false, 10);
    lib.GrabarLog(5, QStringLiteral("otro hilo"));
    EXPECT_EQ(filas(), 2);
}

TEST_P(LogServidorBaseTest, DirectEntryIsAppendedToEveryRowOfTheKey)
{
    // In cached mode each entry becomes its own row even though the key is the same, which is how
    // one key comes to have two rows here.
    iniciar(true);
    lib.GrabarLog(1, QStringLiteral("uno"));
    lib.GrabarLog(2, QStringLiteral("dos"));
    lib.AplicarLogCache();
    ASSERT_EQ(filas(), 2);

    // The buffer was emptied above, so the change to direct mode leaves nothing waiting. The
    // direct write then updates by key and not by row number, and both rows receive the third
    // entry.
    iniciar(false);
    lib.GrabarLog(3, QStringLiteral("tres"));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("<b>1</b>  uno\r\n<b>3</b>  tres"),
                                     QStringLiteral("<b>2</b>  dos\r\n<b>3</b>  tres")}));
}

TEST_P(LogServidorBaseTest, BatchedModeWritesFiftyAtATime)
{
    iniciar(true);
    EXPECT_TRUE(lib.gBoCacheLogErrores);
    lib.AplicarLogCache();   // nothing waiting: nothing happens
    EXPECT_EQ(filas(), 0);

    const QString largo(1030, QLatin1Char('y'));
    // Stops one short of the limit of fifty, so nothing may have reached the table yet. The first
    // entry is 10 characters of tagged code plus 1030 of text, 1040 in all, and is stored cut to
    // 1024.
    for (int i = 1; i <= 49; ++i)
        lib.GrabarLog(i, i == 1 ? largo : QStringLiteral("error %1").arg(i));
    EXPECT_EQ(lib.PendientesLogCache(), 49);
    EXPECT_EQ(filas(), 0);

    // This call both adds the entry and triggers the write, so the waiting count drops from 49 to
    // 0 and not to 50. Its 1030 characters are stored whole.
    lib.GrabarLogQ2(largo);  // the 50th: never cut
    EXPECT_EQ(lib.PendientesLogCache(), 0);
    EXPECT_EQ(filas(), 50);
    const QStringList t = textos();
    EXPECT_EQ(t.first().size(), 1024);
    EXPECT_EQ(t.last(), largo);
    // Every entry is a row of its own, numbered by the database.
    EXPECT_EQ(demo->escalar(QStringLiteral("SELECT COUNT(DISTINCT RMT_ERRO) FROM GN_DLOGE"))
                  .toInt(), 50);

    lib.GrabarLog(51, QStringLiteral("queda"));
    // CerrarLog hands back the closing time here. The tolerance is five seconds, expressed as a
    // fraction of a day of 86400 seconds.
    TDateTime fin = 0;
    lib.CerrarLog(Now(), fin);   // does not write the buffer
    EXPECT_NEAR(fin, Now(), 5.0 / 86400);
    EXPECT_EQ(lib.PendientesLogCache(), 1);
    lib.AplicarLogCache();
    EXPECT_EQ(filas(), 51);
}

TEST_P(LogServidorBaseTest, RefusedBatchRowsStayAndAreWrittenOnceLater)
{
    iniciar(true);
    for (int i = 1; i <= 3; ++i)
        lib.GrabarLog(i, QStringLiteral("e%1").arg(i));
    // Renaming makes the inserts fail while keeping the table's structure, so the same entries can
    // be written once the name is restored.
    demo->exec(QStringLiteral("ALTER TABLE GN_DLOGE RENAME TO GN_DLOGE_APARTE"));
    try {
        lib.AplicarLogCache();
        // ADD_FAILURE records the failure without throwing, so the rest of the test still runs if
        // the exception does not come.
        ADD_FAILURE() << "refused rows were reported as written";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("No se pudieron grabar 3 de 3 registros del Log de Errores: ")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(lib.PendientesLogCache(), 3);
    demo->exec(QStringLiteral("ALTER TABLE GN_DLOGE_APARTE RENAME TO GN_DLOGE"));
    lib.AplicarLogCache();
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("<b>1</b>  e1"),
                                     QStringLiteral("<b>2</b>  e2"),
                                     QStringLiteral("<b>3</b>  e3")}));
    // A second call finds the buffer empty. Were the written entries still in it, the count would
    // rise to six.
    lib.AplicarLogCache();
    EXPECT_EQ(filas(), 3);
}

TEST_P(LogServidorBaseTest, DirectFailuresCarryThePrefixAndKeepTheFlag)
{
    iniciar();
    demo->exec(QStringLiteral("DROP TABLE GN_DLOGE"));
    try {
        lib.GrabarLog(1, QStringLiteral("sin tabla"));
        ADD_FAILURE() << "a failed write was taken for success";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error GrabarLog: ")))
            << e.Message().toStdString();
    }
    // The flag has to be up even though the write threw, so it cannot depend on the row having
    // been stored.
    EXPECT_TRUE(lib.gBoIndErro);
}

TEST_P(LogServidorBaseTest, RowCountSettingsFollowTheUpperCasedDriverName)
{
    // "mssql": the append takes the || form (exact test) but the NOCOUNT settings are sent
    // (upper-cased test); this backend refuses them, without the write's prefix.
    demo->directa().DriverName = QStringLiteral("mssql");
    iniciar();
    try {
        lib.GrabarLog(1, QStringLiteral("x"));
        ADD_FAILURE() << "SET NOCOUNT was not sent";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.Message().startsWith(QStringLiteral("Error GrabarLog: ")))
            << e.Message().toStdString();
    }
    // The refused setting is sent before the insert, so the entry does not reach the table.
    EXPECT_EQ(filas(), 0);
}

TEST_P(LogServidorBaseTest, OraWritesTheErrorNumberItself)
{
    // Under this driver name the insert carries its own RMT_ERRO, which is 0 for the first row,
    // where the other driver names leave the numbering to the database.
    demo->directa().DriverName = QStringLiteral("ORA");
    iniciar();
    lib.GrabarLog(1, QStringLiteral("ora"));
    EXPECT_EQ(demo->escalar(QStringLiteral("SELECT RMT_ERRO FROM GN_DLOGE")).toInt(), 0);
}

TEST_P(LogServidorBaseTest, WritingBeforeTheStartIsRefused)
{
    // Without iniciar there is no connection to write to. The call throws, yet the error flag is
    // still raised.
    EXPECT_THROW(lib.GrabarLog(1, QStringLiteral("x")), EDatabaseError);
    EXPECT_TRUE(lib.gBoIndErro);
}

INSTANTIATE_TEST_SUITE_P(Backends, LogServidorBaseTest, VX_BACKENDS);

TEST(ArchivoErroresTest, GrabarTituloWritesOneLinePerTitle)
{
    TDtmGnLibre lib;
    EXPECT_THROW(lib.GrabarTitulo(QStringLiteral("antes")), EInOutError);
    // The test does not create the folder "sub", so opening the file has to make the missing
    // directories.
    const QString archivo = vxtest::scratchDir(QStringLiteral("gnlibre-titulo"))
                            + QStringLiteral("/sub/errores.txt");
    lib.AbrirArchivoErrores(archivo);
    EXPECT_TRUE(lib.gBoArchivoAbierto);
    lib.GrabarTitulo(QStringLiteral("Empleados"));
    // An empty title still takes a line. A blank and a line feed follow each title, so this one is
    // stored as " \n".
    lib.GrabarTitulo(QString());
    lib.CerrarArchivoErrores();
    EXPECT_THROW(lib.GrabarTitulo(QStringLiteral("después")), EInOutError);
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Empleados \n \n"));
}

// A write that fails part-way (the file may grow no further) is reported, and the lines
// already in the file stay whole, with no piece of the failed one after them.
TEST(ArchivoErroresTest, AFailedWriteIsReportedAndLeavesNoHalfLine)
{
    const QString archivo = vxtest::scratchDir(QStringLiteral("gnlibre-lleno"))
                            + QStringLiteral("/errores.txt");
    TDtmGnLibre lib;
    lib.AbrirArchivoErrores(archivo);
    lib.GrabarTitulo(QStringLiteral("Empleados"));   // 11 bytes

    // The limit applies to the whole process, so the old value is kept and put back before
    // anything else is checked.
    struct rlimit antes {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    // By default this signal ends the process when a file passes its limit. Ignored, it lets the
    // write fail with an error code that can be turned into an exception.
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limite = antes;
    // Eleven bytes are already in the file, so only five of the next line fit and the write stops
    // part-way.
    limite.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    // The outcome is kept in locals and checked after the limit is restored, since an assertion
    // that returned early would leave the limit in force for later tests.
    bool fallo = false;
    QString mensaje;
    try {
        lib.GrabarTitulo(QStringLiteral("Una línea que no cabe entera"));
    } catch (const EInOutError &e) {
        fallo = true;
        mensaje = e.Message();
    }
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senal);
    EXPECT_TRUE(fallo);
    EXPECT_TRUE(mensaje.startsWith(QStringLiteral("No se pudo escribir en el archivo")))
        << mensaje.toStdString();

    // Appending goes on once there is room again.
    lib.GrabarTitulo(QStringLiteral("Fin"));
    lib.CerrarArchivoErrores();
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "Fin" follows the first line directly, so the five bytes that did fit were taken out again.
    EXPECT_EQ(f.readAll(), QByteArray("Empleados \nFin \n"));

    // A full device.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        // On Linux, writes to this device fail for lack of space. Closing it afterwards must not
        // throw, or the test would end there.
        lib.AbrirArchivoErrores(QStringLiteral("/dev/full"));
        EXPECT_THROW(lib.GrabarTitulo(QStringLiteral("x")), EInOutError);
        lib.CerrarArchivoErrores();
    }
}
