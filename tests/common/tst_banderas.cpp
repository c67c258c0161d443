/*
 * Checks how TDtmGnLibre writes flags to a text file and to numbered rows of GN_DLOGF, how it
 * numbers them through GN_CORMT, and how it picks free file names. The flag tests run once per
 * database backend, each on its own demo database and scratch folder. They follow the order the
 * library needs: InicBanderas, then GenerarBandera, then CerrarBanderas, with InicLog first where
 * company and session matter. The file name tests need no database and use real locks to make
 * files count as taken.
 */
#include "gnlibreprueba.h"

#include "exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The flags log and its record counter on the demo database, and the numbered file names.

namespace {

class BanderasTest : public ::testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    void SetUp() override
    {
        demo = std::make_unique<BaseDemo>(GetParam());
        VX_REQUIERE_BASE(demo);
        lib.ConectarDBGnLibre(demo->base().direct(), demo->directa().DriverName);
        carpeta = vxtest::scratchDir(QStringLiteral("banderas"));
    }

    // EXPECT is used because the fatal ASSERT forms only compile in functions returning void.
    // Skipping empty parts drops the piece after the last line break, so the size is the number of
    // lines with text.
    QStringList lineas(const QString &archivo)
    {
        QFile f(archivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << archivo.toStdString();
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The last number given out for a company and table, as stored in GN_CORMT.
    int contador(int empresa, const char *tabla)
    {
        return demo->escalar(QStringLiteral("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = %1 "
                                            "AND NOM_TABL = '%2'")
                                 .arg(empresa).arg(QLatin1String(tabla)))
            .toInt();
    }

    // Declared before lib so that it is destroyed after it: the library goes while the database it
    // is connected to still exists.
    std::unique_ptr<BaseDemo> demo;
    TDtmGnLibre lib;
    QString carpeta;
};

} // namespace

TEST_P(BanderasTest, FlagsGoToTheFileAndToNumberedRows)
{
    // The company 1, session 4711, user ADMIN and program VFasquel of this call are what the rows
    // below must carry. The user OTRO passed to InicBanderas must not replace them.
    lib.InicLog(QStringLiteral("VFasquel"), 1, 4711, &demo->directa(), QStringLiteral("ADMIN"),
                fecha(2026, 12, 26), QString(), 1);
    // The test does not make the folders nuevo/sub, so opening the flags has to create them.
    const QString archivo = carpeta + QStringLiteral("/nuevo/sub/banderas.txt");
    lib.InicBanderas(archivo, &demo->directa(), QStringLiteral("OTRO"), fecha(2026, 12, 27));
    EXPECT_TRUE(lib.gBoBanderasAbierto);
    EXPECT_EQ(lib.gStCodUsua, QStringLiteral("ADMIN"));   // the log's user stays
    // Company, table and column: the same three values that GenerarRMT takes to number a row.
    EXPECT_EQ(lib.gDataIB, (TVariantArray{Variant(int16_t(1)), Variant("GN_DLOGF"),
                                          Variant("RMT_FLAG")}));
    lib.GenerarBandera(QStringLiteral("Inicio de la liquidación"));
    lib.GenerarBandera(QStringLiteral("Fin"));
    lib.CerrarBanderas(0, 0);
    EXPECT_FALSE(lib.gBoBanderasAbierto);
    EXPECT_EQ(lib.gQrTemporalB, nullptr);

    EXPECT_EQ(lineas(archivo),
              (QStringList{QStringLiteral("Inicio de la liquidación"), QStringLiteral("Fin")}));
    // Joins the columns into one text, so that a single comparison covers whole rows. A null in
    // any of them would make the whole text null, so this also shows that each one is filled.
    EXPECT_EQ(demo->columna(QStringLiteral("SELECT RMT_FLAG || ':' || TXT_FLAG || ':' || "
                                           "COD_EMPR || ':' || RMT_LOGP || ':' || COD_USUA || "
                                           "':' || COD_PROG || ':' || ACT_ESTA FROM GN_DLOGF "
                                           "ORDER BY RMT_FLAG")),
              (QStringList{QStringLiteral("1:Inicio de la liquidación:1:4711:ADMIN:VFasquel:A"),
                           QStringLiteral("2:Fin:1:4711:ADMIN:VFasquel:A")}));
    EXPECT_EQ(contador(1, "GN_DLOGF"), 2);

    // A new start appends to the same file; writing after the end fails before any row.
    lib.InicBanderas(archivo, &demo->directa(), QString(), fecha(2026, 12, 27));
    lib.GenerarBandera(QStringLiteral("Otra corrida"));
    lib.CerrarBanderas(0, 0);
    // Two lines from the first start and one from the second: had the file been emptied on
    // opening, there would be 1.
    EXPECT_EQ(lineas(archivo).size(), 3);
    EXPECT_THROW(lib.GenerarBandera(QStringLiteral("tarde")), EInOutError);
    // Still the three rows of the three good flags, so the late one failed at the file before
    // touching the table.
    EXPECT_EQ(demo->escalar(QStringLiteral("SELECT COUNT(*) FROM GN_DLOGF")).toInt(), 3);
    lib.CerrarBanderas(0, 0);   // without a started log: only the flag
}

// Shows the order of the two writes: the file comes first, so a flag that cannot reach it leaves
// no row behind.
TEST_P(BanderasTest, AFlagThatCannotBeWrittenIsReportedBeforeItsRow)
{
    // On Linux this device opens normally and fails each write as if the disk were full, which
    // gives a write error without filling a disk.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no full device";
    lib.InicBanderas(QStringLiteral("/dev/full"), &demo->directa(), QStringLiteral("PRUEBAS"),
                     fecha(2026, 12, 26));
    // Caught by hand rather than with EXPECT_THROW because the message is checked too: it has to
    // name the file.
    try {
        lib.GenerarBandera(QStringLiteral("Inicio"));
        ADD_FAILURE() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/dev/full")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(demo->escalar(QStringLiteral("SELECT COUNT(*) FROM GN_DLOGF")).toInt(), 0);
    lib.CerrarBanderas(0, 0);
}

// InicLog is not called here, so the row gets 0 for company and session, and the user comes from
// InicBanderas.
TEST_P(BanderasTest, WithoutAServerLogCompanyAndSessionAreZero)
{
    lib.InicBanderas(carpeta + QStringLiteral("/b.txt"), &demo->directa(),
                     QStringLiteral("PRUEBAS"), fecha(2026, 12, 26));
    EXPECT_EQ(lib.gStCodProg, QStringLiteral("tst_banderas"));   // the executable's name
    // The default name has twelve characters, so the insert would fail on a backend that enforces
    // the length.
    lib.gStCodProg = QStringLiteral("VPRUEBA");   // GN_DLOGF holds eight characters
    lib.GenerarBandera(QStringLiteral("sola"));
    lib.CerrarBanderas(0, 0);
    EXPECT_EQ(demo->columna(QStringLiteral("SELECT COD_EMPR || ':' || RMT_LOGP || ':' || "
                                           "COD_USUA FROM GN_DLOGF")),
              QStringList{QStringLiteral("0:0:PRUEBAS")});
}

// The next number is one more than the higher of the stored counter and the largest number in the
// table, taken per company.
TEST_P(BanderasTest, CounterTakesTheHigherOfCounterAndTable)
{
    // The only flag row, number 15 of company 1. A counter at 10 therefore gives 16 and one at 20
    // gives 21, while company 2 has no rows and starts at 1.
    demo->exec(QStringLiteral("INSERT INTO GN_DLOGF (COD_EMPR, RMT_FLAG, TXT_FLAG) "
                              "VALUES (1, 15, 'x')"));
    const struct {
        const char *previo;   // GN_CORMT row before, or null
        int empresa;
        const char *tabla;
        int esperado;
    } casos[] = {
        {nullptr, 2, "GN_DLOGF", 1},                               // no rows, no counter
        {nullptr, 1, "gn_dlogf", 16},                              // no counter: the table
        {"(1, 'GN_DLOGF', 10)", 1, "GN_DLOGF", 16},                // counter below the table
        {"(1, 'GN_DLOGF', 20)", 1, "gn_dlogf", 21},                // counter above; any case
        {"(1, 'GN_DLOGF', NULL)", 1, "GN_DLOGF", 16},              // a null counter is updated
    };
    for (const auto &c : casos) {
        // Each case starts without counters, or the number stored by the one before would decide
        // the result. The last case leaves 16 behind, which is why the call after the loop gives
        // 17 although the table still ends at 15.
        demo->exec(QStringLiteral("DELETE FROM GN_CORMT"));
        if (c.previo)
            demo->exec(QStringLiteral("INSERT INTO GN_CORMT VALUES ") + QLatin1String(c.previo));
        EXPECT_EQ(lib.GenerarRMT({Variant(c.empresa), Variant(c.tabla), Variant("rmt_flag")}),
                  c.esperado) << c.tabla << " " << (c.previo ? c.previo : "-");
        // Expects exactly one row, with the name in capitals even when it was passed in small
        // letters, and the returned number stored. A second row would mean the counter was
        // inserted again instead of updated.
        EXPECT_EQ(demo->columna(QStringLiteral("SELECT NOM_TABL || ':' || RMT_MAXI FROM "
                                               "GN_CORMT WHERE COD_EMPR = %1").arg(c.empresa)),
                  QStringList{QStringLiteral("GN_DLOGF:%1").arg(c.esperado)});
    }
    // The number keeps rising with every call.
    EXPECT_EQ(lib.GenerarRMT({Variant(1), Variant("GN_DLOGF"), Variant("RMT_FLAG")}), 17);
}

// Table and column names cannot be bound as SQL parameters, so they are checked before use. The
// cases are a second statement, an added condition, an empty name and one that starts with a
// digit.
TEST_P(BanderasTest, CounterRefusesNamesThatAreNotPlainNames)
{
    for (const char *tabla : {"GN_DLOGF; DROP TABLE GN_CORMT", "GN_DLOGF WHERE 1=1 --", "",
                              "1TABLA"}) {
        try {
            lib.GenerarRMT({Variant(1), Variant(tabla), Variant("RMT_FLAG")});
            ADD_FAILURE() << "accepted " << tabla;
        } catch (const EArgumentError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("GenerarRMT: el nombre de tabla")));
        }
    }
    // The column name passes the same kind of check: an expression is refused even with a good
    // table name.
    EXPECT_THROW(lib.GenerarRMT({Variant(1), Variant("GN_DLOGF"), Variant("MAX(1)")}),
                 EArgumentError);
    // No counter row exists after the refusals, so they came before anything was stored.
    EXPECT_EQ(demo->escalar(QStringLiteral("SELECT COUNT(*) FROM GN_CORMT")).toInt(), 0);
    // With good names but no connection the error is a database one, not one about the arguments.
    TDtmGnLibre sinConexion;
    EXPECT_THROW(sinConexion.GenerarRMT({Variant(1), Variant("GN_DLOGF"), Variant("RMT_FLAG")}),
                 EDatabaseError);
}

