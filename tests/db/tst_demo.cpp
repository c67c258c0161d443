/*
 * Checks that the built demo database has data for each listed case of the report and that it
 * equals what the generator produces. The cases are a table of count queries, each with the
 * smallest count that will do, and one loop runs them through dbtest::scalar. Many of them share a
 * subselect for the contracts with final settlement rows, put in where their text says %L. The
 * fixture opens the file anew for each test, and the tests only read it.
 */
#include "dbtestutil.h"
#include "generator.h"
#include "schema.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

using dbtest::TestDb;

namespace {

QString demoPath() { return vxtest::binaryDir() + QStringLiteral("/data/vorbax-demo.sqlite"); }

// Contracts whose final settlement the run lists: a 'D' concept row joined to its concept.
const char *const kListed =
    "(SELECT COD_EMPR, COD_EMPL, NRO_CONT FROM NM_ACUMU A WHERE TIP_NOMI = 'D' AND EXISTS "
    "(SELECT 1 FROM NM_CONCE C WHERE C.COD_EMPR = A.COD_EMPR AND C.COD_CONC = A.COD_CONC) "
    "UNION SELECT COD_EMPR, COD_EMPL, NRO_CONT FROM NM_PRENO P WHERE TIP_NOMI = 'D' AND EXISTS "
    "(SELECT 1 FROM NM_CONCE C WHERE C.COD_EMPR = P.COD_EMPR AND C.COD_CONC = P.COD_CONC))";

// To add a case, write a query that returns one number and give the least value that proves the
// case. COUNT(*) serves when one kind of row is enough; COUNT(DISTINCT ...) serves when several
// kinds must all occur: with TIP_CONT limited to five letters, a count of 5 means that every one
// of them is there.
struct Road {
    const char *name;
    // The subselect brings its own parentheses, so the text must follow it with an alias, as in
    // FROM %L L. Its UNION drops duplicates: a contract with ten concept rows, or with rows in
    // both NM_ACUMU and NM_PRENO, is one row, so a join to it does not multiply the counts.
    const char *sql;  // counts the rows that show the road; %L is the listed contracts
    // This is a lower bound, so more rows of the same kind do not break the test. For ROT_TURN
    // values other than S it is 3, and a null can be one of them: COUNT(DISTINCT) passes over
    // nulls, but COALESCE first turns them into a text that counts.
    int atLeast;
};

// One query per road of the report that the demo database has to offer.
const Road kRoads[] = {
    {"two companies, codes 1 and 2",
     "SELECT COUNT(*) FROM GN_EMPRE WHERE COD_EMPR IN (1, 2) AND BMP_REPO IS NOT NULL", 2},
    {"rot_turn S, listed",
     "SELECT COUNT(*) FROM NM_CONTR B JOIN %L L USING (COD_EMPR, COD_EMPL, NRO_CONT) "
     "WHERE B.ROT_TURN = 'S'", 2},
    {"rot_turn other than S (N, empty, lower case, null), listed",
     "SELECT COUNT(DISTINCT COALESCE(B.ROT_TURN, 'null')) FROM NM_CONTR B JOIN %L L "
     "USING (COD_EMPR, COD_EMPL, NRO_CONT) WHERE B.ROT_TURN IS NULL OR B.ROT_TURN <> 'S'", 3},
    {"contract types F, I, S and others",
     "SELECT COUNT(DISTINCT TIP_CONT) FROM NM_CONTR WHERE TIP_CONT IN ('F', 'I', 'S', 'C', 'P')",
     5},
    {"integral salary, listed",
     "SELECT COUNT(*) FROM NM_CONTR B JOIN %L L USING (COD_EMPR, COD_EMPL, NRO_CONT) "
     "WHERE B.TIP_SALA = 'I'", 1},
    {"salary exactly twice the minimum wage (no transport)",
     "SELECT COUNT(*) FROM NM_CONTR B JOIN NM_PARAM P ON P.COD_EMPR = B.COD_EMPR "
     "WHERE B.SUE_BASI = 2 * P.SAL_MINL AND NOT EXISTS (SELECT 1 FROM NM_ACUMU A "
     "WHERE A.COD_EMPR = B.COD_EMPR AND A.COD_EMPL = B.COD_EMPL AND A.NRO_CONT = B.NRO_CONT "
     "AND A.COD_CONC = 102)", 1},
    {"salary below twice the minimum wage with transport",
     "SELECT COUNT(DISTINCT B.NRO_CONT) FROM NM_CONTR B JOIN NM_PARAM P ON P.COD_EMPR = "
     "B.COD_EMPR JOIN NM_BASES S ON S.COD_EMPR = B.COD_EMPR AND S.COD_EMPL = B.COD_EMPL AND "
     "S.NRO_CONT = B.NRO_CONT AND S.PRO_CESO = 'C' AND S.COD_CONC = 102 "
     "WHERE B.SUE_BASI < 2 * P.SAL_MINL", 5},
    {"salary one peso below twice the minimum wage",
     "SELECT COUNT(*) FROM NM_CONTR B JOIN NM_PARAM P ON P.COD_EMPR = B.COD_EMPR "
     "WHERE B.SUE_BASI = 2 * P.SAL_MINL - 1", 1},
    {"contract without concept rows (not listed)",
     "SELECT COUNT(*) FROM NM_CONTR B WHERE NOT EXISTS (SELECT 1 FROM %L L WHERE "
     "L.COD_EMPR = B.COD_EMPR AND L.COD_EMPL = B.COD_EMPL AND L.NRO_CONT = B.NRO_CONT)", 2},
    {"listed contract without a final settlement record",
     "SELECT COUNT(*) FROM %L L WHERE NOT EXISTS (SELECT 1 FROM NM_CESAN C WHERE "
     "C.COD_EMPR = L.COD_EMPR AND C.COD_EMPL = L.COD_EMPL AND C.NRO_CONT = L.NRO_CONT AND "
     "C.TIP_CESA = 'D' AND C.FEC_CESA = '2026-12-26 00:00:00')", 1},
    {"contract with two final settlement records",
     "SELECT COUNT(*) FROM (SELECT COD_EMPL FROM NM_CESAN WHERE TIP_CESA = 'D' AND "
     "FEC_CESA = '2026-12-26 00:00:00' GROUP BY COD_EMPR, COD_EMPL, NRO_CONT "
     "HAVING COUNT(*) = 2) X", 1},
    {"concepts of type I, E and another in the run's rows",
     "SELECT COUNT(DISTINCT CASE WHEN C.TIP_CONC IN ('I', 'E') THEN C.TIP_CONC ELSE 'other' "
     "END) FROM NM_ACUMU A JOIN NM_CONCE C ON C.COD_EMPR = A.COD_EMPR AND C.COD_CONC = "
     "A.COD_CONC WHERE A.TIP_NOMI = 'D'", 3},
    {"health and pension affiliations with their entity",
     "SELECT COUNT(DISTINCT B.TIP_ENTI) FROM NM_CUENT B JOIN NM_ENTID A ON A.COD_EMPR = "
     "B.COD_EMPR AND A.TIP_ENTI = B.TIP_ENTI AND A.COD_ENTI = B.COD_ENTI AND A.COD_SUCU = 0 "
     "WHERE B.TIP_ENTI IN ('EPS', 'AFP')", 2},
    {"listed contract without health or pension affiliation",
     "SELECT COUNT(*) FROM %L L WHERE NOT EXISTS (SELECT 1 FROM NM_CUENT B WHERE "
     "B.COD_EMPR = L.COD_EMPR AND B.COD_EMPL = L.COD_EMPL AND B.NRO_CONT = L.NRO_CONT AND "
     "B.TIP_ENTI IN ('EPS', 'AFP'))", 1},
    {"bank accounts at several banks",
     "SELECT COUNT(DISTINCT C.COD_ENTI) FROM NM_CUENT C JOIN NM_ENTID E ON E.COD_EMPR = "
     "C.COD_EMPR AND E.TIP_ENTI = C.TIP_ENTI AND E.COD_ENTI = C.COD_ENTI AND E.COD_SUCU = "
     "C.COD_SUCU WHERE C.TIP_ENTI = 'BAN' AND C.COD_SUCU <> 0", 4},
    {"contract with two bank accounts, one of them hidden (branch 0)",
     "SELECT COUNT(*) FROM (SELECT COD_EMPL FROM NM_CUENT WHERE TIP_ENTI = 'BAN' GROUP BY "
     "COD_EMPR, COD_EMPL, NRO_CONT HAVING COUNT(*) = 2 AND SUM(CASE WHEN COD_SUCU = 0 THEN 1 "
     "ELSE 0 END) = 1) X", 1},
    {"advances: an earlier record of the same register type",
     "SELECT COUNT(*) FROM NM_CESAN P JOIN NM_CESAN D ON D.COD_EMPR = P.COD_EMPR AND "
     "D.COD_EMPL = P.COD_EMPL AND D.NRO_CONT = P.NRO_CONT AND D.TIP_CESA = 'D' AND "
     "D.TIP_REGI = P.TIP_REGI AND D.RMT_CESA > P.RMT_CESA WHERE P.TIP_CESA = 'P'", 2},
    {"contract number with a single quote, listed",
     "SELECT COUNT(*) FROM %L L WHERE L.NRO_CONT LIKE '%''%'", 1},
    {"leaving dates in December 2026 up to the settlement date",
     "SELECT COUNT(*) FROM NM_CONTR WHERE FEC_DEJA >= '2026-12-01 00:00:00' AND "
     "FEC_DEJA <= '2026-12-26 00:00:00'", 24},
    {"one employee with two contracts, both listed",
     "SELECT COUNT(*) FROM (SELECT COD_EMPL FROM %L L GROUP BY COD_EMPR, COD_EMPL "
     "HAVING COUNT(*) = 2) X", 1},
    {"final settlement rows still in the pre-payroll",
     "SELECT COUNT(DISTINCT NRO_CONT) FROM NM_PRENO WHERE TIP_NOMI = 'D'", 2},
    {"year-end bonus records, upper and lower case kind",
     "SELECT COUNT(DISTINCT TIP_PRIM) FROM NM_PRIMA WHERE UPPER(TIP_PRIM) = 'E'", 2},
    {"vacation bonus records",
     "SELECT COUNT(*) FROM NM_EXVAC", 2},
    {"indemnity, indemnity bonus and retirement bonus rows",
     "SELECT COUNT(DISTINCT A.COD_CONC) FROM NM_ACUMU A JOIN NM_PARCO P ON P.COD_EMPR = "
     "A.COD_EMPR JOIN NM_PADEF F ON F.COD_EMPR = A.COD_EMPR WHERE A.TIP_NOMI = 'D' AND "
     "A.COD_CONC IN (P.COD_INDE, F.COD_BOXI, F.COD_BONI)", 3},
    {"a 13-digit employee code",
     "SELECT COUNT(*) FROM BI_EMPLE WHERE COD_EMPL >= 1000000000000", 1},
    {"every severance regime",
     "SELECT COUNT(DISTINCT REG_CESA) FROM NM_CONTR", 6},
    {"document types C, E and T",
     "SELECT COUNT(DISTINCT TIP_DOCU) FROM BI_EMPLE", 3},
    {"salary types F, I and V",
     "SELECT COUNT(DISTINCT TIP_SALA) FROM NM_CONTR", 3},
    {"vacation records with two periods",
     "SELECT COUNT(*) FROM (SELECT COD_EMPL FROM NM_VACAC GROUP BY COD_EMPR, COD_EMPL, "
     "NRO_CONT, FEC_PAGO HAVING COUNT(*) = 2) X", 1},
    {"days not worked and a negative-days concept in the payroll history",
     "SELECT COUNT(*) FROM NM_DIASN D JOIN NM_ACUMU A ON A.COD_EMPR = D.COD_EMPR AND "
     "A.COD_EMPL = D.COD_EMPL AND A.NRO_CONT = D.NRO_CONT AND A.COD_CONC = 540", 1},
    {"a tax benefit",
     "SELECT COUNT(*) FROM NM_FOPEV WHERE RET_DIFE > 0", 1},
    {"other salary concepts 131 and 133 in the severance base",
     "SELECT COUNT(DISTINCT COD_CONC) FROM NM_BASES WHERE PRO_CESO = 'C' AND COD_CONC IN "
     "(131, 133)", 2},
    {"a deduction-type concept inside a base",
     "SELECT COUNT(*) FROM NM_BASES S JOIN NM_CONCE C ON C.COD_EMPR = S.COD_EMPR AND "
     "C.COD_CONC = S.COD_CONC WHERE C.TIP_CONC = 'E'", 1},
    {"an active contract without leaving date",
     "SELECT COUNT(*) FROM NM_CONTR WHERE FEC_DEJA IS NULL", 1},
    {"the closing text of both companies",
     "SELECT COUNT(*) FROM GN_TEXPR WHERE COD_PROG = 'VFasquel' AND SEC_CUEN = 1", 2},
};

// Every test gets a new fixture object with its own connection. For a plain file TestDb keeps no
// schema name, so its destructor closes the connection and leaves the file in place.
class DemoDatabase : public testing::Test
{
protected:
    void SetUp() override
    {
        // Opening a missing SQLite file usually creates an empty one, and the queries would then
        // fail on missing tables. This check gives the real reason instead; after a fatal failure
        // in SetUp, googletest does not run the test body.
        ASSERT_TRUE(QFile::exists(demoPath())) << "build the target vx_demo_db first";
        QString error;
        ASSERT_TRUE(m_db.openSqliteFile(demoPath(), &error)) << error.toStdString();
    }
    TestDb m_db;
};

TEST_F(DemoDatabase, OffersEveryRoadOfTheReport)
{
    for (const Road &road : kRoads) {
        // A plain replace touches only %L and leaves other percent signs alone, such as those in
        // LIKE '%''%', which finds contract numbers with a single quote.
        const QString sql = QString::fromUtf8(road.sql).replace(QStringLiteral("%L"),
                                                                 QLatin1String(kListed));
        const QVariant count = dbtest::scalar(m_db.db(), sql);
        // A COUNT query gives a row even when nothing matches, so an invalid value means that the
        // SQL itself failed, for example on a renamed column. That ends the test, while a count
        // that is too low is reported and the loop goes on to the next road.
        ASSERT_TRUE(count.isValid()) << road.name;
        EXPECT_GE(count.toInt(), road.atLeast) << road.name;
    }
}

TEST_F(DemoDatabase, ListsTheContractsThatHaveConceptRows)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(kListed)
                        + QStringLiteral(" X");
    // The two totals are exact and belong together: 26 contracts less the 2 without concept rows,
    // which one of the roads also asks for, leave 24 listed. A contract added to the demo data
    // means changing the numbers here.
    EXPECT_EQ(dbtest::scalar(m_db.db(), sql).toInt(), 24);
    EXPECT_EQ(dbtest::scalar(m_db.db(), QStringLiteral("SELECT COUNT(*) FROM NM_CONTR")).toInt(),
              26);
}

// The file the build ships is what the generator makes today.
TEST_F(DemoDatabase, IsUpToDateWithTheGenerator)
{
    TestDb fresh;
    QString error;
    ASSERT_TRUE(fresh.openSqlite(QStringLiteral("demo-fresh"), &error));
    // The tables have to exist before generate fills them. Both calls work on the scratch file, so
    // the built one is not touched.
    ASSERT_TRUE(vxdb::createSchema(fresh.db(), &error));
    vxdb::GeneratorOptions options;
    // The comparison needs the demo data set; the other options keep their defaults.
    options.demo = true;
    ASSERT_TRUE(vxdb::generate(fresh.db(), options, &error)) << error.toStdString();
    // An empty text means equal dumps. This holds only while the generator gives the same values
    // on every run, so neither the clock nor unseeded random numbers may reach the data. On a
    // difference the message shows the fresh line first and the built one second; the order of
    // insertion does not matter, since dump sorts its lines.
    EXPECT_EQ(dbtest::firstDifference(dbtest::dump(fresh.db()), dbtest::dump(m_db.db())), "");
}

} // namespace
