// Statement preparation: parameter markers, dialect sections and the rewrites each backend
// needs. Whether the rewritten text really runs is checked against the databases in
// tst_appserver.
#include "exceptions.h"
#include "pgsqldialect.h"
#include "sqlitedialect.h"

#include <gtest/gtest.h>

namespace {

// The markers are listed in the order of their question marks and repeat when a name repeats,
// because each question mark takes a value of its own.
struct MarkerCase
{
    const char *sql;
    const char *expected;
    QStringList markers;
};

TEST(SqlText, ParametersBecomePositionalMarkers)
{
    // Names come out in upper case, so :P_A and :p_a are one parameter used twice. A colon inside
    // quotes and a double colon (a cast) start no marker. A comment becomes one blank, which is
    // why two stand before the line break after SELECT 1: the original one and the comment's.
    const MarkerCase cases[] = {
        {"WHERE A = :P_A AND B = :p_a", "WHERE A = ? AND B = ?", {"P_A", "P_A"}},
        {"WHERE X = ':P_NO' AND Y = :P_SI", "WHERE X = ':P_NO' AND Y = ?", {"P_SI"}},
        {"SELECT \"a:b\" FROM T WHERE C = :Pc", "SELECT \"a:b\" FROM T WHERE C = ?", {"PC"}},
        {"SELECT a::int FROM T", "SELECT a::int FROM T", {}},
        // Comments are dropped: a quote in one would hide the markers from Qt's own scan.
        {"SELECT 1 -- don't :P_X\nWHERE :P_X = 1", "SELECT 1  \nWHERE ? = 1", {"P_X"}},
        {"/* :A */ SELECT :B", "  SELECT ?", {"B"}},
        {"SELECT 'it''s :A' || :B", "SELECT 'it''s :A' || ?", {"B"}},
        {"SELECT '10:30'", "SELECT '10:30'", {}},
        {"UPPER(RTRIM(:PST_COD_USUA))", "UPPER(RTRIM(?))", {"PST_COD_USUA"}},
        {"X=:FECFINA AND Y=:fecfina", "X=? AND Y=?", {"FECFINA", "FECFINA"}},
    };
    TSqliteDialect sqlite;
    for (const MarkerCase &c : cases) {
        const TPreparedSql p = sqlite.prepare(QString::fromUtf8(c.sql), QStringLiteral("MSSQL"));
        EXPECT_EQ(p.text.toStdString(), c.expected) << c.sql;
        EXPECT_EQ(p.markers, c.markers) << c.sql;
    }
}

// Only a read that answers the same over the same data may be answered again from memory.
TEST(SqlText, RepeatableReadsHaveNoClockRandomOrChangeCount)
{
    const struct
    {
        const char *sql;
        bool readOnly;
        bool repeatable;
    } cases[] = {
        {"SELECT NOM_CARG FROM BI_CARGO WHERE COD_EMPR = :E AND COD_CARG = :C", true, true},
        {"SELECT 'Known' FROM T", true, false},   // a literal naming "now" errs on the safe side
        {"SELECT GETDATE()", true, false},        // rewritten to datetime('now', 'localtime')
        {"SELECT CURRENT_TIMESTAMP", true, false},
        {"SELECT date('now') FROM T", true, false},
        {"SELECT random() FROM T", true, false},
        {"SELECT changes()", true, false},
        {"SELECT A FROM T WHERE F < SYSDATE", true, false},
        // SQLite's date functions read the clock without a time value, or with one that may
        // be 'now' (bound, stored, computed)
        {"SELECT date()", true, false},
        {"SELECT time ( )", true, false},
        {"SELECT datetime()", true, false},
        {"SELECT julianday()", true, false},
        {"SELECT unixepoch()", true, false},
        {"SELECT strftime('%H:%M:%f')", true, false},
        {"SELECT strftime('%Y', :P)", true, false},
        {"SELECT date(:P) FROM T", true, false},
        {"SELECT julianday(FEC_INGR) FROM T", true, false},
        {"SELECT date(COALESCE(:P, '2026-01-01'))", true, false},
        {"SELECT timediff('2026-01-01', :P)", true, false},
        {"SELECT A FROM T WHERE F < TRANSACTION_TIMESTAMP", true, false},
        {"SELECT CAST('today' AS DATE)", true, false},
        // with a literal date they answer the same every time
        {"SELECT date('2026-12-26', '+1 day'), strftime('%Y', '2026-12-26')", true, true},
        {"SELECT julianday(2461035.5), unixepoch('2026-12-26')", true, true},
        {"SELECT CAST(F AS DATE), TIME FROM T", true, true},
        {"UPDATE T SET A = 1", false, false},
        {"INSERT INTO T SELECT * FROM U", false, false},
    };
    TSqliteDialect sqlite;
    for (const auto &c : cases) {
        const TPreparedSql p = sqlite.prepare(QString::fromUtf8(c.sql), QStringLiteral("MSSQL"));
        EXPECT_EQ(p.readOnly, c.readOnly) << c.sql;
        EXPECT_EQ(p.repeatable, c.repeatable) << c.sql;
    }
}

TEST(SqlText, DistinctNamesKeepTheirFirstPlace)
{
    TPgSqlDialect pg;
    // The markers read B, A, B, C, A; dropping the later repeats leaves B, A, C.
    const TPreparedSql p = pg.prepare(QStringLiteral(":B :A :b :C :a"), QStringLiteral("MSSQL"));
    EXPECT_EQ(p.distinctNames(), (QStringList{"B", "A", "C"}));
}

TEST(SqlText, RefusesEmptySeveralStatementsAndBareMarkers)
{
    TSqliteDialect sqlite;
    // Text that is only blanks or comments holds no statement, and a second statement is found
    // even behind a comment. A bare question mark is refused because it has no name to bind a
    // value by, and it would shift the places of the named ones.
    for (const char *bad : {"", "   \n ", "-- nada", "DELETE FROM A; DELETE FROM B",
                            "SELECT 1; -- x\n SELECT 2", "SELECT * FROM T WHERE A = ?"}) {
        try {
            sqlite.prepare(QString::fromUtf8(bad), QStringLiteral("MSSQL"));
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const EServerError &e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
    // A closing semicolon is no second statement.
    EXPECT_NO_THROW(sqlite.prepare(QStringLiteral("SELECT 1;  "), QStringLiteral("MSSQL")));
}

TEST(SqlText, ResolvesDialectSections)
{
    // Section words and dialect names match in any letter case. Text outside the sections always
    // stays, so for SQLITE, which has no section here, just the C column remains. The blanks left
    // by removed sections are why the results are simplified.
    const QString sql = QStringLiteral("SELECT {IF MSSQL} CAST(A AS INT) AS A, {FI}"
                                       "{if ORA} B, {fi} C FROM T");
    EXPECT_EQ(TSqlDialect::resolveSections(sql, "MSSQL").simplified(),
              QStringLiteral("SELECT CAST(A AS INT) AS A, C FROM T"));
    EXPECT_EQ(TSqlDialect::resolveSections(sql, "ora").simplified(),
              QStringLiteral("SELECT B, C FROM T"));
    EXPECT_EQ(TSqlDialect::resolveSections(sql, "SQLITE").simplified(),
              QStringLiteral("SELECT C FROM T"));
}

struct RewriteCase
{
    const char *sql;
    const char *sqlite; // expected, blanks simplified
    const char *pg;
};

TEST(SqlText, BackendRewrites)
{
    const RewriteCase cases[] = {
        {"SELECT MAX(F) AS F FROM A UNION ALL( SELECT MAX(F) AS F FROM B )",
         "SELECT MAX(F) AS F FROM A UNION ALL SELECT MAX(F) AS F FROM B",
         "SELECT MAX(F) AS F FROM A UNION ALL( SELECT MAX(F) AS F FROM B )"},
        {"SELECT convert(Float, SUM(A.CAN_ACUM) ) AS CAN_ACUM FROM NM_ACUMU A",
         "SELECT CAST(SUM(vx_numero(A.CAN_ACUM, 'CAN_ACUM', 'NM_ACUMU')) AS REAL) AS CAN_ACUM "
         "FROM NM_ACUMU A",
         "SELECT CAST(SUM(A.CAN_ACUM) AS DOUBLE PRECISION) AS CAN_ACUM FROM NM_ACUMU A"},
        // SQLite's sums read their values through vx_numero, parameters and all; a column
        // without a name of its own keeps the one SQLite gives it
        {"SELECT SUM(DISTINCT V), avg(V * :P), TOTAL(W), COUNT(*), SUM(SUM(V)) FROM T",
         "SELECT SUM(DISTINCT vx_numero(V, 'V', 'T')) AS \"SUM(DISTINCT V)\", "
         "avg(vx_numero(V, 'V', 'T') * vx_numero(?, ':P')) AS \"avg(V * :0)\", "
         "TOTAL(vx_numero(W, 'W', 'T')) AS \"TOTAL(W)\", COUNT(*), "
         "SUM(vx_numero(SUM(vx_numero(V, 'V', 'T')), 'SUM(V)')) AS \"SUM(SUM(V))\" FROM T",
         "SELECT SUM(DISTINCT V), avg(V * ?), TOTAL(W), COUNT(*), SUM(SUM(V)) FROM T"},
        // inside a sum, every value that reaches arithmetic is read as a number; what is
        // only compared is not
        {"SELECT SUM(CASE TIP_CONC WHEN 'I' THEN VAL_BASE ELSE (-1)* VAL_BASE END) AS VAL_BASE"
         " FROM NM_BASES INNER JOIN NM_CONCE ON NM_BASES.COD_CONC = NM_CONCE.COD_CONC",
         "SELECT SUM(CASE TIP_CONC WHEN 'I' THEN vx_numero(VAL_BASE, 'VAL_BASE', "
         "'NM_BASES NM_CONCE') ELSE (-1)* vx_numero(VAL_BASE, 'VAL_BASE', 'NM_BASES NM_CONCE') "
         "END) AS VAL_BASE FROM NM_BASES INNER JOIN NM_CONCE ON NM_BASES.COD_CONC = "
         "NM_CONCE.COD_CONC",
         "SELECT SUM(CASE TIP_CONC WHEN 'I' THEN VAL_BASE ELSE (-1)* VAL_BASE END) AS VAL_BASE"
         " FROM NM_BASES INNER JOIN NM_CONCE ON NM_BASES.COD_CONC = NM_CONCE.COD_CONC"},
        {"SELECT SUM(A.X - B.Y) total, SUM(COALESCE(X, 0) + ABS(Y)) FROM T A, U AS B "
         "WHERE A.K = B.K",
         "SELECT SUM(vx_numero(A.X, 'X', 'T') - vx_numero(B.Y, 'Y', 'U')) total, "
         "SUM(COALESCE(vx_numero(X, 'X', 'T U'), 0) + ABS(vx_numero(Y, 'Y', 'T U'))) "
         "AS \"SUM(COALESCE(X, 0) + ABS(Y))\" FROM T A, U AS B "
         "WHERE A.K = B.K",
         "SELECT SUM(A.X - B.Y) total, SUM(COALESCE(X, 0) + ABS(Y)) FROM T A, U AS B "
         "WHERE A.K = B.K"},
        // one alias, two tables: each part of the union names its own
        {"SELECT SUM(A.V) AS V FROM NM_PRENO A UNION SELECT SUM(A.V) AS V FROM NM_ACUMU A",
         "SELECT SUM(vx_numero(A.V, 'V', 'NM_PRENO')) AS V FROM NM_PRENO A UNION "
         "SELECT SUM(vx_numero(A.V, 'V', 'NM_ACUMU')) AS V FROM NM_ACUMU A",
         "SELECT SUM(A.V) AS V FROM NM_PRENO A UNION SELECT SUM(A.V) AS V FROM NM_ACUMU A"},
        // a literal left open is not closed by what the rewrite would add after it
        {"SELECT SUM(X) FROM T WHERE A = 'x -- y", "SELECT SUM(X) FROM T WHERE A = 'x -- y",
         "SELECT SUM(X) FROM T WHERE A = 'x -- y"},
        // SQLite's JSON arrows are no subtraction
        {"SELECT SUM(J ->> '$.a' * 2) AS S FROM T",
         "SELECT SUM(vx_numero(J ->> '$.a', 'J ->> ''$.a''') * 2) AS S FROM T",
         "SELECT SUM(J ->> '$.a' * 2) AS S FROM T"},
        {"SELECT SUM(CASE WHEN A > 0 AND B * 2 < C THEN 1 END), SUM(X) OVER (ORDER BY Y) FROM T",
         "SELECT SUM(CASE WHEN A > 0 AND vx_numero(B, 'B', 'T') * 2 < C THEN 1 END) AS "
         "\"SUM(CASE WHEN A > 0 AND B * 2 < C THEN 1 END)\", SUM(vx_numero(X, 'X', 'T')) OVER "
         "(ORDER BY Y) AS \"SUM(X) OVER (ORDER BY Y)\" FROM T",
         // PostgreSQL puts NULL first in a window's order too, as SQLite does
         "SELECT SUM(CASE WHEN A > 0 AND B * 2 < C THEN 1 END), SUM(X) OVER (ORDER BY Y NULLS "
         "FIRST) FROM T"},
        {"SET T = T || CHR(13)||CHR(10) || :P", "SET T = T || char(13)||char(10) || ?",
         "SET T = T || CHR(13)||CHR(10) || ?"},
        {"SET T = CAST(T AS NVARCHAR(MAX)) + CHAR(13) + CHAR(10) + :P",
         "SET T = CAST(T AS TEXT) || CHAR(13) || CHAR(10) || ?",
         "SET T = CAST(T AS TEXT) || CHR(13) || CHR(10) || ?"},
        {"SELECT ISNULL(A, 0) + 1, 'x' + B FROM T", "SELECT COALESCE(A, 0) + 1, 'x' || B FROM T",
         "SELECT COALESCE(A, 0) + 1, 'x' || B FROM T"},
        {"SELECT CAST(COD_EMPL AS DECIMAL(13,0)) AS COD_EMPL, CAST(NRO_CONT AS CHAR(12)) AS N",
         "SELECT CAST(COD_EMPL AS REAL) AS COD_EMPL, CAST(NRO_CONT AS TEXT) AS N",
         "SELECT CAST(COD_EMPL AS DECIMAL(13,0)) AS COD_EMPL, CAST(NRO_CONT AS VARCHAR(12)) AS N"},
        {"SELECT CAST(X AS NUMBER(13,0)), CAST(Y AS VARCHAR2(13))",
         "SELECT CAST(X AS REAL), CAST(Y AS TEXT)",
         "SELECT CAST(X AS NUMERIC(13,0)), CAST(Y AS VARCHAR(13))"},
        {"CREATE TABLE T (A CHAR(5), B INTEGER)", "CREATE TABLE T (A CHAR(5), B INTEGER)",
         "CREATE TABLE T (A CHAR(5), B INTEGER)"},
        {"SELECT A + B FROM T WHERE C = 'a+b'", "SELECT A + B FROM T WHERE C = 'a+b'",
         "SELECT A + B FROM T WHERE C = 'a+b'"},
    };
    TSqliteDialect sqlite;
    TPgSqlDialect pg;
    for (const RewriteCase &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(sqlite.prepare(sql, "MSSQL").text.simplified().toStdString(), c.sqlite) << c.sql;
        EXPECT_EQ(pg.prepare(sql, "MSSQL").text.simplified().toStdString(), c.pg) << c.sql;
    }
}

// PostgreSQL puts NULL after the values and SQLite before them: every sort key says where,
// as SQLite has it (after them in a descending order); a key that says so itself, or sorts
// by an operator, stays. Without a catalogue no key is known to be a text.
TEST(SqlText, PostgresSortsNullsWhereSqliteDoes)
{
    const struct
    {
        const char *sql;
        const char *pg;
    } cases[] = {
        {"SELECT A FROM T ORDER BY A", "SELECT A FROM T ORDER BY A NULLS FIRST"},
        {"SELECT A FROM T ORDER BY A DESC, B asc", "SELECT A FROM T ORDER BY A DESC NULLS LAST, "
                                                    "B asc NULLS FIRST"},
        {"SELECT A FROM T ORDER BY A NULLS LAST, B USING <",
         "SELECT A FROM T ORDER BY A NULLS LAST, B USING <"},
        {"SELECT A, B FROM T ORDER BY 2, 1 LIMIT 3",
         "SELECT A, B FROM T ORDER BY 2 NULLS FIRST, 1 NULLS FIRST LIMIT 3"},
        {"SELECT ROW_NUMBER() OVER (PARTITION BY A ORDER BY B DESC) FROM T",
         "SELECT ROW_NUMBER() OVER (PARTITION BY A ORDER BY B DESC NULLS LAST) FROM T"},
        {"SELECT X FROM (SELECT A AS X FROM T ORDER BY A LIMIT 1) P ORDER BY X",
         "SELECT X FROM (SELECT A AS X FROM T ORDER BY A NULLS FIRST LIMIT 1) P "
         "ORDER BY X NULLS FIRST"},
        {"SELECT A FROM T UNION ALL SELECT B FROM U ORDER BY 1",
         "SELECT A FROM T UNION ALL SELECT B FROM U ORDER BY 1 NULLS FIRST"},
        {"SELECT A FROM T WHERE B = 'ORDER BY X'", "SELECT A FROM T WHERE B = 'ORDER BY X'"},
        {"SELECT A FROM T ORDER BY", "SELECT A FROM T ORDER BY"},
        {"SELECT A FROM T ORDER BY (", "SELECT A FROM T ORDER BY ( NULLS FIRST"},
    };
    TSqliteDialect sqlite;
    TPgSqlDialect pg;
    for (const auto &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(pg.prepare(sql, "MSSQL").text.simplified().toStdString(), c.pg) << c.sql;
        EXPECT_EQ(sqlite.prepare(sql, "MSSQL").text.simplified().toStdString(),
                  sql.simplified().toStdString()) << c.sql;
    }
}

TEST(SqlText, DateParametersBindAsStoredText)
{
    TSqliteDialect sqlite;
    const QDateTime dt(QDate(2026, 12, 26), QTime(0, 0));
    // The bound text has the same form as the stored dates, with the time written even at
    // midnight; SQLite compares such texts character by character, so a shorter form would not
    // equal the stored one.
    EXPECT_EQ(sqlite.parameterValue(dt).toString(), QStringLiteral("2026-12-26 00:00:00"));
    EXPECT_EQ(sqlite.parameterValue(QDate(2026, 2, 28)).toString(),
              QStringLiteral("2026-02-28 00:00:00"));
    // A platform date-time number declared as a date.
    EXPECT_EQ(sqlite.parameterValue(46017.5, QMetaType::QDateTime).toString(),
              QStringLiteral("2025-12-26 12:00:00"));
    // The declared type decides: the same 46017.5 is noon on 2025-12-26 as a date, its half being
    // 12 hours, and stays a plain number as a Double.
    EXPECT_EQ(sqlite.parameterValue(46017.5, QMetaType::Double).toDouble(), 46017.5);
    EXPECT_TRUE(sqlite.parameterValue(QVariant()).isNull());
    // A null with a date type must stay null and not turn into the text of an invalid date.
    EXPECT_TRUE(sqlite.parameterValue(QVariant(QMetaType(QMetaType::QDateTime))).isNull());
    EXPECT_EQ(sqlite.parameterValue(true).toInt(), 1);
    // Narrow kinds bind as numbers (Qt's drivers would send them as text).
    const QVariant small = sqlite.parameterValue(QVariant::fromValue<qint16>(7));
    EXPECT_EQ(small.typeId(), QMetaType::Int);
    EXPECT_EQ(small.toInt(), 7);
    EXPECT_EQ(sqlite.parameterValue(QVariant::fromValue(2.5f)).typeId(), QMetaType::Double);
}

TEST(SqlText, ReadsStoredDateTexts)
{
    // Wall-clock values: no time zone is applied, so no local time can shift or refuse them.
    const struct
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2026-12-26 08:30:15", QDateTime(QDate(2026, 12, 26), QTime(8, 30, 15), Qt::UTC)},
        {"2026-12-26", QDateTime(QDate(2026, 12, 26), QTime(0, 0), Qt::UTC)},
        {"  2026-12-26  ", QDateTime(QDate(2026, 12, 26), QTime(0, 0), Qt::UTC)},
        {"2026-12-26T08:30:15.250", QDateTime(QDate(2026, 12, 26), QTime(8, 30, 15, 250), Qt::UTC)},
        {"2026-12-26 08:30:15.5", QDateTime(QDate(2026, 12, 26), QTime(8, 30, 15, 500), Qt::UTC)},
        {"2026-12-26 08:30", QDateTime(QDate(2026, 12, 26), QTime(8, 30), Qt::UTC)},
        {"2024-02-29 23:59:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC)},
        // The hour that a daylight-saving change skips in many zones.
        {"2026-03-08 02:30:00", QDateTime(QDate(2026, 3, 8), QTime(2, 30), Qt::UTC)},
        {"2026-02-29", QDateTime()},
        {"2026-12-26 24:00:00", QDateTime()},
        {"2026-12-26 08:3a:15", QDateTime()},
        {"C001", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto &c : cases) {
        const QDateTime read = TSqlDialect::parseDateText(QString::fromUtf8(c.text));
        EXPECT_EQ(read.isValid(), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(read.date(), c.expected.date()) << c.text;
            EXPECT_EQ(read.time(), c.expected.time()) << c.text;
        }
    }
    for (const char *notDate : {"2026-13-01", "26/12/2026", "C001", "2026-12-26 25:00:00", ""})
        EXPECT_FALSE(TSqlDialect::looksLikeDateText(QString::fromUtf8(notDate))) << notDate;
}

TEST(SqlText, WritesDatesAsStoredTexts)
{
    const TSqliteDialect dialect;
    EXPECT_EQ(dialect.parameterValue(QDateTime(QDate(2026, 12, 26), QTime(8, 5, 9))).toString(),
              "2026-12-26 08:05:09");
    EXPECT_EQ(dialect.parameterValue(QDateTime(QDate(2026, 12, 26), QTime(8, 5, 9), Qt::UTC))
                  .toString(), "2026-12-26 08:05:09");
    EXPECT_EQ(dialect.parameterValue(QDate(987, 1, 2)).toString(), "0987-01-02 00:00:00");
    // A platform date-time number declared as a date: days since 30 December 1899.
    EXPECT_EQ(dialect.parameterValue(46382.75, QMetaType::QDateTime).toString(),
              "2026-12-26 18:00:00");
}

} // namespace