// The counter is stored before the row is inserted and is not taken back when the insert fails.
// The number 1 is then used up without a row, so the numbering can have gaps.
TEST_P(BanderasTest, FailedInsertKeepsTheStoredCounter)
{
    if (GetParam() != ScratchDatabase::Postgres)
        GTEST_SKIP() << "SQLite does not hold texts to their length";
    // A user code longer than ACT_USUA: the counter is stored, then the insert fails.
    lib.InicBanderas(carpeta + QStringLiteral("/c.txt"), &demo->directa(),
                     QStringLiteral("USUARIO_LARGO"), fecha(2026, 12, 26));
    EXPECT_THROW(lib.GenerarBandera(QStringLiteral("uno")), EDatabaseError);
    // Company 0, because no log was started.
    EXPECT_EQ(contador(0, "GN_DLOGF"), 1);
    EXPECT_EQ(demo->escalar(QStringLiteral("SELECT COUNT(*) FROM GN_DLOGF")).toInt(), 0);
    lib.CerrarBanderas(0, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, BanderasTest, VX_BACKENDS);

// --- numbered files ---------------------------------------------------------------------------

namespace {

// Works on a scratch folder whose path ends in a slash, so that file names can simply be appended
// to it.
class ArchivosTest : public ::testing::Test
{
protected:
    void SetUp() override { carpeta = vxtest::scratchDir(QStringLiteral("archivos")) + "/"; }
    void TearDown() override
    {
        // Closing a descriptor releases its lock. Until then it has to stay open, which is why
        // retener keeps it in the list.
        for (int fd : bloqueos)
            ::close(fd);
    }
    void crear(const QString &nombre)
    {
        QFile f(carpeta + nombre);
        // A fatal failure here leaves only this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Another holder of the file, as another program would hold it.
    void retener(const QString &nombre)
    {
        // A flock lock belongs to the opened file, not to the process. This separate open
        // therefore conflicts with the library's own, although both happen in the same program.
        const int fd = ::open(QFile::encodeName(carpeta + nombre).constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        // LOCK_NB makes a lock that is already held fail at once instead of hanging the test.
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        bloqueos << fd;
    }

    TDtmGnLibre lib;
    QString carpeta;
    QVector<int> bloqueos;
};

} // namespace

// With true, an existing file that nobody holds may be used again; with false, the name must not
// exist yet.
TEST_F(ArchivosTest, NumberedNamesTakeTheFirstFreeNumber)
{
    const QString lista = carpeta + QStringLiteral("list.txt");
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(lista, true), carpeta + QStringLiteral("list_001.txt"));
    crear(QStringLiteral("list_001.txt"));
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(lista, true), carpeta + QStringLiteral("list_001.txt"));
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(lista, false), carpeta + QStringLiteral("list_002.txt"));
    // Once list_001.txt is held, even true has to go on to 002.
    retener(QStringLiteral("list_001.txt"));
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(lista, true), carpeta + QStringLiteral("list_002.txt"));

    // Without an extension the number goes at the end; with two, it goes before the last one only.
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(carpeta + QStringLiteral("list"), false),
              carpeta + QStringLiteral("list_001"));
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(carpeta + QStringLiteral("a.txt.txt"), false),
              carpeta + QStringLiteral("a.txt_001.txt"));
    // A Windows path has to keep its backslashes and its drive on any platform.
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(QStringLiteral("C:\\out\\list.txt"), false),
              QStringLiteral("C:\\out\\list_001.txt"));
    // With 001 to 999 taken, the number grows to four digits: three is the least width, not a
    // limit.
    for (int i = 1; i <= 999; ++i)
        crear(QStringLiteral("n_%1.log").arg(i, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(carpeta + QStringLiteral("n.log"), false),
              carpeta + QStringLiteral("n_1000.log"));
}

