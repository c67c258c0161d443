/*
 * Checks when ReConsultar goes to the server and when it keeps the rows already loaded. It
 * receives a query and a list of values, compares them with the parameters, and binds and reopens
 * if something differs. The server's opened counter shows whether a statement was sent, so the
 * tests read it after the calls. Other tests cover null values, typing of parameters and the state
 * left after a failure.
 */
#include "UGnLibre.h"
#include "exceptions.h"
#include "sclientdataset.h"
#include "sqlitetestserver.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

class ReConsultarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<SqliteTestServer>(vxtest::scratchDir("reconsultar") + "/t.sqlite");
        server->exec("CREATE TABLE BI_CARGO (COD_EMPR SMALLINT, COD_CARG CHAR(6), NOM_CARG VARCHAR(40))");
        // Code 4464 is there for the typing test: it is what 70000 becomes in 16 bits. GER and
        // GER2 both match GER%, while plain GER matches one row per company.
        for (const char *row : {"(1, 'GER', 'Gerente')", "(1, 'GER2', 'Gerente dos')",
                                "(2, 'GER', 'Director')", "(4464, '7', 'Siete')"})
            server->exec(QString("INSERT INTO BI_CARGO VALUES %1").arg(row));
        qry.setName("QryBiCargo");
        qry.setRemoteServer(server.get());
        qry.setProviderName("DtsPBiCargo");
        qry.setSQL({"SELECT COD_EMPR, COD_CARG, NOM_CARG FROM BI_CARGO",
                    "WHERE COD_EMPR = :P_COD_EMPR AND COD_CARG LIKE :P_COD_CARG ORDER BY COD_CARG"});
        // The parameters come from the names in the SQL text, so their types can be set only after
        // setSQL.
        qry.Params().Items(0).setDataType(ftSmallint);
        qry.Params().Items(1).setDataType(ftString);
    }

    TDtmGnLibre lib;
    std::unique_ptr<SqliteTestServer> server;
    // Declared after the server, so it is destroyed first and its raw pointer to the server stays
    // valid until then.
    SClientDataSet qry;
};

} // namespace

TEST_F(ReConsultarTest, SkipsTheServerWhenTheValuesAreTheSame)
{
    lib.ReConsultar(qry, {Variant(1), Variant("GER%")});
    EXPECT_EQ(server->opened, 1);
    // Moves off the first row, so that the return to row 1 after the skipped fetch can be seen.
    qry.Next();
    EXPECT_EQ(qry.FieldByName("COD_CARG").AsString(), "GER2");
    // The same number in another integer width still counts as equal.
    lib.ReConsultar(qry, {Variant(int16_t(1)), Variant("GER%")});
    EXPECT_EQ(server->opened, 1);                     // not re-fetched
    EXPECT_EQ(qry.RecNo(), 1);                        // but back on the first row
    lib.ReConsultar(qry, {Variant(2), Variant("GER%")});
    EXPECT_EQ(server->opened, 2);
    EXPECT_EQ(qry.FieldByName("NOM_CARG").AsString(), "Director");
    qry.Close();
    lib.ReConsultar(qry, {Variant(2), Variant("GER%")});
    EXPECT_EQ(server->opened, 3);                     // closed: re-opened
}

TEST_F(ReConsultarTest, EmptyOrNullValuesAlwaysReRunAndKeepThePreviousValue)
{
    lib.ReConsultar(qry, {Variant(1), Variant("GER")});
    lib.ReConsultar(qry, {Variant(1), Variant::Null()});
    EXPECT_EQ(server->opened, 2);
    // The null is not written to the parameter, so the query ran again with GER, the value it
    // already held.
    EXPECT_EQ(qry.Params().Items(1).AsString(), "GER");
    lib.ReConsultar(qry, {Variant(), Variant("GER")});
    EXPECT_EQ(server->opened, 3);
    // By now the parameters hold 1 and GER from the earlier calls, which is why the answer is
    // Gerente.
    lib.ReConsultar(qry, {});
    EXPECT_EQ(server->opened, 4);                     // no values: a re-run with what it holds
    EXPECT_EQ(qry.FieldByName("NOM_CARG").AsString(), "Gerente");
}

