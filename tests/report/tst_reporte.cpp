// The report wiring of the data module on the demo database: registration and dispatch of the
// six report functions, the report's variables, the report datasets and the print sequence.
#include "reporteprueba.h"

#include "clientdataset.h"
#include "exceptions.h"
#include "formatsettings.h"
#include "frxDBDataSetAdapter.h"
#include "sclientdataset.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// Checks the data module's side of the report: the functions and variables it answers, the
// datasets it lends, and the pages that come out. Most tests call reporte.correr to select
// contracts and fill TblLocal, then reporte.preparar, and read the prepared pages. The pages are
// checked by counting texts, by measuring them, against a golden dump, and between the two
// backends. Number and date formats are global state that shapes the printed text, so they are set
// before each test and restored after it.
const QString kDosEmpleados = QStringLiteral(
    " AND a.cod_empr = 1 AND a.cod_empl IN (1144056789, 31567890)");

class Reporte : public testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    // The expected texts, such as "$ 1,916,667.00" and "15/12/2026", depend on these settings and
    // not on the machine's locale.
    void SetUp() override { FormatSettings() = colombianFormatSettings(); }
    // The settings are shared by the whole process, so tests that run later would inherit them.
    void TearDown() override { resetFormatSettings(); }

    ReporteDemo reporte{GetParam()};

    // Counts the text items of a page, numbered from 0, that equal the given text exactly. A label
    // that is only part of a longer text does not count.
    int cuenta(int pagina, const QString &texto)
    {
        int n = 0;
        for (const TfrxPrimitive &p : reporte.rpt().PreparedPages().page(pagina).items)
            n += p.kind == TfrxPrimitive::Text && p.text == texto;
        return n;
    }
};

} // namespace

TEST_P(Reporte, SixFunctionsRegisteredInOrder)
{
    VX_REQUIERE_BACKEND(reporte);
    // The declarations are compared character by character and in order of registration.
    const char *declaraciones[] = {
        "function RptBfGpHeader1 : Extended;", "function RptBfDetail : Boolean;",
        "function RptBfSubDetal1 : Boolean;",  "function RptBfChild5 : Boolean;",
        "function RptBfDetail2 : Boolean;",    "function RptBfGpFooter1 : Boolean;",
    };
    const QVector<TfrxFunctionInfo> &f = reporte.rpt().functions();
    ASSERT_EQ(f.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f[i].declaration, QString::fromLatin1(declaraciones[i]));
        EXPECT_TRUE(f[i].category.isEmpty());
        EXPECT_TRUE(f[i].description.isEmpty());
        EXPECT_TRUE(f[i].parameters.isEmpty());
    }
    // A second creation event registers nothing twice.
    reporte.dm().DataModuleCreate(&reporte.dm());
    EXPECT_EQ(reporte.rpt().functions().size(), 6);
}

