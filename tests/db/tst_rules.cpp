/*
 * Checks generated payroll data against settlement rules written independently as SQL, and the two
 * calculations behind them directly. The GeneratedData tests share one database, filled once for
 * the suite, and only read it. Amounts and references are checked by queries that count
 * violations, so a new rule is one more table entry; periods and stored dates need loops of their
 * own. The last tests call commercialDays and settle with fixed input and need no database.
 */
#include "commercialcalendar.h"
#include "dbtestutil.h"
#include "generator.h"
#include "schema.h"
#include "settlement.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>

using dbtest::TestDb;

namespace {

// A generated database shared by the checks below: random contracts of two companies.
class GeneratedData : public testing::Test
{
protected:
    // Runs once before the first test of the fixture, because generating 800 contracts for each
    // test would be wasteful. The chain stops at the first step that fails, and that step's
    // message is kept in s_error, since SetUp is where each test learns of it.
    static void SetUpTestSuite()
    {
        s_db = new TestDb;
        QString error;
        vxdb::GeneratorOptions options;
        options.seed = 20261226;
        options.companies = 2;
        options.contractsPerCompany = 400;
        if (!s_db->openSqlite(QStringLiteral("rules"), &error)
            || !vxdb::createSchema(s_db->db(), &error)
            || !vxdb::generate(s_db->db(), options, &error))
            s_error = error;
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    // A fatal failure here keeps the test body from running, so every test of the suite reports
    // the generation error instead of misleading counts.
    void SetUp() override { ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString(); }

    static QSqlDatabase &db() { return s_db->db(); }
    static int count(const char *sql)
    {
        return dbtest::scalar(db(), QString::fromUtf8(sql)).toInt();
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite. A test that
    // changed its contents would affect those that run after it.
    static TestDb *s_db;
    static QString s_error;
};

TestDb *GeneratedData::s_db = nullptr;
QString GeneratedData::s_error;

// Each query counts the rows that break one rule; every count must be zero.
struct Rule {
    // Printed when the rule fails, so it states the rule that should hold or the defect being
    // counted.
    const char *name;
    const char *violations;
};

const Rule kAmountRules[] = {
    {"severance = base x days / 360",
     "SELECT COUNT(*) FROM NM_CESAN WHERE ABS(VAL_CESA - BAS_LIQU * DIA_TRAB / 360) > 0.5"},
    {"paid severance never above the severance",
     "SELECT COUNT(*) FROM NM_CESAN WHERE VAL_PCES > VAL_CESA OR VAL_PCES < 0"},
    {"interest = severance x days x 12% / 360, days of the settlement year",
     "SELECT COUNT(*) FROM NM_CESAN C JOIN NM_ACUMU A ON A.COD_EMPR = C.COD_EMPR AND "
     "A.COD_EMPL = C.COD_EMPL AND A.NRO_CONT = C.NRO_CONT AND A.TIP_NOMI = 'D' AND "
     "A.COD_CONC = 210 WHERE C.TIP_CESA = 'D' AND C.RMT_CESA = (SELECT MIN(RMT_CESA) FROM "
     "NM_CESAN X WHERE X.COD_EMPR = C.COD_EMPR AND X.COD_EMPL = C.COD_EMPL AND X.NRO_CONT = "
     "C.NRO_CONT AND X.TIP_CESA = 'D') AND ABS(C.VAL_INTE - C.VAL_CESA * A.NUM_DIAS * 0.12 / "
     "360) > 0.5"},
    {"interest rate 12",
     "SELECT COUNT(*) FROM NM_CESAN WHERE POR_INTE <> 12"},
    {"service bonus = base x days / 360",
     "SELECT COUNT(*) FROM NM_PRIMA WHERE TIP_PRIM = 'S' AND ABS(VAL_PRIM - BAS_LIQU * "
     "DIA_LABO / 360) > 0.5"},
    {"vacations = base x days / 720, 15 days per 360",
     "SELECT COUNT(*) FROM NM_ACUMU WHERE TIP_NOMI = 'D' AND COD_CONC = 230 AND "
     "(ABS(VAL_ACUM - VAL_TOTA * NUM_DIAS / 720) > 0.5 OR ABS(CAN_ACUM - NUM_DIAS * 15.0 / 360)"
     " > 0.001)"},
    {"transport allowance only below two minimum wages and not for integral salaries",
     "SELECT COUNT(*) FROM (SELECT COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC FROM NM_ACUMU UNION "
     "ALL SELECT COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC FROM NM_PRENO UNION ALL SELECT COD_EMPR, "
     "COD_EMPL, NRO_CONT, COD_CONC FROM NM_BASES) A JOIN NM_CONTR B USING (COD_EMPR, COD_EMPL, "
     "NRO_CONT) JOIN NM_PARAM P ON P.COD_EMPR = B.COD_EMPR WHERE A.COD_CONC = 102 AND "
     "(B.SUE_BASI >= 2 * P.SAL_MINL OR B.TIP_SALA = 'I')"},
    {"transport allowance for every eligible settled contract",
     "SELECT COUNT(*) FROM NM_CONTR B JOIN NM_PARAM P ON P.COD_EMPR = B.COD_EMPR WHERE "
     "B.SUE_BASI < 2 * P.SAL_MINL AND B.TIP_SALA <> 'I' AND EXISTS (SELECT 1 FROM NM_ACUMU A "
     "WHERE A.COD_EMPR = B.COD_EMPR AND A.COD_EMPL = B.COD_EMPL AND A.NRO_CONT = B.NRO_CONT AND "
     "A.TIP_NOMI = 'D' AND A.COD_CONC = 100) AND NOT EXISTS (SELECT 1 FROM NM_ACUMU A WHERE "
     "A.COD_EMPR = B.COD_EMPR AND A.COD_EMPL = B.COD_EMPL AND A.NRO_CONT = B.NRO_CONT AND "
     "A.TIP_NOMI = 'D' AND A.COD_CONC = 102)"},
    {"no service bonus for integral salaries",
     "SELECT COUNT(*) FROM NM_PRIMA R JOIN NM_CONTR B USING (COD_EMPR, COD_EMPL, NRO_CONT) "
     "WHERE B.TIP_SALA = 'I' AND R.TIP_PRIM = 'S'"},
    {"severance base = signed sum of the 'C' bases",
     "SELECT COUNT(*) FROM NM_CESAN C WHERE C.TIP_CESA = 'D' AND C.RMT_CESA = (SELECT "
     "MIN(RMT_CESA) FROM NM_CESAN X WHERE X.COD_EMPR = C.COD_EMPR AND X.COD_EMPL = C.COD_EMPL "
     "AND X.NRO_CONT = C.NRO_CONT AND X.TIP_CESA = 'D') AND ABS(C.BAS_LIQU - (SELECT "
     "SUM(CASE N.TIP_CONC WHEN 'I' THEN S.VAL_BASE ELSE -S.VAL_BASE END) FROM NM_BASES S JOIN "
     "NM_CONCE N ON N.COD_EMPR = S.COD_EMPR AND N.COD_CONC = S.COD_CONC WHERE S.COD_EMPR = "
     "C.COD_EMPR AND S.COD_EMPL = C.COD_EMPL AND S.NRO_CONT = C.NRO_CONT AND S.PRO_CESO = 'C' "
     "AND S.FEC_LIQU = C.FEC_CESA)) > 0.5"},
    {"the severance concept row pays what the final records pay",
     "SELECT COUNT(*) FROM NM_ACUMU A WHERE A.TIP_NOMI = 'D' AND A.COD_CONC = 200 AND "
     "ABS(A.VAL_ACUM - (SELECT SUM(VAL_PCES) FROM NM_CESAN C WHERE C.COD_EMPR = A.COD_EMPR AND "
     "C.COD_EMPL = A.COD_EMPL AND C.NRO_CONT = A.NRO_CONT AND C.TIP_CESA = 'D')) > 0.5"},
    {"record numbers within 16 bits",
     "SELECT COUNT(*) FROM NM_CESAN WHERE RMT_CESA < 1 OR RMT_CESA > 32767"},
};

TEST_F(GeneratedData, FollowsTheColombianRules)
{
    // With empty tables every violation count would be zero and the rules would pass without
    // checking anything. More than 400 final records out of 800 contracts show that there is
    // something to check.
    ASSERT_GT(count("SELECT COUNT(*) FROM NM_CESAN WHERE TIP_CESA = 'D'"), 400);
    ASSERT_GT(count("SELECT COUNT(*) FROM NM_PRIMA WHERE TIP_PRIM = 'S'"), 400);
    for (const Rule &rule : kAmountRules)
        EXPECT_EQ(count(rule.violations), 0) << rule.name;
}

// A missing parent silently drops a row from an inner join: every reference must resolve.
const Rule kReferenceRules[] = {
    {"contract without employee",
     "SELECT COUNT(*) FROM NM_CONTR B WHERE NOT EXISTS (SELECT 1 FROM BI_EMPLE A WHERE "
     "A.COD_EMPR = B.COD_EMPR AND A.COD_EMPL = B.COD_EMPL)"},
    {"contract without prototype and parameter group",
     "SELECT COUNT(*) FROM NM_CONTR B WHERE NOT EXISTS (SELECT 1 FROM NM_GPROT C JOIN NM_PARES "
     "D ON D.COD_EMPR = C.COD_EMPR AND D.COD_PARE = C.COD_PARE WHERE C.COD_EMPR = B.COD_EMPR "
     "AND C.COD_GPRO = B.COD_GPRO)"},
    {"position or leaving reason without its name",
     "SELECT COUNT(*) FROM NM_CONTR B WHERE NOT EXISTS (SELECT 1 FROM BI_CARGO C WHERE "
     "C.COD_EMPR = B.COD_EMPR AND C.COD_CARG = B.COD_CARG) OR (B.COD_MDEJ IS NOT NULL AND NOT "
     "EXISTS (SELECT 1 FROM NM_MDEJA M WHERE M.COD_EMPR = B.COD_EMPR AND M.COD_MDEJ = "
     "B.COD_MDEJ))"},
    {"movement of a concept that does not exist",
     "SELECT COUNT(*) FROM (SELECT COD_EMPR, COD_CONC FROM NM_ACUMU UNION ALL SELECT COD_EMPR, "
     "COD_CONC FROM NM_PRENO UNION ALL SELECT COD_EMPR, COD_CONC FROM NM_BASES UNION ALL "
     "SELECT COD_EMPR, COD_CONC FROM NM_DIASN UNION ALL SELECT COD_EMPR, COD_CONC FROM NM_PRIMA "
     "UNION ALL SELECT COD_EMPR, COD_CONC FROM NM_EXVAC) X WHERE NOT EXISTS (SELECT 1 FROM "
     "NM_CONCE C WHERE C.COD_EMPR = X.COD_EMPR AND C.COD_CONC = X.COD_CONC)"},
    {"parameter concept that does not exist",
     "SELECT COUNT(*) FROM NM_PARCO P JOIN NM_PADEF F ON F.COD_EMPR = P.COD_EMPR WHERE "
     "(SELECT COUNT(*) FROM NM_CONCE C WHERE C.COD_EMPR = P.COD_EMPR AND C.COD_CONC IN "
     "(P.COD_CSCG, P.COD_SALU, P.COD_PENS, P.COD_VACD, P.COD_PRI1, P.COD_PRI2, P.COD_VACR, "
     "P.COD_CESD, P.COD_INTC, P.COD_SUEL, P.COD_TRAN, P.COD_CESA, P.COD_INDE, P.COD_CON1, "
     "P.COD_CON2, P.COD_CON3, F.COD_BOXI, F.COD_BONI)) <> 18"},
    {"affiliation whose entity is missing",
     "SELECT COUNT(*) FROM NM_CUENT B WHERE NOT EXISTS (SELECT 1 FROM NM_ENTID A WHERE "
     "A.COD_EMPR = B.COD_EMPR AND A.TIP_ENTI = B.TIP_ENTI AND A.COD_ENTI = B.COD_ENTI AND "
     "A.COD_SUCU = CASE WHEN B.TIP_ENTI = 'BAN' THEN B.COD_SUCU ELSE 0 END)"},
    {"more than one candidate row where only the first is read",
     "SELECT COUNT(*) FROM (SELECT COD_EMPL FROM NM_CUENT WHERE TIP_ENTI <> 'BAN' OR COD_SUCU "
     "<> 0 GROUP BY COD_EMPR, COD_EMPL, NRO_CONT, TIP_ENTI HAVING COUNT(*) > 1 UNION ALL "
     "SELECT COD_EMPL FROM NM_EXVAC GROUP BY COD_EMPR, COD_EMPL, NRO_CONT, FEC_PAGO HAVING "
     "COUNT(*) > 1 UNION ALL SELECT COD_EMPL FROM NM_BASES WHERE COD_CONC IN (131, 133) GROUP "
     "BY COD_EMPR, COD_EMPL, NRO_CONT, PRO_CESO, FEC_LIQU HAVING COUNT(*) > 1) X"},
    {"severance records of two register types in one contract",
     "SELECT COUNT(*) FROM (SELECT COD_EMPL FROM NM_CESAN GROUP BY COD_EMPR, COD_EMPL, "
     "NRO_CONT HAVING COUNT(DISTINCT TIP_REGI) > 1) X"},
    {"run precondition: severance and interest concepts, salary and transport set",
     "SELECT COUNT(*) FROM NM_PARCO WHERE COALESCE(COD_CESA, 0) = 0 OR COALESCE(COD_INTC, 0) = "
     "0 OR COD_SUEL IS NULL OR COD_TRAN IS NULL"},
    {"null amounts in concept rows",
     "SELECT COUNT(*) FROM (SELECT NUM_DIAS, VAL_TOTA, VAL_ACUM, CAN_ACUM FROM NM_ACUMU UNION "
     "ALL SELECT NUM_DIAS, VAL_TOTA, VAL_ACUM, CAN_ACUM FROM NM_PRENO) X WHERE NUM_DIAS IS "
     "NULL OR VAL_TOTA IS NULL OR VAL_ACUM IS NULL OR CAN_ACUM IS NULL"},
};

// References are matched by company as well as by code, because the same code can exist in both
// companies. The parameter entry expects 18 concepts for 18 settings, so an unknown code, a NULL
// or two settings sharing one code all break it. Affiliations of type 'BAN' match on their own
// COD_SUCU and the others on 0. The later entries are not about parents: they cover single
// candidate rows, one register type per contract, codes a run needs and null amounts.
TEST_F(GeneratedData, KeepsEveryReferenceResolvable)
{
    for (const Rule &rule : kReferenceRules)
        EXPECT_EQ(count(rule.violations), 0) << rule.name;
}

// Every date of the years around the settlement date falls in exactly one period of
// each parameter group.
TEST_F(GeneratedData, CoversTheYearsAroundTheSettlementDateWithPeriods)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COD_EMPR, COD_PARE, FEC_DESD, FEC_HAST "
                                      "FROM NM_PERIO")));
    // The key is company and parameter group; the value holds the first and last day of each
    // period of that group.
    QMap<QPair<int, int>, QList<QPair<QDate, QDate>>> periods;
    while (q.next())
        periods[{q.value(0).toInt(), q.value(1).toInt()}]
            << qMakePair(dbtest::asDate(q.value(2)), dbtest::asDate(q.value(3)));
    // A group without periods would have no key, and the loop below would pass over it unnoticed;
    // the fixed number of keys prevents that.
    ASSERT_EQ(periods.size(), 4);
    for (auto it = periods.begin(); it != periods.end(); ++it) {
        for (QDate day(2025, 1, 1); day <= QDate(2027, 12, 31); day = day.addDays(1)) {
            const auto matches = std::count_if(it.value().begin(), it.value().end(),
                                               [&](const QPair<QDate, QDate> &p) {
                                                   // Both ends belong to the period. If one period
                                                   // ended on the day the next one starts, that day
                                                   // would count 2; a day left between them would count
                                                   // 0.
                                                   return p.first <= day && day <= p.second;
                                               });
            // Stops at the first bad day, since a gap of a month would otherwise be reported some
            // thirty times.
            ASSERT_EQ(matches, 1) << day.toString(Qt::ISODate).toStdString();
        }
    }
}

