// A client dataset of the data layer opened through the base form's connection on the demo
// database: what the module's datasets see of the server.
#include "datetime.h"
#include "exceptions.h"
#include "sclientdataset.h"
#include "sdcomconnection.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each test gets its own copy of the demo database and a connection opened on it, with MSSQL given
// as the last setting. Without the built demo the tests are skipped, not failed.
class DataSetLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString demo = vxtest::binaryDir() + "/data/vorbax-demo.sqlite";
        if (!QFile::exists(demo))
            GTEST_SKIP() << "demo database not built (target vx_demo_db)";
        // A copy: the tests must not change the shipped demo.
        file = vxtest::scratchDir("datasetlink") + "/demo.sqlite";
        // QFile::copy does not overwrite, so the assertion also fails if the target file already
        // exists.
        ASSERT_TRUE(QFile::copy(demo, file));
        connection.open(TSessionConnection{"SQLITE", file, "", "", "", "MSSQL"});
    }

    QString file;
    SDCOMConnection connection;
};

TEST_F(DataSetLink, OpensAProviderWithPositionalValues)
{
    SClientDataSet ds;
    ds.setName("QryDLCesan");
    ds.setRemoteServer(&connection);
    ds.setProviderName("DtsPDLCesan");
    ds.setSQL({"SELECT FEC_DESD, FEC_HAST, DIA_TRAB, DIA_NOTR, VAL_CESA FROM NM_CESAN",
               "WHERE COD_EMPR = :P_COD_EMPR AND COD_EMPL = :P_COD_EMPL",
               "  AND NRO_CONT = :P_NRO_CONT AND FEC_CESA = :P_FEC_PAGO AND TIP_CESA = 'D'"});
    // The parameters come from the SQL text as soon as it is set, before Open(), so they can be
    // filled by name. The quoted 'D' adds none.
    ASSERT_EQ(ds.Params().Count(), 4);
    ds.ParamByName("P_COD_EMPR").setAsSmallInt(1);
    // Parameter names are found in any case, as are the field names further down.
    ds.ParamByName("p_cod_empl").setAsFloat(31567890);
    ds.ParamByName("P_NRO_CONT").setAsString("CT-000102");
    ds.ParamByName("P_FEC_PAGO").setAsDateTime(EncodeDate(2026, 12, 26));
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_GT(ds.FieldByName("dia_Trab").AsFloat(), 0);
    EXPECT_GT(ds.FieldByName("FEC_HAST").AsDateTime(), ds.FieldByName("fec_desd").AsDateTime());
    EXPECT_GT(ds.FieldByName("VAL_CESA").AsFloat(), 0);
}

TEST_F(DataSetLink, AnswersTheLatestPeriodEndAsADate)
{
    SClientDataSet ds;
    ds.setName("QryTemporal");
    ds.setRemoteServer(&connection);
    ds.setProviderName("DtspTemporal");
    ds.setSQL({"SELECT MAX(FEC_FINA) AS FEC_FINA", "FROM NM_ACUMU", "WHERE COD_EMPR = :P_COD_EMPR",
               "  AND COD_EMPL = :P_COD_EMPL", "  AND NRO_CONT = :P_NRO_CONT", "  UNION ALL( ",
               "SELECT MAX(FEC_FINA) AS FEC_FINA", "FROM NM_PRENO",
               "WHERE COD_EMPR = :P_COD_EMPR", "  AND COD_EMPL = :P_COD_EMPL",
               "  AND NRO_CONT = :P_NRO_CONT )"});
    ds.ParamByName("P_COD_EMPR").setAsSmallInt(1);
    ds.ParamByName("P_COD_EMPL").setAsFloat(94512345);
    ds.ParamByName("P_NRO_CONT").setAsString("CT-000106");
    ds.Open();
    // Each half is an aggregate and gives exactly one row, whatever it finds, and UNION ALL keeps
    // equal rows. Two records are therefore certain, and the three parameters set once serve both
    // halves.
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.First();
    uint16_t y, m, d;
    // Decoding the year works only if the computed column reaches the dataset as a date.
    DecodeDate(ds.FieldByName("FEC_FINA").AsDateTime(), y, m, d);
    EXPECT_EQ(y, 2026);
}

TEST_F(DataSetLink, ServerErrorsReachTheDataset)
{
    SClientDataSet ds;
    ds.setName("QryX");
    ds.setRemoteServer(&connection);
    ds.setProviderName("DtsPX");
    ds.setSQL({"SELECT * FROM NO_EXISTE"});
    EXPECT_THROW(ds.Open(), Exception);
    // A failed Open() must leave the dataset closed, not half open.
    EXPECT_FALSE(ds.Active());
}

} // namespace
