/*
 * Runs the client dataset and the direct query against real SQLite files, and checks the work done
 * on the text before it is sent: finding parameters, placing the order clause and choosing dialect
 * sections. The fixture's dataset gets its rows through a test server, while the SQuery test opens
 * its own Qt connection and hands it over in an SDatabase. Lines come first, then parameter
 * values, then Open, because a change of the lines rebuilds the parameters.
 */
#include "exceptions.h"
#include "sclientdataset.h"
#include "sdatabase.h"
#include "sqlitetestserver.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

class ClientDataSetOnSqlite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<SqliteTestServer>(vxtest::scratchDir("cds") + "/t.sqlite");
        server->exec("CREATE TABLE BI_CARGO (COD_EMPR SMALLINT, COD_CARG CHAR(6), "
                     "NOM_CARG VARCHAR(40), FEC_CREA TIMESTAMP)");
        server->exec("INSERT INTO BI_CARGO VALUES (1, 'GER', '  Gerente  ', '2026-01-31 00:00:00')");
        server->exec("INSERT INTO BI_CARGO VALUES (1, 'AUX', 'Auxiliar', '2025-06-30 10:30:00')");
        server->exec("INSERT INTO BI_CARGO VALUES (2, 'GER', 'Director', NULL)");
        cds.setName("QryBiCargo");
        cds.setRemoteServer(server.get());
        cds.setProviderName("DtsPBiCargo");
    }

    // Members are destroyed in reverse order, so cds goes before the server whose raw pointer it
    // was given; with these two swapped, the server would go first.
    std::unique_ptr<SqliteTestServer> server;
    SClientDataSet cds;
};

} // namespace

TEST(SClientDataSetText, LinesCommandTextAndParametersStayInStep)
{
    SClientDataSet cds;
    cds.setSQL({"SELECT * FROM T", "WHERE A = :P_A AND B = :p_b", "  AND C = ':NOT_A_PARAM'",
                "  AND D = :P_A"});
    EXPECT_EQ(cds.CommandText(),
              "SELECT * FROM T\r\nWHERE A = :P_A AND B = :p_b\r\n  AND C = ':NOT_A_PARAM'\r\n"
              "  AND D = :P_A\r\n");
    // Four markers give two parameters: P_A is written twice but counts once, and the one inside
    // quotes is plain text. The lookup of p_a below must return the same object as item 0, since
    // names ignore case.
    ASSERT_EQ(cds.Params().Count(), 2);
    EXPECT_EQ(cds.Params().Items(0).Name(), "P_A");
    EXPECT_EQ(&cds.ParamByName("p_a"), &cds.Params().Items(0));
    cds.Params().Items(1).setAsString("x");
    cds.addSQL(" AND E = :P_E");
    ASSERT_EQ(cds.Params().Count(), 3);
    EXPECT_EQ(cds.Params().Items(1).AsString(), "x"); // kept across the rebuild
    EXPECT_TRUE(cds.CommandText().endsWith(" AND E = :P_E\r\n"));
    // Restoring a command text replaces the lines.
    cds.setCommandText("SELECT 1\r\nFROM X");
    EXPECT_EQ(cds.SQL(), (QStringList{"SELECT 1", "FROM X"}));
    EXPECT_EQ(cds.Params().Count(), 0);
    EXPECT_THROW(cds.Params().Items(0), EListError);
    EXPECT_THROW(cds.ParamByName("P_A"), EDatabaseError);
}

