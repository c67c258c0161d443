// The application server's providers and late-bound methods on SQLite and PostgreSQL.
#include "exceptions.h"
#include "scratchdatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

using Backend = ScratchDatabase::Backend;

// Pairs each name, written without its colon, with its value and keeps the order given. Repeated
// names are not merged.
QVector<TProviderParam> params(std::initializer_list<std::pair<const char *, QVariant>> list)
{
    QVector<TProviderParam> out;
    for (const auto &p : list)
        out.append(TProviderParam{QString::fromLatin1(p.first), p.second});
    return out;
}

// Looks a column up by name, ignoring case, because the backends may differ in the case of the
// names they report. The reference points into r, so r has to outlive it: don't pass a temporary
// result.
const TProviderColumn &column(const TProviderResult &r, const char *name)
{
    for (const TProviderColumn &c : r.columns) {
        if (c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return c;
    }
    // A missing name fails the test but still has to return a reference to something that outlives
    // the call, hence the static empty column.
    static TProviderColumn none;
    ADD_FAILURE() << "no column " << name;
    return none;
}

// Returns a copy, so unlike column() it can be called on a temporary result, as in
// value(read(...), 0, "VAL_BASE"). The row is not checked here: tests that expect several rows
// assert their number first. With repeated names the first column wins.
QVariant value(const TProviderResult &r, int row, const char *name)
{
    for (int i = 0; i < r.columns.size(); ++i) {
        if (r.columns.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return r.rows.at(row).at(i);
    }
    ADD_FAILURE() << "no column " << name;
    return {};
}

// Every test runs once for each backend, with a new database and a server opened on it. The server
// is declared after the database and so is destroyed first: its connection closes before the
// database goes away.
class AppServer : public ::testing::TestWithParam<Backend>
{
protected:
    // GTEST_SKIP returns from here and the test body is then not run, so no test meets the null db
    // and server that a skip leaves behind.
    void SetUp() override
    {
        if (!ScratchDatabase::backendAvailable(GetParam()))
            GTEST_SKIP() << "PostgreSQL not started (scripts/with-postgres.sh)";
        db = std::make_unique<ScratchDatabase>(GetParam());
        // One column for each kind of type the tests read. The three rows inserted below are the
        // baseline: many tests check that the count is still 3 after a statement that failed or
        // matched nothing.
        db->exec("CREATE TABLE NM_TIPOS (COD_EMPR SMALLINT, RMT_CESA INTEGER, RMT_GRAN BIGINT,"
                 " COD_EMPL DOUBLE PRECISION, NRO_CONT VARCHAR(12), FEC_CESA TIMESTAMP,"
                 " TEX_PROG TEXT)");
        // 5000000000 is beyond 32 bits, and 1234567890123 is still exact in a double, so narrowing
        // on either path would show.
        db->exec("INSERT INTO NM_TIPOS VALUES (1, 7, 5000000000, 1234567890123, 'C001',"
                 " '2026-12-26 00:00:00', 'texto')");
        // The doubled quote is SQL's escape: the stored text is C'002, with a single one.
        db->exec("INSERT INTO NM_TIPOS VALUES (1, 8, 1, 2, 'C''002', '2026-02-28 00:00:00',"
                 " NULL)");
        db->exec("INSERT INTO NM_TIPOS VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL)");
        server = db->server();
    }

    std::unique_ptr<ScratchDatabase> db;
    std::unique_ptr<TSqlAppServer> server;
};

// SQLite stores SMALLINT, INTEGER and BIGINT values in the same way, so telling Int from LongLong
// takes more than the stored value. Both backends have to give the same answer here.
TEST_P(AppServer, AnswersColumnsWithTheirTypes)
{
    const TProviderResult r = server->openProvider(
        "DtsPTipos", "SELECT * FROM NM_TIPOS WHERE COD_EMPR = :P_COD_EMPR ORDER BY RMT_CESA",
        params({{"P_COD_EMPR", 1}}));
    // An ASSERT, not an EXPECT: the checks below read row 1 and would run past the end of a
    // shorter result.
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(column(r, "COD_EMPR").type, QMetaType::Int);
    EXPECT_EQ(column(r, "RMT_CESA").type, QMetaType::Int);
    EXPECT_EQ(column(r, "RMT_GRAN").type, QMetaType::LongLong);
    EXPECT_EQ(column(r, "COD_EMPL").type, QMetaType::Double);
    EXPECT_EQ(column(r, "NRO_CONT").type, QMetaType::QString);
    EXPECT_EQ(column(r, "NRO_CONT").size, 12);
    EXPECT_EQ(column(r, "FEC_CESA").type, QMetaType::QDateTime);
    EXPECT_EQ(column(r, "TEX_PROG").type, QMetaType::QString);
    EXPECT_EQ(value(r, 0, "RMT_GRAN").toLongLong(), 5000000000LL);
    EXPECT_EQ(value(r, 0, "COD_EMPL").toDouble(), 1234567890123.0);
    // Dates come as their wall-clock value, whatever the machine's time zone.
    EXPECT_EQ(value(r, 0, "FEC_CESA").toDateTime(),
              QDateTime(QDate(2026, 12, 26), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(value(r, 1, "NRO_CONT").toString(), QStringLiteral("C'002"));
    // NULL comes back as a null value of the column's type.
    const QVariant memo = value(r, 1, "TEX_PROG");
    EXPECT_TRUE(memo.isNull());
    EXPECT_EQ(memo.typeId(), QMetaType::QString);

    const TProviderResult nulls = server->openProvider(
        "DtsPTipos", "SELECT * FROM NM_TIPOS WHERE COD_EMPR = :P", params({{"P", 2}}));
    ASSERT_EQ(nulls.rows.size(), 1);
    // Starts at 1 because column 0 is COD_EMPR, which holds 2 in this row; the other six are NULL
    // and must still carry their column's type.
    for (int i = 1; i < nulls.columns.size(); ++i) {
        EXPECT_TRUE(nulls.rows[0][i].isNull()) << nulls.columns[i].name.toStdString();
        EXPECT_EQ(nulls.rows[0][i].typeId(), int(nulls.columns[i].type));
    }
}

TEST_P(AppServer, DatesRoundTripAndComputedDatesAreDates)
{
    // Built without a time zone, so it is local time. It comes back as the same midnight marked
    // UTC: the clock reading is kept, not the instant, and the result does not depend on the
    // machine's zone.
    const QDateTime when(QDate(2027, 1, 31), QTime(0, 0));
    // The first element is the statement and the others are its values, in the order the
    // placeholders appear: :E is 3, :R is 1 and :F is the date.
    QVariant data = QVariantList{"INSERT INTO NM_TIPOS (COD_EMPR, RMT_CESA, FEC_CESA) "
                                 "VALUES (:E, :R, :F)", 3, 1, when};
    QVariant aux, message;
    ASSERT_EQ(server->EjecutarSQL(data, aux, message), 0) << message.toString().toStdString();

    const TProviderResult r = server->openProvider(
        "DtsPTipos", "SELECT FEC_CESA FROM NM_TIPOS WHERE FEC_CESA = :P_FEC_CESA",
        params({{"P_FEC_CESA", when}}));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toDateTime(), QDateTime(when.date(), when.time(), Qt::UTC));

    // The period's first and last day are inside a range of date parameters.
    const TProviderResult range = server->openProvider(
        "DtsPTipos", "SELECT COUNT(*) AS N FROM NM_TIPOS WHERE FEC_CESA >= :D AND FEC_CESA <= :H",
        params({{"D", QDateTime(QDate(2026, 2, 28), QTime(0, 0))},
                {"H", QDateTime(QDate(2026, 12, 26), QTime(0, 0))}}));
    // Both ends count: 28 February and 26 December are in, the row of January 2027 and the NULL
    // are out. SQLite compares such dates as text, so the parameter must be written as the stored
    // value is. With a T between date and time, '2026-02-28 00:00:00' would sort below
    // '2026-02-28T00:00:00' and the answer would be 1.
    EXPECT_EQ(range.rows[0][0].toInt(), 2);

    // SQLite declares no type for an expression such as MAX(...), yet the result has to be a date
    // and not a text.
    const TProviderResult max = server->openProvider(
        "DtspTemporal", "SELECT MAX(FEC_CESA) AS FEC_CESA FROM NM_TIPOS WHERE COD_EMPR = :E",
        params({{"E", 1}}));
    EXPECT_EQ(max.columns[0].type, QMetaType::QDateTime);
    EXPECT_EQ(max.rows[0][0].toDateTime(), QDateTime(QDate(2026, 12, 26), QTime(0, 0), Qt::UTC));

    // No row has company 99, but an aggregate without GROUP BY still answers one row, here NULL.
    // The type must be known even with no value to judge it by.
    const TProviderResult none = server->openProvider(
        "DtspTemporal", "SELECT MAX(FEC_CESA) AS FEC_CESA FROM NM_TIPOS WHERE COD_EMPR = :E",
        params({{"E", 99}}));
    EXPECT_EQ(none.columns[0].type, QMetaType::QDateTime);
    EXPECT_TRUE(none.rows[0][0].isNull());
}

// The placeholders differ in case from each other and from the names of the values, and each
// occurrence has to be bound. The :P_E inside the quoted literal is text and must come back
// untouched. The ¿ before it takes two bytes in UTF-8, so positions counted in bytes and in
// characters do not agree.
TEST_P(AppServer, BindsEveryOccurrenceOfAParameterWhateverItsCase)
{
    const TProviderResult r = server->openProvider(
        "DtspTemporal",
        "SELECT '¿:P_E?' AS LITERAL, RMT_CESA FROM NM_TIPOS WHERE COD_EMPR = :p_e "
        " AND RMT_CESA >= :P_R UNION ALL( SELECT '¿:P_E?', RMT_CESA FROM NM_TIPOS "
        " WHERE COD_EMPR = :P_E AND RMT_CESA < :p_R )",
        params({{"P_E", 1}, {"p_r", 8}}));
    // With 1 and 8 bound, the first half finds the row with RMT_CESA 8 and the second the one with
    // 7.
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("¿:P_E?"));
    QList<int> rmts{r.rows[0][1].toInt(), r.rows[1][1].toInt()};
    // UNION ALL without an ORDER BY promises no order, so the values are sorted before they are
    // compared.
    std::sort(rmts.begin(), rmts.end());
    EXPECT_EQ(rmts, (QList<int>{7, 8}));
}

// Values must reach the database as values and never as part of the statement's text. Pasted in,
// the first one would close the quote and its OR would match every row; bound, it is merely a
// contract number that no row has.
TEST_P(AppServer, ValuesStayValues)
{
    const QString hostile = QStringLiteral("C001' OR '1'='1");
    const TProviderResult r = server->openProvider(
        "DtsPTipos", "SELECT * FROM NM_TIPOS WHERE NRO_CONT = :P_NRO_CONT",
        params({{"P_NRO_CONT", hostile}}));
    EXPECT_TRUE(r.rows.isEmpty());
    QVariant data = QVariantList{"DELETE FROM NM_TIPOS WHERE NRO_CONT = :N",
                                 QStringLiteral("x'; DROP TABLE NM_TIPOS; --")};
    QVariant aux, message;
    // A DELETE that matches nothing is a success. The count of 3 afterwards shows that the table
    // still exists and lost no row.
    EXPECT_EQ(server->EjecutarSQL(data, aux, message), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM NM_TIPOS").toInt(), 3);
}

TEST_P(AppServer, ProviderFailuresCarryTheDatabasesMessage)
{
    try {
        server->openProvider("DtsPX", "SELECT * FROM NO_EXISTE", {});
        FAIL() << "no error";
    } catch (const EServerError &e) {
        // The case is ignored because PostgreSQL folds unquoted names to lower case, while SQLite
        // repeats them as written.
        EXPECT_TRUE(e.Message().contains("no_existe", Qt::CaseInsensitive))
            << e.Message().toStdString();
    }
    try {
        // A placeholder without a value is an error that names it; it is not quietly bound as
        // NULL, which would answer no rows.
        server->openProvider("DtsPX", "SELECT * FROM NM_TIPOS WHERE COD_EMPR = :P_FALTA", {});
        FAIL() << "no error";
    } catch (const EServerError &e) {
        EXPECT_TRUE(e.Message().contains("P_FALTA")) << e.Message().toStdString();
    }
    EXPECT_THROW(server->openProvider("DtsPX", "  ", {}), EServerError);
    // The server is still usable afterwards.
    EXPECT_EQ(server->openProvider("DtsPX", "SELECT COUNT(*) FROM NM_TIPOS", {}).rows[0][0]
                  .toInt(), 3);
}

// A statement that fails on a later row fails as a whole: the rows before it are no answer.
TEST_P(AppServer, AFailureAfterTheFirstRowsIsAFailureNotAShortAnswer)
{
    // Rows for company 1 are computed without trouble before the one for company 2 fails. On
    // SQLite abs() of the smallest 64-bit integer overflows, and that number is written as
    // -9223372036854775807 - 1 because its positive half does not fit. On PostgreSQL 2 - 2 gives a
    // division by zero. With 99 the CASE never enters the failing branch.
    const QString sql = GetParam() == ScratchDatabase::Sqlite
        // In the table's order, without a sort: SQLite reaches the third row step by step.
        ? QStringLiteral("SELECT CASE WHEN COD_EMPR = :P THEN abs(-9223372036854775807 - 1) "
                         "ELSE COD_EMPR END AS N FROM NM_TIPOS")
        : QStringLiteral("SELECT CASE WHEN COD_EMPR = :P THEN 1 / (COD_EMPR - :P) "
                         "ELSE COD_EMPR END AS N FROM NM_TIPOS ORDER BY COD_EMPR");
    const auto empresa = [](int code) {
        return QVector<TProviderParam>{TProviderParam{QStringLiteral("P"), code}};
    };
    EXPECT_THROW(server->openProvider("DtsPX", sql, empresa(2)), EServerError);
    // The same statement with values that do not fail answers every row.
    EXPECT_EQ(server->openProvider("DtsPX", sql, empresa(99)).rows.size(), 3);
}

// The first two rows belong to the same run and differ only in case and trailing blanks, which
// UPPER(RTRIM(...)) evens out, so both go. The other two differ in RMT_LOGP or in COD_EMPR and
// must stay.
TEST_P(AppServer, EjecutarSQLClearsTheRunsErrorLog)
{
    db->exec("CREATE TABLE GN_DLOGE (COD_EMPR SMALLINT, RMT_LOGP INTEGER, COD_USUA VARCHAR(8),"
             " COD_PROG VARCHAR(8), TXT_ERRO TEXT)");
    db->exec("INSERT INTO GN_DLOGE VALUES (1, 55, 'ABC     ', 'VFasquel', 'uno')");
    db->exec("INSERT INTO GN_DLOGE VALUES (1, 55, 'abc', 'VFASQUEL', 'dos')");
    db->exec("INSERT INTO GN_DLOGE VALUES (1, 56, 'ABC', 'VFASQUEL', 'otra sesión')");
    db->exec("INSERT INTO GN_DLOGE VALUES (2, 55, 'ABC', 'VFASQUEL', 'otra empresa')");
    QVariant data = QVariantList{
        " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = "
        ":PIN_RMT_LOGP)    AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND "
        "(UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) ",
        QVariant::fromValue<qint16>(1), 55, "ABC", "VFASQUEL"};
    QVariant aux, message;
    ASSERT_EQ(server->EjecutarSQL(data, aux, message), 0) << message.toString().toStdString();
    // On success aux comes back with the number of rows affected.
    EXPECT_EQ(aux.toInt(), 2);
    EXPECT_TRUE(message.toString().isEmpty());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM GN_DLOGE").toInt(), 2);
}

// EjecutarSQL reports failure by returning 1 with a text in message, not by throwing, and a failed
// statement must leave no trace in the data.
TEST_P(AppServer, EjecutarSQLFailsWholeWithTheMessage)
{
    db->exec("CREATE TABLE T_UNICA (A INTEGER PRIMARY KEY)");
    db->exec("INSERT INTO T_UNICA VALUES (2)");
    struct Case { QVariantList data; const char *expect; };
    // Each case gives the list passed in and a piece of the message it must produce. An empty
    // piece is contained in any text, so the first case only requires that there is a message. The
    // third gives one value for two different names; the fourth holds two statements, of which
    // neither may run; the last two have no statement at all.
    const Case cases[] = {
        // The second row collides: the first must not stay written.
        {{"INSERT INTO T_UNICA (A) SELECT RMT_CESA - 6 FROM NM_TIPOS WHERE RMT_CESA IS NOT NULL"},
         ""},
        {{"DELETE FROM NO_EXISTE WHERE A = :A", 1}, "no_existe"},
        {{"DELETE FROM T_UNICA WHERE A = :A AND A = :B", 1}, "2"},
        {{"DELETE FROM T_UNICA; DELETE FROM NM_TIPOS"}, "una sola"},
        {{}, "sentencia"},
        {{""}, "sentencia"},
    };
    for (const Case &c : cases) {
        QVariant data = c.data, aux, message;
        EXPECT_EQ(server->EjecutarSQL(data, aux, message), 1) << c.data.value(0).toString()
                                                                      .toStdString();
        EXPECT_FALSE(message.toString().isEmpty());
        EXPECT_TRUE(message.toString().contains(QLatin1String(c.expect), Qt::CaseInsensitive))
            << message.toString().toStdString();
    }
    // Still only the 2 from the start: had the 1 of the first case stayed, this would be 2.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM T_UNICA").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM NM_TIPOS").toInt(), 3);
    // Fine again afterwards.
    QVariant data = QVariantList{"INSERT INTO T_UNICA VALUES (:A)", 9}, aux, message;
    EXPECT_EQ(server->EjecutarSQL(data, aux, message), 0) << message.toString().toStdString();
}

// The number of values decides how a repeated name is read: as many values as distinct names means
// one for each name, as many as places means one for each occurrence.
TEST_P(AppServer, RepeatedNamesTakeOneValueOrOnePerPlace)
{
    QVariant aux, message;
    // Three places but two names, R and E, and two values: R is 8 in both its places and E is 1,
    // so the condition looks for RMT_CESA 7.
    QVariant byName = QVariantList{"UPDATE NM_TIPOS SET RMT_CESA = :R WHERE COD_EMPR = :E AND "
                                   "RMT_CESA = :R - 1", 8, 1};
    ASSERT_EQ(server->EjecutarSQL(byName, aux, message), 0) << message.toString().toStdString();
    EXPECT_EQ(aux.toInt(), 1); // 7 became 8; the row holding 8 did not match 8 - 1
    // One name in two places with two values: the first R is 9 and the second 8. After the update
    // above two rows hold 8, so both change.
    QVariant byPlace = QVariantList{"UPDATE NM_TIPOS SET RMT_CESA = :R WHERE RMT_CESA = :R",
                                    9, 8};
    ASSERT_EQ(server->EjecutarSQL(byPlace, aux, message), 0) << message.toString().toStdString();
    EXPECT_EQ(aux.toInt(), 2);
}

TEST_P(AppServer, BuscarFechaServidorIsNow)
{
    const QDateTime server_now = server->BuscarFechaServidor();
    // Needed before the next check: secsTo answers 0 for an invalid date, which would pass as now.
    EXPECT_TRUE(server_now.isValid());
    // Two minutes either way allow for clocks that differ a little, while a mix-up of time zones
    // would be off by far more.
    EXPECT_LT(qAbs(server_now.secsTo(QDateTime::currentDateTime())), 120);
}

// The codes go from country down to locality, and the answer has one name for each code given. A
// place is stored with 0 in the levels below it: (169, 5, 0, 0) is the department and (169, 5, 1,
// 0) the municipality.
TEST_P(AppServer, DiviPolNamesThePlaces)
{
    db->exec("CREATE TABLE GN_PAISE (COD_PAIS SMALLINT, NOM_PAIS VARCHAR(40))");
    db->exec("CREATE TABLE GN_DIVIP (COD_PAIS SMALLINT, COD_DPTO SMALLINT, COD_MPIO SMALLINT,"
             " COD_LOCA SMALLINT, NOM_MPIO VARCHAR(30))");
    db->exec("INSERT INTO GN_PAISE VALUES (169, 'COLOMBIA')");
    db->exec("INSERT INTO GN_PAISE VALUES (0, 'NINGUNO')");
    db->exec("INSERT INTO GN_DIVIP VALUES (169, 5, 0, 0, 'ANTIOQUIA')");
    db->exec("INSERT INTO GN_DIVIP VALUES (169, 5, 1, 0, 'MEDELLIN')");
    db->exec("INSERT INTO GN_DIVIP VALUES (169, 5, 1, 3, 'SANTA ELENA')");
    // A null or 0 locality gives an empty name, while a code without a row gives NO EXISTE. Under
    // the unknown department 8, municipality 1 is unknown too, although it exists under 5. Country
    // 0 answers NO EXISTE even though GN_PAISE has a row for it. The last case shows that 169.0
    // and "5" are accepted as whole numbers.
    struct Case { QVariantList codes; QStringList names; };
    const Case cases[] = {
        {{169, 5, 1, 3}, {"COLOMBIA", "ANTIOQUIA", "MEDELLIN", "SANTA ELENA"}},
        {{169, 5, 1, QVariant()}, {"COLOMBIA", "ANTIOQUIA", "MEDELLIN", ""}},
        {{169, 5, 1, 9}, {"COLOMBIA", "ANTIOQUIA", "MEDELLIN", "NO EXISTE"}},
        {{169, 8, 1, 0}, {"COLOMBIA", "NO EXISTE", "NO EXISTE", ""}},
        {{0, 0}, {"NO EXISTE", "NO EXISTE"}},
        {{169.0, "5"}, {"COLOMBIA", "ANTIOQUIA"}},
    };
    for (const Case &c : cases) {
        QVariant data = c.codes, aux = QVariantList{}, message;
        ASSERT_EQ(server->DiviPol(data, aux, message), 0) << message.toString().toStdString();
        QStringList got;
        for (const QVariant &v : aux.toList())
            got << v.toString();
        EXPECT_EQ(got, c.names);
    }
    // Refused with a message: no codes, more than four, a text that is not a number, and a
    // fraction.
    for (const QVariantList &bad : {QVariantList{}, QVariantList{1, 2, 3, 4, 5},
                                    QVariantList{"x"}, QVariantList{1.5}}) {
        QVariant data = bad, aux, message;
        EXPECT_EQ(server->DiviPol(data, aux, message), 1);
        EXPECT_FALSE(message.toString().isEmpty());
    }
}

TEST_P(AppServer, ReconnectsAfterALostConnection)
{
    if (GetParam() != ScratchDatabase::Postgres)
        GTEST_SKIP() << "a file database cannot be cut off";
    // Asks for the process behind the server's own session, so that the direct connection can end
    // exactly that one.
    const int pid = server->openProvider("DtsPX", "SELECT pg_backend_pid()", {}).rows[0][0]
                        .toInt();
    db->scalar(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    try {
        // The first call after the cut fails and is not repeated behind the caller's back. It
        // leaves the server closed, and the next call opens it again by itself.
        server->openProvider("DtsPX", "SELECT COUNT(*) FROM NM_TIPOS", {});
        FAIL() << "no error";
    } catch (const EServerError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Se perdió la conexión")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(server->isOpen());
    EXPECT_EQ(server->openProvider("DtsPX", "SELECT COUNT(*) FROM NM_TIPOS", {}).rows[0][0]
                  .toInt(), 3);
}

// SQLite's column types are only a preference: a text that cannot be read as a number is stored as
// it is, even in a DOUBLE PRECISION column. Reading it as a number must fail rather than give some
// figure.
TEST_P(AppServer, ATextInANumericColumnIsRefusedNamingTableAndColumn)
{
    if (GetParam() != ScratchDatabase::Sqlite)
        GTEST_SKIP() << "only SQLite keeps a text in a numeric column";
    db->exec("CREATE TABLE NM_BASES (COD_EMPL DOUBLE PRECISION, VAL_BASE DOUBLE PRECISION,"
             " CAN_DIAS INTEGER)");
    db->exec("INSERT INTO NM_BASES VALUES (1, 1500000, 30)");
    // The condition is put into the text because a parameter cannot stand for one; the callers
    // pass fixed strings.
    const auto read = [&](const char *where) {
        return server->openProvider("DtsPX", QStringLiteral("SELECT VAL_BASE, CAN_DIAS FROM "
                                                            "NM_BASES WHERE %1")
                                                 .arg(QLatin1String(where)), {});
    };
    EXPECT_EQ(value(read("COD_EMPL = 1"), 0, "VAL_BASE").toDouble(), 1500000.0);
    struct Case { const char *row; const char *value; const char *column; };
    // Lenient conversions would let some of these through: C's strtod reads NaN and Infinity as
    // numbers, and takes 1.5 from 1.500.000. The last case has a good VAL_BASE, so the message
    // must name the second column.
    const Case cases[] = {
        {"2, 'abc', 30", "abc", "VAL_BASE"},
        {"2, 'NaN', 30", "NaN", "VAL_BASE"},
        {"2, 'Infinity', 30", "Infinity", "VAL_BASE"},
        {"2, '1.500.000', 30", "1.500.000", "VAL_BASE"},
        {"2, 10, 'treinta'", "treinta", "CAN_DIAS"},
    };
    for (const Case &c : cases) {
        // Each case replaces employee 2's row, so that the only bad value is its own.
        db->exec("DELETE FROM NM_BASES WHERE COD_EMPL = 2");
        db->exec(QStringLiteral("INSERT INTO NM_BASES VALUES (%1)").arg(QLatin1String(c.row)));
        try {
            read("COD_EMPL = 2");
            // ADD_FAILURE and not FAIL, which would leave the test and skip the remaining cases.
            ADD_FAILURE() << c.row << ": no error";
        } catch (const EConvertError &e) {
            const QString expected = QStringLiteral("El valor «%1» de la columna %2 de la tabla "
                                                    "NM_BASES no es un número.")
                                         .arg(QLatin1String(c.value), QLatin1String(c.column));
            EXPECT_EQ(e.Message(), expected);
        }
    }
    // A number kept as text by the column's affinity still reads; so does NULL.
    db->exec("DELETE FROM NM_BASES WHERE COD_EMPL = 2");
    // CAN_DIAS is NULL here and is read in the same row, so refusing NULL would also fail this
    // check.
    db->exec("INSERT INTO NM_BASES VALUES (2, ' 12.5 ', NULL)");
    EXPECT_EQ(value(read("COD_EMPL = 2"), 0, "VAL_BASE").toDouble(), 12.5);
}

// SQLite would sum such a text as 0 and answer a wrong figure: the sum fails as the row does.
TEST_P(AppServer, ATextInANumericColumnFailsTheSumsThatReadIt)
{
    db->exec("CREATE TABLE NM_BASES (COD_EMPL DOUBLE PRECISION, VAL_BASE DOUBLE PRECISION)");
    db->exec("INSERT INTO NM_BASES VALUES (1, 1500000)");
    db->exec("INSERT INTO NM_BASES VALUES (1, 250000.5)");
    db->exec("INSERT INTO NM_BASES VALUES (3, NULL)");
    // The result is always named VAL_BASE, whatever the expression, so value() finds it under one
    // name.
    const auto sum = [&](const char *expression, int employee) {
        return server->openProvider(
            "DtsPX", QStringLiteral("SELECT %1 AS VAL_BASE FROM NM_BASES WHERE COD_EMPL = :E")
                         .arg(QLatin1String(expression)),
            {TProviderParam{QStringLiteral("E"), employee}});
    };
    // 1500000 + 250000.5 is 1750000.5, and half of that is 875000.25. Both are exact in binary, so
    // they can be compared without a tolerance.
    EXPECT_EQ(value(sum("SUM(VAL_BASE)", 1), 0, "VAL_BASE").toDouble(), 1750000.5);
    EXPECT_EQ(value(sum("AVG(VAL_BASE)", 1), 0, "VAL_BASE").toDouble(), 875000.25);
    EXPECT_EQ(value(sum("COUNT(*)", 1), 0, "VAL_BASE").toInt(), 2);
    // A SUM over nothing but NULL, or over no rows at all, is NULL and not 0; the check on texts
    // must not change that.
    EXPECT_TRUE(value(sum("SUM(VAL_BASE)", 3), 0, "VAL_BASE").isNull());
    EXPECT_TRUE(value(sum("SUM(VAL_BASE)", 9), 0, "VAL_BASE").isNull());
    // The rest needs a text in a numeric column, which PostgreSQL refuses at the INSERT.
    if (GetParam() != ScratchDatabase::Sqlite)
        return;
    db->exec("INSERT INTO NM_BASES VALUES (2, ' 12.5 ')");
    db->exec("INSERT INTO NM_BASES VALUES (2, 10)");
    // The column turned ' 12.5 ' into a number as it was stored, so the sum is 12.5 + 10.
    EXPECT_EQ(value(sum("SUM(VAL_BASE)", 2), 0, "VAL_BASE").toDouble(), 22.5);
    db->exec("INSERT INTO NM_BASES VALUES (2, 'abc')");
    // Left to itself SQLite would go on answering 22.5 for these, because it counts 'abc' as 0.
    // Each form of the sum has to notice the text, including TOTAL, which is SQLite's own.
    for (const char *expression : {"SUM(VAL_BASE)", "TOTAL(VAL_BASE)", "SUM(DISTINCT VAL_BASE)"}) {
        try {
            sum(expression, 2);
            ADD_FAILURE() << expression << ": no error";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("El valor «abc» de la columna VAL_BASE de la "
                                                  "tabla NM_BASES no es un número."))
                << expression;
        }
    }
    // The server goes on answering.
    EXPECT_EQ(value(sum("SUM(VAL_BASE)", 1), 0, "VAL_BASE").toDouble(), 1750000.5);
}

// Inside a sum a text counts as 0 wherever it is computed with, not only as what is summed.
TEST_P(AppServer, ATextComputedWithInsideASumFailsIt)
{
    db->exec("CREATE TABLE NM_BASES (COD_EMPL DOUBLE PRECISION, COD_CONC SMALLINT,"
             " VAL_BASE DOUBLE PRECISION, VAL_OTRO DOUBLE PRECISION)");
    db->exec("CREATE TABLE NM_CONCE (COD_CONC SMALLINT, TIP_CONC VARCHAR(1))");
    db->exec("INSERT INTO NM_CONCE VALUES (1, 'I')");
    db->exec("INSERT INTO NM_CONCE VALUES (2, 'E')");
    db->exec("INSERT INTO NM_BASES VALUES (1, 1, 1500, 100)");
    db->exec("INSERT INTO NM_BASES VALUES (1, 2, 500, 100)");
    // One sum, the value for its :P, and what it must answer or fail with. The same P is passed
    // even to sums that do not mention it, so a value without a placeholder has to be accepted.
    struct Case
    {
        const char *sum;
        QVariant p;
        double healthy;       // employee 1's figure
        const char *message;  // employee 2's failure
    };
    const char *const column = "El valor «abc» de la columna VAL_BASE de la tabla NM_BASES no "
                               "es un número.";
    // The figures, in order: 1500 - 500 = 1000; 1400 + 400 = 1800; (1500 + 500) * 2 = 4000; the
    // average of 750 and 250 = 500. In the last case the text is the parameter itself: there is no
    // healthy figure, the 0 is not used, and the message names :P instead of a column.
    const Case cases[] = {
        // the variable average of the employee header: the text is on a deduction row
        {"SUM(CASE TIP_CONC WHEN 'I' THEN VAL_BASE ELSE (-1)* VAL_BASE END)", 1, 1000, column},
        {"SUM(NM_BASES.VAL_BASE - VAL_OTRO)", 1, 1800, column},
        {"SUM(VAL_BASE * :P)", 2, 4000, column},
        {"AVG(ABS(COALESCE(VAL_BASE, 0)) / 2)", 1, 500, column},
        {"TOTAL(CASE WHEN VAL_BASE > 0 THEN VAL_OTRO * :P END)", QStringLiteral("abc"), 0,
         "El valor «abc» sumado en :P no es un número."},
    };
    // Only SQLite takes the 'abc'; on PostgreSQL the test just compares the healthy figures.
    if (GetParam() == ScratchDatabase::Sqlite) {
        db->exec("INSERT INTO NM_BASES VALUES (2, 1, 1500, 100)");
        db->exec("INSERT INTO NM_BASES VALUES (2, 2, 'abc', 100)");
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sum);
        const auto run = [&](int employee) {
            return server->openProvider(
                "DtsPX", QStringLiteral("SELECT %1 AS VAL_BASE FROM NM_BASES INNER JOIN NM_CONCE"
                                        " ON NM_BASES.COD_CONC = NM_CONCE.COD_CONC"
                                        " WHERE COD_EMPL = :E").arg(QLatin1String(c.sum)),
                {TProviderParam{QStringLiteral("E"), employee},
                 TProviderParam{QStringLiteral("P"), c.p}});
        };
        // With a text as parameter even employee 1 has no figure to compare.
        if (c.p.typeId() != QMetaType::QString)
            EXPECT_EQ(value(run(1), 0, "VAL_BASE").toDouble(), c.healthy);
        if (GetParam() != ScratchDatabase::Sqlite)
            continue;
        try {
            // For the text parameter employee 1 is used, whose rows are all numbers, so the
            // failure can only come from :P.
            run(c.p.typeId() == QMetaType::QString ? 1 : 2);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

// What the sums are rewritten to answers what SQLite answers for the statement as written:
// the same values (a DISTINCT sum sees the values as stored) under the same column names.
TEST_P(AppServer, TheCheckedSumsAnswerWhatSqliteAnswers)
{
    // The reference is a second run of the same text straight through Qt, so this only makes sense
    // where the server rewrites the sums.
    if (GetParam() != ScratchDatabase::Sqlite)
        GTEST_SKIP() << "SQLite's own rewrite";
    // X takes what it is given: texts stay texts.
    db->exec("CREATE TABLE D (K INTEGER, X)");
    // Within each K the two values are equal as numbers but different as stored, a text beside a
    // number or a text with a blank beside one without. That is what separates a DISTINCT on
    // stored values from one on converted values.
    db->exec("INSERT INTO D VALUES (1, '12')");
    db->exec("INSERT INTO D VALUES (1, 12)");
    db->exec("INSERT INTO D VALUES (2, ' 7')");
    db->exec("INSERT INTO D VALUES (2, '7')");
    // The sums appear in the places where a rewrite could go astray: other case and spacing, with
    // and without AS, in a subquery, as a window function and on both sides of a UNION. SQLite
    // names a column without an alias after its text, so the outer query that reads "SUM(X)" only
    // works if that name survives.
    const char *const statements[] = {
        "SELECT SUM(DISTINCT X) FROM D",
        "SELECT SUM(X), TOTAL(X), AVG(X), avg(DISTINCT X), COUNT(DISTINCT X) FROM D",
        "SELECT K, SUM(X * 2), sum( X )+1, SUM(X) AS S, SUM(X) s2 FROM D GROUP BY K ORDER BY K",
        "SELECT SUM(X * :P) FROM D",
        "SELECT (SELECT SUM(X) FROM D) AS T, SUM(CASE WHEN K = 1 THEN X END) FROM D",
        "SELECT SUM(X) OVER (ORDER BY K) FROM D ORDER BY K",
        "SELECT \"SUM(X)\" FROM (SELECT SUM(X) FROM D)",
        "SELECT SUM(X) FROM D UNION ALL SELECT SUM(DISTINCT X) FROM D",
    };
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        const TProviderResult answer = server->openProvider(
            "DtsPX", QString::fromUtf8(statement), {TProviderParam{QStringLiteral("P"), 3}});
        QSqlQuery plain(db->direct());
        const QString text = QString::fromUtf8(statement);
        // The direct query binds by position, so :P becomes a question mark. No statement has more
        // than one, and so a single bound value is enough. The copy is there because replace
        // changes the string it is called on.
        ASSERT_TRUE(plain.prepare(QString(text).replace(":P", "?")));
        if (text.contains(":P"))
            plain.addBindValue(3);
        ASSERT_TRUE(plain.exec()) << plain.lastError().text().toStdString();
        QStringList names;
        for (int i = 0; i < plain.record().count(); ++i)
            names << plain.record().fieldName(i);
        QStringList answered;
        for (const TProviderColumn &c : answer.columns)
            answered << c.name;
        EXPECT_EQ(answered, names);
        // Both results are walked together. The ASSERT_LT keeps at() within range when the server
        // answers too few rows, and the comparison after the loop catches too many.
        int row = 0;
        for (; plain.next(); ++row) {
            ASSERT_LT(row, answer.rows.size());
            // Values are compared as doubles, so an integer and a real of the same size count as
            // equal.
            for (int i = 0; i < names.size(); ++i)
                EXPECT_EQ(answer.rows.at(row).at(i).toDouble(), plain.value(i).toDouble())
                    << names.at(i).toStdString();
        }
        EXPECT_EQ(row, answer.rows.size());
    }
    // 12 + 12 + 7 + 7 = 38, as the four stored values are all different. Removing duplicates after
    // conversion would give 12 + 7 = 19.
    EXPECT_EQ(server->openProvider("DtsPX", "SELECT SUM(DISTINCT X) FROM D", {})
                  .rows.value(0).value(0).toInt(), 38);
}

TEST_P(AppServer, ADatabaseLockedByAnotherWriterIsBusyNotDamaged)
{
    if (GetParam() != ScratchDatabase::Sqlite)
        GTEST_SKIP() << "the lock of a database file";
    // The fixture's own server is closed so that the file is shared only by the locking connection
    // and the one under test.
    server->close();
    QSqlQuery lock(db->direct());
    // An exclusive transaction that has also written: others have to wait until it ends.
    ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(lock.exec("INSERT INTO NM_TIPOS (COD_EMPR) VALUES (9)"));
    TSqlConnectionSettings s = db->settings();
    // A wait of 200 ms keeps the test short; Qt's default for SQLite is several seconds.
    s.options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=200");
    TSqlAppServer other(s);
    // Opening and reading are both inside the try, since either may be the first to touch the
    // locked file.
    try {
        other.open();
        other.openProvider("DtsPX", "SELECT COUNT(*) FROM NM_TIPOS", {});
        ADD_FAILURE() << "no error";
    } catch (const EServerError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("está ocupada (bloqueada por otro "
                                                        "programa); intente de nuevo")))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("no es una base de datos")));
    }
    // The rollback also takes back the row for company 9, which is why the count below is 3.
    ASSERT_TRUE(lock.exec("ROLLBACK"));
    // Once the other writer is done, the same server opens and reads.
    other.open();
    EXPECT_EQ(other.openProvider("DtsPX", "SELECT COUNT(*) FROM NM_TIPOS", {}).rows[0][0].toInt(),
              3);
}

// A DELETE runs against three kinds of lock. Under SQLite's locking a reader holds up another
// connection's commit, and a waiting writer already its first write, so the lock can be met at
// different moments. The caller must see the same wait and the same message in each case.
TEST_P(AppServer, AReadersOrAWritersLockIsBusyAfterTheSameWaitAsAnExclusiveOne)
{
    if (GetParam() != ScratchDatabase::Sqlite)
        GTEST_SKIP() << "the locks of a database file";
    TSqlConnectionSettings s = db->settings();
    s.options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=300");
    TSqlAppServer other(s);
    // Opened before any lock is taken, so that what fails later is the statement and not the
    // opening.
    other.open();
    struct Caso
    {
        const char *cerrojo;
        QStringList sentencias;   // run by the second connection, which keeps its lock
    };
    const Caso casos[] = {
        // A reader: an open read transaction that has read (SHARED).
        {"SHARED", {"BEGIN", "SELECT COUNT(*) FROM NM_TIPOS"}},
        // A writer that has not written yet (RESERVED).
        {"RESERVED", {"BEGIN IMMEDIATE"}},
        {"EXCLUSIVE", {"BEGIN EXCLUSIVE"}},
    };
    QStringList mensajes;
    for (const Caso &c : casos) {
        QSqlQuery lock(db->direct());
        for (const QString &sql : c.sentencias) {
            ASSERT_TRUE(lock.exec(sql)) << c.cerrojo;
            // Reads the result to its end, so that the SELECT has really read and the open
            // transaction keeps its shared lock. Statements without rows leave the loop at once.
            while (lock.next()) {
            }
        }
        QVariant data = QVariantList{"DELETE FROM NM_TIPOS WHERE COD_EMPR = :E", 2}, aux, message;
        QElapsedTimer espera;
        espera.start();
        EXPECT_EQ(other.EjecutarSQL(data, aux, message), 1) << c.cerrojo;
        // It waited for the lock before it gave up.
        EXPECT_GE(espera.elapsed(), 250) << c.cerrojo;
        mensajes << message.toString();
        // Lets go of the statement before the transaction it ran in is ended.
        lock.finish();
        ASSERT_TRUE(lock.exec("ROLLBACK")) << c.cerrojo;
        // Company 2 has one row, so a delete that had gone through despite the error would leave
        // 2.
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM NM_TIPOS").toInt(), 3) << c.cerrojo;
    }
    // One message, whoever holds the file, and it says what to do.
    EXPECT_EQ(mensajes.at(0), mensajes.at(1));
    EXPECT_EQ(mensajes.at(0), mensajes.at(2));
    EXPECT_EQ(mensajes.at(0), QStringLiteral("La base de datos \"%1\" está ocupada (bloqueada "
                                             "por otro programa); intente de nuevo en unos "
                                             "momentos.").arg(s.databaseName));
    // Once the others are done, the same statement goes through.
    QVariant data = QVariantList{"DELETE FROM NM_TIPOS WHERE COD_EMPR = :E", 2}, aux, message;
    EXPECT_EQ(other.EjecutarSQL(data, aux, message), 0) << message.toString().toStdString();
    EXPECT_EQ(aux.toInt(), 1);
}

TEST_P(AppServer, AFileWithNoTableOfTheSuiteSaysSo)
{
    if (GetParam() != ScratchDatabase::Sqlite)
        GTEST_SKIP() << "a database file";
    // The files are made beside the fixture's own database, inside its scratch folder.
    const QString carpeta = QFileInfo(db->settings().databaseName).absolutePath();
    struct Caso
    {
        const char *nombre;
        QStringList tablas;        // the file's tables; none: a file of 0 bytes
        // True when the file has none of the suite's tables, and so the explanatory message is
        // expected in place of the database's own.
        bool ajena;
    };
    const Caso casos[] = {
        {"vacio", {}, true},
        {"ajeno", {"CREATE TABLE clientes (id INTEGER, nombre TEXT)"}, true},
        // The suite's file with a table missing: the database's own words name it.
        {"incompleto", {"CREATE TABLE NM_CONTR (COD_EMPR SMALLINT)"}, false},
    };
    for (const Caso &c : casos) {
        const QString archivo = carpeta + QStringLiteral("/%1.sqlite").arg(c.nombre);
        {
            // Creates the file or cuts it to 0 bytes, which SQLite accepts as an empty database.
            // The block closes it before SQLite opens it.
            QFile f(archivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        if (!c.tablas.isEmpty()) {
            QSqlDatabase crear = QSqlDatabase::addDatabase("QSQLITE", "crear");
            crear.setDatabaseName(archivo);
            ASSERT_TRUE(crear.open());
            for (const QString &sql : c.tablas)
                ASSERT_TRUE(QSqlQuery(crear).exec(sql)) << sql.toStdString();
            crear.close();
            // As the handle still refers to the connection, it is emptied before removeDatabase.
            // The name has to be free again for the next case.
            crear = QSqlDatabase();
            QSqlDatabase::removeDatabase("crear");
        }
        TSqlConnectionSettings s = db->settings();
        s.databaseName = archivo;
        // Not opened explicitly: the first openProvider does it.
        TSqlAppServer otro(s);
        QString leido;
        try {
            otro.openProvider("DtsPGnEmpre", "SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE", {});
            ADD_FAILURE() << c.nombre << ": no error";
        } catch (const EServerError &e) {
            leido = e.Message();
        }
        // The same file is tried once by reading and once by writing. The first reports by
        // exception and the second by its return value and message, and both have to say the same
        // thing.
        QVariant data = QVariantList{"DELETE FROM GN_DLOGE WHERE COD_EMPR = :E", 1}, aux, escrito;
        EXPECT_EQ(otro.EjecutarSQL(data, aux, escrito), 1) << c.nombre;
        const QString ajena = QStringLiteral("El archivo \"%1\" no tiene ninguna tabla de "
                                             "Vorbax: está vacío o es la base de datos de otro "
                                             "programa. Indique el archivo de la base de datos "
                                             "de Vorbax.").arg(archivo);
        if (c.ajena) {
            EXPECT_EQ(leido, ajena) << c.nombre;
            EXPECT_EQ(escrito.toString(), ajena) << c.nombre;
        } else {
            // One known table, NM_CONTR, is enough for the file to count as the suite's, and then
            // SQLite's own text is passed on unchanged.
            EXPECT_EQ(leido, QStringLiteral("no such table: GN_EMPRE")) << c.nombre;
            EXPECT_EQ(escrito.toString(), QStringLiteral("no such table: GN_DLOGE")) << c.nombre;
        }
        // Closed first, so that nothing is still pending when the size is looked at.
        otro.close();
        // Read, never written: an empty file stays empty.
        if (c.tablas.isEmpty())
            EXPECT_EQ(QFileInfo(archivo).size(), 0) << c.nombre;
    }
}

TEST_P(AppServer, ALostConnectionSaysSoInOneLineWhicheverCallMetIt)
{
    if (GetParam() != ScratchDatabase::Postgres)
        GTEST_SKIP() << "a file database cannot be cut off";
    // Ends the server's session from the direct connection. Asking for the process number goes
    // through the server and so reopens it if it was cut before, which lets the test call this
    // twice.
    const auto cortar = [&] {
        const int pid = server->openProvider("DtsPX", "SELECT pg_backend_pid()", {})
                            .rows[0][0].toInt();
        db->scalar(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    };
    QStringList mensajes;
    cortar();
    try {
        server->openProvider("DtsPX", "SELECT COUNT(*) FROM NM_TIPOS", {});
        // Reading reports the loss with an exception type of its own, so a caller can tell it from
        // an ordinary SQL error.
        ADD_FAILURE() << "no error";
    } catch (const EConnectionLost &e) {
        mensajes << e.Message();
    }
    cortar();
    // No row has company 9, so the data would stay the same even if the statement ran.
    QVariant data = QVariantList{"DELETE FROM NM_TIPOS WHERE COD_EMPR = :E", 9}, aux, message;
    EXPECT_EQ(server->EjecutarSQL(data, aux, message), 1);
    mensajes << message.toString();
    ASSERT_EQ(mensajes.size(), 2);
    // The cause in the middle is the driver's and may vary, so only the fixed start and end are
    // compared. as_const keeps the loop from detaching the list.
    for (const QString &m : std::as_const(mensajes)) {
        EXPECT_TRUE(m.startsWith(QStringLiteral("Se perdió la conexión con la base de datos: ")))
            << m.toStdString();
        EXPECT_TRUE(m.endsWith(QStringLiteral(". La conexión se restablece en la próxima "
                                              "consulta."))) << m.toStdString();
        // PostgreSQL's client library can give texts of several lines or with a line break at the
        // end; they have to be flattened before they go into the message.
        EXPECT_FALSE(m.contains(QLatin1Char('\n')) || m.contains(QLatin1Char('\r')))
            << m.toStdString();
    }
    EXPECT_EQ(server->openProvider("DtsPX", "SELECT COUNT(*) FROM NM_TIPOS", {}).rows[0][0]
                  .toInt(), 3);
}

// Runs each test above once for each backend.
INSTANTIATE_TEST_SUITE_P(Backends, AppServer,
                         ::testing::Values(ScratchDatabase::Sqlite, ScratchDatabase::Postgres),
                         [](const auto &info) {
                             // The name becomes the last part of the test's name, as in
                             // Backends/AppServer.ValuesStayValues/SQLite. GoogleTest requires
                             // these names to be unique and made of letters, digits and
                             // underscores, so backendName must keep to that.
                             return std::string(ScratchDatabase::backendName(info.param));
                         });

} // namespace
