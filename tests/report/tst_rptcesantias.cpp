// The severance lines of the benefits table on the demo database, through the report: the
// "Cesantias" and "Interes/Cesantias" rows filled from the final settlement record.
#include "reporteprueba.h"

#include "formatsettings.h"
#include "clientdataset.h"
#include "sclientdataset.h"

#include <gtest/gtest.h>

namespace {

// Juan Carlos Garcia: one final settlement record on the demo's settlement date.
const QString kEmpleado = QStringLiteral("1144056789");
const QString kSoloEmpleado = QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1144056789");
// Starts with a space because it is appended directly to UPDATE, DELETE and SELECT statements.
// Leaving out the company or the contract would let those statements touch other records.
const QString kRegistro = QStringLiteral(
    " WHERE COD_EMPR = 1 AND COD_EMPL = 1144056789 AND NRO_CONT = 'CT-000101'"
    " AND TIP_CESA = 'D'");

// Tests change the settlement record with actualizar(), run and prepare with imprimir(), and then
// read the printed texts with impreso(). That order matters: a change made after imprimir() is not
// in the pages.
class CesantiasReporte : public testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    void SetUp() override
    {
        resetFormatSettings();
        FormatSettings() = colombianFormatSettings();
    }
    // Needed because SeparatorsFollowTheFormatSettings changes the shared settings, which would
    // otherwise leak into later tests.
    void TearDown() override { resetFormatSettings(); }

    ReporteDemo reporte{GetParam()};

    void actualizar(const QString &asignaciones)
    {
        // The assignments go into the SET clause as written, so text and dates must bring their
        // own quotes.
        reporte.ejecutar(QStringLiteral("UPDATE NM_CESAN SET ") + asignaciones + kRegistro);
    }
    // The run and the report for the one employee; the section is page 0.
    void imprimir()
    {
        // As a new run on changed data: the re-query skips a query whose values are the same.
        reporte.dm().QryDLCesan->Close();
        reporte.correr(kSoloEmpleado);
        // An ASSERT returns from the function it stands in, which must be void. A failure here
        // ends imprimir() but not the test that called it.
        ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), 1);
        ASSERT_TRUE(reporte.preparar());
        ASSERT_GE(reporte.paginas(), 1);
    }
    QString impreso(const QString &objeto)
    {
        const QStringList t = reporte.textos(0, objeto);
        // The placeholder tells an object that was never printed from one printed with empty text.
        // With several records the last printed text is returned, so tests with two records use
        // textos() instead.
        return t.isEmpty() ? QStringLiteral("<no impreso>") : t.last();
    }
};

struct CasoMonto
{
    const char *nombre;
    const char *asignaciones;
    // Goes into ROT_TURN of the contract. With "S" the severance base is made from SUE_BASI and
    // SAL_VARI; with "N" it comes from BAS_LIQU.
    const char *rotTurn;
    // Expected with "," for thousands and "." for decimals.
    const char *valorCesantia;   // QRLblValval_pces
    const char *baseInteres;     // QRLblValbas_liqui
    // QRLblValbas_liqu: off the Saturday road the benefits detail's rounded BAS_LIQU stays.
    const char *baseCesantia;
};

// The bases are rounded to whole units, with ties going to the even neighbour: 2500.5 gives 2,500,
// 2501.5 gives 2,502 and -2500.5 gives -2,500. The severance amount itself keeps its decimals. In
// the "S" case 1000000 + 250000.5 = 1250000.5, which rounds to 1,250,000. These halves are exact
// in binary, so they are true ties.
const CasoMonto kMontos[] = {
    {"HalfToEvenDown", "VAL_CESA = 2500.5, BAS_LIQU = 1800000.5", "N", "$ 2,500.50",
     "$ 2,500.00", "$ 1,800,000.00"},
    {"HalfToEvenUp", "VAL_CESA = 2501.5, BAS_LIQU = 1800001.5", "N", "$ 2,501.50",
     "$ 2,502.00", "$ 1,800,002.00"},
    {"SaturdayRoadBase", "SUE_BASI = 1000000, SAL_VARI = 250000.5, VAL_CESA = 1000",
     "S", "$ 1,000.00", "$ 1,000.00", "$ 1,250,000.00"},
    {"NegativeHalf", "VAL_CESA = -2500.5, BAS_LIQU = 1800000.5", "N", "-$ 2,500.50",
     "-$ 2,500.00", "$ 1,800,000.00"},
};

} // namespace

