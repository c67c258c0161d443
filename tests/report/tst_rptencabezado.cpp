// The employee header of the settlement report on the demo database, through the report:
// days worked and not worked, the monthly settlement base on both roads, the days in the
// company and the contract texts.
#include "reporteprueba.h"

#include "clientdataset.h"
#include "formatsettings.h"
#include "sclientdataset.h"

#include <gtest/gtest.h>

namespace {

// Juan Carlos Garcia: hired 01/03/2021, leaves 15/12/2026, salary 1,800,000, road 1.
const QString kE01 = QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1144056789");
// Meant for direct SQL on the tables, so the columns carry no alias. It opens with WHERE, and
// callers add further conditions to it with AND; the conditions above go to the run instead and
// use the alias a.
const QString kClaveE01 =
    QStringLiteral(" WHERE COD_EMPR = 1 AND COD_EMPL = 1144056789 AND NRO_CONT = 'CT-000101'");
// Jhon Jairo Cardona: rot_turn "S", hired 01/08/2024, leaves 12/12/2026, 3 days of leave.
const QString kE06 = QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 94512345");
const QString kClaveE06 =
    QStringLiteral(" WHERE COD_EMPR = 1 AND COD_EMPL = 94512345 AND NRO_CONT = 'CT-000106'");

// Google Test builds a new fixture object for each test and backend, so the report object is never
// shared between tests. Within one test the cases of a loop share it, and what one case writes to
// the database is still there for the next.
class EncabezadoReporte : public testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    // The format settings are global and decide how money and decimals print. They are set before
    // the test body and reset after it, so that a later test does not inherit them.
    void SetUp() override { FormatSettings() = colombianFormatSettings(); }
    void TearDown() override { resetFormatSettings(); }

    // GetParam() can be used in this initialiser because Google Test sets the parameter before it
    // constructs the fixture. The object therefore exists before SetUp changes the format
    // settings.
    ReporteDemo reporte{GetParam()};

    // The run and the report for the contracts selected, with the check box as given. Every
    // query starts closed, as on changed data in a new run.
    void imprimir(const QString &condiciones, bool casilla = true, int contratos = 1)
    {
        // The module's children are of several possible types; the cast picks the data sets and
        // leaves the rest alone. Closing must come before the run, or rows read before a direct
        // SQL change could be used again.
        for (QObject *c : reporte.dm().children())
            if (auto *q = dynamic_cast<SClientDataSet *>(c))
                q->Close();
        reporte.modulo.forma().casilla = casilla;
        reporte.correr(condiciones);
        // A failed ASSERT leaves this function, not the test that called it, so the expectations
        // after the call still run and may fail as a consequence. Read the first failure first.
        ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), contratos);
        ASSERT_TRUE(reporte.preparar());
        // One page per contract: the page number the tests pass to impreso is the position of the
        // contract in the run.
        ASSERT_EQ(reporte.paginas(), contratos);
    }
    // Gives the last text the object printed on the page. The marker tells an object that did not
    // print from one that printed an empty text, so an expectation of "" also requires that the
    // object was printed.
    QString impreso(const QString &objeto, int pagina = 0)
    {
        const QStringList t = reporte.textos(pagina, objeto);
        return t.isEmpty() ? QStringLiteral("<no impreso>") : t.last();
    }
    // Money as the tests write it: "," for thousands and "." for decimals.
    static QString m(const char *texto) { return conSeparadores(QString::fromUtf8(texto)); }
    // Adds a settlement base to contract CT-000101 at the settlement date. The value is written
    // with a point and two decimals, 100.3 as 100.30, which SQL reads whatever the format settings
    // say. Call it before imprimir, which reads the bases.
    void base(const char *proceso, int conLiqu, int concepto, double valor)
    {
        reporte.ejecutar(
            QStringLiteral("INSERT INTO NM_BASES (COD_EMPR, COD_EMPL, NRO_CONT, PRO_CESO,"
                           " CON_LIQU, FEC_LIQU, COD_CONC, VAL_BASE, COD_PROT) VALUES (1,"
                           " 1144056789, 'CT-000101', '%1', %2, '2026-12-26 00:00:00', %3, %4,"
                           " 1)")
                .arg(QLatin1String(proceso))
                .arg(conLiqu)
                .arg(concepto)
                .arg(valor, 0, 'f', 2));
    }
};

} // namespace

