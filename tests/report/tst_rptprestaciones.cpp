// The benefits and vacations table of the settlement report on the demo database, through
// the report: service bonus and vacation rows, the bonus and indemnity rows, the severance
// rows with the settlement record and the advances; and the bonus base of the data module.
#include "reporteprueba.h"

#include "clientdataset.h"
#include "formatsettings.h"
#include "formatting.h"
#include "remoteserver.h"
#include "sclientdataset.h"
#include "sqlappserver.h"

#include <gtest/gtest.h>

namespace {

// Identifies one contract in the demo data. The three values are pasted as text into the SQL built
// by seleccion(), clave() and base(). The default company lets a test write only employee and
// contract, as in {"1144056789", "CT-000101"}.
struct TContrato
{
    // Digits only: the code goes into the SQL without quotes, so it is compared as a number.
    const char *empleado;
    // clave() and base() put this between single quotes as it stands, so they need a number
    // without a quote in it. seleccion() leaves it out.
    const char *contrato;
    int empresa = 1;
};

// Juan Carlos Garcia: the plain road.
const TContrato kE01 = {"1144056789", "CT-000101"};
const TContrato kE02 = {"31567890", "CT-000102"};
// Hernan Dario Betancourt: integral salary, retirement bonus.
const TContrato kE04 = {"79456123", "CT-000104"};
// Jhon Jairo Cardona: rot_turn "S".
const TContrato kE06 = {"94512345", "CT-000106"};
// Sebastian Vargas: traditional regime with an advance (record 1) before the final record 2.
const TContrato kE07 = {"1130612345", "CT-000107"};
// Oscar Gutierrez: two final records (2 and 3), indemnity and indemnity bonus.
const TContrato kE08 = {"16789012", "CT-000108"};
// Claudia Moreno: concept rows but no final settlement record.
const TContrato kE09 = {"52345678", "CT-000109"};
// Fabio Hernandez: pensioner with year-end bonus and vacation bonus.
const TContrato kE14 = {"8305123", "CT-000114"};

// Fixture for the whole table. googletest builds a new object for each test and backend, so every
// test gets its own ReporteDemo. Tests follow one of two roads: imprimir() prepares pages, read
// back with impreso(), while detalle() only calls the two report handlers, and its results are
// read with texto().
class PrestacionesReporte : public testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    // The format settings are global and the expected texts depend on them: m(), ceroMoneda() and
    // CurrToStrF() must see the same separators and currency sign as the report. They have to be
    // in place before a test body runs.
    void SetUp() override { FormatSettings() = colombianFormatSettings(); }
    // Puts the global settings back, so that later tests in the same process do not inherit the
    // Colombian separators.
    void TearDown() override { resetFormatSettings(); }

    // Takes the backend from the test parameter, which googletest sets before it constructs the
    // fixture.
    ReporteDemo reporte{GetParam()};

