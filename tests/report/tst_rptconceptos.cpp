// The concept lines, their totals, the net to pay and the closing text on the demo database,
// through the report.
#include "reporteprueba.h"

#include "DFasquelTextos.h"
#include "clientdataset.h"
#include "formatsettings.h"
#include "frxband.h"
#include "sclientdataset.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// Juan Carlos Garcia: eight concepts in the run, health with SALUD TOTAL EPS, pension with
// PORVENIR, leaving date 15/12/2026.
const QString kSoloEmpleado = QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1144056789");
// Appended to UPDATE and DELETE statements on tables keyed by company, employee and contract. It
// already opens the WHERE, so a caller may only add further " AND ..." conditions after it.
const QString kSusConceptos = QStringLiteral(
    " WHERE COD_EMPR = 1 AND COD_EMPL = 1144056789 AND NRO_CONT = 'CT-000101'");
// Ends in "Fecha de retiro: " with its trailing space, because the report puts the date straight
// after the text. Without a leaving date, this constant alone is the expected memo.
const QString kCierreDemo = QStringLiteral(
    "Declaro que he recibido a entera satisfacción el valor neto de esta liquidación "
    "definitiva de prestaciones sociales, salarios e indemnizaciones, y que con su pago quedo "
    "a paz y salvo con la empresa por todo concepto laboral.\nFecha de retiro: ");

// Holds the texts as printed, not the amounts, so an empty column ("") stays distinct from a
// printed zero ("$ 0.00").
struct Linea
{
    QString nombre, cantidad, devengado, deducido;
};

class ConceptosReporte : public testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    // The format settings are shared by the whole process and the expected texts depend on them,
    // so TearDown has to put them back for the suites that run afterwards.
    void SetUp() override { FormatSettings() = colombianFormatSettings(); }
    void TearDown() override { resetFormatSettings(); }

    ReporteDemo reporte{GetParam()};

    // A concept row of the run for the employee (accumulated payroll on the settlement date).
    void agregarConcepto(int codigo, const QString &valor, const QString &cantidad)
    {
        // The value and the quantity go into the statement unquoted, so the text "NULL" stores a
        // real SQL null. The first arg() fills %1; the second fills both %2 (total and accumulated
        // value) and %3 in one pass.
        reporte.ejecutar(QStringLiteral(
            "INSERT INTO NM_ACUMU (COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC, TIP_NOMI, NUM_DIAS,"
            " FEC_INIC, FEC_ACUM, FEC_FINA, VAL_TOTA, VAL_ACUM, CAN_ACUM) VALUES (1, 1144056789,"
            " 'CT-000101', %1, 'D', 0, '2026-12-01 00:00:00', '2026-12-26 00:00:00',"
            " '2026-12-26 00:00:00', %2, %2, %3)").arg(codigo).arg(valor, cantidad));
    }
    void imprimir(const QString &condiciones = kSoloEmpleado)
    {
        reporte.correr(condiciones);
        // An empty selection stops here, before the report is prepared. A failed ASSERT leaves
        // only this helper, not the test that called it, so the checks after the call still run.
        ASSERT_GE(reporte.dm().TblLocal->RecordCount(), 1);
        ASSERT_TRUE(reporte.preparar());
    }
    // The concept lines of a page by concept code (the run's query has no order of its own).
    QMap<QString, Linea> lineas(int pagina)
    {
        // The five lists are parallel: entry i of each belongs to the same concept line. That
        // holds only if a memo with an empty text still yields an entry, which the size checks
        // below confirm.
        const QStringList codigos = reporte.textos(pagina, QStringLiteral("QRLblConc"));
        const QStringList nombres = reporte.textos(pagina, QStringLiteral("QRLblNombConc"));
        const QStringList cantidades =
            reporte.textos(pagina, QStringLiteral("QRLblCantidadDeven"));
        const QStringList dev = reporte.textos(pagina, QStringLiteral("QRLblValorDev"));
        const QStringList ded = reporte.textos(pagina, QStringLiteral("QRLblValorDed"));
        QMap<QString, Linea> out;
        // These are EXPECT and not ASSERT because a fatal gtest assertion can't be used in a
        // function that returns a value. The loop therefore stops at the shortest list to stay in
        // range when a size differs.
        EXPECT_EQ(nombres.size(), codigos.size());
        EXPECT_EQ(cantidades.size(), codigos.size());
        EXPECT_EQ(dev.size(), codigos.size());
        EXPECT_EQ(ded.size(), codigos.size());
        for (int i = 0; i < codigos.size() && i < nombres.size() && i < cantidades.size()
                        && i < dev.size() && i < ded.size(); ++i)
            out.insert(codigos[i], {nombres[i], cantidades[i], dev[i], ded[i]});
        // A code printed twice leaves one entry with the last line's texts, so size() counts
        // distinct codes and not printed lines.
        return out;
    }
    QString impreso(int pagina, const QString &objeto)
    {
        const QStringList t = reporte.textos(pagina, objeto);
        // The marker keeps a memo that is missing from the page apart from one printed with an
        // empty text. If the object prints several times on the page, the last text counts.
        return t.isEmpty() ? QStringLiteral("<no impreso>") : t.last();
    }
};

} // namespace