TEST_P(Reporte, FunctionsDispatchedInAnyLetterCase)
{
    VX_REQUIERE_BACKEND(reporte);
    TDtmFasquel &dm = reporte.dm();
    reporte.correr(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1144056789"));
    // Puts the list on its first row. The functions called below work on the contract the list
    // stands on.
    dm.TblLocal->First();

    // The header function is the only one declared Extended, so its result comes back as a double;
    // the others give a boolean.
    const QVariant cabecera = dm.frxRptFasquelUserFunction(QStringLiteral("rptbfgpheader1"), {});
    EXPECT_EQ(cabecera.typeId(), QMetaType::Double);
    EXPECT_FALSE(dm.QryDLCesan->IsEmpty());      // the header re-ran the severance lines
    EXPECT_EQ(dm.frxRptFasquelUserFunction(QStringLiteral("RPTBFDETAIL"), {}), QVariant(true));

    // Emptied first, so that the amount found afterwards can only have been written by the
    // function.
    dm.EscribirTexto(QStringLiteral("QRLblValval_pces"), QString());
    // The declaration takes no parameters, and one passed anyway does not disturb the call.
    EXPECT_EQ(dm.frxRptFasquelUserFunction(QStringLiteral("rptBfSubDetal1"), {QVariant(3)}),
              QVariant(true));
    EXPECT_EQ(reporte.texto(QStringLiteral("QRLblValval_pces")), conSeparadores("$ 1,916,667.00"));

    // The result is false, but the call also filters the concept query on the current contract,
    // which the next steps rely on.
    EXPECT_EQ(dm.frxRptFasquelUserFunction(QStringLiteral("RptBfCHILD5"), {}), QVariant(false));
    EXPECT_EQ(dm.QryPrenoIngYEgr->Filter(),
              QStringLiteral("COD_EMPL = 1144056789 AND NRO_CONT = 'CT-000101'"));
    // The detail function reads the row the query stands on, so the query must be on a row of this
    // contract.
    dm.QryPrenoIngYEgr->First();
    EXPECT_EQ(dm.frxRptFasquelUserFunction(QStringLiteral("rptbfdetail2"), {}), QVariant(true));
    EXPECT_NE(dm.gExValDev + dm.gExValDed, 0);
    // This one answers false too; its effect is the text it leaves in QRMemoLiteratura.
    EXPECT_EQ(dm.frxRptFasquelUserFunction(QStringLiteral("RPTBFGPFOOTER1"), {}),
              QVariant(false));
    EXPECT_TRUE(reporte.texto(QStringLiteral("QRMemoLiteratura")).endsWith("15/12/2026"));

    // Not one of the six: an empty result, nothing run.
    for (const char *nombre : {"RptBfNada", "RptBfDetail3", "", "RptBf"})
        EXPECT_FALSE(dm.frxRptFasquelUserFunction(QString::fromLatin1(nombre), {}).isValid())
            << nombre;
}

TEST_P(Reporte, VariablesAnsweredByExactName)
{
    VX_REQUIERE_BACKEND(reporte);
    struct Caso { const char *nombre; QVariant valor; };
    const Caso respondidas[] = {
        {"gChTipCesa", QVariant(QStringLiteral("D"))},
        {"gBoCheckBox1", QVariant(true)},       // the test form ticks it
        {"gStDateFormat", QVariant(QStringLiteral("dd/mm/yyyy"))},
        {"gSmCodEmpr", QVariant(1)},
        {"gStCodUsua", QVariant(QStringLiteral("PRUEBAS"))},
        {"gStNomProg", QVariant(QStringLiteral("VFasquel"))},
    };
    for (const Caso &c : respondidas) {
        // A marker value shows whether the call wrote to the variable. For unknown names it must
        // still be there.
        QVariant v(QStringLiteral("sin tocar"));
        reporte.dm().frxRptFasquelGetValue(QString::fromLatin1(c.nombre), v);
        EXPECT_EQ(v, c.valor) << c.nombre;
        // Checked apart from the value because QVariant can find values of different numeric types
        // equal, such as an int 1 and a double 1.0.
        EXPECT_EQ(v.typeId(), c.valor.typeId()) << c.nombre;
    }
    // Variable names must match exactly, unlike function names: other letter case or a trailing
    // space leaves the value alone. So does a name the module does not know, such as "Page#".
    for (const char *nombre : {"gstnomprog", "GSTCODUSUA", "gStTipCesa", "gChTipCesa ", "Page#"}) {
        QVariant v(QStringLiteral("sin tocar"));
        reporte.dm().frxRptFasquelGetValue(QString::fromLatin1(nombre), v);
        EXPECT_EQ(v, QVariant(QStringLiteral("sin tocar"))) << nombre;
    }
}

TEST_P(Reporte, ReportDatasetsOverTheModulesDatasets)
{
    VX_REQUIERE_BACKEND(reporte);
    TfrxReport &rpt = reporte.rpt();
    TDtmFasquel &dm = reporte.dm();
    EXPECT_EQ(rpt.dataSet(QStringLiteral("TblLocal")), dm.frxDBLocal);
    EXPECT_EQ(rpt.dataSet(QStringLiteral("QryEmpleado")), dm.frxDBEmpleado);
    EXPECT_EQ(rpt.dataSet(QStringLiteral("QryDLCesan")), dm.frxDBDlCesan);
    EXPECT_EQ(rpt.dataSet(QStringLiteral("QryPrenoIngYEgr")), dm.frxDBPrenoIngYEgr);
    // The name the report uses and the adapter's own name differ here; the report finds the
    // dataset by the first.
    EXPECT_EQ(rpt.dataSet(QStringLiteral("QryGnEmpresa")), dm.frxDBGnEmpre2);
    EXPECT_EQ(dm.frxDBDlCesan->dataSet(), dm.QryDLCesan);

    // Closed (and the test form has no company row): empty in every field, never opened.
    TfrxDBDataSetAdapter &cesan = *dm.frxDBDlCesan;
    ASSERT_FALSE(dm.QryDLCesan->Active());
    cesan.First();
    EXPECT_TRUE(cesan.Eof());
    EXPECT_EQ(cesan.RecordCount(), 0);
    // The fields are known even while the dataset is closed, and the name is found in any letter
    // case.
    EXPECT_TRUE(cesan.hasField(QStringLiteral("val_Cesa")));
    EXPECT_FALSE(cesan.value(QStringLiteral("val_Cesa")).isValid());
    EXPECT_FALSE(dm.QryDLCesan->Active());
    EXPECT_TRUE(dm.frxDBGnEmpre2->displayText(QStringLiteral("NOM_EMPR")).isEmpty());

    reporte.correr(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1144056789"));
    dm.TblLocal->First();
    // Runs the severance query for the contract the list stands on, so First has to come before
    // it.
    dm.ReConsultarQryDLCesan();
    cesan.First();
    EXPECT_FALSE(cesan.Eof());
    EXPECT_EQ(cesan.RecordCount(), 1);
    EXPECT_EQ(cesan.value(QStringLiteral("VAL_CESA")).toDouble(), 1916667.0);
    EXPECT_EQ(cesan.displayText(QStringLiteral("dia_trab")), QStringLiteral("345"));
    EXPECT_FALSE(cesan.hasField(QStringLiteral("NO_EXISTE")));
    // A field that does not exist is an error, whereas a known field of a closed dataset is just
    // empty.
    EXPECT_THROW(cesan.value(QStringLiteral("NO_EXISTE")), EReportError);
    cesan.Next();
    EXPECT_TRUE(cesan.Eof());
}

TEST_P(Reporte, PrintSequenceOfTwoEmployees)
{
    VX_REQUIERE_BACKEND(reporte);
    // A second final settlement record for the second employee in order.
    reporte.ejecutar(QStringLiteral(
        "INSERT INTO NM_CESAN (COD_EMPR, RMT_CESA, COD_EMPL, NRO_CONT, SEC_EMPL, PER_LIQU,"
        " FEC_DESD, FEC_HAST, DIA_TRAB, DIA_NOTR, FEC_CESA, FEC_INTE, SUE_BASI, SAL_VARI,"
        " BAS_LIQU, VAL_CESA, VAL_INTE, POR_INTE, VAL_PCES, VAL_PINT, VAL_CUOT, VAL_TOTA,"
        " VAL_PAGA, VAL_SCES, VAL_SINT, VAL_SALD, TIP_CESA, TIP_REGI, ACT_USUA, ACT_HORA,"
        " ACT_ESTA) SELECT COD_EMPR, RMT_CESA + 5000, COD_EMPL, NRO_CONT, SEC_EMPL, PER_LIQU,"
        " FEC_DESD, FEC_HAST, 15, DIA_NOTR, FEC_CESA, FEC_INTE, SUE_BASI, SAL_VARI, BAS_LIQU,"
        " 75000, 1125, POR_INTE, VAL_PCES, VAL_PINT, VAL_CUOT, VAL_TOTA, VAL_PAGA, VAL_SCES,"
        " VAL_SINT, VAL_SALD, TIP_CESA, TIP_REGI, ACT_USUA, ACT_HORA, ACT_ESTA FROM NM_CESAN"
        " WHERE COD_EMPR = 1 AND COD_EMPL = 1144056789 AND TIP_CESA = 'D'"));
    // The run comes after the insert. The copied record has its own RMT_CESA, 5000 higher, and its
    // own days and amounts, so the contract now has two records.
    reporte.correr(kDosEmpleados);
    ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), 2);
    ASSERT_TRUE(reporte.preparar());
    ASSERT_EQ(reporte.paginas(), 2);
    const int registros[] = {1, 2};    // 31567890 first, then 1144056789
    for (int pagina = 0; pagina < 2; ++pagina) {
        SCOPED_TRACE(pagina);
        // These two labels are printed once per settlement record: one on the first page, two on
        // the second. The labels below appear once per page, however many records there are.
        EXPECT_EQ(cuenta(pagina, QStringLiteral("Cesantias")), registros[pagina]);
        EXPECT_EQ(cuenta(pagina, QStringLiteral("Interes/Cesantias")), registros[pagina]);
        EXPECT_EQ(cuenta(pagina, QStringLiteral("Concepto")), 1);
        EXPECT_EQ(cuenta(pagina, QStringLiteral("Neto a Pagar :")), 1);
        EXPECT_EQ(cuenta(pagina, QStringLiteral("VorbaX: VFasquel")), 1);
        EXPECT_EQ(cuenta(pagina, QStringLiteral("Usuario: PRUEBAS")), 1);
    }
}