// Months count 30 days and years 360. To the leaving date: 5 years are 1800, 9 months 270 and 1 to
// 15 December 15, together 2085. The settlement date is 11 days later, hence 2096 days in the
// company.
TEST_P(EncabezadoReporte, ServerDaysAndMonthlyBaseOnTheFirstRoad)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(kE01);
    // Commercial days from 01/03/2021 to the leaving date 15/12/2026 and to the settlement
    // date 26/12/2026, both ends counted.
    EXPECT_EQ(impreso(QStringLiteral("QRLblDiasTrab")), QStringLiteral("2085"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblDiasNoTrab")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblDiasEmpr")), QStringLiteral("2096"));
    EXPECT_EQ(impreso(QStringLiteral("QRLSueBasiB")), m("$ 1,800,000.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLAuxTran")), m("$ 200,000.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLValOtrC")), m("$ 0.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLPromVari")), m("$ 0.00"));
    // The total is salary, allowance, other concepts and variable average: 1,800,000 + 200,000 + 0
    // + 0.
    EXPECT_EQ(impreso(QStringLiteral("QRLsumBase")), m("$ 2,000,000.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLPromVariPrim")), m("$ 0.00"));
    // The block without the monthly base does not print, its memos are not written.
    EXPECT_TRUE(reporte.textos(0, QStringLiteral("QRLblDiasTrab2")).isEmpty());
}

TEST_P(EncabezadoReporte, DaysNotWorkedAreTheResultAndReachTheVacationRow)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(kE06);
    EXPECT_EQ(impreso(QStringLiteral("QRLblDiasNoTrab")), QStringLiteral("3"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceV")), QStringLiteral("3"));
    EXPECT_EQ(double(reporte.dm().gExLice), 3.0);
    // Asked by this name, the function the report's script calls must answer the same number as
    // gExLice, so the printed label, the field and the script agree.
    EXPECT_EQ(reporte.dm().frxRptFasquelUserFunction(QStringLiteral("RptBfGpHeader1"), {}),
              QVariant(3.0));
}

TEST_P(EncabezadoReporte, FailedServerFunctionGivesZeroDays)
{
    VX_REQUIERE_BACKEND(reporte);
    // Without a hire date the server answers a failure.
    reporte.ejecutar(QStringLiteral("UPDATE NM_CONTR SET FEC_INGR = NULL") + kClaveE06);
    // This contract starts with "S", which takes its days from the accumulated history. Any other
    // value sends it to the server function, whose failure is what this case needs to reach the
    // days worked.
    reporte.ejecutar(QStringLiteral("UPDATE NM_CONTR SET ROT_TURN = 'N'") + kClaveE06);
    imprimir(kE06);
    EXPECT_EQ(impreso(QStringLiteral("QRLblDiasTrab")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblDiasNoTrab")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceV")), QStringLiteral("0"));
    // The number behind the label must be 0 as well, since the vacation row and the script work
    // with it.
    EXPECT_EQ(double(reporte.dm().gExLice), 0.0);
    // The rest of the header is filled as usual.
    EXPECT_EQ(impreso(QStringLiteral("QRLSueBasiB")), m("$ 1,600,000.00"));
}

// The salary is a number because it is written to the database; the three expected amounts are
// texts in the form m() takes.
struct CasoAuxilio
{
    const char *nombre;
    double sueldo;
    const char *tipSala;
    const char *texto, *auxilio, *total;
};