TEST_P(ConceptosReporte, LinesTotalsNetAndClosingText)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir();
    const QMap<QString, Linea> l = lineas(0);
    // Must hold before the lines are read: value() gives an empty Linea for an absent code, and
    // its empty columns would satisfy the checks against QString().
    ASSERT_EQ(l.size(), 8);
    EXPECT_EQ(l.value("100").nombre, QStringLiteral("SUELDO BASICO"));
    EXPECT_EQ(l.value("100").cantidad, QStringLiteral("15"));
    EXPECT_EQ(l.value("100").devengado, conSeparadores("$ 900,000.00"));
    EXPECT_EQ(l.value("100").deducido, QString());
    EXPECT_EQ(l.value("230").cantidad, conSeparadores("11.875"));
    EXPECT_EQ(l.value("300").nombre, QStringLiteral("APORTE SALUD  -  SALUD TOTAL EPS"));
    EXPECT_EQ(l.value("300").devengado, QString());
    EXPECT_EQ(l.value("300").deducido, conSeparadores("$ 36,000.00"));
    EXPECT_EQ(l.value("301").nombre, QStringLiteral("APORTE PENSION  -  PORVENIR"));

    // The three totals are tied together: 4,766,251 earned less 72,000 deducted leaves 4,694,251
    // to pay.
    EXPECT_EQ(impreso(0, QStringLiteral("QRLblValNetoDev")), conSeparadores("$ 4,766,251.00"));
    EXPECT_EQ(impreso(0, QStringLiteral("QRLblValNetoDed")), conSeparadores("$ 72,000.00"));
    EXPECT_EQ(impreso(0, QStringLiteral("QRLblValNetoAPagar")),
              conSeparadores("$ 4,694,251.00"));
    EXPECT_EQ(impreso(0, QStringLiteral("QRMemoLiteratura")),
              kCierreDemo + QStringLiteral("15/12/2026"));
    EXPECT_TRUE(reporte.rpt().FindBand(QStringLiteral("DetailData2"))->visible());
}

