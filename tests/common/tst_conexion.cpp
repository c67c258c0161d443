/*
 * Checks how TDtmGnLibre reads its settings from Textos.ini, handles SQL text, column lists and
 * datasets, and uses database connections. The INI tests write a scratch file and read it through
 * a lib object pointed at it. The text helpers run without a database, whereas the ConexionTest
 * cases run on each backend against a demo database made in SetUp. The last test builds its own
 * SQLite file and takes ConectarDBGnLibre from refusals to a working connection. The environment
 * variable and the application's component list are process-wide, so the tests that change them
 * put them back.
 */
#include "gnlibreprueba.h"

#include "application.h"
#include "clientdataset.h"
#include "exceptions.h"
#include "sclientdataset.h"
#include "sqlconnectionsettings.h"

#include <QDir>
#include <QFile>

// The library's own connection, the configuration file Textos.ini and the SQL-text and
// component utilities.

namespace {

// SetUp sets the path but creates no file, so a test sees the behaviour for a missing file until
// its first call to escribir.
class TextosIniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        carpeta = vxtest::scratchDir(QStringLiteral("textos"));
        lib.gStArchivoTextos = carpeta + QStringLiteral("/Textos.ini");
    }
    // Written as TEXTOS.INI: the library finds it in any letter case.
    void escribir(const QByteArray &contenido)
    {
        // Truncate makes each call replace the previous contents, so one test can go through
        // several files. The QFile closes when the method returns, which puts the text on disk
        // before the library reads it.
        QFile f(carpeta + QStringLiteral("/TEXTOS.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenido);
    }

    QString carpeta;
    TDtmGnLibre lib;
};

} // namespace

TEST_F(TextosIniTest, ServerDatePattern)
{
    const TDateTime momento = fecha(2026, 12, 26) + EncodeTime(10, 30, 5, 0);
    const QString sinFormato = QStringLiteral("No se ha configurado un formato para fecha de "
                                              "servidor");
    // The try block is used instead of EXPECT_THROW because the message text is checked too.
    try {
        lib.FechaServidor(momento);
        ADD_FAILURE() << "a missing file gave a date";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), sinFormato);
    }
    // The decoy section comes first and holds the same key: a reader that ignored sections would
    // use "dd" and return "26". Section and key match in any letter case, and the spaces around
    // the equals sign are not part of the pattern. In the pattern nn stands for minutes, since mm
    // is the month.
    escribir("; suite\r\n[Otra]\r\nFormato=dd\r\n[formatofechaservidor]\r\n"
             "FORMATO = yyyy-mm-dd hh:nn:ss\r\n");
    EXPECT_EQ(lib.FechaServidor(momento), QStringLiteral("2026-12-26 10:30:05"));
    // Bare line feeds work as well as CRLF, and the quotes around the value are dropped before it
    // is used as a pattern.
    escribir("[FormatoFechaServidor]\nFormato=\"dd/mm/yyyy\"\n");
    EXPECT_EQ(lib.FechaServidor(momento), QStringLiteral("26/12/2026"));
    // A key with an empty value raises an exception, as a missing file does, instead of giving an
    // empty date.
    escribir("[FormatoFechaServidor]\nFormato=\n");
    EXPECT_THROW(lib.FechaServidor(momento), Exception);
}

TEST_F(TextosIniTest, SqlServerVersion)
{
    EXPECT_EQ(lib.VersionMSSQL(), 65);   // no file
    // Text that is not a whole number gives the default of 65, and so does 70000, which does not
    // fit in int16_t and would otherwise wrap to 4464. Surrounding spaces are ignored. A negative
    // number in range is returned as it stands.
    const struct { const char *texto; int16_t version; } casos[] = {
        {"80", 80}, {" 90 ", 90}, {"x", 65}, {"", 65}, {"8.0", 65}, {"70000", 65}, {"-1", -1},
    };
    for (const auto &c : casos) {
        escribir(QByteArray("[VERSION]\nMSSQL=") + c.texto + "\n");
        EXPECT_EQ(lib.VersionMSSQL(), c.version) << "'" << c.texto << "'";
    }
    // The section exists but lacks the MSSQL key, which also leads to the default.
    escribir("[VERSION]\nORACLE=11\n");
    EXPECT_EQ(lib.VersionMSSQL(), 65);
}