TEST_P(EncabezadoReporte, TransportAllowanceBelowTwiceTheMinimumWageOnly)
{
    VX_REQUIERE_BACKEND(reporte);
    // Minimum wage 1,423,500: twice is 2,847,000.
    const CasoAuxilio casos[] = {
        {"OnePesoBelow", 2846999, "F", "$ 2,846,999.00", "$ 200,000.00", "$ 3,046,999.00"},
        {"ExactlyTwice", 2847000, "F", "$ 2,847,000.00", "$ 0.00", "$ 2,847,000.00"},
        {"IntegralLowSalary", 1000000, "I", "$ 1,000,000.00", "$ 0.00", "$ 1,000,000.00"},
        // A salary base of 0 shows 0 and still takes the allowance.
        {"NoSalary", 0, "F", "$ 0.00", "$ 200,000.00", "$ 200,000.00"},
    };
    for (const CasoAuxilio &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The fixed format matters here. Qt's default number format keeps six significant digits
        // and would write 2846999 as 2.847e+06, which is exactly twice the minimum wage and would
        // turn the first case into the second.
        reporte.ejecutar(QStringLiteral("UPDATE NM_BASES SET VAL_BASE = %1")
                             .arg(c.sueldo, 0, 'f', 2)
                         + kClaveE01 + QStringLiteral(" AND PRO_CESO = 'C' AND COD_CONC = 100"));
        // On this road the integral type loses the allowance even at 1,000,000, far below the
        // limit. Both columns are rewritten for each case, so the order of the cases does not
        // matter.
        reporte.ejecutar(QStringLiteral("UPDATE NM_CONTR SET TIP_SALA = '%1'")
                             .arg(QLatin1String(c.tipSala))
                         + kClaveE01);
        imprimir(kE01);
        EXPECT_EQ(impreso(QStringLiteral("QRLSueBasiB")), m(c.texto));
        EXPECT_EQ(impreso(QStringLiteral("QRLAuxTran")), m(c.auxilio));
        EXPECT_EQ(impreso(QStringLiteral("QRLsumBase")), m(c.total));
    }
}

TEST_P(EncabezadoReporte, VariableAveragesAndOtherConcepts)
{
    VX_REQUIERE_BACKEND(reporte);
    // Severance bases: another salary concept (first of 131/133 only), a commission and a
    // deduction-type base that subtracts. Bonus bases: summed as stored.
    base("C", 200, 131, 100.3);
    base("C", 200, 125, 1500.4);
    base("C", 200, 127, 266.0);
    base("P", 220, 125, 1000.5);
    base("P", 220, 127, 300.0);
    // The bases have to be in place before the run, because the header amounts are worked out from
    // them.
    imprimir(kE01);
    EXPECT_EQ(impreso(QStringLiteral("QRLValOtrC")), m("$ 100.30"));
    // 1500.4 - 266 = 1234.4 prints whole; the total adds it unrounded:
    // 1,800,000 + 200,000 + 100.3 + 1234.4 = 2,001,334.7.
    EXPECT_EQ(impreso(QStringLiteral("QRLPromVari")), m("$ 1,234.00"));
    // The expected peso shows where the rounding happens: 2,001,334.7 gives 2,001,335, while
    // adding the already rounded 1,234 would give 2,001,334.3 and print 2,001,334.
    EXPECT_EQ(impreso(QStringLiteral("QRLsumBase")), m("$ 2,001,335.00"));
    // 1000.5 + 300, the deduction type not subtracted; half to even.
    EXPECT_EQ(impreso(QStringLiteral("QRLPromVariPrim")), m("$ 1,300.00"));
}

// A half goes to the even neighbour, so 1234.5 goes down and 1235.5 goes up. A negative average
// prints as 0 on this road, unlike the Saturday road, which prints it with its sign.
TEST_P(EncabezadoReporte, VariableAverageHalvesGoToTheEvenNeighbour)
{
    VX_REQUIERE_BACKEND(reporte);
    const struct
    {
        double valor;
        const char *texto;
    } casos[] = {{1234.5, "$ 1,234.00"}, {1235.5, "$ 1,236.00"}, {-50, "$ 0.00"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor);
        // Removes the base of the previous case. Left in place it would be added to the next one:
        // 1234.5 + 1235.5 would print 2,470.
        reporte.ejecutar(QStringLiteral("DELETE FROM NM_BASES") + kClaveE01
                         + QStringLiteral(" AND COD_CONC = 125"));
        base("C", 200, 125, c.valor);
        imprimir(kE01);
        EXPECT_EQ(impreso(QStringLiteral("QRLPromVari")), m(c.texto));
    }
}

