/*
 * Checks the error log kept by TDtmGnLibre: its in-memory list CdsRptErrores, the deletes it sends
 * to an application server, and the start of the server-side log. LogTest opens an empty list
 * before each test, and entries recorded or copied into it are read back as strings by lineas().
 * The clean-up tests put a FakeAppServer behind a FakeRemoteServer and inspect the recorded calls.
 * LogServidorTest hands the library a SQLite connection with a small GN_PROGR table and looks at
 * the run's key and the text of the prepared queries. The flag gBoIndErro is shared state:
 * recording raises it and InicLog clears it.
 */
#include "UGnLibre.h"
#include "clientdataset.h"
#include "commontest.h"
#include "definitionloader.h"
#include "exceptions.h"
#include "fakeappserver.h"
#include "formatsettings.h"
#include "sdatabase.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Gives each test a fresh library with an open list. The format settings outlive the fixture, so
// SetUp replaces them before the list is created and TearDown puts them back; otherwise they would
// leak into later tests of the same process.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FormatSettings() = colombianFormatSettings();
        // The recording methods need this first: without a started list they throw EDatabaseError,
        // as LogSinIniciar checks below.
        lib.InicLog();
    }
    void TearDown() override { resetFormatSettings(); }

    // Walks the list from First() to Eof() and returns TXT_ERRO in row order. The dataset's cursor
    // is left at the end.
    QStringList lineas()
    {
        QStringList out;
        TClientDataSet &cds = *lib.CdsRptErrores;
        for (cds.First(); !cds.Eof(); cds.Next())
            out << cds.FieldByName(QStringLiteral("TXT_ERRO")).AsString();
        return out;
    }

    // Records a single entry in a restarted list and returns its text. With any other number of
    // rows the result is a marker holding the count, which equals no expected line, so a lost or
    // doubled entry fails the comparison instead of breaking the index.
    QString unaLinea(const Variant &codigo, const QString &mensaje)
    {
        // Lets a loop call this repeatedly on one library; without the restart the second case
        // would find two rows.
        lib.InicLog();
        lib.GrabarLogCli(codigo, mensaje);
        const QStringList l = lineas();
        return l.size() == 1 ? l[0] : QStringLiteral("<%1 líneas>").arg(l.size());
    }

    TDtmGnLibre lib;
};

// Compared character for character, runs of blanks included. The SQL trims the right side and
// upper-cases both sides of the user and program comparisons, so padding and case in the stored
// columns do not matter.
const char *const kDetalle =
    " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    "
    "AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ";
// Same filter on GN_LOGPR; this statement must be the second one sent.
const char *const kCabecera =
    " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    "
    "AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ";

} // namespace

// The code goes between bold tags, followed by two blanks. A code that reads as a number is shown
// as an integer: the text 007 becomes 7 and 12.6 is rounded to 13. Null leaves the tags empty, and
// non-numeric text such as E-12 is kept as it is.
TEST_F(LogTest, LineFormatByKindOfCode)
{
    struct Caso { Variant codigo; const char *linea; };
    // 1234567890123 does not fit in 32 bits, so this entry fails if the conversion goes through a
    // plain int.
    const Caso casos[] = {
        {Variant(1234.0), "<b>1234</b>  Falla"},
        {Variant("007"), "<b>7</b>  Falla"},
        {Variant::Null(), "<b></b>  Falla"},
        {Variant("E-12"), "<b>E-12</b>  Falla"},
        {Variant(int32_t(42)), "<b>42</b>  Falla"},
        {Variant(1234567890123.0), "<b>1234567890123</b>  Falla"},
        {Variant(12.6), "<b>13</b>  Falla"},
    };
    // The message is the same in each case, so debugText() tells which code failed.
    for (const Caso &c : casos)
        EXPECT_EQ(unaLinea(c.codigo, QStringLiteral("Falla")), QString::fromUtf8(c.linea))
            << c.codigo.debugText().toStdString();
}

