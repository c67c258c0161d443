/*
 * Creates the schema on SQLite and PostgreSQL and checks what the database then holds and how it
 * behaves. The parameterised tests share a fixture that opens one database per test and creates
 * the schema in it, so a test may insert or drop without regard to the others; the remaining tests
 * open their own connections. Structure is read back through the dbtest helpers and compared with
 * fixed names and counts, while dates, numbering and repeated creation are tried with real
 * statements. PostgreSQL tests skip themselves when no server is available.
 */
#include "dbconnection.h"
#include "dbtestutil.h"
#include "schema.h"
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using dbtest::TestDb;

namespace {

enum class Backend { SQLite, PostgreSQL };

// Becomes the suffix of the test name, as in Backends/SchemaTest.X/SQLite. Google Test accepts
// only alphanumeric characters and underscores here, and the suffixes must be unique.
std::string backendName(const testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

class SchemaTest : public testing::TestWithParam<Backend>
{
protected:
    // A skip or a failed ASSERT returns from SetUp only, but Google Test then leaves out the test
    // body, so bodies can rely on an open database with the schema in place.
    void SetUp() override
    {
        QString error;
        if (GetParam() == Backend::PostgreSQL) {
            if (!vxtest::pgSettings().available())
                GTEST_SKIP() << "no PostgreSQL server for the tests";
            ASSERT_TRUE(m_db.openPostgres(QStringLiteral("schema"), &error))
                << error.toStdString();
        } else {
            ASSERT_TRUE(m_db.openSqlite(QStringLiteral("schema"), &error))
                << error.toStdString();
        }
        ASSERT_TRUE(vxdb::createSchema(m_db.db(), &error)) << error.toStdString();
    }

    QSqlDatabase &db() { return m_db.db(); }

    TestDb m_db;
};

TEST_P(SchemaTest, CreatesEveryTableOfTheModule)
{
    // Maps each table name to its column names in order. Looking up a missing table gives an empty
    // list, so the size checks below fail cleanly.
    const auto columns = dbtest::columnsOf(db());
    QStringList tables = columns.keys();
    QStringList expected = vxdb::schemaTables();
    // Sorted because the two sources need not list tables in the same order. The comparison
    // catches a table created but not listed, and the reverse.
    tables.sort();
    expected.sort();
    EXPECT_EQ(tables, expected);
    // Catches a table removed from both the creation and schemaTables(), which the comparison
    // above cannot notice. Adding a table means changing this number.
    EXPECT_EQ(expected.size(), 40);
    for (const char *table : {"GN_EMPRE", "BI_EMPLE", "NM_CONTR", "NM_GPROT", "NM_PARES",
                              "BI_CARGO", "NM_MDEJA", "BI_ENTPR", "BI_PREND", "NM_PARCO",
                              "NM_CONCE", "NM_PARAM", "NM_ESCAR", "NM_PADEF", "NM_DIASN",
                              "NM_PERIO", "NM_PRENO", "NM_ACUMU", "NM_CESAN", "NM_BASES",
                              "NM_PRIMA", "NM_VACAC", "NM_EXVAC", "NM_FOPEV", "NM_ENTID",
                              "NM_CUENT", "GN_TEXPR", "GN_DLOGE", "GN_LOGPR", "GN_NIVEL",
                              "GN_ANIVE"})
        EXPECT_TRUE(columns.contains(QLatin1String(table))) << table;
    EXPECT_EQ(columns.value(QStringLiteral("NM_CONTR")).size(), 39);
    EXPECT_EQ(columns.value(QStringLiteral("NM_CESAN")).size(), 50);
}

// Statements read some tables with SELECT * into fixed fields, or insert without a column
// list: there the column order is part of the interface.
TEST_P(SchemaTest, KeepsTheColumnOrderThatPositionalStatementsNeed)
{
    const auto columns = dbtest::columnsOf(db());
    EXPECT_EQ(columns.value(QStringLiteral("GN_CORMT")),
              QStringList({"COD_EMPR", "NOM_TABL", "RMT_MAXI"}));
    EXPECT_EQ(columns.value(QStringLiteral("NM_DIASN")),
              QStringList({"COD_EMPR", "RMT_DIAS", "COD_EMPL", "NRO_CONT", "COD_CONC",
                           "FEC_DESD", "FEC_HAST", "NUM_DIAS", "UNI_AUSE", "ACT_USUA",
                           "ACT_HORA", "ACT_ESTA", "DIA_REAL", "NUM_HORA", "SUS_PATR",
                           "CAS_CONT"}));
    const QStringList cesan = columns.value(QStringLiteral("NM_CESAN"));
    // ASSERT, because at(28) and last() below would be out of range on a shorter list.
    ASSERT_EQ(cesan.size(), 50);
    EXPECT_EQ(cesan.mid(0, 5), QStringList({"COD_EMPR", "RMT_CESA", "COD_EMPL", "NRO_CONT",
                                            "SEC_EMPL"}));
    // The index counts from zero: this is the 29th of 50 columns. With the first five and the
    // last, it shows a shift at the start, middle or end.
    EXPECT_EQ(cesan.at(28), QStringLiteral("TIP_CESA"));
    EXPECT_EQ(cesan.last(), QStringLiteral("CAS_CONT"));
}

// Columns that statements name unqualified in joins must exist in exactly one of the
// joined tables, or the database reports an ambiguous column.
TEST_P(SchemaTest, LeavesNoAmbiguousColumnInTheModulesJoins)
{
    const auto columns = dbtest::columnsOf(db());
    // A true row names the table that supplies the column, a false row one that must not have it:
    // IDE_ARBO comes from NM_CONTR and is barred from BI_EMPLE, NM_GPROT and NM_PARES.
    struct Case { const char *table; const char *column; bool present; };
    const Case cases[] = {
        {"NM_CONTR", "IDE_ARBO", true},  {"BI_EMPLE", "IDE_ARBO", false},
        {"NM_GPROT", "IDE_ARBO", false}, {"NM_PARES", "IDE_ARBO", false},
        {"NM_CONCE", "COD_EMPL", false}, {"NM_CONCE", "NRO_CONT", false},
        {"NM_CONCE", "VAL_BASE", false}, {"NM_CONCE", "CON_LIQU", false},
        {"NM_CONCE", "FEC_LIQU", false}, {"NM_ACUMU", "TIP_CONC", false},
        {"NM_ACUMU", "NOM_CONC", false}, {"NM_PRENO", "TIP_CONC", false},
        {"NM_PRENO", "NOM_CONC", false}, {"NM_BASES", "TIP_CONC", false},
        {"NM_DIASN", "INT_CONT", false}, {"NM_CONCE", "INT_CONT", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(columns.value(QLatin1String(c.table)).contains(QLatin1String(c.column)),
                  c.present) << c.table << "." << c.column;
}

// Dates are compared with bound parameters and aggregated with MAX(): both must follow
// the calendar, not the text, and the first and last day of a period must match.
TEST_P(SchemaTest, ComparesStoredDatesWithBoundDates)
{
    QSqlQuery q(db());
    // Without a column list the values follow the table's order: the literals fill COD_EMPR and
    // COD_PARE, the bound dates FEC_DESD and FEC_HAST.
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO NM_PERIO VALUES (1, 1, ?, ?)")));
    // These months separate calendar order from text order: unpadded, 2026-2-1 would sort after
    // 2026-12-1. The latest period is not inserted last, so MAX() cannot be right by insertion
    // order.
    const QList<QPair<QDate, QDate>> periods = {
        {QDate(2026, 2, 1), QDate(2026, 2, 28)},
        {QDate(2026, 11, 1), QDate(2026, 11, 30)},
        {QDate(2026, 12, 1), QDate(2026, 12, 31)},
        {QDate(2025, 12, 1), QDate(2025, 12, 31)},
    };
    for (const auto &p : periods) {
        q.bindValue(0, vxdb::dateValue(p.first));
        q.bindValue(1, vxdb::dateValue(p.second));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // The same date goes into both placeholders, so a row matches when FEC_DESD <= date <=
    // FEC_HAST, both ends included. A bound value with a later time of day than the stored one
    // would miss the last day.
    const char *sql = "SELECT FEC_DESD FROM NM_PERIO WHERE COD_EMPR = 1 AND COD_PARE = 1"
                      " AND FEC_DESD <= :FECDESD AND FEC_HAST >= :FECHAST";
    // An invalid periodStart means that no row may match: 15 January 2026 lies between the period
    // ending 31 December 2025 and the one starting 1 February 2026.
    struct Case { QDate date; QDate periodStart; };
    const Case cases[] = {
        {QDate(2026, 12, 1), QDate(2026, 12, 1)},   // first day
        {QDate(2026, 12, 31), QDate(2026, 12, 1)},  // last day
        {QDate(2026, 12, 26), QDate(2026, 12, 1)},
        {QDate(2026, 2, 28), QDate(2026, 2, 1)},
        {QDate(2025, 12, 31), QDate(2025, 12, 1)},
        {QDate(2026, 1, 15), QDate()},              // no period
    };
    for (const Case &c : cases) {
        QSqlQuery find(db());
        ASSERT_TRUE(find.prepare(QLatin1String(sql)));
        find.bindValue(QStringLiteral(":FECDESD"), vxdb::dateValue(c.date));
        find.bindValue(QStringLiteral(":FECHAST"), vxdb::dateValue(c.date));
        ASSERT_TRUE(find.exec()) << find.lastError().text().toStdString();
        if (!c.periodStart.isValid()) {
            EXPECT_FALSE(find.next()) << c.date.toString(Qt::ISODate).toStdString();
            continue;
        }
        ASSERT_TRUE(find.next()) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(dbtest::asDate(find.value(0)), c.periodStart);
        // The periods do not overlap, so a second row would mean that a neighbouring period was
        // let in.
        EXPECT_FALSE(find.next());
    }
    // Equality is stricter than the range above: the stored and the bound date must have the same
    // form, not just sort correctly.
    QSqlQuery equal(db());
    ASSERT_TRUE(equal.prepare(QStringLiteral("SELECT COUNT(*) FROM NM_PERIO WHERE FEC_HAST = ?")));
    equal.addBindValue(vxdb::dateValue(QDate(2026, 11, 30)));
    ASSERT_TRUE(equal.exec() && equal.next());
    EXPECT_EQ(equal.value(0).toInt(), 1);
    EXPECT_EQ(dbtest::asDate(dbtest::scalar(db(), QStringLiteral("SELECT MAX(FEC_DESD) "
                                                                 "FROM NM_PERIO"))),
              QDate(2026, 12, 1));
}

TEST_P(SchemaTest, NumbersErrorLogEntriesInTheDatabase)
{
    QSqlQuery q(db());
    // RMT_ERRO is left out of the column list, so the database has to assign it.
    ASSERT_TRUE(q.prepare(QStringLiteral(
        "INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, "
        "COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO) VALUES (?, ?, 'A', 1, 7, 'ADMIN', 'VFasquel', "
        "?, 0, ?)")));
    for (const char *text : {"primero", "segundo"}) {
        q.addBindValue(QStringLiteral("ADMIN"));
        q.addBindValue(QStringLiteral("2026-12-26 10:00:00"));
        q.addBindValue(QStringLiteral("2026-12-26 00:00:00"));
        q.addBindValue(QLatin1String(text));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    QSqlQuery read(db());
    ASSERT_TRUE(read.exec(QStringLiteral("SELECT RMT_ERRO FROM GN_DLOGE ORDER BY RMT_ERRO")));
    QList<int> numbers;
    while (read.next())
        numbers << read.value(0).toInt();
    ASSERT_EQ(numbers.size(), 2);
    // The query already sorts, so this fails only if both entries got the same number. Gaps and
    // the starting value do not matter.
    EXPECT_LT(numbers[0], numbers[1]);
}

TEST_P(SchemaTest, RefusesToCreateTheSchemaTwiceAndKeepsTheFirst)
{
    QSqlQuery q(db());
    // A marker row: had the second creation replaced the tables, the count below would no longer
    // be 1.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO GN_PROGR VALUES ('VFasquel')")));
    QString error;
    EXPECT_FALSE(vxdb::createSchema(db(), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error al crear el esquema")))
        << error.toStdString();
    // Also shows that the connection still takes statements after the failed creation.
    EXPECT_EQ(dbtest::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM GN_PROGR")).toInt(), 1);

    ASSERT_TRUE(vxdb::dropSchema(db(), &error)) << error.toStdString();
    EXPECT_TRUE(dbtest::columnsOf(db()).isEmpty());
    EXPECT_TRUE(vxdb::createSchema(db(), &error)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

// The two databases must offer the statements the same tables, columns and types.
TEST(SchemaCatalogue, IsTheSameOnSQLiteAndPostgreSQL)
{
    if (!vxtest::pgSettings().available())
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    TestDb sqlite, pg;
    QString error;
    ASSERT_TRUE(sqlite.openSqlite(QStringLiteral("catalogue"), &error)) << error.toStdString();
    ASSERT_TRUE(pg.openPostgres(QStringLiteral("catalogue"), &error)) << error.toStdString();
    ASSERT_TRUE(vxdb::createSchema(sqlite.db(), &error)) << error.toStdString();
    ASSERT_TRUE(vxdb::createSchema(pg.db(), &error)) << error.toStdString();
    // The values are lists, so this compares column order as well as names.
    EXPECT_EQ(dbtest::columnsOf(sqlite.db()), dbtest::columnsOf(pg.db()));
    const auto sqliteTypes = dbtest::typesOf(sqlite.db());
    const auto pgTypes = dbtest::typesOf(pg.db());
    // Walking the SQLite side is enough, because the comparison above already reports a table or
    // column that only one database has.
    for (auto t = sqliteTypes.begin(); t != sqliteTypes.end(); ++t)
        for (auto c = t.value().begin(); c != t.value().end(); ++c)
            EXPECT_EQ(c.value(), pgTypes.value(t.key()).value(c.key()))
                << t.key().toStdString() << "." << c.key().toStdString();
}

TEST(SchemaErrors, ExplainsAnUnsupportedOrClosedConnection)
{
    QString error;
    {
        // The block destroys both handles before removeDatabase() is called below; Qt warns about
        // a connection still in use otherwise.
        QSqlDatabase odbc = QSqlDatabase::addDatabase(QStringLiteral("QODBC"),
                                                      QStringLiteral("schema-odbc"));
        // This connection is not open either, yet the message must be about the driver, so the
        // driver has to be checked before the open state.
        EXPECT_FALSE(vxdb::createSchema(odbc, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("no es compatible"))) << error.toStdString();
        QSqlDatabase closed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("schema-closed"));
        EXPECT_FALSE(vxdb::createSchema(closed, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("no está abierta"))) << error.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema-odbc"));
    QSqlDatabase::removeDatabase(QStringLiteral("schema-closed"));
}

TEST(SchemaErrors, RejectsASchemaNameThatIsNotAPlainIdentifier)
{
    vxdb::DbTarget target;
    target.host = QStringLiteral("127.0.0.1");
    // A schema name is an identifier and cannot be bound as a parameter, so it must be refused
    // before it reaches a statement.
    target.schema = QStringLiteral("x; DROP TABLE NM_CESAN");
    QSqlDatabase db;
    QString error;
    EXPECT_FALSE(vxdb::openDatabase(target, QStringLiteral("schema-bad"), &db, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no es válido"))) << error.toStdString();
    // A refused target must leave no connection registered under the requested name.
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("schema-bad")));
}

} // namespace