TEST_P(ConceptosReporte, QuantitiesAndTypesOutsideEarningsAndDeductions)
{
    VX_REQUIERE_BACKEND(reporte);
    // 400 is informative (type "P"); a null value and quantity count 0.
    agregarConcepto(400, QStringLiteral("123456"), QStringLiteral("2.5"));
    // Concept 110 goes in with nulls in both the value and the quantity, to check that the line
    // still prints and the sums survive a null.
    agregarConcepto(110, QStringLiteral("NULL"), QStringLiteral("NULL"));
    reporte.ejecutar(QStringLiteral("UPDATE NM_ACUMU SET CAN_ACUM = 0") + kSusConceptos
                     + QStringLiteral(" AND COD_CONC = 102"));
    imprimir();
    const QMap<QString, Linea> l = lineas(0);
    // Eight recorded concepts plus the two added. Concept 102, whose quantity is now 0, keeps its
    // line.
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(l.value("400").nombre, QStringLiteral("PROVISION CESANTIAS (INFORMATIVO)"));
    EXPECT_EQ(l.value("400").cantidad, conSeparadores("2.5"));
    EXPECT_EQ(l.value("400").devengado, QString());
    EXPECT_EQ(l.value("400").deducido, QString());
    // A quantity of zero or null prints blank, while a null value in an earning prints "$ 0.00".
    // The two columns follow different rules.
    EXPECT_EQ(l.value("102").cantidad, QString());
    EXPECT_EQ(l.value("110").cantidad, QString());
    EXPECT_EQ(l.value("110").devengado, conSeparadores("$ 0.00"));
    // Neither the informative concept nor the null value moves the totals.
    EXPECT_EQ(impreso(0, QStringLiteral("QRLblValNetoDev")), conSeparadores("$ 4,766,251.00"));
    EXPECT_EQ(impreso(0, QStringLiteral("QRLblValNetoDed")), conSeparadores("$ 72,000.00"));
}

TEST_P(ConceptosReporte, HealthAndPensionEntities)
{
    VX_REQUIERE_BACKEND(reporte);
    // No health affiliation; the pension concept is also the health concept.
    reporte.ejecutar(QStringLiteral("DELETE FROM NM_CUENT") + kSusConceptos
                     + QStringLiteral(" AND TIP_ENTI = 'EPS'"));
    // Points the health code at concept 301, so 300 no longer matches either special code and
    // prints its bare name.
    reporte.ejecutar(QStringLiteral("UPDATE NM_PARCO SET COD_SALU = 301 WHERE COD_EMPR = 1"));
    imprimir();
    const QMap<QString, Linea> l = lineas(0);
    EXPECT_EQ(l.value("300").nombre, QStringLiteral("APORTE SALUD"));
    // The pension affiliation is still stored, yet its entity isn't printed: when both codes are
    // the same, the health lookup decides. It finds nothing here, so the separator stands with no
    // name after it.
    EXPECT_EQ(l.value("301").nombre, QStringLiteral("APORTE PENSION  -  "));
}

TEST_P(ConceptosReporte, NegativeNetInTheNegativeCurrencyForm)
{
    VX_REQUIERE_BACKEND(reporte);
    // The deductions become 72,000 + 10,000,000 = 10,072,000, and the net 4,766,251 - 10,072,000 =
    // -5,305,749. The sign goes before the currency symbol.
    agregarConcepto(310, QStringLiteral("10000000"), QStringLiteral("1"));
    imprimir();
    EXPECT_EQ(impreso(0, QStringLiteral("QRLblValNetoDed")), conSeparadores("$ 10,072,000.00"));
    EXPECT_EQ(impreso(0, QStringLiteral("QRLblValNetoAPagar")),
              conSeparadores("-$ 5,305,749.00"));
}

TEST_P(ConceptosReporte, ClosingTextKeepsItsEndAndTheDateFollows)
{
    VX_REQUIERE_BACKEND(reporte);
    struct Caso
    {
        const char *nombre;
        const char *actualizar;   // statements before the run
        QString esperado;
    };
    // One case for each end the text can have: a stored line break is kept before the date, a
    // missing text leaves the date alone, and a missing date leaves the text alone.
    const Caso casos[] = {
        {"LineBreak", "UPDATE GN_TEXPR SET TEX_PROG = 'Recibido:\n' WHERE COD_EMPR = 1",
         QStringLiteral("Recibido:\n15/12/2026")},
        {"NoText", "DELETE FROM GN_TEXPR WHERE COD_EMPR = 1", QStringLiteral("15/12/2026")},
        {"NoLeavingDate", "UPDATE NM_CONTR SET FEC_DEJA = NULL WHERE COD_EMPR = 1"
                          " AND COD_EMPL = 1144056789", kCierreDemo},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case builds its own ReporteDemo, so that one case's statement doesn't reach the
        // next: the deleted text of "NoText" has to be back for "NoLeavingDate". The fixture's
        // reporte serves only for the backend check.
        ReporteDemo r(GetParam());
        ASSERT_TRUE(r.listo());
        r.ejecutar(QString::fromUtf8(c.actualizar));
        r.correr(kSoloEmpleado);
        ASSERT_TRUE(r.preparar());
        const QStringList t = r.textos(0, QStringLiteral("QRMemoLiteratura"));
        ASSERT_EQ(t.size(), 1);
        EXPECT_EQ(t.first(), c.esperado);
    }
}