    // Builds the tail of a WHERE clause, to be handed to correr(). For kE01 it gives " AND
    // a.cod_empr = 1 AND a.cod_empl = 1144056789". The contract number is not part of it, which is
    // why the callers check that exactly one record comes back.
    static QString seleccion(const TContrato &c)
    {
        return QStringLiteral(" AND a.cod_empr = %1 AND a.cod_empl = %2")
            .arg(c.empresa)
            .arg(QLatin1String(c.empleado));
    }
    // Builds the full key of a contract, starting with a blank so that it can follow a table name
    // or a SET list directly. Since WHERE is already there, further conditions must begin with "
    // AND ".
    static QString clave(const TContrato &c)
    {
        // The two texts go in through one arg() call, which fills %2 and %3 in a single pass; a
        // percent sign inside the first could not be taken for a marker of the second.
        return QStringLiteral(" WHERE COD_EMPR = %1 AND COD_EMPL = %2 AND NRO_CONT = '%3'")
            .arg(c.empresa)
            .arg(QLatin1String(c.empleado), QLatin1String(c.contrato));
    }
    // Updates the contract's rows in one table. Without a condition it changes all of them, so a
    // table holding several records per contract needs one, such as " AND RMT_CESA = 1".
    void cambiar(const char *tabla, const QString &asignaciones, const TContrato &c,
                 const QString &condicion = QString())
    {
        // Only the table name passes through arg(). The assignments are joined on afterwards, so
        // their text is not searched for markers.
        reporte.ejecutar(QStringLiteral("UPDATE %1 SET ").arg(QLatin1String(tabla))
                         + asignaciones + clave(c) + condicion);
    }
    // Deletes the contract's rows in one table, all of them when no condition is given. The
    // condition follows the same rule as in cambiar().
    void borrar(const char *tabla, const TContrato &c, const QString &condicion = QString())
    {
        reporte.ejecutar(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)) + clave(c)
                         + condicion);
    }
    // Starts a run from a clean state: closes the data module's client datasets, sets the box and
    // runs the report query. It prepares no page. Closing matters because a dataset left open with
    // the same keys can keep its rows and would then hide what a test has just changed in the
    // database.
    void correr(const QString &condiciones, bool casilla)
    {
        // Every query starts closed, as on changed data in a new run.
        for (QObject *o : reporte.dm().children())
            if (auto *q = dynamic_cast<SClientDataSet *>(o))
                q->Close();
        // Written on every run, so a tick from an earlier call does not carry over: imprimir(kE14,
        // true) followed by imprimir(kE14, false) really prints unticked.
        reporte.modulo.forma().casilla = casilla;
        reporte.correr(condiciones);
    }
    // The whole report for the contract; its section is page 0.
    void imprimir(const TContrato &c, bool casilla = false)
    {
        // The ASSERT macros below return from this helper only, not from the test that called it.
        // After a failure here the test goes on, and its later messages are consequences of the
        // first one.
        correr(seleccion(c), casilla);
        ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), 1);
        ASSERT_TRUE(reporte.preparar());
        ASSERT_EQ(reporte.paginas(), 1);
    }
    // The header and the benefits detail alone, as before the severance lines print.
    void detalle(const TContrato &c)
    {
        // No page is prepared on this road, so the handlers have to be called by hand, header
        // before detail, with the contract as the current record.
        correr(seleccion(c), false);
        ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), 1);
        reporte.dm().TblLocal->First();
        reporte.dm().frxRptFasquelUserFunction(QStringLiteral("RptBfGpHeader1"), {});
        EXPECT_EQ(reporte.dm().frxRptFasquelUserFunction(QStringLiteral("RptBfDetail"), {}),
                  QVariant(true));
    }
    // Returns the last text the object printed on the page, which matters for objects that print
    // once per line. The marker text keeps "not printed" apart from "printed empty": a missing
    // object makes a comparison with an empty string fail.
    QString impreso(const QString &objeto, int pagina = 0)
    {
        const QStringList t = reporte.textos(pagina, objeto);
        return t.isEmpty() ? QStringLiteral("<no impreso>") : t.last();
    }
    // Reads the object's own text rather than a prepared page, for use after detalle().
    QString texto(const char *objeto) { return reporte.texto(QLatin1String(objeto)); }
    // Money as the tests write it: "," for thousands and "." for decimals.
    static QString m(const char *texto) { return conSeparadores(QString::fromUtf8(texto)); }
    // The fixed zero text of the report: the currency sign followed by a literal " 0.00". The
    // point stays a point whatever the decimal separator is, so with a decimal comma this differs
    // from m("$ 0.00"). Each expectation has to use the right one of the two.
    static QString ceroMoneda()
    {
        return FormatSettings().CurrencyString + QStringLiteral(" 0.00");
    }
    // Checks that each object was printed and that its text was empty. An object that did not
    // print fails too, through the marker of impreso().
    void expectVacios(std::initializer_list<const char *> objetos)
    {
        for (const char *o : objetos)
            EXPECT_EQ(impreso(QLatin1String(o)), QString()) << o;
    }
    // Adds one base row. The process is "P" for the bonus or "V" for vacations, conLiqu is the
    // concept being settled and concepto the one that feeds its base. The default date is the
    // demo's settlement date, so a row counts as part of this settlement unless a test passes
    // another.
    void base(const TContrato &c, const char *proceso, int conLiqu, int concepto, double valor,
              const char *fecha = "2026-12-26 00:00:00")
    {
        // Each arg() fills the lowest markers still open, so the order of the calls has to follow
        // the column order. The amount is written with 'f' and two decimals because the default
        // format would turn 1000000.4 into 1e+06.
        reporte.ejecutar(
            QStringLiteral("INSERT INTO NM_BASES (COD_EMPR, COD_EMPL, NRO_CONT, PRO_CESO,"
                           " CON_LIQU, FEC_LIQU, COD_CONC, VAL_BASE, COD_PROT) VALUES (%1, %2,"
                           " '%3', '%4', %5, '%6', %7, %8, 1)")
                .arg(c.empresa)
                .arg(QLatin1String(c.empleado), QLatin1String(c.contrato),
                     QLatin1String(proceso))
                .arg(conLiqu)
                .arg(QLatin1String(fecha))
                .arg(concepto)
                .arg(valor, 0, 'f', 2));
    }
};

} // namespace

// The plain case, with figures that can be checked by hand in months of 30 days. July to November
// is 150 days, plus 15 of December gives 165, and 2,000,000 x 165 / 360 rounds to 916,667. March
// to November is 270, plus 15 gives 285; 285 / 24 is 11.875 days of vacation, and 1,800,000 / 30 x
// 11.875 is 712,500.
TEST_P(PrestacionesReporte, ServiceBonusAndVacationRows)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(kE01);
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_DesdP")), QStringLiteral("01/07/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastaP")), QStringLiteral("15/12/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceP")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaP")), QStringLiteral("165"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblAcumsum_prim")), ceroMoneda());
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanPrim")), QStringLiteral("165"));
    EXPECT_EQ(impreso(QStringLiteral("QrlBasePrimas")), m("$ 2,000,000.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_prim")), m("$ 916,667.00"));

    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_DesdV")), QStringLiteral("01/03/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastV")), QStringLiteral("15/12/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceV")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaV")), QStringLiteral("285"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblAcumsum_vaca")), ceroMoneda());
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanVaca")), m("11.875"));
    EXPECT_EQ(impreso(QStringLiteral("QrlBaseVacaciones")), m("$ 1,800,000.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_vaca")), m("$ 712,500.00"));
}