TEST(TextosIniRutaTest, DefaultPathAndOverride)
{
    // The previous value is kept because the variable belongs to the whole process. A null array
    // means it was not set, so the end of the test removes it instead of setting it to an empty
    // text.
    const QByteArray previo = qgetenv("VORBAX_TEXTOS_INI");
    qunsetenv("VORBAX_TEXTOS_INI");
    EXPECT_TRUE(TDtmGnLibre::RutaTextosIniPredeterminada().endsWith(
        QStringLiteral("/vorbax/Textos.ini")));
    qputenv("VORBAX_TEXTOS_INI", "/srv/vorbax/Textos.ini");
    EXPECT_EQ(TDtmGnLibre::RutaTextosIniPredeterminada(),
              QStringLiteral("/srv/vorbax/Textos.ini"));
    // The object is built after qputenv, so its constructor sees the override.
    EXPECT_EQ(TDtmGnLibre().gStArchivoTextos, QStringLiteral("/srv/vorbax/Textos.ini"));
    if (previo.isNull())
        qunsetenv("VORBAX_TEXTOS_INI");
    else
        qputenv("VORBAX_TEXTOS_INI", previo);
}

TEST(SqlTextoTest, SentenciaWhere)
{
    TDtmGnLibre lib;
    SClientDataSet qry;
    // The clause runs from WHERE up to GROUP BY or ORDER BY, whichever comes first, and keeps its
    // own letter case. Without a WHERE the result is empty. A clause over several lines comes back
    // joined with CRLF, inner indentation included.
    const struct { QStringList lineas; const char *clausula; } casos[] = {
        {{"SELECT * FROM T WHERE A = 1"}, "WHERE A = 1"},
        {{"SELECT * FROM T WHERE A = 1 ORDER BY B"}, "WHERE A = 1"},
        {{"SELECT A, COUNT(*) FROM T WHERE A > 1 GROUP BY A ORDER BY A"}, "WHERE A > 1"},
        {{"SELECT A FROM T where a = 'x' order by a"}, "where a = 'x'"},
        {{"SELECT * FROM T"}, ""},
        {{"SELECT *", "FROM T", "WHERE A = 1", "  AND B = 2"}, "WHERE A = 1\r\n  AND B = 2"},
    };
    for (const auto &c : casos) {
        qry.setSQL(c.lineas);
        EXPECT_EQ(lib.SentenciaWhere(qry), QString::fromLatin1(c.clausula))
            << c.lineas.join(QLatin1Char('|')).toStdString();
    }
}

TEST(SqlTextoTest, NumeroColumna)
{
    TDtmGnLibre lib;
    // The repeated name shows that the first match wins, giving 1 and not 2. The comparison
    // respects letter case, so the lower-case name raises EListError.
    const QStringList columnas{QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"),
                               QStringLiteral("NOM_EMPL")};
    EXPECT_EQ(lib.NumeroColumna(columnas, QStringLiteral("COD_EMPL")), 0);
    EXPECT_EQ(lib.NumeroColumna(columnas, QStringLiteral("NOM_EMPL")), 1);
    EXPECT_THROW(lib.NumeroColumna(columnas, QStringLiteral("nom_empl")), EListError);
}

