// A client dataset of the data layer opened through the base form's connection on the demo
// database: what the module's datasets see of the server.
#include "datetime.h"
#include "exceptions.h"
#include "sclientdataset.h"
#include "sdcomconnection.h"
#include "testsupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Fixture that gives each test its own open connection to a scratch copy of the database. A skip
// or a failed assertion in SetUp keeps the test body from running, so the bodies use the
// connection without checking it.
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
        // QFile::copy does not overwrite: it returns false when the target exists, so the scratch
        // directory must not still hold a demo.sqlite from an earlier test.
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
    // The markers are collected from the text by setSQL, before anything is opened, which is what
    // lets the values be set by name below.
    ASSERT_EQ(ds.Params().Count(), 4);
    ds.ParamByName("P_COD_EMPR").setAsSmallInt(1);
    // The statement writes this marker as P_COD_EMPL: parameter lookup ignores case, and so does
    // the field lookup of dia_Trab and fec_desd further down.
    ds.ParamByName("p_cod_empl").setAsFloat(31567890);
    ds.ParamByName("P_NRO_CONT").setAsString("CT-000102");
    ds.ParamByName("P_FEC_PAGO").setAsDateTime(EncodeDate(2026, 12, 26));
    ds.Open();
    // Fatal, because the field reads below need a current row.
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
    // Each half is an aggregate without GROUP BY, so it yields one row even when nothing matches,
    // and UNION ALL keeps equal rows. The count of 2 below therefore does not depend on the data.
    // Both halves repeat the same three markers, and one value set by name serves both places.
    ds.setSQL({"SELECT MAX(FEC_FINA) AS FEC_FINA", "FROM NM_ACUMU", "WHERE COD_EMPR = :P_COD_EMPR",
               "  AND COD_EMPL = :P_COD_EMPL", "  AND NRO_CONT = :P_NRO_CONT", "  UNION ALL( ",
               "SELECT MAX(FEC_FINA) AS FEC_FINA", "FROM NM_PRENO",
               "WHERE COD_EMPR = :P_COD_EMPR", "  AND COD_EMPL = :P_COD_EMPL",
               "  AND NRO_CONT = :P_NRO_CONT )"});
    ds.ParamByName("P_COD_EMPR").setAsSmallInt(1);
    ds.ParamByName("P_COD_EMPL").setAsFloat(94512345);
    ds.ParamByName("P_NRO_CONT").setAsString("CT-000106");
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.First();
    uint16_t y, m, d;
    // SQLite gives an expression such as MAX(...) no declared column type, so the value has to
    // become a date without that hint.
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
    // A failed Open must leave the dataset closed.
    EXPECT_FALSE(ds.Active());
}

// An answer that does not read: the handler may send another text for this opening only;
// without one, or when it declines, the failure reaches the caller.
TEST_F(DataSetLink, AnAnswerThatDoesNotReadCanBeAskedForAgainWithAnotherText)
{
    {
        // The rows are spoiled through a second connection. The inner block destroys db and q
        // before removeDatabase, because Qt wants no handle or query left on a connection when it
        // is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "datasetlink-preparar");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // SQLite keeps text that is not a number even in a numeric column, so the update succeeds
        // and the trouble appears only on reading.
        ASSERT_TRUE(q.exec("UPDATE NM_CONTR SET SUE_BASI = 'abc' WHERE NRO_CONT = 'CT-000102'"));
        ASSERT_TRUE(q.exec("UPDATE NM_CONTR SET SUE_BASI = 'xyz' WHERE NRO_CONT = 'CT-000103'"));
    }
    QSqlDatabase::removeDatabase("datasetlink-preparar");
    SClientDataSet ds;
    ds.setName("QryEmpleado");
    ds.setRemoteServer(&connection);
    ds.setProviderName("DtsPEmpleado");
    const QStringList lineas{"SELECT NRO_CONT, SUE_BASI FROM NM_CONTR",
                             "WHERE COD_EMPR = :P_COD_EMPR ORDER BY NRO_CONT"};
    ds.setSQL(lineas);
    ds.ParamByName("P_COD_EMPR").setAsSmallInt(1);
    EXPECT_THROW(ds.Open(), EConvertError);
    EXPECT_FALSE(ds.Active());

    QStringList vistos;
    int llamadas = 0;
    // Returning true asks for another try with texto, returning false lets the error through.
    ds.OnReadError = [&](SClientDataSet &d, const EConvertError &e, QString &texto) {
        EXPECT_EQ(&d, &ds);
        ++llamadas;
        // Every row that does not read comes with the failure.
        const auto *filas = dynamic_cast<const EUnreadableRows *>(&e);
        // The pointer form of dynamic_cast gives null for a plain EConvertError, which carries no
        // rows, and the handler then declines.
        if (!filas)
            return false;
        for (const EUnreadableRows::TRow &f : filas->rows)
            vistos << f.values.value(0).toString() + ": " + f.message;
        // Wrapping the dataset's own statement keeps its :P_COD_EMPR marker, so the value already
        // set still applies. The outer condition drops just the two spoiled contracts.
        texto = "SELECT * FROM (" + d.CommandText() + ") X WHERE NRO_CONT NOT IN ("
                "'CT-000102', 'CT-000103')";
        return true;
    };
    ds.Open();
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(vistos, (QStringList{"CT-000102: El valor «abc» de la columna SUE_BASI de la "
                                   "tabla NM_CONTR no es un número.",
                                   "CT-000103: El valor «xyz» de la columna SUE_BASI de la "
                                   "tabla NM_CONTR no es un número."}));
    // Both spoiled contracts belong to this company, as the messages show: 16 contracts less 2
    // leave 14.
    EXPECT_EQ(ds.RecordCount(), 14);
    EXPECT_FALSE(ds.Locate("NRO_CONT", Variant(QStringLiteral("CT-000102"))));
    EXPECT_EQ(ds.SQL(), lineas);   // the other text was this opening's only

    // A handler that declines, or keeps failing, lets the failure through.
    ds.Close();
    ds.OnReadError = [&](SClientDataSet &, const EConvertError &, QString &) { return false; };
    EXPECT_THROW(ds.Open(), EConvertError);
    llamadas = 0;
    // This handler says yes but leaves texto untouched, so the next try fails the same way. The
    // dataset has to give up by itself: more than one call shows that it retried, at most 10 that
    // the retries are bounded.
    ds.OnReadError = [&](SClientDataSet &, const EConvertError &, QString &) {
        ++llamadas;
        return true;
    };
    EXPECT_THROW(ds.Open(), EConvertError);
    EXPECT_GT(llamadas, 1);
    EXPECT_LE(llamadas, 10);
}

} // namespace