// Earnings add to the vacation base and other concept types subtract, and the rounding comes after
// the sum: 1,000,000.4 - 200,000 gives 800,000.4 and prints as 800,000. The two halves show the
// even rule, 2.5 going down to 2 and 3.5 up to 4. A negative total prints with its sign in front
// of the currency.
TEST_P(PrestacionesReporte, VacationBaseIsASignedSumRoundedHalfToEven)
{
    VX_REQUIERE_BACKEND(reporte);
    const struct
    {
        const char *nombre;
        double devengo;      // concept 125, an earning (0: no row)
        double deduccion;    // concept 127, another type (0: no row)
        const char *texto;
    } casos[] = {
        {"EarningLessDeduction", 1000000.4, 200000, "$ 800,000.00"},
        {"HalfDown", 2.5, 0, "$ 2.00"},
        {"HalfUp", 3.5, 0, "$ 4.00"},
        {"DeductionOnly", 0, 100, "-$ 100.00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The demo rows and those of the previous case go first, so each case has only its own
        // rows in the sum.
        borrar("NM_BASES", kE01, QStringLiteral(" AND PRO_CESO = 'V'"));
        // Zero means that no row is inserted, which is not the same as a row with amount 0:
        // DeductionOnly has a single row, of concept 127.
        if (c.devengo != 0)
            base(kE01, "V", 230, 125, c.devengo);
        if (c.deduccion != 0)
            base(kE01, "V", 230, 127, c.deduccion);
        imprimir(kE01);
        EXPECT_EQ(impreso(QStringLiteral("QrlBaseVacaciones")), m(c.texto));
    }
}

// Only the concept row is deleted; the vacation record and the base rows stay in the database. The
// whole vacation row must still come out as zeros and empty dates, so the concept row decides
// whether the others are used.
TEST_P(PrestacionesReporte, NoVacationConceptRow)
{
    VX_REQUIERE_BACKEND(reporte);
    borrar("NM_ACUMU", kE01, QStringLiteral(" AND COD_CONC = 230"));
    detalle(kE01);
    EXPECT_EQ(texto("QrlBaseVacaciones"), m("$ 0.00"));
    EXPECT_EQ(texto("QRLblValval_vaca"), m("$ 0.00"));
    EXPECT_EQ(texto("QRLblFec_DesdV"), QString());
    EXPECT_EQ(texto("QRLblFec_HastV"), QString());
    EXPECT_EQ(texto("QRLblCanVaca"), QStringLiteral("0"));
    EXPECT_EQ(texto("QRLblNumDiaV"), QStringLiteral("0"));
    // The severance period is looked up by the vacation date: none, the days are the sum.
    EXPECT_EQ(texto("QRLblFec_Desde"), QString());
    EXPECT_EQ(texto("QRLblFec_Hastai"), QString());
    // Here 345 is the sum of the concept days. It equals the length of the period 01/01 to 15/12
    // (11 x 30 + 15), so this figure alone does not tell the two sources apart; the empty dates
    // above do.
    EXPECT_EQ(texto("QRLblNumDiaC"), QStringLiteral("345"));
    EXPECT_EQ(texto("QRLblNumDiaI"), QStringLiteral("345"));
}

// The rows stay and only their amounts are NULL, unlike a deleted row. For the vacations both give
// 0. For the indemnity the difference shows: the row still prints its date and zero amounts, where
// a row without its concept is blank.
TEST_P(PrestacionesReporte, NullAmountsOfConceptRowsCountZero)
{
    VX_REQUIERE_BACKEND(reporte);
    cambiar("NM_ACUMU", QStringLiteral("VAL_ACUM = NULL, CAN_ACUM = NULL"), kE08,
            QStringLiteral(" AND COD_CONC IN (230, 240)"));
    cambiar("NM_ACUMU", QStringLiteral("VAL_TOTA = NULL"), kE08,
            QStringLiteral(" AND COD_CONC = 240"));
    imprimir(kE08);
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_vaca")), m("$ 0.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanVaca")), QStringLiteral("0"));
    // The indemnity still exists: its amounts show 0, its quantity nothing.
    EXPECT_EQ(impreso(QStringLiteral("QrlBaseInde")), m("$ 0.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValInde")), m("$ 0.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanInde")), QString());
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastaInde")), QStringLiteral("11/12/2026"));
}

// The period runs from the earliest start to the latest end over both records. Two full years of
// 360 days give 720, while the first record alone would give 180.
TEST_P(PrestacionesReporte, TwoVacationRecordsSpanFromTheFirstToTheLast)
{
    VX_REQUIERE_BACKEND(reporte);
    borrar("NM_VACAC", kE01);
    // Each text holds the two values for FEC_CAU1 and FEC_CAU2 and fills a single marker. Both
    // records carry the same payment date, so both belong to this settlement.
    for (const char *periodo : {"'2025-01-01 00:00:00', '2025-06-30 00:00:00'",
                                "'2025-07-01 00:00:00', '2026-12-31 00:00:00'"})
        reporte.ejecutar(QStringLiteral("INSERT INTO NM_VACAC (COD_EMPR, COD_EMPL, NRO_CONT,"
                                        " FEC_PAGO, FEC_CAU1, FEC_CAU2, PRO_VARI, ULT_SUEL)"
                                        " VALUES (1, 1144056789, 'CT-000101',"
                                        " '2026-12-26 00:00:00', %1, 0, 1800000)")
                             .arg(QLatin1String(periodo)));
    imprimir(kE01);
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_DesdV")), QStringLiteral("01/01/2025"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastV")), QStringLiteral("31/12/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaV")), QStringLiteral("720"));
}

// With rot_turn "S" the row takes other sources and keeps decimals. The vacation base is the
// record's ULT_SUEL plus PRO_VARI, 1,000,000.5 + 0.25, printed unrounded. The bonus days and base
// are DIA_LABO and BAS_LIQU as stored.
TEST_P(PrestacionesReporte, SaturdayRoadTimesAndBases)
{
    VX_REQUIERE_BACKEND(reporte);
    cambiar("NM_VACAC", QStringLiteral("ULT_SUEL = 1000000.5, PRO_VARI = 0.25"), kE06);
    cambiar("NM_PRIMA", QStringLiteral("DIA_LABO = 150.5, BAS_LIQU = 1800000.5"), kE06);
    // 15 days per 360 worked: the quantity times 24, halves to the even neighbour.
    const struct
    {
        double cantidad;
        const char *tiempo;
    } casos[] = {{0.1875, "4"}, {0.3125, "8"}, {15, "360"}};
    // The quantities are exact in binary, so the products are true halves: 0.1875 x 24 = 4.5 gives
    // 4 and 0.3125 x 24 = 7.5 gives 8. A decimal fraction that is only close to a half would not
    // test the rounding.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cantidad);
        cambiar("NM_ACUMU", QStringLiteral("CAN_ACUM = %1").arg(c.cantidad), kE06,
                QStringLiteral(" AND COD_CONC = 230"));
        imprimir(kE06);
        EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaV")), QLatin1String(c.tiempo));
    }
    // These read the pages of the last case; the bases and bonus days do not depend on the
    // quantity changed in the loop.
    EXPECT_EQ(impreso(QStringLiteral("QrlBaseVacaciones")), m("$ 1,000,000.75"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaP")), m("150.5"));
    EXPECT_EQ(impreso(QStringLiteral("QrlBasePrimas")), m("$ 1,800,000.50"));
}

// The inserted bonus record must not bring the row to life: its amount of 100, its dates and its
// 168 days stay out of the print. Only the base is taken from it, 5,000,000.4 rounded to
// 5,000,000.
TEST_P(PrestacionesReporte, IntegralSalaryHasNoServiceBonusButKeepsTheRecordsBase)
{
    VX_REQUIERE_BACKEND(reporte);
    reporte.ejecutar(QStringLiteral("INSERT INTO NM_PRIMA (COD_EMPR, COD_EMPL, NRO_CONT,"
                                    " FEC_PAGO, TIP_LPRI, TIP_PRIM, COD_CONC, FEC_DESD, FEC_HAST,"
                                    " DIA_LABO, VAL_PRIM, BAS_LIQU) VALUES (1, 79456123,"
                                    " 'CT-000104', '2026-12-26 00:00:00', 'D', 'S', 220,"
                                    " '2026-07-01 00:00:00', '2026-12-18 00:00:00', 168, 100,"
                                    " 5000000.4)"));
    imprimir(kE04);
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_prim")), m("$ 0.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanPrim")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_DesdP")), QString());
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastaP")), QString());
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaP")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QrlBasePrimas")), m("$ 5,000,000.00"));
}