// The look-up takes the name of the dataset's owner, finds the application's component of that
// name and returns the dataset in it that is named like the one passed in. Here two owners share
// the name FrmPrueba_1, but just the copy is registered with the application.
TEST(BuscarDatasetTest, TheCopyOfTheFormThatTheApplicationOwns)
{
    TDtmGnLibre lib;
    QObject original;
    original.setObjectName(QStringLiteral("FrmPrueba_1"));
    auto *pedido = new TClientDataSet(&original);
    pedido->setName(QStringLiteral("CdsDatos"));
    auto *copia = new QObject;
    copia->setObjectName(QStringLiteral("FrmPrueba_1"));
    auto *encontrado = new TClientDataSet(copia);
    encontrado->setName(QStringLiteral("CdsDatos"));
    auto *noEsDataset = new QObject(copia);
    noEsDataset->setObjectName(QStringLiteral("CdsOtro"));
    TApplication::instance()->InsertComponent(copia);

    EXPECT_EQ(lib.BuscarDataset(pedido), encontrado);
    // Once the copy is found, a dataset name it lacks gives null, with no fallback to the dataset
    // passed in. A child of that name that is no dataset raises EInvalidCast.
    pedido->setName(QStringLiteral("CdsNinguno"));
    EXPECT_EQ(lib.BuscarDataset(pedido), nullptr);
    pedido->setName(QStringLiteral("CdsOtro"));
    EXPECT_THROW(lib.BuscarDataset(pedido), EInvalidCast);
    // With no component of the owner's name in the application, the dataset passed in is returned.
    original.setObjectName(QStringLiteral("FrmSinCopia_2"));
    EXPECT_EQ(lib.BuscarDataset(pedido), pedido);
    // The name must match whole: FrmPrueba does not find FrmPrueba_1.
    original.setObjectName(QStringLiteral("FrmPrueba"));
    EXPECT_EQ(lib.BuscarDataset(pedido), pedido);
    EXPECT_EQ(lib.BuscarDataset(nullptr), nullptr);

    // The copy leaves the application's list before it is deleted, so the list is not left
    // pointing at a dead object for later tests.
    TApplication::instance()->RemoveComponent(copia);
    delete copia;
}

namespace {

class ConexionTest : public ::testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    void SetUp() override
    {
        demo = std::make_unique<BaseDemo>(GetParam());
        VX_REQUIERE_BASE(demo);
    }
    std::unique_ptr<BaseDemo> demo;
    TDtmGnLibre lib;
};

} // namespace

TEST_P(ConexionTest, VerOrdenReplacesTheOrdering)
{
    SQuery qry;
    qry.setName(QStringLiteral("QryDptos"));
    qry.Connection = &demo->directa();
    qry.setSQL({QStringLiteral("SELECT COD_DPTO, NOM_MPIO FROM GN_DIVIP"),
                QStringLiteral("WHERE COD_MPIO = :P_COD_MPIO"),
                QStringLiteral("ORDER BY COD_DPTO")});
    // Four rows have COD_MPIO 0, with COD_DPTO from 5 to 76. The first row therefore tells the
    // direction of the sort: 5 when ascending, 76 when descending.
    qry.Params().ParamByName(QStringLiteral("P_COD_MPIO")).setAsInteger(0);
    qry.Open();
    EXPECT_EQ(qry.FieldByName(QStringLiteral("COD_DPTO")).AsInteger(), 5);

    // VerOrden swaps the ORDER BY line for a new one and opens the query again, so the caller
    // reads from the first row of the new order.
    lib.VerOrden(qry, QStringLiteral("COD_DPTO DESC"));
    EXPECT_TRUE(qry.Active());
    EXPECT_EQ(qry.SQL().last(), QStringLiteral(" ORDER BY COD_DPTO DESC"));
    EXPECT_EQ(qry.FieldByName(QStringLiteral("COD_DPTO")).AsInteger(), 76);
    EXPECT_EQ(qry.RecordCount(), 4);   // the parameter kept its value

    // A blank order removes the ORDER BY altogether, and the query is still reopened.
    lib.VerOrden(qry, QStringLiteral("   "));
    EXPECT_TRUE(qry.Active());
    EXPECT_FALSE(qry.SQL().join(QLatin1Char(' ')).contains(QStringLiteral("ORDER BY"),
                                                           Qt::CaseInsensitive));

    // Column positions, table-qualified names and lower-case directions are accepted, and the text
    // goes into the statement unchanged.
    lib.VerOrden(qry, QStringLiteral("2, GN_DIVIP.COD_DPTO asc"));
    EXPECT_EQ(qry.SQL().last(), QStringLiteral(" ORDER BY 2, GN_DIVIP.COD_DPTO asc"));
    // VerOrden also opens a query that was closed, as the field read right after it needs an
    // active dataset.
    qry.Close();
    lib.VerOrden(qry, QStringLiteral("NOM_MPIO"));
    EXPECT_EQ(qry.FieldByName(QStringLiteral("NOM_MPIO")).AsString(),
              QStringLiteral("ANTIOQUIA"));

    // Only column lists reach the statement; a refused order leaves the query as it was.
    for (const char *malo : {"COD_DPTO; DROP TABLE GN_DIVIP", "COD_DPTO -- x",
                             "(SELECT 1)", "COD_DPTO DESC DESC"}) {
        EXPECT_THROW(lib.VerOrden(qry, QString::fromLatin1(malo)), EArgumentError) << malo;
        EXPECT_TRUE(qry.Active());
        EXPECT_EQ(qry.SQL().last(), QStringLiteral(" ORDER BY NOM_MPIO"));
    }
    // The full row count shows that the DROP TABLE in the first refused order did not run.
    EXPECT_EQ(demo->escalar(QStringLiteral("SELECT COUNT(*) FROM GN_DIVIP")).toInt(), 12);
}