// Prefixes are removed wherever they stand in the message and whatever their case, not just at its
// start: DBO.NM_PARCO becomes NM_PARCO and xdbo.y becomes xy.
TEST_F(LogTest, DriverPrefixesAreRemoved)
{
    struct Caso { const char *mensaje; const char *texto; };
    // The nested entries pin the order of the passes. In [ODB[Phys]C], removing [Phys] forms
    // [ODBC], which a later pass removes, leaving nothing. In [Phy[ODBC]s], the [Phys] formed by
    // removing [ODBC] stays, because its own pass is already over. Native Client 9.0 is not one of
    // the recognised names and is kept.
    const Caso casos[] = {
        {"[Phys]a", "a"},
        {"[ODBC]a", "a"},
        {"[Microsoft]a", "a"},
        {"[SQL Server Native Client 10.0]a", "a"},
        {"[SQL Server Native Client 11.0]a", "a"},
        {"[SQL Server Native Client 12.0]a", "a"},
        {"[SQL Server]a", "a"},
        {"dbo.a", "a"},
        {"[Firedac]a", "a"},
        {"[Microsoft][ODBC]", ""},
        {"[sql server]Violación de llave", "Violación de llave"},
        {"Tabla DBO.NM_PARCO y xdbo.y", "Tabla NM_PARCO y xy"},
        {"[FIREDAC][Phys][ODBC][Microsoft][SQL Server Native Client 11.0][SQL Server]Fallo",
         "Fallo"},
        {"[ODB[Phys]C]", ""},
        {"[Phy[ODBC]s]", "[Phys]"},
        {"[SQL Server Native Client 9.0]x", "[SQL Server Native Client 9.0]x"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(unaLinea(12, QString::fromUtf8(c.mensaje)),
                  QStringLiteral("<b>12</b>  ") + QString::fromUtf8(c.texto))
            << c.mensaje;
}

// Blanks, tabs, line ends and control characters such as \x01 go from both ends, while those
// between words stay.
TEST_F(LogTest, MessageLosesOuterBlanksAndControls)
{
    EXPECT_EQ(unaLinea(1, QStringLiteral(" \t\r\n uno \t dos\r\n \x01")),
              QStringLiteral("<b>1</b>  uno \t dos"));
    // Blanks left behind by a removed prefix go too.
    EXPECT_EQ(unaLinea(1, QStringLiteral("[ODBC]  texto")), QStringLiteral("<b>1</b>  texto"));
}

TEST_F(LogTest, LinesAreCutAt1024Characters)
{
    // "<b>1234</b>  " takes 13 of the line's 1030 characters.
    lib.GrabarLogCli(Variant(1234.0), QString(1030 - 13, QLatin1Char('x')));
    // value(0) gives an empty string when nothing was recorded, so the size check fails instead of
    // an index going out of range.
    const QString linea = lineas().value(0);
    EXPECT_EQ(linea.size(), 1024);
    EXPECT_TRUE(linea.startsWith(QStringLiteral("<b>1234</b>  xxx")));

    // A character outside the basic plane is never cut in half.
    // "<b>7</b>  " takes 10: the pair would straddle characters 1024 and 1025.
    QString astral = QString(1013, QLatin1Char('y')) + QString::fromUtf8("\xF0\x9F\x98\x80");
    lib.InicLog();
    lib.GrabarLogCli(7, astral + QStringLiteral("zzz"));
    const QString cortada = lineas().value(0);
    // 10 + 1013 units come before the pair. A cut at 1024 would keep its first half alone, so the
    // whole pair is dropped and the line ends one short.
    EXPECT_EQ(cortada.size(), 1023);
    EXPECT_FALSE(cortada.back().isSurrogate());

    lib.InicLog();
    // The limit holds for entries without a code too: 2000 characters come back as 1024.
    lib.GrabarLogQ2Cli(QString(2000, QLatin1Char('q')));
    EXPECT_EQ(lineas().value(0).size(), 1024);
}

// GrabarLogQ2Cli cleans the message like GrabarLogCli, prefix and outer blanks included, but
// stores the bare text with no tags in front.
TEST_F(LogTest, MessageWithoutCode)
{
    EXPECT_FALSE(lib.gBoIndErro);
    lib.GrabarLogQ2Cli(QStringLiteral("  [SQL Server]Sin código\r\n"));
    EXPECT_TRUE(lib.gBoIndErro);
    EXPECT_EQ(lineas(), QStringList{QStringLiteral("Sin código")});
}

// Entries pile up in recording order until InicLog() empties the list, lowers both flags and
// leaves the dataset open.
TEST_F(LogTest, FlagAndListLifecycle)
{
    lib.GrabarLogCli(1, QStringLiteral("a"));
    lib.GrabarLogCli(2, QStringLiteral("b"));
    EXPECT_TRUE(lib.gBoIndErro);
    EXPECT_EQ(lineas(),
              (QStringList{QStringLiteral("<b>1</b>  a"), QStringLiteral("<b>2</b>  b")}));
    // Raised by hand, so that a reset by InicLog() can be told from a flag that was false from the
    // start.
    lib.gBoCacheLogErrores = true;
    lib.InicLog();
    // The second call meets a list that is already open and empty, so restarting must not depend
    // on there being rows to clear.
    lib.InicLog();
    EXPECT_FALSE(lib.gBoIndErro);
    EXPECT_FALSE(lib.gBoCacheLogErrores);
    EXPECT_TRUE(lib.CdsRptErrores->Active());
    EXPECT_EQ(lib.CdsRptErrores->RecordCount(), 0);
}

// Uses a bare library instead of the fixture, whose SetUp would already have started the list.
TEST(LogSinIniciar, RecordingBeforeTheFirstListFails)
{
    TDtmGnLibre lib;
    EXPECT_FALSE(lib.gBoIndErro);
    EXPECT_THROW(lib.GrabarLogCli(1, QStringLiteral("x")), EDatabaseError);
    // The flag is raised before the entry is stored, so it stays true even though the write
    // failed.
    EXPECT_TRUE(lib.gBoIndErro);
    EXPECT_THROW(lib.GrabarLogQ2Cli(QStringLiteral("x")), EDatabaseError);
}

// The fake records each call, with datos holding the statement followed by its four parameter
// values in the order they appear in the SQL.
TEST_F(LogTest, LimpiarLogErroresSendsBothStatementsWithBoundValues)
{
    FakeAppServer servidor;
    FakeRemoteServer conexion(&servidor);
    lib.LimpiarLogErrores(&conexion, 3, 4711, QStringLiteral("  abc "),
                          QStringLiteral(" VFasquel "));
    // ASSERT, because the loop below indexes both calls and must not run if one is missing.
    ASSERT_EQ(servidor.llamadas.size(), 2);
    // The order is part of the check: GN_DLOGE is cleared before GN_LOGPR.
    const char *const sentencias[] = {kDetalle, kCabecera};
    for (int i = 0; i < 2; ++i) {
        const QVariantList &d = servidor.llamadas[i].datos;
        ASSERT_EQ(d.size(), 5);
        EXPECT_EQ(d[0].toString(), QString::fromLatin1(sentencias[i]));
        // Types are checked besides values: COD_EMPR travels as a 16-bit integer and RMT_LOGP as a
        // 32-bit one.
        EXPECT_EQ(d[1].typeId(), QMetaType::Short);
        EXPECT_EQ(d[1].toInt(), 3);
        EXPECT_EQ(d[2].typeId(), QMetaType::Int);
        EXPECT_EQ(d[2].toInt(), 4711);
        // User and program are trimmed on both sides and upper-cased before they are bound, so abc
        // with blanks around it arrives as ABC.
        EXPECT_EQ(d[3].toString(), QStringLiteral("ABC"));
        EXPECT_EQ(d[4].toString(), QStringLiteral("VFASQUEL"));
        EXPECT_FALSE(servidor.llamadas[i].aux.isValid());
    }
}

// resultados holds the fake's answers to successive calls. 0 and 2 pass as success, while 1 raises
// EServerError with a text naming the delete that failed. A failure in the first delete stops the
// method, hence a single call in the third case; with {0, 1} the second delete is reached and
// fails.
TEST_F(LogTest, LimpiarLogErroresServerResults)
{
    struct Caso { QVector<int> resultados; int llamadas; const char *error; };
    const Caso casos[] = {
        {{0, 0}, 2, nullptr},
        {{2, 2}, 2, nullptr},
        {{1}, 1, "Error al Borrar el Detalle del Log de Errores: violación de llave"},
        {{0, 1}, 2, "Error al Borrar el Log de Errores: violación de llave"},
    };
    for (const Caso &c : casos) {
        FakeAppServer servidor;
        servidor.resultados = c.resultados;
        FakeRemoteServer conexion(&servidor);
        try {
            lib.LimpiarLogErrores(&conexion, 1, 2, QStringLiteral("u"), QStringLiteral("p"));
            // Reached only when nothing was thrown, so it fails for the cases that expect a
            // message.
            EXPECT_EQ(c.error, nullptr);
        } catch (const EServerError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.error ? c.error : ""));
        }
        EXPECT_EQ(servidor.llamadas.size(), c.llamadas);
    }
    // A connection without a server and a null connection both end in EServerError, the same type
    // as a refused delete.
    FakeRemoteServer sinServidor(nullptr);
    EXPECT_THROW(lib.LimpiarLogErrores(&sinServidor, 1, 2, "u", "p"), EServerError);
    EXPECT_THROW(lib.LimpiarLogErrores(nullptr, 1, 2, "u", "p"), EServerError);
}

