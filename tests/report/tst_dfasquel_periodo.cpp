// The payroll period of the run and the run's concept query on the demo database.
#include "dfasquelprueba.h"

#include "exceptions.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Checks the period lookup and the concept query of the data module on the demo database, once per
// backend given by backendsPrueba. Every test gets its own ModuloDemo, so rows it adds, changes or
// deletes do not reach the next test. A test either sets the global gDtFecCesan and calls
// CalcularFechasPeriodo, or runs seleccionar and then prepararCorrida and looks at the text, state
// and rows of QryPrenoIngYEgr. Rows meant to be seen by the concept query have to be in the tables
// before prepararCorrida opens it.
class PeriodoDFasquel : public testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    ModuloDemo modulo{GetParam()};

    // The concept codes of one contract in the run's concept query.
    QList<int> conceptos(double empleado, const QString &contrato)
    {
        SClientDataSet &q = *modulo.dm().QryPrenoIngYEgr;
        q.setFilter(QStringLiteral("COD_EMPL = %1 AND NRO_CONT = %2")
                        .arg(TextoCodigo(empleado), TextoLiteral(contrato)));
        // The filter stays on after the return, so later reads of the query in the same test see
        // only this contract.
        q.setFiltered(true);
        QList<int> codigos;
        for (q.First(); !q.Eof(); q.Next())
            codigos << q.FieldByName(QStringLiteral("COD_CONC")).AsInteger();
        // Sorting makes the result independent of the query's row order. Duplicates are kept, so a
        // concept with two rows appears twice.
        std::sort(codigos.begin(), codigos.end());
        return codigos;
    }
    // Adds a row for one fixed contract, CT-000110 of company 1. Only the table, concept, date and
    // days vary, so two calls that differ in one argument give rows that differ in that column
    // alone.
    void insertarAcumulado(const QString &tabla, int concepto, const QString &fecha,
                           double dias = 30)
    {
        // QString::arg fills every occurrence of the lowest marker left, so the third call puts
        // the date into all three date columns and the fourth puts the days into %4.
        modulo.base().exec(QStringLiteral(
            "INSERT INTO %1 (COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC, TIP_NOMI, NUM_DIAS, "
            "FEC_INIC, FEC_ACUM, FEC_FINA, VAL_TOTA, VAL_ACUM, CAN_ACUM) VALUES "
            "(1, 1088234567, 'CT-000110', %2, 'D', %4, '%3 00:00:00', '%3 00:00:00', "
            "'%3 00:00:00', 1000, 1000, 2)").arg(tabla).arg(concepto).arg(fecha).arg(dias));
    }
};

} // namespace

TEST_P(PeriodoDFasquel, PeriodThatHoldsTheDateOnItsFirstAndLastDay)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    // The two ends of December catch a comparison that leaves out a boundary day; the 15th is the
    // ordinary case.
    for (const QString &fecha : {QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"),
                                 QStringLiteral("2026-12-15")}) {
        SCOPED_TRACE(fecha.toStdString());
        gDtFecCesan = fechaPrueba(fecha);
        // Both start at zero, so a call that wrote nothing would fail the checks below.
        TDateTime inicio = 0, fin = 0;
        dm.CalcularFechasPeriodo(1, inicio, fin);
        EXPECT_EQ(inicio, fechaPrueba(QStringLiteral("2026-12-01")));
        EXPECT_EQ(fin, fechaPrueba(QStringLiteral("2026-12-31")));
    }
    // The lookup runs on the form's QryGeneral, and its text is still there after the call. The
    // checks pin the lines that carry the company and the first argument, and the order that
    // decides between overlapping periods.
    const QStringList sql = modulo.forma().QryGeneral().SQL();
    ASSERT_EQ(sql.size(), 7);
    EXPECT_EQ(sql.at(2), QStringLiteral("WHERE COD_EMPR = 1"));
    EXPECT_EQ(sql.at(3), QStringLiteral("  AND COD_PARE = 1"));
    EXPECT_EQ(sql.at(6), QStringLiteral("ORDER BY FEC_DESD"));
}