TEST_P(Reporte, CheckBoxChoosesTheEmployeeBlock)
{
    VX_REQUIERE_BACKEND(reporte);
    reporte.correr(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1144056789"));
    // The run is not repeated between the two passes: the box is read while the report is
    // prepared, so preparing again is enough.
    for (bool casilla : {true, false}) {
        SCOPED_TRACE(casilla);
        reporte.modulo.forma().casilla = casilla;
        QVariant v;
        reporte.dm().frxRptFasquelGetValue(QStringLiteral("gBoCheckBox1"), v);
        EXPECT_EQ(v, QVariant(casilla));
        ASSERT_TRUE(reporte.preparar());
        ASSERT_EQ(reporte.paginas(), 1);
        // One label from each employee block. Exactly one of the two may appear, which shows that
        // the blocks replace each other.
        EXPECT_EQ(cuenta(0, QStringLiteral("Base de Liquidación Mensual")), casilla ? 1 : 0);
        EXPECT_EQ(cuenta(0, QStringLiteral("Tipo Regimen:")), casilla ? 0 : 1);
    }
}

TEST_P(Reporte, NoSettlementRecordStillClosesTheTableOnce)
{
    VX_REQUIERE_BACKEND(reporte);
    reporte.ejecutar(QStringLiteral("DELETE FROM NM_CESAN WHERE COD_EMPR = 1"
                                    " AND COD_EMPL = 31567890 AND TIP_CESA = 'D'"));
    reporte.correr(kDosEmpleados);
    ASSERT_TRUE(reporte.preparar());
    // An employee without a record still gets a page. His severance lines are missing, but the
    // concept heading appears, and only once.
    ASSERT_EQ(reporte.paginas(), 2);
    EXPECT_EQ(cuenta(0, QStringLiteral("Cesantias")), 0);
    EXPECT_EQ(cuenta(0, QStringLiteral("Concepto")), 1);
    EXPECT_EQ(cuenta(1, QStringLiteral("Cesantias")), 1);
    EXPECT_EQ(cuenta(1, QStringLiteral("Concepto")), 1);
}

TEST_P(Reporte, ApprenticeContract)
{
    VX_REQUIERE_BACKEND(reporte);
    // Set before preparing, because the box decides which employee block is printed.
    reporte.modulo.forma().casilla = false;
    reporte.correr(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1006123456"));
    ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), 1);
    ASSERT_TRUE(reporte.preparar());
    EXPECT_EQ(cuenta(0, QStringLiteral("SENA")), 1);
    EXPECT_EQ(cuenta(0, QStringLiteral("Total Dias de Aprendizaje:")), 1);
}