TEST_P(ConceptosReporte, SecondEmployeeStartsFromZero)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl IN (1144056789, 31567890)"));
    ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), 2);
    ASSERT_EQ(reporte.paginas(), 2);
    // In "COD_EMPL;NRO_CONT" order: 31567890 first.
    for (int pagina = 0; pagina < 2; ++pagina) {
        const QString empleado = pagina == 0 ? QStringLiteral("31567890")
                                             : QStringLiteral("1144056789");
        SCOPED_TRACE(empleado.toStdString());
        // Works out the expected total straight from the tables, independently of the report: type
        // "I" for earnings and "E" for deductions, accumulated in December 2026. COALESCE turns a
        // sum over no rows into 0.
        const auto suma = [&](const char *tipo) {
            return reporte.modulo.base()
                .scalar(QStringLiteral(
                            "SELECT COALESCE(SUM(A.VAL_ACUM), 0) FROM NM_ACUMU A, NM_CONCE B"
                            " WHERE A.COD_EMPR = B.COD_EMPR AND A.COD_CONC = B.COD_CONC"
                            " AND A.COD_EMPR = 1 AND A.COD_EMPL = %1 AND B.TIP_CONC = '%2'"
                            " AND A.TIP_NOMI = 'D' AND A.FEC_ACUM >= '2026-12-01 00:00:00'"
                            " AND A.FEC_ACUM <= '2026-12-31 00:00:00'")
                            .arg(empleado, QString::fromLatin1(tipo)))
                .toDouble();
        };
        // Page 1 is the one that shows the reset: if the accumulators kept their values between
        // employees, its totals would also contain those of page 0.
        EXPECT_EQ(impreso(pagina, QStringLiteral("QRLblValNetoDev")), TextoTotal(suma("I")));
        EXPECT_EQ(impreso(pagina, QStringLiteral("QRLblValNetoDed")), TextoTotal(suma("E")));
        EXPECT_EQ(impreso(pagina, QStringLiteral("QRLblValNetoAPagar")),
                  TextoTotal(suma("I") - suma("E")));
    }
}

TEST_P(ConceptosReporte, ContractNumberWithAQuoteFiltersItsOwnRows)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1017198765"));
    // The contract number is CT'26-0011. Inside the filter's quoted literal the quote has to be
    // doubled, or the literal would end after CT.
    EXPECT_EQ(reporte.dm().QryPrenoIngYEgr->Filter(),
              QStringLiteral("COD_EMPL = 1017198765 AND NRO_CONT = 'CT''26-0011'"));
    EXPECT_EQ(lineas(0).size(), reporte.dm().QryPrenoIngYEgr->RecordCount());
    // Without this, the comparison above would also pass with 0 lines against 0 rows.
    EXPECT_GT(reporte.dm().QryPrenoIngYEgr->RecordCount(), 0);
}