// The bonus base has two sources, the base rows and then the base stored in the bonus record. Both
// are deleted here, since leaving either one would still give an amount.
TEST_P(PrestacionesReporte, NoBonusBasesAndNoBonusRecordGiveZeroBase)
{
    VX_REQUIERE_BACKEND(reporte);
    borrar("NM_BASES", kE01, QStringLiteral(" AND PRO_CESO = 'P'"));
    borrar("NM_PRIMA", kE01);
    imprimir(kE01);
    EXPECT_EQ(impreso(QStringLiteral("QrlBasePrimas")), m("$ 0.00"));
    // The amount still comes from the concept rows; no record, no period.
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_prim")), m("$ 916,667.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaP")), QStringLiteral("0"));
}

// Gives the bonus the same code as the vacations, 230, for the whole company. The row must be
// counted once and on the vacation side, leaving the bonus at zero rather than showing 712,500 in
// both.
TEST_P(PrestacionesReporte, ACodeThatIsBothVacationAndBonusCountsForTheVacations)
{
    VX_REQUIERE_BACKEND(reporte);
    reporte.ejecutar(QStringLiteral("UPDATE NM_PARCO SET COD_PRI1 = 230, COD_PRI2 = 230"
                                    " WHERE COD_EMPR = 1"));
    imprimir(kE01);
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanPrim")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_prim")), m("$ 0.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanVaca")), m("11.875"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_vaca")), m("$ 712,500.00"));
}

TEST_P(PrestacionesReporte, EachContractSumsItsOwnRows)
{
    VX_REQUIERE_BACKEND(reporte);
    // Calls correr() directly because imprimir() insists on a single record and a single page.
    correr(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl IN (1144056789, 31567890)"),
           false);
    ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), 2);
    ASSERT_TRUE(reporte.preparar());
    ASSERT_EQ(reporte.paginas(), 2);
    // Ordered by employee code: Luz Marina Peña first.
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_vaca"), 0), m("$ 494,271.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_vaca"), 1), m("$ 712,500.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanPrim"), 0), QStringLiteral("170"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanPrim"), 1), QStringLiteral("165"));
}

// The selection holds only company and employee, so the quote reaches SQL through the report's own
// lookups by contract number. If one of them failed to match it, the amounts, the base or the
// dates would be missing.
TEST_P(PrestacionesReporte, ContractNumberWithAQuoteReadsItsOwnRows)
{
    VX_REQUIERE_BACKEND(reporte);
    // Natalia O'Neill, contract CT'26-0011.
    imprimir({"1017198765", "CT'26-0011"});
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_vaca")), m("$ 850,417.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanPrim")), QStringLiteral("166"));
    EXPECT_EQ(impreso(QStringLiteral("QrlBasePrimas")), m("$ 2,150,000.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastaP")), QStringLiteral("16/12/2026"));
}

// Ticked, the object does not appear on the page at all, so the check asks for an empty list and
// not for an empty text. The second run with the same contract shows that the row comes back.
TEST_P(PrestacionesReporte, TheFiveExtraRowsPrintOnlyWithTheBoxUnticked)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(kE14, true);
    EXPECT_TRUE(reporte.textos(0, QStringLiteral("QRLblFec_DesdPX")).isEmpty());
    imprimir(kE14, false);
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_DesdPX")), QStringLiteral("01/01/2026"));
}

// One step of the year-end bonus test: a change to the database and the texts expected after it.
struct CasoFinDeAno
{
    const char *nombre;
    const char *cambio;   // SQL run before the report; nullptr: the demo as it is
    // Expected texts in print order. Empty strings stand for a row printed blank, and the amounts
    // are written in the form m() takes.
    const char *desde, *hasta, *dias, *cantidad, *base, *valor;
};