TEST_P(Reporte, FailureInsideAFunctionStopsPreparation)
{
    VX_REQUIERE_BACKEND(reporte);
    reporte.correr(kDosEmpleados);
    // Dropped after the run, so the run itself succeeds and the failure comes up only while the
    // pages are prepared.
    reporte.ejecutar(QStringLiteral("DROP TABLE GN_TEXPR"));
    try {
        reporte.preparar();
        // Reached only if the preparation threw nothing.
        ADD_FAILURE() << "la preparación debía fallar";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
}

// Every one-line text of the demo company's report, in both employee blocks, fits its box: a
// box too narrow cuts the text (a right-aligned one loses its beginning).
TEST_P(Reporte, EveryOneLineTextFitsItsBox)
{
    VX_REQUIERE_BACKEND(reporte);
    for (bool casilla : {true, false}) {
        SCOPED_TRACE(casilla);
        reporte.modulo.forma().casilla = casilla;
        reporte.correr(QStringLiteral(" AND a.cod_empr = 1"));
        ASSERT_TRUE(reporte.preparar());
        const TfrxPreparedPages &paginas = reporte.rpt().PreparedPages();
        // Keeps the test from passing on a report with next to no pages, where the loops would
        // check almost nothing.
        ASSERT_GT(paginas.count(), 10);
        for (int pagina = 0; pagina < paginas.count(); ++pagina) {
            for (const TfrxPrimitive &p : paginas.page(pagina).items) {
                // Wrapped text may take several lines and html text contains tags, so the width of
                // the raw string says nothing about whether they fit.
                if (p.kind != TfrxPrimitive::Text || !p.style || p.style->wordWrap
                    || p.style->html)
                    continue;
                const double ancho = QFontMetricsF(p.style->qfont).horizontalAdvance(p.text);
                // The gap is taken off on both sides: a box 100 wide with a gap of 2 leaves 96 for
                // the text.
                EXPECT_LE(ancho, p.rect.width() - 2 * p.style->gapX)
                    << "página " << pagina + 1 << ", " << p.name.toStdString() << ": "
                    << p.text.toStdString();
            }
        }
    }
}

// The prepared pages of two employees, one of them with a second severance record, compared
// with the golden dump: the same file on both backends, before and after the tables are
// analysed. With its statistics PostgreSQL hashes the run's concept union, whose rows then
// come in the plan's order unless the statement orders them.
TEST_P(Reporte, GoldenDumpOfTwoEmployees)
{
    VX_REQUIERE_BACKEND(reporte);
    // Gives the first employee an amount with decimals and uneven days, so the dump also covers
    // how those are printed.
    reporte.ejecutar(QStringLiteral(
        "UPDATE NM_CESAN SET VAL_CESA = 2500.5, DIA_TRAB = 340, DIA_NOTR = 20 WHERE COD_EMPR = 1"
        " AND COD_EMPL = 31567890 AND TIP_CESA = 'D'"));
    for (bool analizadas : {false, true}) {
        SCOPED_TRACE(analizadas ? "tablas analizadas" : "sin estadísticas");
        if (analizadas)
            reporte.ejecutar(QStringLiteral("ANALYZE"));
        // Run again in each pass, so that the concept query is executed anew after the tables are
        // analysed.
        reporte.correr(kDosEmpleados);
        // Confirms that PostgreSQL really picks the hashed plan for the unordered query. Without
        // that, the second pass would not put the ordering to the test.
        if (analizadas && GetParam() == ScratchDatabase::Postgres)
            EXPECT_TRUE(reporte.planConceptosSinOrden().contains(QLatin1String("HashAggregate")))
                << reporte.planConceptosSinOrden().toStdString();
        // A fixed print time; the current one would make the dump differ at each run.
        reporte.rpt().setPrintDateTime(QDateTime(QDate(2026, 12, 26), QTime(9, 30)));
        ASSERT_TRUE(reporte.preparar());
        expectGolden(QStringLiteral("dos_empleados.txt"), reporte.rpt().dumpPreparedPages());
    }
}

// A generated company of a few hundred contracts, the whole of it, prints the same pages on
// PostgreSQL as on SQLite, before and after PostgreSQL analyses its tables: the look-ups of a
// contract's first concept row, record or account take the same one, and the lines come in
// the same order.
TEST(ReporteMotores, AGeneratedCompanyPrintsTheSamePagesOnBothBackends)
{
    // This test takes no backend parameter and needs both engines at once, so it checks for
    // PostgreSQL itself.
    if (!ScratchDatabase::backendAvailable(ScratchDatabase::Postgres))
        GTEST_SKIP() << "PostgreSQL no disponible";
    // There is no fixture here, so the test sets the formats itself and resets them at the end.
    FormatSettings() = colombianFormatSettings();
    vxdb::GeneratorOptions datos;
    // The fixed seed and the shared options give both databases the same generated company.
    datos.seed = 11;
    datos.companies = 1;
    datos.contractsPerCompany = 300;
    auto paginas = [](ReporteDemo &reporte) {
        reporte.correr(QStringLiteral(" AND a.cod_empr = 1"));
        reporte.rpt().setPrintDateTime(QDateTime(QDate(2026, 12, 26), QTime(9, 30)));
        // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a
        // lambda that returns a list.
        EXPECT_TRUE(reporte.preparar());
        return reporte.rpt().dumpPreparedPages().split(QLatin1Char('\n'));
    };
    // Declared outside the block so that the lines outlive the SQLite report, which is destroyed
    // before the PostgreSQL one is built.
    QStringList enSqlite;
    {
        ReporteDemo sqlite(ScratchDatabase::Sqlite, datos);
        ASSERT_TRUE(sqlite.listo());
        enSqlite = paginas(sqlite);
    }
    // Makes sure there is a sizeable dump to compare; two nearly empty ones would match too
    // easily.
    ASSERT_GT(enSqlite.size(), 10000);
    ReporteDemo pg(ScratchDatabase::Postgres, datos);
    ASSERT_TRUE(pg.listo());
    // Both passes are compared with the same SQLite lines; only PostgreSQL is run twice.
    for (bool analizadas : {false, true}) {
        SCOPED_TRACE(analizadas ? "tablas analizadas" : "sin estadísticas");
        if (analizadas)
            pg.ejecutar(QStringLiteral("ANALYZE"));
        const QStringList enPg = paginas(pg);
        if (analizadas)
            EXPECT_TRUE(pg.planConceptosSinOrden().contains(QLatin1String("HashAggregate")));
        // Equal sizes are required first because the loop reads both lists by the same index.
        ASSERT_EQ(enPg.size(), enSqlite.size());
        int distintas = 0;
        for (int i = 0; i < enPg.size(); ++i) {
            if (enPg.at(i) == enSqlite.at(i))
                continue;
            // Only the first difference is printed in full. The others are just counted, since one
            // shifted line can make thousands differ.
            if (++distintas == 1)
                ADD_FAILURE() << "línea " << i + 1 << "\n  SQLite:     "
                              << enSqlite.at(i).toStdString()
                              << "\n  PostgreSQL: " << enPg.at(i).toStdString();
        }
        EXPECT_EQ(distintas, 0);
    }
    resetFormatSettings();
}

INSTANTIATE_TEST_SUITE_P(Backends, Reporte, testing::ValuesIn(backendsPrueba()), nombreBackend);