TEST_P(CesantiasReporte, MoneyTextsRoundHalvesToEvenBeforeFormatting)
{
    VX_REQUIERE_BACKEND(reporte);
    for (const CasoMonto &c : kMontos) {
        SCOPED_TRACE(c.nombre);
        actualizar(QString::fromLatin1(c.asignaciones));
        // Written for each case, since the cases share one database: the "S" of the third would
        // otherwise still hold in the fourth, which expects the base from BAS_LIQU.
        reporte.ejecutar(QStringLiteral("UPDATE NM_CONTR SET ROT_TURN = '%1' WHERE COD_EMPR = 1"
                                        " AND COD_EMPL = 1144056789").arg(c.rotTurn));
        imprimir();
        EXPECT_EQ(impreso(QStringLiteral("QRLblValval_pces")),
                  conSeparadores(QString::fromLatin1(c.valorCesantia)));
        EXPECT_EQ(impreso(QStringLiteral("QRLblValbas_liqui")),
                  conSeparadores(QString::fromLatin1(c.baseInteres)));
        EXPECT_EQ(impreso(QStringLiteral("QRLblValbas_liqu")),
                  conSeparadores(QString::fromLatin1(c.baseCesantia)));
    }
}

TEST_P(CesantiasReporte, SeparatorsFollowTheFormatSettings)
{
    VX_REQUIERE_BACKEND(reporte);
    // Replaces the Colombian separators from SetUp. The expected texts are therefore plain
    // literals here, without conSeparadores().
    FormatSettings().ThousandSeparator = QLatin1Char(',');
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    actualizar(QStringLiteral("VAL_CESA = 2500.5, VAL_INTE = 300.25, POR_INTE = 12.5"));
    imprimir();
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_pces")), QStringLiteral("$ 2,500.50"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValbas_liqui")), QStringLiteral("$ 2,500.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_pint")), QStringLiteral("$ 300.25"));
    // The percentage follows the decimal separator too, but carries no currency sign and no
    // padding to two decimals.
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanInt")), QStringLiteral("12.5"));
}

TEST_P(CesantiasReporte, DaysAndLicencesOfBothRows)
{
    VX_REQUIERE_BACKEND(reporte);
    actualizar(QStringLiteral("DIA_TRAB = 340, DIA_NOTR = 20, POR_INTE = 12,"
                              " FEC_DESD = '2026-01-01 00:00:00',"
                              " FEC_HAST = '2026-12-26 00:00:00'"));
    imprimir();
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaC")), QStringLiteral("340"));
    // The interest row adds the licence days back, 340 + 20 = 360, and so shows 0 licences, while
    // the severance row keeps 340 and 20 apart.
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaI")), QStringLiteral("360"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceC")), QStringLiteral("20"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceI")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanCes")), QStringLiteral("340"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanInt")), QStringLiteral("12"));
    for (const char *o : {"QRLblFec_Desde", "QRLblFec_Desdei"})
        EXPECT_EQ(impreso(QString::fromLatin1(o)), QStringLiteral("01/01/2026")) << o;
    for (const char *o : {"QRLblFec_Hasta", "QRLblFec_Hastai"})
        EXPECT_EQ(impreso(QString::fromLatin1(o)), QStringLiteral("26/12/2026")) << o;
    // The stored VAL_INTE, which the update above leaves alone, is printed as it is and not
    // recalculated from the changed days.
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_pint")), conSeparadores("$ 220,417.00"));
}

TEST_P(CesantiasReporte, NullLicencesKeepTheEarlierTextAndCountZero)
{
    VX_REQUIERE_BACKEND(reporte);
    // The column does not take NULL as created, so the constraint has to be lifted before the
    // update.
    reporte.permitirNulos(QStringLiteral("NM_CESAN"), QStringLiteral("DIA_NOTR"));
    actualizar(QStringLiteral("DIA_TRAB = 340, DIA_NOTR = NULL"));
    imprimir();
    // The benefits detail's "0" of both rows stays.
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceC")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceI")), QStringLiteral("0"));
    // A NULL licence counts as zero in the sum: 340 + 0 = 340.
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaI")), QStringLiteral("340"));
}