// In use means that the file exists and cannot be taken for writing; a name that does not exist is
// not in use.
TEST_F(ArchivosTest, FileInUse)
{
    EXPECT_FALSE(lib.ArchivoenUso(carpeta + QStringLiteral("no-existe.txt")));
    crear(QStringLiteral("libre.txt"));
    EXPECT_FALSE(lib.ArchivoenUso(carpeta + QStringLiteral("libre.txt")));
    crear(QStringLiteral("tomado.txt"));
    retener(QStringLiteral("tomado.txt"));
    EXPECT_TRUE(lib.ArchivoenUso(carpeta + QStringLiteral("tomado.txt")));
    // A folder cannot be opened for writing: it counts as in use.
    QDir().mkpath(carpeta + QStringLiteral("carpeta"));
    EXPECT_TRUE(lib.ArchivoenUso(carpeta + QStringLiteral("carpeta")));
}

// This overload gives the name through its last argument and puts a three-digit number from 000 to
// 099 straight after the base name.
TEST_F(ArchivosTest, RandomNamesAreFreeAndBounded)
{
    static const QRegularExpression forma(QStringLiteral("^.*/error(\\d{3})\\.log$"));
    QString nombre;
    lib.GenerarSecuenciaArchivo(carpeta + QStringLiteral("error"), QStringLiteral("log"), nombre);
    const QRegularExpressionMatch m = forma.match(nombre);
    ASSERT_TRUE(m.hasMatch()) << nombre.toStdString();
    EXPECT_LT(m.captured(1).toInt(), 100);

    // An existing file that is free to write is a fit; ninety-nine taken leave one.
    for (int i = 0; i < 100; ++i) {
        // All hundred names exist and all but 042 are held, so the result is certain although the
        // number is picked at random. It also shows that the search does not give up before it has
        // found the one that is left.
        crear(QStringLiteral("error%1.log").arg(i, 3, 10, QLatin1Char('0')));
        if (i != 42)
            retener(QStringLiteral("error%1.log").arg(i, 3, 10, QLatin1Char('0')));
    }
    lib.GenerarSecuenciaArchivo(carpeta + QStringLiteral("error"), QStringLiteral("log"), nombre);
    EXPECT_EQ(nombre, carpeta + QStringLiteral("error042.log"));
    retener(QStringLiteral("error042.log"));
    // With the last one held as well, the call must end in an error instead of searching for ever.
    EXPECT_THROW(lib.GenerarSecuenciaArchivo(carpeta + QStringLiteral("error"),
                                             QStringLiteral("log"), nombre),
                 EInOutError);
}