// Sends a single statement. Neither the SQL nor the bound values are trimmed here, unlike in
// LimpiarLogErrores, so blanks passed by the caller take part in the match.
TEST_F(LogTest, LimpiarRegistroProc)
{
    FakeAppServer servidor;
    FakeRemoteServer conexion(&servidor);
    lib.LimpiarRegistroProc(&conexion, 5, 666, QStringLiteral(" usr "),
                            QStringLiteral("VFasquel"));
    ASSERT_EQ(servidor.llamadas.size(), 1);
    const QVariantList &d = servidor.llamadas[0].datos;
    ASSERT_EQ(d.size(), 5);
    EXPECT_EQ(d[0].toString(),
              QStringLiteral(" DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        "
                             "(RMT_IPRO = :PIN_RMT_IPRO) AND        (UPPER (COD_USUA) = UPPER "
                             "(:PST_COD_USUA)) AND        (UPPER (COD_PROG) = UPPER "
                             "(:PST_COD_PROG)) "));
    EXPECT_EQ(d[1].typeId(), QMetaType::Short);
    EXPECT_EQ(d[2].toInt(), 666);
    EXPECT_EQ(d[3].toString(), QStringLiteral(" usr "));   // as the caller passes it
    EXPECT_EQ(d[4].toString(), QStringLiteral("VFasquel"));

    // One call is already on record, so the next one takes the second result, 1, a failure.
    servidor.resultados = {0, 1};
    try {
        lib.LimpiarRegistroProc(&conexion, 5, 666, "u", "p");
        ADD_FAILURE() << "a failure was taken for success";
    } catch (const EServerError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error al Borrar el Registro del Proceso: violación de llave"));
    }
}