TEST_P(CesantiasReporte, NullAmountsCountZero)
{
    VX_REQUIERE_BACKEND(reporte);
    reporte.permitirNulos(QStringLiteral("NM_CESAN"), QStringLiteral("VAL_CESA"));
    reporte.permitirNulos(QStringLiteral("NM_CESAN"), QStringLiteral("VAL_INTE"));
    actualizar(QStringLiteral("VAL_CESA = NULL, VAL_INTE = NULL"));
    imprimir();
    // Unlike the licence texts, which stay as they were, a NULL amount is written out as zero.
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_pces")), conSeparadores("$ 0.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValbas_liqui")), conSeparadores("$ 0.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_pint")), conSeparadores("$ 0.00"));
}

TEST_P(CesantiasReporte, TwoRecordsPrintTwoPairsOfRows)
{
    VX_REQUIERE_BACKEND(reporte);
    // A second record of the same contract and date: 15 days, 75,000 of severance.
    const QString columnas = QStringLiteral(
        "COD_EMPR, %1, COD_EMPL, NRO_CONT, SEC_EMPL, PER_LIQU, FEC_DESD, FEC_HAST, %2, DIA_NOTR,"
        " FEC_CESA, FEC_INTE, SUE_BASI, SAL_VARI, BAS_LIQU, %3, VAL_INTE, POR_INTE, VAL_PCES,"
        " VAL_PINT, VAL_CUOT, VAL_TOTA, VAL_PAGA, VAL_SCES, VAL_SINT, VAL_SALD, TIP_CESA,"
        " TIP_REGI, ACT_USUA, ACT_HORA, ACT_ESTA");
    // One column template serves both halves of the statement, so the inserted columns and the
    // selected values stay in step. The markers become column names in the first half, and
    // RMT_CESA + 5000, 15 and 75000 in the second.
    reporte.ejecutar(QStringLiteral("INSERT INTO NM_CESAN (")
                     + columnas.arg(QStringLiteral("RMT_CESA"), QStringLiteral("DIA_TRAB"),
                                    QStringLiteral("VAL_CESA"))
                     + QStringLiteral(") SELECT ")
                     + columnas.arg(QStringLiteral("RMT_CESA + 5000"), QStringLiteral("15"),
                                    QStringLiteral("75000"))
                     + QStringLiteral(" FROM NM_CESAN") + kRegistro);
    imprimir();
    const QStringList valores = reporte.textos(0, QStringLiteral("QRLblValval_pces"));
    ASSERT_EQ(valores.size(), 2);
    // Counted rather than looked up by position, so that the test does not depend on the order in
    // which the two records are printed.
    EXPECT_EQ(valores.count(conSeparadores("$ 75,000.00")), 1);
    const QStringList dias = reporte.textos(0, QStringLiteral("QRLblNumDiaC"));
    EXPECT_EQ(dias.count(QStringLiteral("15")), 1);
}

TEST_P(CesantiasReporte, NoRecordNoRowsAndNothingWritten)
{
    VX_REQUIERE_BACKEND(reporte);
    reporte.ejecutar(QStringLiteral("DELETE FROM NM_CESAN") + kRegistro);
    reporte.correr(kSoloEmpleado);
    ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), 1);
    reporte.dm().TblLocal->First();
    reporte.dm().ReConsultarQryDLCesan();
    ASSERT_TRUE(reporte.dm().QryDLCesan->IsEmpty());
    // The marker must survive the call below: with no record the function answers false and writes
    // nothing.
    reporte.dm().EscribirTexto(QStringLiteral("QRLblValval_pces"), QStringLiteral("previo"));
    EXPECT_EQ(reporte.dm().frxRptFasquelUserFunction(QStringLiteral("RptBfSubDetal1"), {}),
              QVariant(false));
    EXPECT_EQ(reporte.texto(QStringLiteral("QRLblValval_pces")), QStringLiteral("previo"));

    // The same through a full preparation: the false answer keeps the severance row off the page.
    ASSERT_TRUE(reporte.preparar());
    EXPECT_TRUE(reporte.textos(0, QStringLiteral("QRLblValval_pces")).isEmpty());
}

// The suite, with its updates, deletes and lifted constraints, runs once for each backend returned
// by backendsPrueba().
INSTANTIATE_TEST_SUITE_P(Backends, CesantiasReporte, testing::ValuesIn(backendsPrueba()),
                         nombreBackend);