TEST_P(EncabezadoReporte, UnsetSalaryCodeExcludesNothingInsteadOfFailing)
{
    VX_REQUIERE_BACKEND(reporte);
    // The transport code is a parameter of the company, not of the contract. In SQL a comparison
    // with NULL is never true, so a plain "different from" test against the unset code would keep
    // no base at all; the amounts below require that the bases are kept.
    reporte.ejecutar(QStringLiteral("UPDATE NM_PARCO SET COD_TRAN = NULL WHERE COD_EMPR = 1"));
    imprimir(kE01);
    // The transport base (102) now counts as a variable concept.
    EXPECT_EQ(impreso(QStringLiteral("QRLPromVari")), m("$ 200,000.00"));
    // The bonus bases follow the same rule as the severance bases and also take in the 200,000.
    EXPECT_EQ(impreso(QStringLiteral("QRLPromVariPrim")), m("$ 200,000.00"));
}

TEST_P(EncabezadoReporte, OnlyAnUpperCaseSTakesTheAccumulatedRoad)
{
    VX_REQUIERE_BACKEND(reporte);
    // A lower case letter, an empty text and another letter: the comparison with "S" is exact and
    // everything else falls to the first road.
    for (const char *rot : {"s", "", "X"}) {
        SCOPED_TRACE(rot);
        reporte.ejecutar(QStringLiteral("UPDATE NM_CONTR SET ROT_TURN = '%1'")
                             .arg(QLatin1String(rot))
                         + kClaveE06);
        imprimir(kE06);
        // The server's days (01/08/2024 to 12/12/2026, 852, less the 3 days of unpaid leave:
        // the same 849 as the accumulated road) and the salary base of road 1.
        EXPECT_EQ(impreso(QStringLiteral("QRLblDiasTrab")), QStringLiteral("849"));
        EXPECT_EQ(impreso(QStringLiteral("QRLblDiasNoTrab")), QStringLiteral("3"));
        // This is the figure that tells the roads apart, as the days worked are 849 on both. The
        // first road counts up to the settlement date: 720 + 120 + 26 = 866. The accumulated road
        // would repeat 849 here.
        EXPECT_EQ(impreso(QStringLiteral("QRLblDiasEmpr")), QStringLiteral("866"));
        EXPECT_EQ(impreso(QStringLiteral("QRLAuxTran")), m("$ 200,000.00"));
    }
}

struct CasoAcumulado
{
    const char *nombre;
    // Holds the SET part and the start of a WHERE, because the test appends the employee with AND.
    // That is why the change that touches all the rows still says WHERE 1 = 1. A null pointer
    // leaves the history as recorded.
    const char *cambio;   // on NM_ACUMU of the contract
    const char *dias;
};

TEST_P(EncabezadoReporte, AccumulatedDaysOfTheSaturdayRoad)
{
    VX_REQUIERE_BACKEND(reporte);
    // Demo history: 852 days of concept 100 (the last 12 accumulated on 26/12/2026, after the
    // leaving date 12/12/2026) and 3 days of unpaid leave (540). The changes add up.
    const CasoAcumulado casos[] = {
        {"AsRecorded", nullptr, "849"},
        {"NegativeLeaveCountsZero", "SET CAN_ACUM = -3 WHERE COD_CONC = 540", "852"},
        {"WithoutPeriodEndsTheLeavingDateBounds", "SET FEC_FINA = NULL WHERE 1 = 1", "840"},
    };
    // The order matters because the changes stay. As recorded: 852 - 3 = 849. With the leave at -3
    // nothing is subtracted, giving 852 and not 855. The third case still has that leave, so only
    // the 12 days accumulated after the leaving date go: 852 - 12 = 840.
    for (const CasoAcumulado &c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.cambio)
            reporte.ejecutar(QStringLiteral("UPDATE NM_ACUMU ") + QLatin1String(c.cambio)
                             + QStringLiteral(" AND COD_EMPL = 94512345"));
        imprimir(kE06);
        EXPECT_EQ(impreso(QStringLiteral("QRLblDiasTrab")), QLatin1String(c.dias));
        // On this road the days in the company are the same accumulated figure, not a count
        // between dates.
        EXPECT_EQ(impreso(QStringLiteral("QRLblDiasEmpr")), QLatin1String(c.dias));
        // The leave still comes from the server.
        EXPECT_EQ(impreso(QStringLiteral("QRLblDiasNoTrab")), QStringLiteral("3"));
    }
}