// Shows which source feeds each cell. Dates, days and base come from the bonus record; quantity
// and amount come from the concept row. So DIA_LABO = 100 changes the days but leaves the quantity
// at 347, and deleting the concept row zeroes only the quantity and the amount. The kind is
// matched in either case, and the base keeps its decimals.
TEST_P(PrestacionesReporte, YearEndBonusRow)
{
    VX_REQUIERE_BACKEND(reporte);
    // The changes add up, in this order.
    const CasoFinDeAno casos[] = {
        {"AsRecorded", nullptr, "01/01/2026", "17/12/2026", "347", "347", "$ 2,600,000.00",
         "$ 1,253,056.00"},
        {"LowerCaseKind", "UPDATE NM_PRIMA SET TIP_PRIM = 'e', BAS_LIQU = 2600000.5",
         "01/01/2026", "17/12/2026", "347", "347", "$ 2,600,000.50", "$ 1,253,056.00"},
        {"SaturdayRoadShowsDaysWorked",
         "UPDATE NM_CONTR SET ROT_TURN = 'S'", "01/01/2026", "17/12/2026", "347", "347",
         "$ 2,600,000.50", "$ 1,253,056.00"},
        {"DaysWorkedOfTheRecord", "UPDATE NM_PRIMA SET DIA_LABO = 100", "01/01/2026",
         "17/12/2026", "100", "347", "$ 2,600,000.50", "$ 1,253,056.00"},
        {"NoConceptRow", "DELETE FROM NM_ACUMU", "01/01/2026", "17/12/2026", "100", "0",
         "$ 2,600,000.50", "$ 0.00"},
        {"NoRecord", "DELETE FROM NM_PRIMA", "", "", "", "", "", ""},
    };
    // The order of the cases matters: no case restores the data, so 2,600,000.50 and 100 days
    // persist in the later ones, and the record can be deleted only at the end.
    for (const CasoFinDeAno &c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.cambio) {
            // The key goes on first, since the case texts have no WHERE, and the concept condition
            // follows it. Each statement matches at most one of the tests below; the change to
            // NM_CONTR matches none and needs only the key.
            QString sql = QLatin1String(c.cambio) + clave(kE14);
            if (sql.contains(QLatin1String("NM_PRIMA SET")))
                sql += QStringLiteral(" AND COD_CONC = 260");
            if (sql.startsWith(QLatin1String("DELETE FROM NM_ACUMU")))
                sql += QStringLiteral(" AND COD_CONC = 260");
            if (sql.startsWith(QLatin1String("DELETE FROM NM_PRIMA")))
                sql += QStringLiteral(" AND COD_CONC = 260");
            reporte.ejecutar(sql);
        }
        imprimir(kE14);
        EXPECT_EQ(impreso(QStringLiteral("QRLblFec_DesdPX")), QLatin1String(c.desde));
        EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastaPX")), QLatin1String(c.hasta));
        EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaPX")), QLatin1String(c.dias));
        EXPECT_EQ(impreso(QStringLiteral("QRLblCanPrimX")), QLatin1String(c.cantidad));
        EXPECT_EQ(impreso(QStringLiteral("QrlBasePrimasX")), m(c.base));
        EXPECT_EQ(impreso(QStringLiteral("QRLblValval_primX")), m(c.valor));
        // These two hold in every case, even NoRecord: they keep their zeros when the rest of the
        // row is blank.
        EXPECT_EQ(impreso(QStringLiteral("QRLblLicePX")), QStringLiteral("0"));
        EXPECT_EQ(impreso(QStringLiteral("QRLblAcumsum_primx")), ceroMoneda());
    }
}

// The period counts 22 days of July, 120 of August to November and 17 of December, 159 in all. The
// base is rounded, 2,600,000.5 to the even 2,600,000, while the amount keeps its cents. In the
// second half the NM_EXVAC record is still there, yet the row must be blank without its concept.
TEST_P(PrestacionesReporte, VacationBonusRow)
{
    VX_REQUIERE_BACKEND(reporte);
    cambiar("NM_EXVAC", QStringLiteral("BAS_LIQU = 2600000.5, VAL_CONC = 574167.25"), kE14);
    imprimir(kE14);
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_DesdVX")), QStringLiteral("09/07/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastVX")), QStringLiteral("17/12/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceVX")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaVX")), QStringLiteral("159"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblAcumsum_vacaX")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanVacaX")), QStringLiteral("159"));
    EXPECT_EQ(impreso(QStringLiteral("QrlBaseVacacionesX")), m("$ 2,600,000.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValval_vacaX")), m("$ 574,167.25"));

    // Its concept not paid: the row is empty.
    borrar("NM_ACUMU", kE14, QStringLiteral(" AND COD_CONC = 265"));
    imprimir(kE14);
    expectVacios({"QRLblFec_DesdVX", "QRLblFec_HastVX", "QRLblLiceVX", "QRLblNumDiaVX",
                  "QRLblAcumsum_vacaX", "QRLblCanVacaX", "QrlBaseVacacionesX",
                  "QRLblValval_vacaX"});
}

// The contract date is changed to a recognisable one to show that the indemnity period starts
// there. The base 3,200,000.5 rounds to the even 3,200,000, and 3,200,000 / 30 x 181.56 is the
// 19,366,400 printed.
TEST_P(PrestacionesReporte, IndemnityRowsWithTheContractsDatesAndTheConceptsOwn)
{
    VX_REQUIERE_BACKEND(reporte);
    cambiar("NM_CONTR", QStringLiteral("FEC_CONT = '2019-01-01 00:00:00'"), kE08);
    cambiar("NM_ACUMU", QStringLiteral("VAL_TOTA = 3200000.5"), kE08,
            QStringLiteral(" AND COD_CONC = 240"));
    imprimir(kE08);
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_DesdInde")), QStringLiteral("01/01/2019"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastaInde")), QStringLiteral("11/12/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceInde")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaInde")), m("181.56"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblAcumsum_inde")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanInde")), m("181.56"));
    EXPECT_EQ(impreso(QStringLiteral("QrlBaseInde")), m("$ 3,200,000.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValInde")), m("$ 19,366,400.00"));

    // The second row has dates of its own, and its base is the indemnity just printed: 9,683,200
    // is half of 19,366,400. The retirement bonus has no concept here, so its eight cells print
    // empty.
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_DesdBoxi")), QStringLiteral("11/12/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastaBoxi")), QStringLiteral("26/12/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblLiceBoxi")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaBoxi")), QStringLiteral("1"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblAcumsum_Boxi")), QStringLiteral("0"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanBoxi")), QStringLiteral("1"));
    EXPECT_EQ(impreso(QStringLiteral("QrlBaseBoxi")), m("$ 19,366,400.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValBoxi")), m("$ 9,683,200.00"));
    expectVacios({"QRLblFec_DesdBoni", "QRLblFec_HastaBoni", "QRLblLiceBoni",
                  "QRLblNumDiaBoni", "QRLblAcumsum_Boni", "QRLblCanBoni", "QrlBaseBoni",
                  "QRLblValBoni"});
}