TEST_F(ReConsultarTest, ForcedFormReRunsWithEqualValues)
{
    lib.ReConsultar(qry, {Variant(1), Variant("GER")});
    // The third argument forces the fetch even though both values are equal; passing false, as
    // below, behaves like leaving it out.
    lib.ReConsultar(qry, {Variant(1), Variant("GER")}, true);
    EXPECT_EQ(server->opened, 2);
    lib.ReConsultar(qry, {Variant(1), Variant("GER")}, false);
    EXPECT_EQ(server->opened, 2);
}

TEST_F(ReConsultarTest, UnsetInputParameterNamesItsPositionAndTheDataSet)
{
    try {
        lib.ReConsultar(qry, {Variant(1)});
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "No se ha asignado el parámetro 2 de la consulta QryBiCargo");
    }
    EXPECT_FALSE(qry.Active());
    EXPECT_EQ(qry.Params().Items(0).AsInteger(), 1); // bound before the check, kept
    // The check stops the call before a statement is sent, so the counter stays at zero.
    EXPECT_EQ(server->opened, 0);
    // A parameter of no kind is not examined.
    qry.Params().Items(1).setParamType(ptUnknown);
    // COD_CARG is now compared with null, and LIKE against null is not true for any row, so the
    // query opens but is empty.
    lib.ReConsultar(qry, {Variant(1)});
    EXPECT_TRUE(qry.Active());
    EXPECT_TRUE(qry.IsEmpty());
    EXPECT_TRUE(qry.FieldByName("NOM_CARG").IsNull());
}

TEST_F(ReConsultarTest, TypingByDeclaredTypeAndByKindOfValue)
{
    // The declared type decides: 70000 - 65536 = 4464 for the smallint, and the number 7 becomes
    // the text "7" for the string.
    lib.ReConsultar(qry, {Variant(70000), Variant(7)});
    EXPECT_EQ(qry.Params().Items(0).Value().type(), VarType::Smallint);
    EXPECT_EQ(qry.Params().Items(0).AsInteger(), 4464);   // low 16 bits
    EXPECT_EQ(qry.Params().Items(1).Value().type(), VarType::UString);
    EXPECT_EQ(qry.Params().Items(1).AsString(), "7");
    EXPECT_EQ(qry.FieldByName("NOM_CARG").AsString(), "Siete");

    // Undeclared types go by the kind of the value.
    qry.Params().Items(0).setDataType(ftUnknown);
    qry.Params().Items(1).setDataType(ftWideString);
    lib.ReConsultar(qry, {Variant(int16_t(1)), Variant("GER")});
    EXPECT_EQ(qry.Params().Items(0).DataType(), ftSmallint);
    EXPECT_EQ(qry.Params().Items(1).DataType(), ftString);
    EXPECT_EQ(qry.FieldByName("NOM_CARG").AsString(), "Gerente");
}

TEST_F(ReConsultarTest, FailuresLeaveTheDataSetClosed)
{
    lib.ReConsultar(qry, {Variant(1), Variant("GER")});
    // The text "uno" cannot become a smallint. The dataset is already closed when the conversion
    // fails, and it stays closed.
    EXPECT_THROW(lib.ReConsultar(qry, {Variant("uno"), Variant("GER")}), EVariantTypeCastError);
    EXPECT_FALSE(qry.Active());
    // A surplus value: compared against a parameter that does not exist.
    lib.ReConsultar(qry, {Variant(1), Variant("GER")});
    // The first two values are equal, so the comparison goes on to the third, which has no
    // parameter.
    EXPECT_THROW(lib.ReConsultar(qry, {Variant(1), Variant("GER"), Variant(3)}), EListError);
    EXPECT_TRUE(qry.Active());    // failed during the comparison, nothing closed
    // Here the first value already differs, so the query is closed and binding starts before the
    // surplus value is reached.
    EXPECT_THROW(lib.ReConsultar(qry, {Variant(2), Variant("GER"), Variant(3)}), EListError);
    EXPECT_FALSE(qry.Active());   // failed while binding, after the close
    qry.setSQL({"SELECT * FROM NO_SUCH", "WHERE A = :P_A"});
    EXPECT_THROW(lib.ReConsultar(qry, {Variant(1)}), EServerError);
    EXPECT_FALSE(qry.Active());
}