TEST_P(ConceptosReporte, EmployeeWithoutConceptRows)
{
    VX_REQUIERE_BACKEND(reporte);
    // Not listed (no concept rows): the functions run on the employee the list stands on.
    reporte.correr(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1088234567"));
    ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), 0);
    // Nothing was listed and no report is prepared, so the employee query is placed by hand before
    // the report functions are called directly.
    reporte.dm().QryEmpleado->First();
    TDtmFasquel &dm = reporte.dm();
    // Nonzero starting values, so the zeros checked below can only come from the call that resets
    // them.
    dm.gExValDev = 5;
    dm.gExValDed = 7;
    EXPECT_EQ(dm.frxRptFasquelUserFunction(QStringLiteral("RptBfChild5"), {}), QVariant(false));
    EXPECT_EQ(dm.gExValDev, 0);
    EXPECT_EQ(dm.gExValDed, 0);
    EXPECT_FALSE(reporte.rpt().FindBand(QStringLiteral("DetailData2"))->visible());
    EXPECT_FALSE(dm.gBoPrintBandDeven);
    // The footer function writes the totals into the report's objects. No page exists here, so the
    // loop reads them with texto() and not with impreso().
    EXPECT_EQ(dm.frxRptFasquelUserFunction(QStringLiteral("RptBfGpFooter1"), {}),
              QVariant(false));
    for (const char *o : {"QRLblValNetoDev", "QRLblValNetoDed", "QRLblValNetoAPagar"})
        EXPECT_EQ(reporte.texto(QString::fromLatin1(o)), conSeparadores("$ 0.00")) << o;
}

TEST_P(ConceptosReporte, ClosingTextFetchedOncePerCompany)
{
    VX_REQUIERE_BACKEND(reporte);
    imprimir(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl IN (1144056789, 31567890)"));
    // Two employees of the same company share one opening of the text dataset. Preparing the
    // report again without a new run must not open it a second time.
    EXPECT_EQ(reporte.modulo.aperturas(QStringLiteral("DtsPGnTexpr")), 1);
    ASSERT_TRUE(reporte.preparar());
    EXPECT_EQ(reporte.modulo.aperturas(QStringLiteral("DtsPGnTexpr")), 1);
}

// Runs each TEST_P above once for every backend that backendsPrueba() returns, with nombreBackend
// supplying the name of each instance.
INSTANTIATE_TEST_SUITE_P(Backends, ConceptosReporte, testing::ValuesIn(backendsPrueba()),
                         nombreBackend);

// The texts of the totals: two decimals of the value rounded to 12 significant digits.
TEST(TextosReporte, TotalsRoundTo12SignificantDigitsFirst)
{
    // A plain TEST has no fixture, so it sets the formats itself and restores them at the end.
    // Only EXPECT checks are used, so a mismatch doesn't skip that last step.
    FormatSettings() = colombianFormatSettings();
    struct Caso { long double valor; const char *esperado; };
    const Caso casos[] = {
        {0, "$ 0,00"},
        // 1234567.005 is stored just below the half; at 12 digits it is the half again.
        {1234567.005L, "$ 1.234.567,01"},
        {0.1L + 0.2L - 0.3L, "$ 0,00"},
        {-2500.5L, "-$ 2.500,50"},
    };
    // For 1234567.005, 12 significant digits mean 7 whole and 5 decimal places, 1234567.00500, and
    // the half then goes up to ,01. Rounding the stored value directly to two decimals would give
    // ,00.
    for (const Caso &c : casos)
        EXPECT_EQ(TextoTotal(c.valor), QString::fromLatin1(c.esperado)) << double(c.valor);
    // Whole amounts round halves to the even neighbour: 2500.5 goes down to 2500 and 2501.5 up to
    // 2502. The sign doesn't change the direction, as -2501.5 shows.
    EXPECT_EQ(TextoMonedaEntera(2500.5L), QStringLiteral("$ 2.500,00"));
    EXPECT_EQ(TextoMonedaEntera(2501.5L), QStringLiteral("$ 2.502,00"));
    EXPECT_EQ(TextoMonedaEntera(-2501.5L), QStringLiteral("-$ 2.502,00"));
    EXPECT_EQ(TextoMonedaLarga(1250000), QStringLiteral("$ 1.250.000,00"));
    EXPECT_EQ(TextoNumero(2.5L), QStringLiteral("2,5"));
    resetFormatSettings();
}
