// "PNmDiasTrabajados": days worked on the commercial calendar and the contract's absences.
#include "commercialcalendar.h"
#include "scratchdatabase.h"

#include <gtest/gtest.h>

namespace {

// Text that is not an ISO date gives an invalid QDate rather than an error, so a typing slip in a
// case shows up only as a wrong result.
QDate d(const char *iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

TEST(CommercialCalendar, CountsThirtyDayMonthsBothEndsIncluded)
{
    struct Case { const char *from, *to; int days; };
    // The expected values agree with counting 30-day months from the first date to the day after
    // the last. From 16 January to 15 March that is 16 January to 16 March, two months, 60. From
    // 29 February 2024 to 27 February 2025 the day after is the 28th, again the end of a February,
    // so twelve whole months, 360. A range that ends the day before it starts gives 0.
    const Case cases[] = {
        {"2026-01-01", "2026-01-31", 30},
        {"2026-01-01", "2026-12-31", 360},
        {"2026-03-01", "2027-02-28", 360},
        {"2026-02-01", "2026-02-28", 30},
        {"2024-02-01", "2024-02-29", 30},
        {"2024-02-01", "2024-02-28", 28},  // not the last day in a leap year
        {"2026-01-31", "2026-01-31", 1},
        {"2026-01-30", "2026-01-31", 1},   // the 31st is the 30th
        {"2026-01-15", "2026-01-15", 1},
        {"2026-01-16", "2026-03-15", 60},
        {"2024-02-29", "2025-02-27", 360}, // a year from the end of a February
        {"2026-05-10", "2026-05-09", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommercialCalendar::daysBetween(d(c.from), d(c.to)), c.days)
            << c.from << " .. " << c.to;
    // The first range is cut to the second before counting: 20 December to 5 January leaves 1 to 5
    // January, 5 days.
    EXPECT_EQ(CommercialCalendar::overlap(d("2025-12-20"), d("2026-01-05"), d("2026-01-01"),
                                          d("2026-06-30")), 5);
    // Ranges that do not meet give 0, not a negative count.
    EXPECT_EQ(CommercialCalendar::overlap(d("2026-07-01"), d("2026-07-05"), d("2026-01-01"),
                                          d("2026-06-30")), 0);
}

// Runs each test once per backend against a fresh absence table, calling the server function by
// name as a client would.
class DiasTrabajados : public ::testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    void SetUp() override
    {
        if (!ScratchDatabase::backendAvailable(GetParam()))
            GTEST_SKIP() << "PostgreSQL not started (scripts/with-postgres.sh)";
        db = std::make_unique<ScratchDatabase>(GetParam());
        db->exec("CREATE TABLE NM_DIASN (COD_EMPR SMALLINT, RMT_DIAS INTEGER, COD_EMPL DOUBLE "
                 "PRECISION, NRO_CONT VARCHAR(12), COD_CONC SMALLINT, FEC_DESD TIMESTAMP, "
                 "FEC_HAST TIMESTAMP, NUM_DIAS DOUBLE PRECISION)");
        // The last column is the stored number of days. It can differ from the dates: the third
        // row spans two days but stores 1.5, and 1.5 is what the totals below expect. The second
        // row stores 17, of which 5 count once it is cut at 1 January. The last three rows differ
        // in contract, employee or company, so a missing filter on one of these would change the
        // C001 totals.
        const char *rows[] = {
            "1, 1, 1001, 'C001', 540, '2026-03-02 00:00:00', '2026-03-06 00:00:00', 5",
            // Starts before the hire date: only its days inside the span count.
            "1, 2, 1001, 'C001', 540, '2025-12-20 00:00:00', '2026-01-05 00:00:00', 17",
            "1, 3, 1001, 'C001', 541, '2026-11-02 00:00:00', '2026-11-03 00:00:00', 1.5",
            "1, 4, 1001, 'C001', 540, '2026-12-28 00:00:00', '2026-12-30 00:00:00', 3",
            "1, 5, 1001, 'C002', 540, '2026-04-01 00:00:00', '2026-04-10 00:00:00', 10",
            "1, 6, 1002, 'C001', 540, '2026-04-01 00:00:00', '2026-04-10 00:00:00', 10",
            "2, 7, 1001, 'C001', 540, '2026-04-01 00:00:00', '2026-04-10 00:00:00', 10",
        };
        for (const char *r : rows)
            db->exec(QStringLiteral("INSERT INTO NM_DIASN VALUES (%1)").arg(QLatin1String(r)));
        server = db->server();
    }

    // Returns 0 on success, with the days worked in results[0] and the days not worked in
    // results[1]. On refusal it returns another value and fills message.
    int call(const QVariantList &params, QVariantList &results, QString &message)
    {
        return server->ExecRemoteFunction("PNmDiasTrabajados", params, results, message);
    }

    // Members are destroyed in reverse order, so server goes before the database it was obtained
    // from. Keep db declared first.
    std::unique_ptr<ScratchDatabase> db;
    std::unique_ptr<TSqlAppServer> server;
};

// Midnight local time of the given day, as a QDateTime inside the variant.
QVariant dt(const char *iso) { return d(iso).startOfDay(); }

TEST_P(DiasTrabajados, CountsTheSpanAndTheAbsencesInIt)
{
    // A null that still has the date-time type, unlike the typeless QVariant() used in other
    // cases. Both must count as no leaving date.
    const QVariant nullDate = QVariant(QMetaType(QMetaType::QDateTime));
    struct Case {
        QVariant settlement, hire, leaving;
        QString contract;
        double worked, notWorked;
    };
    // Worked through: 1 January to 30 June is 6 x 30 = 180, and to 26 December 11 x 30 + 26 = 356.
    // The absence of 28 to 30 December lies outside that span, but with a settlement on the 29th
    // it is cut to 2 days, giving 13.5 in total. The numbers 46382 and 46023 are 359 days apart,
    // like 26 December and 1 January. A hire date after the leaving date makes the span empty, so
    // both results are 0.
    const Case cases[] = {
        // Days worked are the span's commercial days less the days not worked.
        // Leaving before the settlement: the span ends at the leaving date.
        {dt("2026-12-26"), dt("2026-01-01"), dt("2026-06-30"), "C001", 180 - 10, 5 + 5},
        // No leaving date, or one after the settlement: the settlement date ends it.
        {dt("2026-12-26"), dt("2026-01-01"), nullDate, "C001", 356 - 11.5, 5 + 5 + 1.5},
        {dt("2026-12-26"), dt("2026-01-01"), dt("2027-01-15"), "C001", 356 - 11.5, 11.5},
        {dt("2026-12-29"), dt("2026-01-01"), QVariant(), "C001", 359 - 13.5, 5 + 5 + 1.5 + 2},
        // The zero date is no leaving date; platform date numbers are dates too.
        {46382.0, 46023.0, 0.0, "C001", 356 - 11.5, 11.5},
        {dt("2026-12-26"), dt("2026-01-01"), dt("2026-06-30"), "C002", 180 - 10, 10},
        {dt("2026-12-26"), dt("2026-08-01"), dt("2026-06-30"), "C001", 0, 0},
        {dt("2026-12-26"), dt("2026-01-01"), dt("2026-06-30"), "C009", 180, 0},
        // Absences over the whole span: no day worked, never fewer than none.
        {dt("2026-04-10"), dt("2026-04-01"), QVariant(), "C002", 0, 10},
    };
    for (const Case &c : cases) {
        QVariantList results;
        QString message;
        // The order is positional: settlement date, a statement text, hire date, leaving date,
        // company, employee, contract.
        const QVariantList params{c.settlement, "SELECT * FROM BI_EMPLE", c.hire, c.leaving,
                                  1, 1001.0, c.contract};
        ASSERT_EQ(call(params, results, message), 0) << message.toStdString();
        ASSERT_EQ(results.size(), 2);
        // Exact comparison of doubles works here because whole and half days have exact binary
        // values.
        EXPECT_EQ(results[0].toDouble(), c.worked) << c.hire.toString().toStdString();
        EXPECT_EQ(results[1].toDouble(), c.notWorked) << c.hire.toString().toStdString();
    }
}

TEST_P(DiasTrabajados, NeverRunsTheStatementItReceives)
{
    QVariantList results;
    QString message;
    ASSERT_EQ(call({dt("2026-12-26"), "DROP TABLE NM_DIASN", dt("2026-01-01"), QVariant(), 1,
                    1001.0, "C001"}, results, message), 0) << message.toStdString();
    // All 7 rows from SetUp are still there. Had the DROP been executed, this count would have no
    // table to read.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM NM_DIASN").toInt(), 7);
}

TEST_P(DiasTrabajados, RefusesBadInput)
{
    // In order: no values at all, the contract missing, a null settlement date, a null hire date,
    // and a company that is not a number. The null leaving date is valid, so it is not what gets
    // these calls refused.
    const QVariantList bad[] = {
        {},
        {dt("2026-12-26"), "", dt("2026-01-01"), QVariant(), 1, 1001.0},
        {QVariant(), "", dt("2026-01-01"), QVariant(), 1, 1001.0, "C001"},
        {dt("2026-12-26"), "", QVariant(), QVariant(), 1, 1001.0, "C001"},
        {dt("2026-12-26"), "", dt("2026-01-01"), QVariant(), "uno", 1001.0, "C001"},
    };
    for (const QVariantList &params : bad) {
        // Filled beforehand, so that the check for an empty list shows the failing call clears old
        // results.
        QVariantList results{1, 2};
        QString message;
        EXPECT_NE(call(params, results, message), 0);
        EXPECT_FALSE(message.isEmpty());
        EXPECT_TRUE(results.isEmpty());
    }
    QVariantList results;
    QString message;
    // An unknown function name is refused through the return value and a message that names it,
    // not by an exception.
    EXPECT_NE(server->ExecRemoteFunction("PNoExiste", {}, results, message), 0);
    EXPECT_TRUE(message.contains("PNoExiste"));
}

INSTANTIATE_TEST_SUITE_P(Backends, DiasTrabajados,
                         ::testing::Values(ScratchDatabase::Sqlite, ScratchDatabase::Postgres),
                         [](const auto &info) {
                             // The backend name becomes part of the test name, so it must be
                             // unique and made of characters GoogleTest accepts there, such as
                             // ASCII letters and digits.
                             return std::string(ScratchDatabase::backendName(info.param));
                         });

} // namespace