// The expected amounts are written out one by one because on this road the printed parts do not
// always add up to the printed total.
struct CasoRuta2
{
    const char *nombre;
    const char *cesantia;   // assignments on the final record; nullptr deletes it
    const char *tipSala;
    const char *sueldo, *variable, *auxilio, *total, *variablePrima;
};

// The variable part is SAL_VARI less 200,000, and the total is SUE_BASI plus SAL_VARI. First case:
// 150,000 - 200,000 = -50,000 and 1,000,000 + 150,000 = 1,150,000. The bonus variable is 1,800,000
// - 1,000,000 - 200,000 = 600,000. The 200,000 is taken off even where the allowance prints 0: in
// the second case 200,000.5 leaves 0.50, and the total 3,047,000.5 goes to the even 3,047,000.
TEST_P(EncabezadoReporte, MonthlyBaseOnTheSaturdayRoad)
{
    VX_REQUIERE_BACKEND(reporte);
    // The bonus record's base is 1,800,000; the transport allowance 200,000.
    const CasoRuta2 casos[] = {
        {"VariableBelowTransport", "SUE_BASI = 1000000, SAL_VARI = 150000", "F",
         "$ 1,000,000.00", "-$ 50,000.00", "$ 200,000.00", "$ 1,150,000.00", "$ 600,000.00"},
        {"IntegralAtTwiceTheMinimum", "SUE_BASI = 2847000, SAL_VARI = 200000.5", "I",
         "$ 2,847,000.00", "$ 0.50", "$ 0.00", "$ 3,047,000.00", "-$ 1,247,000.00"},
        {"IntegralBelowTwiceTheMinimum", "SUE_BASI = 2846999, SAL_VARI = 0", "I",
         "$ 2,846,999.00", "-$ 200,000.00", "$ 200,000.00", "$ 2,846,999.00",
         "-$ 1,246,999.00"},
        {"NoFinalRecord", nullptr, "F", "$ 0.00", "$ 0.00", "$ 0.00", "$ 0.00",
         "$ 1,600,000.00"},
    };
    // The case that deletes the records has to stay last: after it the UPDATE would find no row to
    // change. Without a final record the salary counts as 0, so the bonus variable is 1,800,000 -
    // 0 - 200,000 = 1,600,000.
    for (const CasoRuta2 &c : casos) {
        SCOPED_TRACE(c.nombre);
        reporte.ejecutar(c.cesantia ? QStringLiteral("UPDATE NM_CESAN SET ")
                                          + QLatin1String(c.cesantia) + kClaveE06
                                          + QStringLiteral(" AND TIP_CESA = 'D'")
                                    : QStringLiteral("DELETE FROM NM_CESAN") + kClaveE06);
        // An integral salary loses the allowance here from twice the minimum wage, 2,847,000,
        // upwards; one peso less keeps it. On the first road the integral type loses it at any of
        // the salaries tried.
        reporte.ejecutar(QStringLiteral("UPDATE NM_CONTR SET TIP_SALA = '%1'")
                             .arg(QLatin1String(c.tipSala))
                         + kClaveE06);
        imprimir(kE06);
        EXPECT_EQ(impreso(QStringLiteral("QRLSueBasiB")), m(c.sueldo));
        EXPECT_EQ(impreso(QStringLiteral("QRLPromVari")), m(c.variable));
        EXPECT_EQ(impreso(QStringLiteral("QRLAuxTran")), m(c.auxilio));
        EXPECT_EQ(impreso(QStringLiteral("QRLsumBase")), m(c.total));
        EXPECT_EQ(impreso(QStringLiteral("QRLValOtrC")), m("$ 0.00"));
        EXPECT_EQ(impreso(QStringLiteral("QRLPromVariPrim")), m(c.variablePrima));
    }
}

