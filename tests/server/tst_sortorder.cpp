// The rows of an ORDER BY in the same order on PostgreSQL as on SQLite: NULL first (last
// when descending), texts by their bytes, also where the server sorts texts by a locale.
#include "exceptions.h"
#include "scratchdatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using Backend = ScratchDatabase::Backend;

// Texts that a locale sorts otherwise than their bytes: case, blanks, signs, accents.
const char *const kFilas[] = {
    "(1, 'b', 'x', 2.5, '2026-03-01 00:00:00')",
    "(2, 'B', 'X', NULL, '2026-01-15 00:00:00')",
    "(3, NULL, 'x', 1, NULL)",
    "(4, 'a', NULL, 3, '2025-12-31 00:00:00')",
    "(5, 'a b', 'Y', -1, '2026-03-01 00:00:00')",
    "(6, 'ab', 'y', 0, '2026-02-01 00:00:00')",
    "(7, '_a', 'X', 2.5, NULL)",
    "(8, '-b', 'z', NULL, '2026-01-15 00:00:00')",
    "(9, 'Ab', 'Z', 7, '2026-01-01 00:00:00')",
    "(10, 'ñu', 'x', 7, '2026-01-01 00:00:00')",
};

// Each test gets two new databases holding the same ten rows and asks both through their servers.
// Where it can, the PostgreSQL table gives its text columns a locale's collation, so an order by
// bytes has to come from the statement that is sent and not from the column.
class SortOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ScratchDatabase::backendAvailable(ScratchDatabase::Postgres))
            GTEST_SKIP() << "PostgreSQL not started (scripts/with-postgres.sh)";
        sqlite = std::make_unique<ScratchDatabase>(ScratchDatabase::Sqlite);
        pg = std::make_unique<ScratchDatabase>(ScratchDatabase::Postgres);
        // A server installed with a locale sorts its texts by it (an ICU one when the
        // server has ICU; the test server itself is C).
        const bool icu = pg->scalar("SELECT count(*) FROM pg_collation "
                                    "WHERE collname = 'en-x-icu'").toInt() > 0;
        const QString locale = icu ? QStringLiteral(" COLLATE \"en-x-icu\"") : QString();
        for (ScratchDatabase *db : {sqlite.get(), pg.get()}) {
            // This local hides the member onPg inside the loop; the assignments after the loop
            // reach the member again.
            const bool onPg = db == pg.get();
            // The collation fills both places of %1, so NOMBRE and GRUPO sort alike. REAL is a
            // four-byte number on PostgreSQL but an eight-byte one on SQLite, hence the two types
            // for VALOR.
            db->exec(QStringLiteral("CREATE TABLE VX_ORDEN (ID INTEGER NOT NULL, NOMBRE "
                                    "VARCHAR(10)%1, GRUPO VARCHAR(5)%1, VALOR %2, FECHA "
                                    "TIMESTAMP)")
                         .arg(onPg ? locale : QString(),
                              onPg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL")));
            for (const char *fila : kFilas)
                db->exec(QStringLiteral("INSERT INTO VX_ORDEN VALUES %1")
                             .arg(QString::fromUtf8(fila)));
        }
        onSqlite = sqlite->server();
        onPg = pg->server();
    }

    // An exception becomes a recorded failure and an empty or partial list, so the test goes on to
    // its comparison. NULL is written as a mark of its own, which keeps it apart from an empty
    // text.
    static QStringList rows(TSqlAppServer &server, const QString &sql)
    {
        QStringList out;
        try {
            const TProviderResult r = server.openProvider("DtsPOrden", sql, {});
            for (const auto &row : r.rows) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                out << cells.join(u'|');
            }
        } catch (const Exception &e) {
            ADD_FAILURE() << server.backendName().toStdString() << ": "
                          << e.Message().toStdString();
        }
        return out;
    }

    // The servers are declared after the databases and so are destroyed before them.
    std::unique_ptr<ScratchDatabase> sqlite, pg;
    std::unique_ptr<TSqlAppServer> onSqlite, onPg;
};