TEST_F(ClientDataSetOnSqlite, OpensWithPersistentFieldsAndTypedValues)
{
    cds.setSQL({"SELECT COD_EMPR, COD_CARG, NOM_CARG, FEC_CREA FROM BI_CARGO",
                "WHERE COD_EMPR = :P_COD_EMPR ORDER BY COD_CARG"});
    cds.Params().Items(0).setDataType(ftSmallint);
    cds.addField("COD_EMPR", ftSmallint).setRequired(true);
    cds.addField("cod_carg", ftFixedChar, 6);
    cds.addField("NOM_CARG", ftString, 40);
    cds.addField("FEC_CREA", ftDateTime);
    cds.Params().Items(0).setAsSmallInt(1);
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 2);
    EXPECT_EQ(cds.FieldByName("COD_CARG").AsString(), "AUX");
    EXPECT_EQ(cds.FieldByName("COD_EMPR").Value().type(), VarType::Smallint);
    EXPECT_DOUBLE_EQ(cds.FieldByName("FEC_CREA").AsDateTime(),
                     EncodeDate(2025, 6, 30) + EncodeTime(10, 30, 0, 0));
    cds.Next();
    EXPECT_EQ(cds.FieldByName("NOM_CARG").AsString(), "  Gerente  ");
    // A closed dataset's fields read as null.
    cds.Close();
    EXPECT_TRUE(cds.FieldByName("NOM_CARG").IsNull());
}

// The order goes after every line, also the conditions appended after the stored statement;
// a statement that ends in an ORDER BY of its own keeps it, one inside a subquery or a
// literal is none.
TEST_F(ClientDataSetOnSqlite, OrderGoesAfterTheLinesAppendedLater)
{
    cds.setSQL({"SELECT COD_EMPR, COD_CARG FROM BI_CARGO"});
    cds.setOrderBy(" COD_EMPR DESC, COD_CARG ");
    cds.addSQL(" WHERE COD_EMPR > 0");
    cds.addSQL(" AND COD_CARG <> 'ORDER BY'");
    // The words ORDER BY in the quoted literal must not pass for a clause, or the order would be
    // left out. The order text is trimmed and gets a line of its own.
    EXPECT_EQ(cds.SentText(), cds.CommandText() + "ORDER BY COD_EMPR DESC, COD_CARG\r\n");
    cds.Open();
    QStringList filas;
    for (cds.First(); !cds.Eof(); cds.Next())
        filas << cds.FieldByName("COD_EMPR").AsString() + cds.FieldByName("COD_CARG").AsString();
    EXPECT_EQ(filas, (QStringList{"2GER", "1AUX", "1GER"}));
    // Restoring the stored lines keeps the order.
    cds.setSQL({"SELECT COD_EMPR, COD_CARG FROM BI_CARGO",
                " WHERE COD_CARG IN (SELECT COD_CARG FROM BI_CARGO ORDER BY 1 LIMIT 9)"});
    // The only ORDER BY in these lines sits inside the subquery's parentheses, so the outer
    // statement still counts as unordered and gets the order set earlier.
    EXPECT_TRUE(cds.SentText().endsWith("ORDER BY COD_EMPR DESC, COD_CARG\r\n"));
    cds.addSQL(" -- ORDER BY nothing");
    cds.addSQL(" Order  By COD_CARG");
    // The last line is now an order clause, recognised in spite of its mixed case and double
    // space, so nothing is added; a second ORDER BY would make the statement invalid.
    EXPECT_EQ(cds.SentText(), cds.CommandText());
    cds.Open();
    EXPECT_EQ(cds.FieldByName("COD_CARG").AsString(), "AUX");
}

TEST_F(ClientDataSetOnSqlite, MissingColumnsAndBadStatementsFailClearly)
{
    cds.setSQL({"SELECT COD_EMPR FROM BI_CARGO"});
    cds.addField("COD_EMPR", ftSmallint);
    cds.addField("NOM_CARG", ftString, 40);
    try {
        // The statement itself is valid, but its answer has no column for the field NOM_CARG. The
        // open must fail as a whole and name the field, not leave the dataset active with a field
        // that has no data.
        cds.Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("NOM_CARG"));
    }
    EXPECT_FALSE(cds.Active());
    cds.setSQL({"SELECT * FROM NO_SUCH_TABLE"});
    EXPECT_THROW(cds.Open(), EServerError);
    EXPECT_FALSE(cds.Active());
}

TEST_F(ClientDataSetOnSqlite, WithoutPersistentFieldsTheAnswerGivesThem)
{
    cds.setSQL({"SELECT COD_CARG, NOM_CARG FROM BI_CARGO WHERE COD_EMPR = 2"});
    cds.Open();
    EXPECT_EQ(cds.FieldCount(), 2);
    EXPECT_EQ(cds.FieldByName("nom_carg").AsString(), "Director");
    cds.Close();
    EXPECT_EQ(cds.FieldCount(), 0);
}