// Builds the XML packet that CopiarErrores reads: one row per text in a memo field called
// TEX_EROR, whereas the library's own list uses TXT_ERRO. No texts give a packet with the field
// definition and no rows.
static QString paquete(const QStringList &textos)
{
    TClientDataSet cds;
    cds.FieldDefs().push_back({QStringLiteral("TEX_EROR"), ftMemo, 0, false});
    cds.CreateDataSet();
    for (const QString &t : textos) {
        cds.Append();
        cds.FieldByName(QStringLiteral("TEX_EROR")).setAsString(t);
        cds.Post();
    }
    return cds.SaveToXml();
}

// Copied texts are added after the rows already in the list, with no prefix removal, trimming or
// added code. The 1024-character limit still applies, so the text of 1500 is shortened.
TEST_F(LogTest, CopiarErroresTakesTheTextsAsTheyAre)
{
    lib.GrabarLogCli(1, QStringLiteral("propio"));
    // Lowered after the recording above raised it, so the later checks show that copying does not
    // raise it.
    lib.gBoIndErro = false;
    const QString largo(1500, QLatin1Char('L'));
    lib.CopiarErrores(paquete(
        {QStringLiteral("  [ODBC]sin limpiar  "), QStringLiteral("<b>9</b>  x"), largo}));
    const QStringList l = lineas();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0], QStringLiteral("<b>1</b>  propio"));
    EXPECT_EQ(l[1], QStringLiteral("  [ODBC]sin limpiar  "));
    EXPECT_EQ(l[2], QStringLiteral("<b>9</b>  x"));
    EXPECT_EQ(l[3], largo.left(1024));
    EXPECT_FALSE(lib.gBoIndErro);

    // Neither a packet without rows nor an empty string is an error; the list keeps its four rows.
    lib.CopiarErrores(paquete({}));
    lib.CopiarErrores(QString());
    EXPECT_EQ(lineas().size(), 4);
    EXPECT_FALSE(lib.gBoIndErro);
}