// Two periods that both hold the date: the earlier one, whatever order the rows are stored
// in (the later-written one starts first).
TEST_P(PeriodoDFasquel, OverlappingPeriodsGiveTheEarlierOne)
{
    VX_REQUIERE_BACKEND(modulo);
    // This period runs from 16 November to 15 December and overlaps the stored one of 1 to 31
    // December. The date used below, 10 December, lies in both.
    modulo.base().exec(QStringLiteral(
        "INSERT INTO NM_PERIO (COD_EMPR, COD_PARE, FEC_DESD, FEC_HAST) VALUES "
        "(1, 1, '2026-11-16 00:00:00', '2026-12-15 00:00:00')"));
    gDtFecCesan = fechaPrueba(QStringLiteral("2026-12-10"));
    TDateTime inicio = 0, fin = 0;
    modulo.dm().CalcularFechasPeriodo(1, inicio, fin);
    EXPECT_EQ(inicio, fechaPrueba(QStringLiteral("2026-11-16")));
    EXPECT_EQ(fin, fechaPrueba(QStringLiteral("2026-12-15")));
}

TEST_P(PeriodoDFasquel, EveryCallRunsItsOwnDateAndNoPeriodKeepsTheOutputs)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    TDateTime inicio = 0, fin = 0;
    gDtFecCesan = fechaPrueba(QStringLiteral("2026-12-26"));
    // Leaves December in the outputs and the query open, which is the state the second call has to
    // cope with.
    dm.CalcularFechasPeriodo(1, inicio, fin);
    ASSERT_TRUE(modulo.forma().QryGeneral().Active());
    // The query is still open from the first call: the second must not answer its rows.
    gDtFecCesan = fechaPrueba(QStringLiteral("2026-11-10"));
    dm.CalcularFechasPeriodo(2, inicio, fin);
    EXPECT_EQ(inicio, fechaPrueba(QStringLiteral("2026-11-01")));
    EXPECT_EQ(fin, fechaPrueba(QStringLiteral("2026-11-30")));

    // No period holds this date. The outputs must keep the November values of the call before, not
    // go back to zero or to December.
    gDtFecCesan = fechaPrueba(QStringLiteral("2040-01-01"));
    dm.CalcularFechasPeriodo(1, inicio, fin);
    EXPECT_EQ(inicio, fechaPrueba(QStringLiteral("2026-11-01")));
    EXPECT_EQ(fin, fechaPrueba(QStringLiteral("2026-11-30")));
}

TEST_P(PeriodoDFasquel, QuantityWrapperOnlyForSqlServerAndSybase)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    modulo.seleccionar(QStringLiteral(" AND a.cod_empr = 1"));
    struct Caso { QString driver; bool envuelve; };
    // The driver name is compared with its case: "MSSQL" gets the wrapper, "mssql" does not, and
    // neither does an empty name.
    const QVector<Caso> casos = {{"MSSQL", true}, {"SYBASE", true}, {"ORACLE", false},
                                 {"", false}, {"mssql", false}, {"sybase", false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.driver.toStdString());
        modulo.forma().driver = c.driver;
        modulo.prepararCorrida(QStringLiteral("2026-12-26"));
        EXPECT_EQ(gStDriverBD, c.driver);
        const QStringList sql = dm.QryPrenoIngYEgr->SQL();
        ASSERT_EQ(sql.size(), 23);
        EXPECT_EQ(sql.at(22), QStringLiteral("ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11"));
        EXPECT_EQ(sql.at(2), c.envuelve
                                 ? QStringLiteral("convert(Float, SUM(A.CAN_ACUM) ) AS CAN_ACUM")
                                 : QStringLiteral("SUM(A.CAN_ACUM)  AS CAN_ACUM"));
        EXPECT_EQ(sql.at(13), c.envuelve
                                  ? QStringLiteral("convert(Float, SUM(A.CAN_ACUM)) AS CAN_ACUM")
                                  : QStringLiteral("SUM(A.CAN_ACUM) AS CAN_ACUM"));
        EXPECT_EQ(sql.at(6), QStringLiteral("  AND A.COD_EMPR = 1"));
        EXPECT_EQ(sql.at(7), QStringLiteral("  AND A.TIP_NOMI IN ('D')"));
        // Both forms run: the wrapper reaches the backend as a cast.
        ASSERT_TRUE(dm.QryPrenoIngYEgr->Active());
        EXPECT_GT(dm.QryPrenoIngYEgr->RecordCount(), 100);
        EXPECT_EQ(dm.QryPrenoIngYEgr->FieldByName(QStringLiteral("CAN_ACUM")).DataType(), ftFloat);
        // The run gives this query its text but leaves it closed.
        EXPECT_FALSE(dm.QryRegLiqu->Active());
        EXPECT_EQ(dm.QryRegLiqu->SQL().last(), QStringLiteral("ORDER BY RMT_CESA"));
    }
}