// The first print proves that the row has data; the second changes only the configured code. The
// concept rows are untouched, so the blank row comes from the code alone.
TEST_P(PrestacionesReporte, RetirementBonusAndAnUnsetCode)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(kE04);
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_DesdBoni")), QStringLiteral("19/01/2015"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblFec_HastaBoni")), QStringLiteral("26/12/2026"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblNumDiaBoni")), QStringLiteral("30"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblCanBoni")), QStringLiteral("30"));
    EXPECT_EQ(impreso(QStringLiteral("QrlBaseBoni")), m("$ 22,000,000.00"));
    EXPECT_EQ(impreso(QStringLiteral("QRLblValBoni")), m("$ 22,000,000.00"));

    // Not configured: read as 0, which no concept carries.
    reporte.ejecutar(QStringLiteral("UPDATE NM_PADEF SET COD_BONI = NULL WHERE COD_EMPR = 1"));
    imprimir(kE04);
    expectVacios({"QRLblFec_DesdBoni", "QRLblFec_HastaBoni", "QRLblLiceBoni",
                  "QRLblNumDiaBoni", "QRLblAcumsum_Boni", "QRLblCanBoni", "QrlBaseBoni",
                  "QRLblValBoni"});
}

// The contract has concept rows but no record to take dates and money from. The dates stay empty
// and the six amounts show the fixed zero text, not a formatted 0.
TEST_P(PrestacionesReporte, NoFinalSettlementRecord)
{
    VX_REQUIERE_BACKEND(reporte);
    detalle(kE09);
    for (const char *o : {"QRLblFec_Desde", "QRLblFec_Hasta", "QRLblFec_Desdei",
                          "QRLblFec_Hastai"})
        EXPECT_EQ(texto(o), QString()) << o;
    for (const char *o : {"QRLblValval_pces", "QRLblValval_pint", "QRLblValbas_liqu",
                          "QRLblValbas_liqui", "QRLblAcumsum_pces", "QRLblAcumsum_pint"})
        EXPECT_EQ(texto(o), ceroMoneda()) << o;
    // The quantities and times still come from the concept rows.
    EXPECT_EQ(texto("QRLblCanCes"), QStringLiteral("349"));
    EXPECT_EQ(texto("QRLblNumDiaI"), QStringLiteral("349"));
    EXPECT_EQ(texto("QRLblLiceC"), QStringLiteral("0"));
    EXPECT_EQ(texto("QRLblLiceI"), QStringLiteral("0"));
    // The detail leaves the broad filter on; the concept lines filter the rows again.
    EXPECT_EQ(reporte.dm().QryPrenoIngYEgr->Filter(), QStringLiteral("COD_EMPL > 0"));
    EXPECT_TRUE(reporte.dm().QryPrenoIngYEgr->Filtered());
}

// Looks at the cells after the detail and before the severance lines fill them in. The half-cent
// and half-peso amounts tell the raw copies from the rounded ones.
TEST_P(PrestacionesReporte, SeveranceRowsFromTheRecordBeforeTheLines)
{
    VX_REQUIERE_BACKEND(reporte);
    cambiar("NM_CESAN", QStringLiteral("BAS_LIQU = 2000000.5, VAL_PCES = 1916667.5,"
                                       " VAL_PINT = 220417.25"),
            kE01, QStringLiteral(" AND TIP_CESA = 'D'"));
    detalle(kE01);
    EXPECT_EQ(texto("QRLblFec_Desde"), QStringLiteral("01/01/2026"));
    EXPECT_EQ(texto("QRLblFec_Hastai"), QStringLiteral("15/12/2026"));
    // The commercial days of the record's period replace the severance concept days; the
    // interest days stay the concept's.
    EXPECT_EQ(texto("QRLblNumDiaC"), QStringLiteral("345"));
    EXPECT_EQ(texto("QRLblNumDiaI"), QStringLiteral("345"));
    // At this point the amounts are plain number texts, without currency sign or thousands
    // separator. The two bases below are already formatted and rounded to even: 2,000,000.5 goes
    // down, 1,916,667.5 goes up.
    EXPECT_EQ(texto("QRLblValval_pces"), m("1916667.5"));
    EXPECT_EQ(texto("QRLblValval_pint"), m("220417.25"));
    EXPECT_EQ(texto("QRLblValbas_liqu"), m("$ 2,000,000.00"));
    // The interest row's base is the severance paid, rounded.
    EXPECT_EQ(texto("QRLblValbas_liqui"), m("$ 1,916,668.00"));
}

// February and March count 30 days each, giving 60; the calendar would give 59. Only the severance
// days follow the new period, while the interest days keep the 345 of the concept.
TEST_P(PrestacionesReporte, SeverancePeriodCountsCommercialDays)
{
    VX_REQUIERE_BACKEND(reporte);
    cambiar("NM_CESAN", QStringLiteral("FEC_DESD = '2026-02-01 00:00:00',"
                                       " FEC_HAST = '2026-03-31 00:00:00'"),
            kE01, QStringLiteral(" AND TIP_CESA = 'D'"));
    detalle(kE01);
    EXPECT_EQ(texto("QRLblFec_Desde"), QStringLiteral("01/02/2026"));
    EXPECT_EQ(texto("QRLblFec_Hasta"), QStringLiteral("31/03/2026"));
    EXPECT_EQ(texto("QRLblNumDiaC"), QStringLiteral("60"));
    EXPECT_EQ(texto("QRLblNumDiaI"), QStringLiteral("345"));
}

// Amounts to store in the two severance records of kE07 and what the advance cells should show for
// them.
struct CasoAnticipo
{
    const char *nombre;
    double anticipo, pagado;    // VAL_PCES of the advance (record 1) and of the final record
    double anticipoInt, pagadoInt;
    double esperado, esperadoInt;   // the currency text of the difference
    bool ceroCesantia, ceroInteres;  // the sum is 0: the currency zero text instead
};

