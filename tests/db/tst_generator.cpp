/*
 * Checks that the data generator is repeatable, gives the same rows on both database engines,
 * reports what it wrote and refuses bad conditions without leaving rows behind. The tests open a
 * TestDb, create the schema and then generate, in that order, because generation needs the tables.
 * Contents are compared as dumps, where firstDifference gives an empty text for equal ones. The
 * PostgreSQL comparison is skipped when no server is available.
 */
#include "dbtestutil.h"
#include "generator.h"
#include "schema.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using dbtest::TestDb;

namespace {

// Two companies of 60 contracts give 120 in all. Only the seed varies, so a difference between two
// such dumps comes from it.
vxdb::GeneratorOptions smallOptions(quint64 seed)
{
    vxdb::GeneratorOptions options;
    options.seed = seed;
    options.companies = 2;
    options.contractsPerCompany = 60;
    return options;
}

QStringList generatedSqlite(const vxdb::GeneratorOptions &options, const char *name)
{
    TestDb t;
    QString error;
    // The steps stop at the first failure and leave its text in error. A function that returns a
    // value cannot use ASSERT, so the failure is recorded here and the caller gets an empty list.
    if (!t.openSqlite(QLatin1String(name), &error) || !vxdb::createSchema(t.db(), &error)
        || !vxdb::generate(t.db(), options, &error)) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    return dbtest::dump(t.db());
}

TEST(Generator, GivesTheSameDataForTheSameSeed)
{
    const QStringList first = generatedSqlite(smallOptions(42), "same-a");
    const QStringList second = generatedSqlite(smallOptions(42), "same-b");
    // Two failed generations would both be empty and compare equal, so emptiness is ruled out
    // first.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(dbtest::firstDifference(first, second), "");
    // A generator that ignored its seed would pass the line above; this one catches it.
    EXPECT_NE(dbtest::firstDifference(first, generatedSqlite(smallOptions(43), "other")), "");
}

TEST(Generator, WritesTheSameDataOnPostgreSQLAsOnSQLite)
{
    if (!vxtest::pgSettings().available())
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    for (const bool demo : {false, true}) {
        vxdb::GeneratorOptions options = smallOptions(7);
        options.demo = demo;
        TestDb pg;
        QString error;
        ASSERT_TRUE(pg.openPostgres(QStringLiteral("gen"), &error)) << error.toStdString();
        ASSERT_TRUE(vxdb::createSchema(pg.db(), &error)) << error.toStdString();
        ASSERT_TRUE(vxdb::generate(pg.db(), options, &error)) << error.toStdString();
        const QStringList pgRows = dbtest::dump(pg.db());
        const QStringList sqliteRows = generatedSqlite(options, "gen-sqlite");
        EXPECT_EQ(dbtest::firstDifference(pgRows, sqliteRows), "") << "demo " << demo;
    }
}

TEST(Generator, ReportsTheDemoCounts)
{
    TestDb t;
    QString error;
    ASSERT_TRUE(t.openSqlite(QStringLiteral("counts"), &error));
    ASSERT_TRUE(vxdb::createSchema(t.db(), &error));
    vxdb::GeneratorOptions options;
    options.demo = true;
    vxdb::GeneratorStats stats;
    ASSERT_TRUE(vxdb::generate(t.db(), options, &error, &stats)) << error.toStdString();
    EXPECT_EQ(stats.companies, 2);
    EXPECT_EQ(stats.contracts, 26);
    EXPECT_GT(stats.rows, 1000);
    // The reported count must agree with the rows really stored.
    EXPECT_EQ(dbtest::scalar(t.db(), QStringLiteral("SELECT COUNT(*) FROM NM_CONTR")).toInt(),
              26);
}

TEST(Generator, FailsCleanlyWithoutSchemaOrOnSecondRun)
{
    TestDb t;
    QString error;
    ASSERT_TRUE(t.openSqlite(QStringLiteral("fail"), &error));
    EXPECT_FALSE(vxdb::generate(t.db(), smallOptions(1), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cree primero el esquema"))) << error.toStdString();

    ASSERT_TRUE(vxdb::createSchema(t.db(), &error));
    ASSERT_TRUE(vxdb::generate(t.db(), smallOptions(1), &error)) << error.toStdString();
    const QStringList before = dbtest::dump(t.db());
    // The same keys again violate the primary keys: the whole second run is rolled back.
    EXPECT_FALSE(vxdb::generate(t.db(), smallOptions(1), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error al insertar"))) << error.toStdString();
    EXPECT_EQ(dbtest::firstDifference(dbtest::dump(t.db()), before), "");
}

TEST(Generator, RejectsCountsOutsideItsRange)
{
    TestDb t;
    QString error;
    ASSERT_TRUE(t.openSqlite(QStringLiteral("range"), &error));
    ASSERT_TRUE(vxdb::createSchema(t.db(), &error));
    struct Case { int companies; int contracts; const char *message; };
    // The values sit just outside the limits: 0 and 1000 companies, -1 and 100001 contracts. The
    // word looked for tells which of the two counts was refused.
    const Case cases[] = {
        {0, 10, "empresas"}, {1000, 10, "empresas"}, {1, -1, "contratos"},
        {1, 100001, "contratos"},
    };
    for (const Case &c : cases) {
        vxdb::GeneratorOptions options;
        options.companies = c.companies;
        options.contractsPerCompany = c.contracts;
        EXPECT_FALSE(vxdb::generate(t.db(), options, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
    // The same database served all four cases, so a row here would mean that a refused call had
    // already written.
    EXPECT_EQ(dbtest::scalar(t.db(), QStringLiteral("SELECT COUNT(*) FROM GN_EMPRE")).toInt(), 0);
}

} // namespace