TEST_P(PeriodoDFasquel, AccumulatedRowsInsideThePeriodBothEndsIncluded)
{
    VX_REQUIERE_BACKEND(modulo);
    // For a run dated 26 December the period is 1 to 31 December. Concepts 100 and 102 sit on its
    // two ends and count; 110 and 111 lie one day outside and do not.
    insertarAcumulado(QStringLiteral("NM_ACUMU"), 100, QStringLiteral("2026-12-01"));
    insertarAcumulado(QStringLiteral("NM_ACUMU"), 102, QStringLiteral("2026-12-31"));
    insertarAcumulado(QStringLiteral("NM_ACUMU"), 110, QStringLiteral("2026-11-30"));
    insertarAcumulado(QStringLiteral("NM_ACUMU"), 111, QStringLiteral("2027-01-01"));
    // A pre-payroll row counts whatever its date.
    insertarAcumulado(QStringLiteral("NM_PRENO"), 112, QStringLiteral("2020-05-05"));
    // Two rows that differ only in their days stay two rows.
    insertarAcumulado(QStringLiteral("NM_ACUMU"), 240, QStringLiteral("2026-12-20"), 10);
    insertarAcumulado(QStringLiteral("NM_ACUMU"), 240, QStringLiteral("2026-12-20"), 20);
    modulo.seleccionar(QStringLiteral(" AND a.cod_empr = 1"));
    modulo.prepararCorrida(QStringLiteral("2026-12-26"));
    EXPECT_EQ(conceptos(1088234567, QStringLiteral("CT-000110")),
              (QList<int>{100, 102, 112, 240, 240}));
}

TEST_P(PeriodoDFasquel, ConceptSetupOfTheCompany)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    modulo.seleccionar(QStringLiteral(" AND a.cod_empr = 1"));
    struct Caso { QString cesa; QString intc; bool falla; };
    // One code that is neither null nor zero is enough: 0 with 12 passes, and so does 200 with
    // NULL. NULL with 0, or 0 with 0, must fail.
    const QVector<Caso> casos = {{"0", "12", false}, {"200", "NULL", false},
                                 {"NULL", "0", true}, {"0", "0", true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.cesa + "/" + c.intc).toStdString());
        modulo.base().exec(QStringLiteral("UPDATE NM_PARCO SET COD_CESA = %1, COD_INTC = %2 "
                                          "WHERE COD_EMPR = 1").arg(c.cesa, c.intc));
        // Both queries are closed so that nothing left open by the previous case can stand in for
        // this one. It also gives the Active check in the handler its meaning.
        dm.QryEmpresa->Close();
        dm.QryPrenoIngYEgr->Close();
        // Kept to show that a refused run leaves the query's text as it was.
        const QStringList antes = dm.QryPrenoIngYEgr->SQL();
        try {
            modulo.prepararCorrida(QStringLiteral("2026-12-26"));
            // Reached only if nothing was thrown, so a case marked as failing is caught here.
            EXPECT_FALSE(c.falla);
            EXPECT_TRUE(dm.QryPrenoIngYEgr->Active());
        } catch (const Exception &e) {
            EXPECT_TRUE(c.falla) << e.Message().toStdString();
            EXPECT_EQ(e.Message(),
                      QStringLiteral("No Existe Código de Conceptos e Intereses Asociados"));
            EXPECT_EQ(dm.QryPrenoIngYEgr->SQL(), antes);
            EXPECT_FALSE(dm.QryPrenoIngYEgr->Active());
        }
    }
    // A company without payroll parameters.
    modulo.base().exec(QStringLiteral("DELETE FROM NM_PARCO WHERE COD_EMPR = 1"));
    dm.QryEmpresa->Close();
    EXPECT_THROW(modulo.prepararCorrida(QStringLiteral("2026-12-26")), Exception);
}

TEST_P(PeriodoDFasquel, HighestSettlementRecordOfAContract)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    const QVariant esperado = modulo.base().scalar(QStringLiteral(
        "SELECT MAX(RMT_CESA) FROM NM_CESAN WHERE COD_EMPR = 1 AND COD_EMPL = 1144056789 "
        "AND NRO_CONT = 'CT-000101'"));
    // A null would turn into 0 in toInt, the same answer as for an unknown contract, and the next
    // check would prove nothing.
    ASSERT_FALSE(esperado.isNull());
    EXPECT_EQ(dm.MaximoRmtCesa(1144056789, QStringLiteral("CT-000101")), esperado.toInt());
    // A contract without records gives 0, not an error.
    EXPECT_EQ(dm.MaximoRmtCesa(1144056789, QStringLiteral("NO-EXISTE")), 0);
}

INSTANTIATE_TEST_SUITE_P(Demo, PeriodoDFasquel, testing::ValuesIn(backendsPrueba()),
                         nombreBackend);