// The advance is the sum of the records up to this one less this one's own amount: 500,000 +
// 1,000,000 - 1,000,000 = 500,000, and 30,000 for the interest. The zero text depends on the sum
// and not on the difference: NoAdvance has a sum of 1,000,000 and a difference of 0, so it prints
// a formatted 0.
TEST_P(PrestacionesReporte, AdvancesAreTheRecordsSumLessThisRecord)
{
    VX_REQUIERE_BACKEND(reporte);
    const CasoAnticipo casos[] = {
        {"AdvancePaid", 500000, 1000000, 30000, 90000, 500000, 30000, false, false},
        {"NoAdvance", 0, 1000000, 0, 90000, 0, 0, false, false},
        {"NothingPaidAtAll", 0, 0, 0, 0, 0, 0, true, true},
    };
    for (const CasoAnticipo &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Both records are written in every case, so the cases do not depend on each other or on
        // the demo amounts.
        cambiar("NM_CESAN", QStringLiteral("VAL_PCES = %1, VAL_PINT = %2")
                                .arg(c.anticipo, 0, 'f', 2)
                                .arg(c.anticipoInt, 0, 'f', 2),
                kE07, QStringLiteral(" AND RMT_CESA = 1"));
        cambiar("NM_CESAN", QStringLiteral("VAL_PCES = %1, VAL_PINT = %2")
                                .arg(c.pagado, 0, 'f', 2)
                                .arg(c.pagadoInt, 0, 'f', 2),
                kE07, QStringLiteral(" AND RMT_CESA = 2"));
        imprimir(kE07);
        EXPECT_EQ(impreso(QStringLiteral("QRLblAcumsum_pces")),
                  c.ceroCesantia ? ceroMoneda() : CurrToStrF(c.esperado, 2));
        EXPECT_EQ(impreso(QStringLiteral("QRLblAcumsum_pint")),
                  c.ceroInteres ? ceroMoneda() : CurrToStrF(c.esperadoInt, 2));
    }
    // The currency text of 0 is not the zero text when the decimal separator is a comma.
    EXPECT_NE(CurrToStrF(0, 2), ceroMoneda());
}

// Records 2 and 3 are both final. The lower number has to win for the base, the advances and the
// filter left on the dataset; taking 3 for one of them would mix two settlements in a row.
TEST_P(PrestacionesReporte, TwoFinalRecordsReadTheLowerNumber)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(kE08);
    // Both lines print; the base of the severance row is record 2's (3,380,000), not 3's.
    const QStringList bases = reporte.textos(0, QStringLiteral("QRLblValbas_liqu"));
    ASSERT_EQ(bases.size(), 2);
    EXPECT_EQ(bases.count(m("$ 3,380,000.00")), 2);
    // The advances take the records up to 2: record 2 alone, all of it paid now.
    EXPECT_EQ(impreso(QStringLiteral("QRLblAcumsum_pces")), CurrToStrF(0, 2));
    EXPECT_EQ(impreso(QStringLiteral("QRLblAcumsum_pint")), CurrToStrF(0, 2));
    EXPECT_EQ(reporte.dm().QryRegLiqu->Filter(), QStringLiteral("RMT_CESA = 2"));
    EXPECT_TRUE(reporte.dm().QryRegLiqu->Filtered());
}

// 40000 does not fit in a signed 16-bit integer, where it would turn into -25536. The filter text
// shows the number whole, and the base shows that the record was found with it.
TEST_P(PrestacionesReporte, RecordNumbersBeyondSixteenBits)
{
    VX_REQUIERE_BACKEND(reporte);
    cambiar("NM_CESAN", QStringLiteral("RMT_CESA = 40000"), kE01,
            QStringLiteral(" AND TIP_CESA = 'D'"));
    detalle(kE01);
    EXPECT_EQ(reporte.dm().QryRegLiqu->Filter(), QStringLiteral("RMT_CESA = 40000"));
    EXPECT_EQ(texto("QRLblValbas_liqu"), m("$ 2,000,000.00"));
}

// Calls the calculation directly for the current record of TblLocal. The rows are added after a
// first call that gave 0, so the second call must read the database again instead of reusing the
// empty result.
TEST_P(PrestacionesReporte, BonusBaseOfTheCurrentContract)
{
    VX_REQUIERE_BACKEND(reporte);
    borrar("NM_BASES", kE01, QStringLiteral(" AND PRO_CESO = 'P'"));
    correr(seleccion(kE01), false);
    reporte.dm().TblLocal->First();
    EXPECT_EQ(double(reporte.dm().calculaBasePrima()), 0.0);

    // 1,000,000 + 250,000 - 50,000 = 1,200,000. The three rows that must stay out have odd
    // amounts, so a wrong one is easy to spot: 1,200,777, for example, means that concept 230 was
    // counted.
    base(kE01, "P", 220, 100, 1000000);
    base(kE01, "P", 221, 125, 250000);
    base(kE01, "P", 220, 127, 50000);      // not an earning: subtracts
    base(kE01, "P", 230, 125, 777);        // not a bonus concept
    base(kE01, "V", 220, 133, 888);        // not the bonus process
    base(kE01, "P", 220, 131, 999, "2025-12-26 00:00:00");   // an earlier settlement
    EXPECT_EQ(double(reporte.dm().calculaBasePrima()), 1200000.0);
}