TEST_P(ConexionTest, SessionSettingsFollowTheDriverName)
{
    // Names of no known dialect send nothing; MSSQL and ORA send their settings, which
    // this backend refuses: proof that they were sent.
    for (const char *nada : {"SQLITE", "PGSQL", "ORACLE", ""}) {
        // ORACLE is in this list because the name must match ORA whole, not as a prefix.
        demo->directa().DriverName = QString::fromLatin1(nada);
        EXPECT_NO_THROW(lib.DBGnLibreAfterConnect(&demo->directa())) << nada;
    }
    for (const char *envia : {"MSSQL", "mssql", "ORA", "ora"}) {
        demo->directa().DriverName = QString::fromLatin1(envia);
        EXPECT_THROW(lib.DBGnLibreAfterConnect(&demo->directa()), EDatabaseError) << envia;
    }
    // A null connection is accepted and does nothing; an exception here would fail the test.
    lib.DBGnLibreAfterConnect(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, ConexionTest, VX_BACKENDS);

TEST(ConectarDBGnLibreTest, OpensTheInstallationsDatabase)
{
    TDtmGnLibre lib;
    TSqlConnectionSettings mal;
    mal.driver = QStringLiteral("QNOEXISTE");
    EXPECT_THROW(lib.ConectarDBGnLibre(mal, QStringLiteral("SQLITE")), EDatabaseError);
    const QString archivo = vxtest::scratchDir(QStringLiteral("dbgnlibre")) + "/gn.sqlite";
    // SQLite creates a missing file when it opens one, so the library has to refuse the path
    // beforehand. The message must name the file, and the checks below make sure that none was
    // created and the connection stayed closed.
    try {
        lib.ConectarDBGnLibre(TSqlConnectionSettings::sqlite(archivo), QStringLiteral("SQLITE"));
        ADD_FAILURE() << "a missing database file was accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(archivo)) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_FALSE(lib.DBGnLibre.Connected());

    {
        // The inner block ends the life of db before removeDatabase is called, because Qt requires
        // that no handle to a connection remains when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("crear-gn"));
        db.setDatabaseName(archivo);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE GN_CORMT (COD_EMPR SMALLINT, "
                                          "NOM_TABL VARCHAR(30), RMT_MAXI INTEGER)"));
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE GN_DLOGF (COD_EMPR SMALLINT, "
                                          "RMT_FLAG INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crear-gn"));
    lib.ConectarDBGnLibre(TSqlConnectionSettings::sqlite(archivo), QStringLiteral("SQLITE"));
    EXPECT_TRUE(lib.DBGnLibre.Connected());
    EXPECT_EQ(lib.DBGnLibre.DriverName, QStringLiteral("SQLITE"));
    // Both tables start empty, so the first number is 1. The 2 obtained after reconnecting shows
    // that the counter lives in the database file and not in the lib object.
    EXPECT_EQ(lib.GenerarRMT({Variant(1), Variant("GN_DLOGF"), Variant("RMT_FLAG")}), 1);
    // Connecting again replaces the connection.
    lib.ConectarDBGnLibre(TSqlConnectionSettings::sqlite(archivo), QStringLiteral("SQLITE"));
    EXPECT_EQ(lib.GenerarRMT({Variant(1), Variant("GN_DLOGF"), Variant("RMT_FLAG")}), 2);
    // A default-constructed QSqlDatabase is invalid and is refused like an unknown driver.
    EXPECT_THROW(lib.ConectarDBGnLibre(QSqlDatabase(), QStringLiteral("SQLITE")), EDatabaseError);
}