TEST(DialectSections, KeepOnlyTheConnectionsDriver)
{
    const QString sql = "SELECT {IF MSSQL}ISNULL(A,0){FI}{IF ORA}NVL(A,0){fi} FROM T";
    EXPECT_EQ(resolveDialectSections(sql, "MSSQL"), "SELECT ISNULL(A,0) FROM T");
    EXPECT_EQ(resolveDialectSections(sql, "ORA"), "SELECT NVL(A,0) FROM T");
    // Both sections are dropped for a driver that has none, and the spaces around them stay, hence
    // the two in a row.
    EXPECT_EQ(resolveDialectSections(sql, "SQLITE"), "SELECT  FROM T");
    EXPECT_EQ(resolveDialectSections("SELECT 1", "MSSQL"), "SELECT 1");
}

TEST(SQueryDirect, DialectSectionsAndRepeatedParametersOnSqlite)
{
    const QString file = vxtest::scratchDir("squery") + "/q.sqlite";
    {
        SqliteTestServer setup(file);
        setup.exec("CREATE TABLE T (A INTEGER, B VARCHAR(10))");
        setup.exec("INSERT INTO T VALUES (1, 'x'), (2, 'y'), (3, 'x')");
    }
    SDatabase db;
    db.DriverName = "SQLITE";
    QSqlDatabase conn = QSqlDatabase::addDatabase("QSQLITE", "squery-test");
    conn.setDatabaseName(file);
    ASSERT_TRUE(conn.open());
    db.setConnection(conn);
    {
        SQuery q;
        q.setName("QryPrueba");
        q.Connection = &db;
        q.setSQL({"SELECT A FROM T WHERE (B = :P_B OR A = :P_A) AND A <> :p_a + 10",
                  "{IF MSSQL} AND ISNULL(A, 0) = 0 {FI}", "ORDER BY A"});
        // P_B appears first in the text, so it is item 0. With x and 2 the condition reads (B =
        // 'x' OR A = 2) AND A <> 12: rows 1 and 3 pass by B, row 2 by A. The MSSQL line has to be
        // gone before the send, as SQLite has no ISNULL function.
        ASSERT_EQ(q.ParamCount(), 2);
        q.Params().Items(0).setAsString("x");
        q.Params().Items(1).setAsInteger(2);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 3);
        q.Close();
        q.setSQL({"UPDATE T SET B = :P_B WHERE A = :P_A"});
        // The quote and the statement inside this value must arrive as plain text; reading it back
        // unchanged from T also shows that the table is still there.
        q.Params().ParamByName("P_B").setAsString("z'; DROP TABLE T; --");
        q.Params().ParamByName("P_A").setAsInteger(1);
        q.ExecSQL();
        q.setSQL({"SELECT B FROM T WHERE A = 1"});
        q.Open();
        EXPECT_EQ(q.FieldByName("B").AsString(), "z'; DROP TABLE T; --");
        q.Close();
        q.setSQL({"SELECT * FROM NO_SUCH"});
        EXPECT_THROW(q.Open(), EDatabaseError);
        // A failure on the third row, step by step: no answer of two rows.
        q.setSQL({"SELECT CASE WHEN A = 3 THEN abs(-9223372036854775807 - 1) ELSE A END AS N",
                  "FROM T"});
        // The smallest 64-bit integer has no positive counterpart in 64 bits, so SQLite's abs
        // raises an error, but only on reaching A = 3. Open must therefore notice errors that come
        // while rows are being fetched, not just those from starting the statement.
        EXPECT_THROW(q.Open(), EDatabaseError);
        EXPECT_FALSE(q.Active());
    }
    // The query is already destroyed by the end of its block. Qt wants no copy of a connection in
    // use when it is removed, so db and conn both give theirs up first.
    conn.close();
    db.setConnection(QSqlDatabase());
    conn = QSqlDatabase();
    QSqlDatabase::removeDatabase("squery-test");
}