// A packet with a document type declaration is refused whole, even though its field and row follow
// the usual layout, and so is text that is not well-formed XML. Neither leaves a row in the list.
TEST_F(LogTest, CopiarErroresRefusesUnsafeOrBrokenPackets)
{
    const QString conDtd = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"TEX_EROR\" "
        "fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS></METADATA><ROWDATA>"
        "<ROW TEX_EROR=\"&e;\"/></ROWDATA></DATAPACKET>");
    EXPECT_THROW(lib.CopiarErrores(conDtd), EDatabaseError);
    EXPECT_THROW(lib.CopiarErrores(QStringLiteral("<no es un paquete")), EDatabaseError);
    EXPECT_TRUE(lineas().isEmpty());
}

// --- the start of the server-side log on the library's own connection ----------------------

namespace {

// Uses a real SQLite file because this form of InicLog looks the program up in GN_PROGR.
class LogServidorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture's address keeps the name distinct among live fixtures; addDatabase() with a
        // name in use would replace that connection.
        nombre = QStringLiteral("gnlibre_log_%1").arg(quintptr(this));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(vxtest::scratchDir(QStringLiteral("gnlibre-log")) + "/log.sqlite");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE GN_PROGR (COD_PROG CHAR(8))")));
        // The third row is the running executable's name, needed by the blank-program test. SQLite
        // does not enforce the length in CHAR(8), so a longer name is stored whole.
        for (const QString &p : {QStringLiteral("VFasquel"), QStringLiteral("VNmLiqui"),
                                 QFileInfo(QCoreApplication::applicationFilePath()).fileName()})
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO GN_PROGR VALUES ('%1')").arg(p)));
        base.setConnection(db);
        base.DriverName = QStringLiteral("SQLITE");
    }
    void TearDown() override
    {
        // base holds a handle to the connection and has to let it go before removeDatabase(),
        // which expects no handle to be in use.
        base.setConnection(QSqlDatabase());
        QSqlDatabase::database(nombre).close();
        QSqlDatabase::removeDatabase(nombre);
    }

    SQuery &consulta(const char *n) { return findDataSetAs<SQuery>(&lib, QString::fromLatin1(n)); }

    // Fixes the key apart from program and user, so the tests can compare against 3, 4711 and
    // thread 9.
    void iniciar(const QString &programa, const QString &usuario = QStringLiteral("ADMIN"))
    {
        lib.InicLog(programa, 3, 4711, &base, usuario, fecha(2021, 3, 5), QString(), 9);
    }

    QString nombre;
    // Declared before lib and so destroyed after it, because the library's queries keep a pointer
    // to base in Connection.
    SDatabase base;
    TDtmGnLibre lib;
};

} // namespace

// The program is found whatever its case, and gStCodProg takes the spelling stored in GN_PROGR.
// Starting the server-side log also restarts the in-memory list, as the plain InicLog() does.
TEST_F(LogServidorTest, FixesTheRunsKeyAndRestartsTheList)
{
    lib.InicLog();
    lib.GrabarLogCli(1, QStringLiteral("previo"));
    lib.gBoCacheLogErrores = true;
    iniciar(QStringLiteral("vfasquel"));
    EXPECT_EQ(lib.gStCodProg, QStringLiteral("VFasquel"));   // as the master writes it
    EXPECT_EQ(lib.gSmCodigoEmpresa, 3);
    EXPECT_EQ(lib.gInRmtLogP, 4711);
    EXPECT_EQ(lib.gInRmtThrd, 9);
    EXPECT_EQ(lib.gDtFecProc, fecha(2021, 3, 5));
    EXPECT_EQ(lib.gStCodUsua, QStringLiteral("ADMIN"));
    EXPECT_FALSE(lib.gBoIndErro);
    EXPECT_FALSE(lib.gBoCacheLogErrores);
    EXPECT_EQ(lib.CdsRptErrores->RecordCount(), 0);
    EXPECT_FALSE(consulta("QryGnProgr").Active());

    // A later start keeps the first user code.
    iniciar(QStringLiteral("VNmLiqui"), QStringLiteral("OTRO"));
    EXPECT_EQ(lib.gStCodUsua, QStringLiteral("ADMIN"));
    EXPECT_EQ(lib.gStCodProg, QStringLiteral("VNmLiqui"));
}