TEST_F(SortOrder, TextsByTheirBytesAndNullFirstAsSqliteSortsThem)
{
    const QString sql = QStringLiteral("SELECT ID FROM VX_ORDEN ORDER BY NOMBRE");
    // By bytes: NULL (3), '-' 0x2D (8), 'A' 0x41 (9), 'B' 0x42 (2), '_' 0x5F (7), then 'a', 'a b',
    // 'ab' (4, 5, 6), 'b' (1), and 'ñ', whose first UTF-8 byte is 0xC3 (10).
    EXPECT_EQ(rows(*onSqlite, sql), QString("3,8,9,2,7,4,5,6,1,10").split(u','));
    EXPECT_EQ(rows(*onPg, sql), rows(*onSqlite, sql));
    // Sent as it is, the server sorts otherwise: the case above sees the difference.
    QSqlQuery direct(pg->direct());
    ASSERT_TRUE(direct.exec(sql));
    QStringList asSent;
    while (direct.next())
        asSent << direct.value(0).toString();
    // PostgreSQL puts NULL last by default, so row 3 alone makes the two lists differ, whatever
    // the collation.
    EXPECT_NE(asSent, rows(*onSqlite, sql));
}

TEST_F(SortOrder, EveryFormOfSortKeyGivesSqlitesOrder)
{
    // The sort keys of a statement must settle every tie, or the backends could differ and both be
    // right. GRUPO 'x' is held by rows 1, 3 and 10, so ID or the unique NOMBRE follows it where
    // rows are not distinct.
    const char *const statements[] = {
        "SELECT NOMBRE, ID FROM VX_ORDEN ORDER BY NOMBRE DESC, ID",
        "SELECT A.ID FROM VX_ORDEN A, VX_ORDEN B WHERE A.ID = B.ID ORDER BY B.GRUPO, A.NOMBRE",
        "SELECT NOMBRE AS N, ID FROM VX_ORDEN ORDER BY N, ID",
        "SELECT GRUPO G, ID FROM VX_ORDEN ORDER BY G DESC, 2",
        "SELECT GRUPO, NOMBRE, ID FROM VX_ORDEN ORDER BY 1, 2",
        "SELECT ID FROM VX_ORDEN ORDER BY UPPER(NOMBRE), ID",
        "SELECT ID FROM VX_ORDEN ORDER BY GRUPO || NOMBRE, ID",
        "SELECT ID FROM VX_ORDEN ORDER BY VALOR, ID",
        "SELECT ID FROM VX_ORDEN ORDER BY FECHA DESC, ID",
        "SELECT DISTINCT GRUPO FROM VX_ORDEN ORDER BY GRUPO",
        "SELECT DISTINCT A.GRUPO FROM VX_ORDEN A ORDER BY A.GRUPO DESC",
        // A union sorts by its output columns: by place and by name.
        "SELECT NOMBRE, GRUPO FROM VX_ORDEN WHERE ID < 5 UNION "
        "SELECT GRUPO, NOMBRE FROM VX_ORDEN ORDER BY 1, 2",
        "SELECT NOMBRE AS N, ID FROM VX_ORDEN WHERE ID < 4 UNION ALL "
        "SELECT GRUPO, ID FROM VX_ORDEN ORDER BY N DESC, ID",
        "SELECT ID, ROW_NUMBER() OVER (ORDER BY NOMBRE, ID) AS R FROM VX_ORDEN ORDER BY ID",
        "SELECT ID FROM (SELECT ID, NOMBRE FROM VX_ORDEN ORDER BY NOMBRE LIMIT 5) P ORDER BY ID",
        "SELECT ID FROM VX_ORDEN WHERE ID IN (SELECT ID FROM VX_ORDEN ORDER BY GRUPO, ID LIMIT 4)"
        " ORDER BY NOMBRE",
    };
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        const QString sql = QString::fromUtf8(statement);
        const QStringList expected = rows(*onSqlite, sql);
        // Two failed reads would both give an empty list and compare equal; this check keeps that
        // from passing.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(rows(*onPg, sql), expected);
    }
}

} // namespace