// With no bonus record there is nothing to subtract from. Taking the salary and the 200,000 from a
// base of 0 would print a negative amount, so the result has to be a plain 0.
TEST_P(EncabezadoReporte, SaturdayRoadWithoutBonusRecordShowsZeroBonusVariable)
{
    VX_REQUIERE_BACKEND(reporte);
    reporte.ejecutar(QStringLiteral("DELETE FROM NM_PRIMA") + kClaveE06);
    imprimir(kE06);
    EXPECT_EQ(impreso(QStringLiteral("QRLPromVariPrim")), m("$ 0.00"));
}

TEST_P(EncabezadoReporte, UntickedBoxWritesTheSecondBlockAndStillTheMonthlyBase)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(kE01, false);
    EXPECT_EQ(impreso(QStringLiteral("QRLblDiasTrab2")), QStringLiteral("2085"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblDiasNoTrab2")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblDiasEmpr2")), QStringLiteral("2096"));
    // textos reads what reached the page and texto the text the object holds. The monthly base is
    // still worked out with the box unticked, although its block does not print.
    EXPECT_TRUE(reporte.textos(0, QStringLiteral("QRLsumBase")).isEmpty());
    EXPECT_EQ(reporte.texto(QStringLiteral("QRLsumBase")), m("$ 2,000,000.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblRegCesa")), QStringLiteral("Consignado"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblTipSala")), QStringLiteral("Ordinario"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblTipCont")), QStringLiteral("Indefinido"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblBanco")),
              QStringLiteral("BANCOLOMBIA SUCURSAL CENTRO"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCuenta")), QStringLiteral("001144056789-1"));
}

// The first three members are the codes written to the contract, the next three the texts expected
// for them, in the same order: severance regime, salary type and contract type.
struct CasoContrato
{
    const char *regCesa, *tipSala, *tipCont;
    const char *regimen, *salario, *termino;
    // In the cases below the name is expected with regimes L and T; in the others the object
    // prints empty.
    bool factor;   // the prototype group's name shows
};

TEST_P(EncabezadoReporte, ContractTextsByCode)
{
    VX_REQUIERE_BACKEND(reporte);
    const CasoContrato casos[] = {
        {"A", "F", "C", "Tradicional Mensual", "Ordinario", "Catedrático", false},
        {"C", "I", "F", "Consignado", "Integral", "Fijo", false},
        {"L", "V", "I", "Ley 33", "Variable", "Indefinido", true},
        {"N", "F", "P", "No Aplica", "Ordinario", "Pensionado", false},
        {"O", "F", "S", "Consignación Mensual", "Ordinario", "Aprendices", false},
        {"T", "F", "I", "Tradicional", "Ordinario", "Indefinido", true},
        // Codes outside the tables print nothing, not the previous contract's text.
        {"X", "Z", "Q", "", "", "", false},
    };
    // The name is read from the database, through the group of the employee's contract, so the
    // test does not depend on how the demo data calls it.
    const QString grupo = reporte.modulo.base()
                              .scalar(QStringLiteral("SELECT G.NOM_GPRO FROM NM_GPROT G,"
                                                     " NM_CONTR B WHERE G.COD_EMPR = B.COD_EMPR"
                                                     " AND G.COD_GPRO = B.COD_GPRO"
                                                     " AND B.COD_EMPL = 1144056789"))
                              .toString();
    // An empty name would make the cases with and without the factor expect the same text, and the
    // test would no longer tell them apart.
    ASSERT_FALSE(grupo.isEmpty());
    for (const CasoContrato &c : casos) {
        SCOPED_TRACE(c.regCesa);
        reporte.ejecutar(QStringLiteral("UPDATE NM_CONTR SET REG_CESA = '%1', TIP_SALA = '%2',"
                                        " TIP_CONT = '%3'")
                             .arg(QLatin1String(c.regCesa), QLatin1String(c.tipSala),
                                  QLatin1String(c.tipCont))
                         + kClaveE01);
        // These texts belong to the second block, which prints with the box unticked.
        imprimir(kE01, false);
        // The expected texts hold accented letters, as in "Catedrático", and must be read as
        // UTF-8; the codes written above are plain ASCII, so Latin-1 is enough for them.
        EXPECT_EQ(impreso(QStringLiteral("QRLblRegCesa")), QString::fromUtf8(c.regimen));
        EXPECT_EQ(impreso(QStringLiteral("QRLblTipSala")), QString::fromUtf8(c.salario));
        EXPECT_EQ(impreso(QStringLiteral("QRLblTipCont")), QString::fromUtf8(c.termino));
        EXPECT_EQ(impreso(QStringLiteral("QRLblFacPres")), c.factor ? grupo : QString());
    }
}

TEST_P(EncabezadoReporte, TaxBenefitAndTheFirstBankAccountOffBranchZero)
{
    VX_REQUIERE_BACKEND(reporte);
    // Jorge Ivan Lopez: a tax benefit of 412,000 and two bank accounts, one at branch 0.
    imprimir(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 71234567"), false);
    // The benefit prints as a bare number, without currency sign or thousands separator.
    EXPECT_EQ(impreso(QStringLiteral("QRLblRetDife")), QStringLiteral("412000"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblBanco")), QStringLiteral("BBVA AVENIDA SEXTA"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCuenta")), QStringLiteral("004071234567-5"));

    reporte.ejecutar(QStringLiteral("UPDATE NM_FOPEV SET RET_DIFE = 1234.5"
                                    " WHERE COD_EMPL = 71234567"));
    imprimir(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 71234567"), false);
    // The decimals appear when there are any, with the separator of the format settings in force;
    // the thousands still stay unseparated.
    EXPECT_EQ(impreso(QStringLiteral("QRLblRetDife")),
              QStringLiteral("1234") + FormatSettings().DecimalSeparator + QStringLiteral("5"));
}

TEST_P(EncabezadoReporte, NoTaxBenefitAndNoBankAccountGiveEmptyTexts)
{
    VX_REQUIERE_BACKEND(reporte);
    // Two contracts in one run: the second has neither, and must not keep the first's.
    reporte.ejecutar(QStringLiteral("DELETE FROM NM_CUENT WHERE COD_EMPL = 31567890"
                                    " AND TIP_ENTI = 'BAN'"));
    reporte.ejecutar(QStringLiteral("INSERT INTO NM_FOPEV (COD_EMPR, COD_EMPL, NRO_CONT,"
                                    " FEC_LIQU, RET_DIFE) VALUES (1, 1144056789, 'CT-000101',"
                                    " '2026-12-26 00:00:00', 5000)"));
    // Two contracts, so the run must give two records and two pages. The one with the benefit is
    // on page 1 and the one without benefit or bank account on page 0.
    imprimir(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl IN (1144056789, 31567890)"),
             false, 2);
    // Ordered by employee code: 31567890 first.
    EXPECT_EQ(impreso(QStringLiteral("QRLblRetDife"), 1), QStringLiteral("5000"));
    // A null QString equals an empty one but not the marker of impreso, so the object must have
    // printed, with no text in it.
    EXPECT_EQ(impreso(QStringLiteral("QRLblRetDife"), 0), QString());
    EXPECT_EQ(impreso(QStringLiteral("QRLblBanco"), 0), QString());
    EXPECT_EQ(impreso(QStringLiteral("QRLblCuenta"), 0), QString());
}

TEST_P(EncabezadoReporte, SeveranceLinesOfTheEmployeeAreReadyForTheirBand)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(kE01);
    // Stops here if the query is closed, as the count below has a meaning only for open data.
    ASSERT_TRUE(reporte.dm().QryDLCesan->Active());
    // The query must hold the lines of this employee alone; in the demo data that is a single one,
    // whose amount is the text checked next.
    EXPECT_EQ(reporte.dm().QryDLCesan->RecordCount(), 1);
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_pces")), m("$ 1,916,667.00"));
}

// Runs the tests above once for each backend that backendsPrueba() gives, with nombreBackend
// supplying the suffix of the test names. Without it none of them would run.
INSTANTIATE_TEST_SUITE_P(Backends, EncabezadoReporte, testing::ValuesIn(backendsPrueba()),
                         nombreBackend);