// Without accruals the settlement date alone decides which base rows count. The contract is
// selected before the accruals are deleted, so it is still the current record when the calculation
// runs.
TEST_P(PrestacionesReporte, BonusBaseWithNoAccrualCountsOnlyThisSettlementDate)
{
    VX_REQUIERE_BACKEND(reporte);
    borrar("NM_BASES", kE01, QStringLiteral(" AND PRO_CESO = 'P'"));
    correr(seleccion(kE01), false);
    reporte.dm().TblLocal->First();
    // No accrual left for the contract: no cut-off date from its payroll history.
    borrar("NM_PRENO", kE01);
    borrar("NM_ACUMU", kE01);
    EXPECT_EQ(double(reporte.dm().calculaBasePrima()), 0.0);

    // Expected is 1,000,000 - 50,000 = 950,000. The row at 10:30 counts because the day is
    // compared and not the time. The other three differ in amount, so a total of 1,250,000 would
    // point to the row dated 1899-12-30, which is zero as a TDateTime.
    base(kE01, "P", 220, 100, 1000000);                      // this settlement (26/12/2026)
    base(kE01, "P", 221, 127, 50000, "2026-12-26 10:30:00"); // the same day: subtracts
    base(kE01, "P", 220, 125, 400000, "2025-12-26 00:00:00"); // an earlier settlement
    base(kE01, "P", 220, 125, 300000, "1899-12-30 00:00:00"); // dated "no date"
    base(kE01, "P", 220, 125, 200000, "2027-06-30 00:00:00"); // a later one
    EXPECT_EQ(double(reporte.dm().calculaBasePrima()), 950000.0);
}

// Opens the advances query through a server for each dialect and checks that the key columns come
// back under their names with one summed row. Only the dialect changes between rounds; the data
// and parameters stay the same.
TEST_P(PrestacionesReporte, AdvancesQueryKeepsItsKeyColumnsInEveryDialect)
{
    VX_REQUIERE_BACKEND(reporte);
    // The statement as each host dialect would send it to the demo database.
    struct TConexion : TCustomRemoteServer
    {
        // Does not own the server. It points to the one created in the current round of the loop,
        // so the dataset may use it only while that round lasts.
        TAppServer *servidor = nullptr;
        TAppServer *GetServer() override { return servidor; }
    } conexion;
    const QString propio =
        GetParam() == ScratchDatabase::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("PGSQL");
    SClientDataSet &q = *reporte.dm().QrySumCesan;
    for (const QString &dialecto :
         {QStringLiteral("MSSQL"), QStringLiteral("ORACLE"), QStringLiteral("SYBASE"), propio}) {
        SCOPED_TRACE(dialecto.toStdString());
        const std::unique_ptr<TSqlAppServer> servidor = reporte.modulo.base().server(dialecto);
        conexion.servidor = servidor.get();
        // The dataset is closed before it moves to another server, so that Open() really sends the
        // statement in the new dialect. It is closed again at the end of the round, before the
        // server goes away.
        q.Close();
        q.setRemoteServer(&conexion);
        const TDateTime liquidacion = fechaPrueba(QStringLiteral("2026-12-26"));
        // The statement names each key twice, with the suffixes 1 and 2, and both must receive the
        // same value for the two parts to describe the same contract.
        for (const char *p : {"P_COD_EMPR1", "P_COD_EMPR2"})
            q.ParamByName(QLatin1String(p)).setAsSmallInt(1);
        for (const char *p : {"P_COD_EMPL1", "P_COD_EMPL2"})
            q.ParamByName(QLatin1String(p)).setAsFloat(1130612345);
        for (const char *p : {"P_NRO_CONT1", "P_NRO_CONT2"})
            q.ParamByName(QLatin1String(p)).setAsString(QStringLiteral("CT-000107"));
        for (const char *p : {"P_RMT_CESA1", "P_RMT_CESA2"})
            q.ParamByName(QLatin1String(p)).setAsInteger(2);
        q.ParamByName(QStringLiteral("P_FEC_HAST"))
            .setAsDate(fechaPrueba(QStringLiteral("2026-12-31")));
        q.ParamByName(QStringLiteral("P_FEC_INIC"))
            .setAsDate(fechaPrueba(QStringLiteral("2026-01-01")));
        q.ParamByName(QStringLiteral("P_FEC_FINA")).setAsDate(liquidacion);
        ASSERT_NO_THROW(q.Open());
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(q.FieldByName(QStringLiteral("cod_empl")).AsFloat(), 1130612345.0);
        EXPECT_EQ(q.FieldByName(QStringLiteral("nro_cont")).AsString(),
                  QStringLiteral("CT-000107"));
        // The sum takes in the records up to number 2, the advance and the final one together; the
        // report subtracts the final amount later.
        EXPECT_EQ(q.FieldByName(QStringLiteral("sum_pces")).AsFloat(), 9178056.0);
        q.Close();
    }
    // The dataset belongs to the data module and outlives the local connection, so it goes back to
    // the form's server before the connection goes out of scope.
    q.setRemoteServer(&reporte.modulo.forma());
}

// Counts how often each provider was opened over two preparations, which pins down which datasets
// are kept while their keys do not change.
TEST_P(PrestacionesReporte, UnchangedKeysAreNotFetchedAgain)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(kE01);
    // Calls preparar() and not imprimir(), because correr() would close every dataset and force
    // them all to open again.
    ASSERT_TRUE(reporte.preparar());
    // A second preparation: the re-queried datasets keep their rows; the ones closed and
    // opened on every call go to the server again.
    for (const char *proveedor : {"DtsPNmBasesVacaciones", "DtsPNmBasesPrimas", "DtsPLVacac",
                                  "DtsPLPrima", "DtsPLCesan", "DtsPBasSuel", "DtsPVaOtCo"})
        EXPECT_EQ(reporte.modulo.aperturas(QLatin1String(proveedor)), 1) << proveedor;
    for (const char *proveedor : {"DtsPNmExvac", "DtsPRegLiqu", "DtsPSumCesan", "DtsPNmFopev",
                                  "DtsPBanco"})
        EXPECT_EQ(reporte.modulo.aperturas(QLatin1String(proveedor)), 2) << proveedor;
    // The bonus bases exist, so the bonus record's own base is never asked for.
    EXPECT_EQ(reporte.modulo.aperturas(QStringLiteral("DtsPBasePrim")), 0);
}

// Runs every test above once per available backend, with the backend's name in the test name.
// Without this line the TEST_P bodies would not run.
INSTANTIATE_TEST_SUITE_P(Backends, PrestacionesReporte, testing::ValuesIn(backendsPrueba()),
                         nombreBackend);