// A program made of blanks counts as not given and is replaced by the executable's file name,
// which still has to exist in GN_PROGR.
TEST_F(LogServidorTest, BlankProgramIsTheExecutablesName)
{
    iniciar(QStringLiteral("   "));
    EXPECT_EQ(lib.gStCodProg, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

// Shows how far a refused start gets. Company 8 and program NOEXISTE are stored before the lookup
// fails, while 4711 and 9 remain from the earlier start, so after the exception the key mixes
// values of both.
TEST_F(LogServidorTest, UnknownProgramFailsAfterTheFirstSteps)
{
    iniciar(QStringLiteral("VFasquel"));
    try {
        lib.InicLog(QStringLiteral("NOEXISTE"), 8, 1, &base, QStringLiteral("X"), 0, QString(),
                    2);
        ADD_FAILURE() << "an unknown program was accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error al iniciar Log de Errores: El código de programa no ha "
                                 "sido encontrado en el maestro de programas."));
    }
    EXPECT_EQ(lib.gSmCodigoEmpresa, 8);
    EXPECT_EQ(lib.gStCodProg, QStringLiteral("NOEXISTE"));
    EXPECT_EQ(lib.gInRmtLogP, 4711);   // the later steps did not run
    EXPECT_EQ(lib.gInRmtThrd, 9);
    EXPECT_FALSE(consulta("QryGnProgr").Active());
    EXPECT_THROW(
        lib.InicLog(QStringLiteral("VFasquel"), 1, 1, nullptr, QString(), 0, QString(), 1),
        EArgumentError);
}

// Each start rewrites the SQL from base.DriverName, so a changed driver takes effect at the next
// iniciar(). MSSQL selects the CAST form joined with +, and ORA adds RMT_ERRO to the insert.
TEST_F(LogServidorTest, StatementsFollowTheDriverName)
{
    iniciar(QStringLiteral("VFasquel"));
    EXPECT_EQ(consulta("QryUpdGnDloge").SQL().value(1),
              QStringLiteral(" TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO "));
    EXPECT_EQ(consulta("QryGnDlogeIns").SQL().size(), 10);
    EXPECT_FALSE(consulta("QryGnDlogeIns").SQL().join(QString()).contains("RMT_ERRO"));

    base.DriverName = QStringLiteral("MSSQL");
    iniciar(QStringLiteral("VFasquel"));
    EXPECT_EQ(consulta("QryUpdGnDloge").SQL().value(1),
              QStringLiteral(" TXT_ERRO = CAST(TXT_ERRO AS NVARCHAR(MAX)) + CHAR(13) + CHAR(10) "
                             "+ :PST_TXT_ERRO "));
    EXPECT_EQ(consulta("QryUpdGnDloge").SQL().size(), 7);

    base.DriverName = QStringLiteral("mssql");   // the test is exact
    iniciar(QStringLiteral("VFasquel"));
    EXPECT_TRUE(consulta("QryUpdGnDloge").SQL().value(1).contains(QStringLiteral("||")));

    base.DriverName = QStringLiteral("ORA");
    iniciar(QStringLiteral("VFasquel"));
    const QStringList ins = consulta("QryGnDlogeIns").SQL();
    // Two lines more than the 10 seen with SQLITE: the column at index 4 and its parameter at
    // index 10.
    ASSERT_EQ(ins.size(), 12);
    EXPECT_EQ(ins[4], QStringLiteral(", RMT_ERRO "));
    EXPECT_EQ(ins[10], QStringLiteral(", :PIN_RMT_ERRO "));
    EXPECT_NE(consulta("QryGnDlogeIns").Params().FindParam(QStringLiteral("PIN_RMT_ERRO")),
              nullptr);
    for (const char *n : {"QryGnProgr", "QryGnDlogeCount", "QryTemporal", "QryInsGnDloge"})
        EXPECT_EQ(consulta(n).Connection, &base) << n;
}