// On SQLite every stored date must have the one text form that comparisons rely on.
TEST_F(GeneratedData, StoresEveryDateInTheCanonicalForm)
{
    const auto types = dbtest::typesOf(db());
    int checked = 0;
    for (auto t = types.begin(); t != types.end(); ++t) {
        for (auto c = t.value().begin(); c != t.value().end(); ++c) {
            if (c.value() != QLatin1String("timestamp"))
                continue;
            // Text compares in date order only while every part is zero-padded and in the same
            // place: '2026-9-01 00:00:00' would sort after '2026-12-01 00:00:00'. SQLite lets a
            // column hold values of any type, so the storage type is checked as well as the
            // 19-character form.
            const QString sql = QStringLiteral(
                "SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL AND (typeof(%2) <> 'text' OR %2 "
                "NOT GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:"
                "[0-5][0-9]' OR LENGTH(%2) <> 19)").arg(t.key(), c.key());
            EXPECT_EQ(dbtest::scalar(db(), sql).toInt(), 0) << t.key().toStdString() << "."
                                                            << c.key().toStdString();
            ++checked;
        }
    }
    // If the type lookup returned no timestamp columns, the loops would check nothing and pass.
    EXPECT_GE(checked, 40);
}

// The rows fit one way of counting: 30-day months from the first date to the day after the last,
// with a first day of 31 taken as 30. For 28 February 2021 alone, the day after is 1 March, so 30
// + 1 - 28 = 3. From 1 to 28 February 2020 the day after is the 29th, so 29 - 1 = 28. When the
// first date and the day after both end a February, a year apart, the count is 360. Reversed dates
// are not clamped: 6 - 10 = -4.
TEST(CommercialCalendar, CountsBothEndsInThirtyDayMonths)
{
    struct Case { QDate from; QDate to; int days; };
    const Case cases[] = {
        {QDate(2021, 4, 1), QDate(2021, 4, 30), 30},
        {QDate(2021, 1, 1), QDate(2021, 1, 31), 30},
        {QDate(2021, 1, 30), QDate(2021, 1, 31), 1},
        {QDate(2021, 1, 31), QDate(2021, 2, 28), 31},
        {QDate(2021, 1, 31), QDate(2021, 3, 31), 61},
        {QDate(2020, 12, 15), QDate(2021, 1, 14), 30},
        {QDate(2021, 1, 1), QDate(2021, 12, 31), 360},
        {QDate(2020, 3, 1), QDate(2021, 2, 28), 360},
        {QDate(2020, 2, 1), QDate(2020, 2, 29), 30},
        {QDate(2020, 2, 1), QDate(2020, 2, 28), 28},
        {QDate(2021, 2, 16), QDate(2021, 2, 28), 15},
        {QDate(2021, 2, 28), QDate(2021, 2, 28), 3},
        {QDate(2021, 2, 28), QDate(2021, 3, 31), 33},
        {QDate(2020, 2, 29), QDate(2021, 2, 27), 360},
        {QDate(2019, 2, 28), QDate(2020, 2, 28), 360},
        {QDate(2021, 3, 5), QDate(2021, 3, 5), 1},
        {QDate(2021, 3, 10), QDate(2021, 3, 5), -4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vxdb::commercialDays(c.from, c.to), c.days)
            << c.from.toString(Qt::ISODate).toStdString() << " "
            << c.to.toString(Qt::ISODate).toStdString();
}

// Two minimum wages are 2,847,000. A salary of exactly that gets no allowance, one of 2,846,999
// does, and type 'I' gets none even at a single minimum wage.
TEST(Settlement, GrantsTransportOnlyStrictlyBelowTwoMinimumWages)
{
    const double minimum = 1423500, transport = 200000;
    struct Case { double salary; const char *salaryType; bool eligible; };
    const Case cases[] = {
        {2 * minimum, "F", false}, {2 * minimum - 1, "F", true}, {minimum, "F", true},
        {minimum, "I", false}, {minimum, "V", true},
    };
    for (const Case &c : cases) {
        vxdb::ContractProfile profile;
        profile.salary = c.salary;
        profile.salaryType = QLatin1String(c.salaryType);
        profile.hired = QDate(2024, 3, 1);
        profile.left = QDate(2026, 12, 15);
        const vxdb::SettlementFigures f = vxdb::settle(profile, QDate(2026, 12, 26), minimum,
                                                       transport);
        EXPECT_EQ(f.transportEligible, c.eligible) << c.salary << c.salaryType;
        // Eligibility must also reach the base: a salary of 1,423,500 gives 1,623,500 with type
        // 'F' but stays at 1,423,500 with type 'I'.
        EXPECT_DOUBLE_EQ(f.base, c.salary + (c.eligible ? transport : 0));
    }
}

// The salary is below 2,847,000, so the base is 1,800,000 + 200,000 = 2,000,000. Interest is
// 2,000,000 x 360 x 0.12 / 360 = 240,000, and the bonus takes 180 days: 2,000,000 x 180 / 360.
// Vacations leave the transport allowance out: 1,800,000 x 360 / 720 = 900,000, for 360 x 15 / 360
// = 15 days. Although the contract began in 2020, the last record covers only the 360 days of the
// settlement year.
TEST(Settlement, SettlesAWholeYearToOneMonthOfBase)
{
    vxdb::ContractProfile profile;
    profile.salary = 1800000;
    profile.hired = QDate(2020, 1, 1);
    profile.left = QDate(2026, 12, 31);
    const vxdb::SettlementFigures f = vxdb::settle(profile, QDate(2026, 12, 31), 1423500, 200000);
    // Calling last() on an empty list is not allowed, so the test ends here if there are no
    // records.
    ASSERT_FALSE(f.records.isEmpty());
    const vxdb::SeveranceRecord &last = f.records.last();
    EXPECT_EQ(last.kind, QStringLiteral("D"));
    EXPECT_DOUBLE_EQ(last.period.days, 360);
    EXPECT_DOUBLE_EQ(last.severance, 2000000);        // one month of base
    EXPECT_DOUBLE_EQ(last.interest, 240000);          // 12% of it
    EXPECT_DOUBLE_EQ(f.bonus, 1000000);               // half a year of base
    EXPECT_DOUBLE_EQ(f.vacationAmount, 900000);       // 15 days of salary
    EXPECT_DOUBLE_EQ(f.vacationQuantity, 15);
}

} // namespace
