// The list of employees to print on the demo database: filling it from the employee list,
// per-employee failures, and following it with the employee list.
#include "dfasquelprueba.h"

#include "clientdataset.h"
#include "exceptions.h"

#include <gtest/gtest.h>

namespace {

// Checks how CopiarEmpleadosTemporal walks QryEmpleado and fills TblLocal, the list to print, and
// how the two stay in step afterwards. The tests run the usual steps through correr, then compare
// the rows of TblLocal, the counter gInNumEmpl, the error log and the progress reports the test
// form collects. Failures are injected through the form's alRegistrar hook or the table's
// BeforePost event, so that they strike at a known point of the walk.
class TemporalDFasquel : public testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    ModuloDemo modulo{GetParam()};

    // The run's steps up to the listing, over the contracts the conditions select.
    void correr(const QString &condiciones)
    {
        // The order matters: seleccionar fills the employee list, prepararCorrida opens the
        // concept query, and the copy needs both.
        modulo.seleccionar(condiciones);
        modulo.prepararCorrida(QStringLiteral("2026-12-26"));
        modulo.dm().CopiarEmpleadosTemporal();
    }
    // The code is a double because employee codes can have thirteen digits, more than a 32-bit
    // integer holds.
    struct Fila { double rmt; double codigo; QString contrato; };
    QVector<Fila> filas()
    {
        // Reading the rows scrolls TblLocal, and outside the walk that moves QryEmpleado too.
        // Checks on the position of QryEmpleado have to come before this call.
        QVector<Fila> out;
        TClientDataSet &t = *modulo.dm().TblLocal;
        for (t.First(); !t.Eof(); t.Next())
            out.push_back({t.FieldByName(QStringLiteral("RMT_EMPL")).AsFloat(),
                           t.FieldByName(QStringLiteral("COD_EMPL")).AsFloat(),
                           t.FieldByName(QStringLiteral("NRO_CONT")).AsString()});
        return out;
    }
    QStringList errores() { return modulo.errores(); }
};

// The ORDER BY fixes who comes first, second and third, and the tests count on it. The middle one,
// 1088234567, has no concept rows and so never reaches the list.
const QString kTresContratos = QStringLiteral(
    " AND a.cod_empr = 1 AND a.cod_empl IN (1006123456, 1088234567, 1107045678)"
    " ORDER BY A.COD_EMPL");

} // namespace

TEST_P(TemporalDFasquel, ThreeContractsOneWithoutConceptRows)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    correr(kTresContratos);
    // The walk ends past the last employee, the concept query filtered on that contract.
    EXPECT_TRUE(dm.QryEmpleado->Eof());
    EXPECT_TRUE(dm.QryPrenoIngYEgr->Filtered());
    EXPECT_TRUE(dm.QryPrenoIngYEgr->Filter().contains(QStringLiteral("1107045678")));

    const QVector<Fila> f = filas();
    ASSERT_EQ(f.size(), 2);
    // Record numbers start at 0 and have no gaps: the contract left out between these two uses
    // none, so the second row has 1.
    EXPECT_EQ(f[0].rmt, 0);
    EXPECT_EQ(f[0].codigo, 1006123456);
    EXPECT_EQ(f[1].rmt, 1);
    EXPECT_EQ(f[1].codigo, 1107045678);
    EXPECT_EQ(f[1].contrato, QStringLiteral("CT-000103"));
    // The counter takes in all three contracts walked, including the one that was not listed.
    EXPECT_EQ(dm.gInNumEmpl, 3);
    EXPECT_FALSE(modulo.gnLibre().gBoIndErro);

    // One progress report per employee: code, no name, record number, title, no total.
    const auto &r = modulo.forma().registros;
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[1].codigo, 1088234567);
    // Progress numbers start at 1, unlike the record numbers of the list.
    EXPECT_EQ(r[1].numero, 2);
    EXPECT_TRUE(r[1].nombre.isEmpty());
    EXPECT_EQ(r[1].descripcion, QStringLiteral("Vorbax Pruebas"));
    EXPECT_EQ(r[1].total, 0);
}

TEST_P(TemporalDFasquel, EmptyEmployeeListLeavesTheListEmpty)
{
    VX_REQUIERE_BACKEND(modulo);
    // No employee has code -1, so the walk has nothing to visit.
    correr(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = -1"));
    EXPECT_TRUE(modulo.dm().TblLocal->IsEmpty());
    EXPECT_EQ(modulo.dm().gInNumEmpl, 0);
}

TEST_P(TemporalDFasquel, FailingEmployeeIsRecordedUnderItsCodeAndTheWalkGoesOn)
{
    VX_REQUIERE_BACKEND(modulo);
    // The hook is called for each employee during the walk, so this throws while the first one is
    // being handled.
    modulo.forma().alRegistrar = [](double codigo) {
        if (codigo == 1006123456)
            throw EServerError(QStringLiteral("Se perdió la conexión"));
    };
    correr(kTresContratos);
    const QVector<Fila> f = filas();
    ASSERT_EQ(f.size(), 1);
    // The failed employee used up no record number, so the next one listed gets 0.
    EXPECT_EQ(f[0].rmt, 0);
    EXPECT_EQ(f[0].codigo, 1107045678);
    // Of the three, the failed one is not counted. The one without concept rows still is, which
    // gives 2.
    EXPECT_EQ(modulo.dm().gInNumEmpl, 2);
    EXPECT_TRUE(modulo.gnLibre().gBoIndErro);
    EXPECT_EQ(errores(),
              QStringList{QStringLiteral("<b>1006123456</b>  Se perdió la conexión")});
}

TEST_P(TemporalDFasquel, ALostConnectionEndsTheWalkInsteadOfFailingEveryoneAfter)
{
    VX_REQUIERE_BACKEND(modulo);
    int registrados = 0;
    modulo.forma().alRegistrar = [&registrados](double codigo) {
        ++registrados;
        // Unlike the EServerError of the test above, this exception type must end the whole walk.
        if (codigo == 1088234567)
            throw EConnectionLost(QStringLiteral("Se perdió la conexión con la base de datos"));
    };
    try {
        correr(kTresContratos);
        // FAIL records the failure and returns; it throws nothing, so the handler below cannot
        // swallow it.
        FAIL() << "the walk went on";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error al Inicializar Datos.\rSe perdió la "
                                              "conexión con la base de datos"));
    }
    // The first employee and the one that lost the connection; the third was never tried.
    EXPECT_EQ(registrados, 2);
    // No employee carries the server's failure as his own.
    EXPECT_TRUE(errores().isEmpty()) << errores().join('|').toStdString();
    EXPECT_EQ(modulo.dm().TblLocal->State(), dsBrowse);
}

TEST_P(TemporalDFasquel, FailureAfterTheAppendLeavesNoHalfMadeRow)
{
    VX_REQUIERE_BACKEND(modulo);
    TClientDataSet &tbl = *modulo.dm().TblLocal;
    // By the time this runs the row has been appended and filled but not stored, so the copy has
    // to cancel it before going on.
    tbl.BeforePost = [](TDataSet &ds) {
        if (ds.FieldByName(QStringLiteral("COD_EMPL")).AsFloat() == 1006123456)
            throw EDatabaseError(QStringLiteral("No se pudo grabar"));
    };
    correr(kTresContratos);
    EXPECT_EQ(tbl.State(), dsBrowse);
    const QVector<Fila> f = filas();
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].codigo, 1107045678);
    // The cancelled row gave its number back: the next employee takes 0.
    EXPECT_EQ(f[0].rmt, 0);
    EXPECT_EQ(errores().size(), 1);
}

TEST_P(TemporalDFasquel, QuotedContractNumberAndThirteenDigitCodeAreListed)
{
    VX_REQUIERE_BACKEND(modulo);
    // This contract number holds a single quote. Placed unescaped in a filter it would end the
    // text literal early.
    correr(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1017198765"));
    ASSERT_EQ(filas().size(), 1);
    EXPECT_EQ(filas()[0].contrato, QStringLiteral("CT'26-0011"));
    EXPECT_FALSE(modulo.gnLibre().gBoIndErro);

    // The form's company must match the conditions of the second run.
    modulo.forma().empresa = 2;
    correr(QStringLiteral(" AND a.cod_empr = 2 AND a.cod_empl = 9001234567890"));
    ASSERT_EQ(filas().size(), 1);
    // The code is past the 32-bit range but far below 2^53, so a double holds it exactly and the
    // comparison can be exact.
    EXPECT_EQ(filas()[0].codigo, 9001234567890.0);
}

TEST_P(TemporalDFasquel, SameEmployeeWithTwoContractsGivesTwoRecords)
{
    VX_REQUIERE_BACKEND(modulo);
    // Contracts, not employees, are the unit of the list, so one code gives two rows.
    correr(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 43876543 ORDER BY B.NRO_CONT"));
    const QVector<Fila> f = filas();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].contrato, QStringLiteral("CT-000112"));
    EXPECT_EQ(f[1].contrato, QStringLiteral("CT-000113"));
}

TEST_P(TemporalDFasquel, ScrollingTheListMovesTheEmployeeListButNotDuringTheWalk)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    // Something scrolls the list while it is being filled (a view over it, say): the
    // employee list must stay on the row being tested, or the walk would start over.
    int desplazamientos = 0;
    modulo.forma().alRegistrar = [&](double) {
        // The limit of 5 lets the test end even if scrolling did send the walk back to its start.
        if (!dm.TblLocal->IsEmpty() && desplazamientos < 5) {
            ++desplazamientos;
            dm.TblLocal->First();
        }
    };
    correr(kTresContratos);
    // The hook runs before the employee's own row is added. The list is empty at the first call
    // and has one row at the second and third, which gives 2.
    EXPECT_EQ(desplazamientos, 2);
    const auto &r = modulo.forma().registros;
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[2].numero, 3);
    EXPECT_EQ(r[2].codigo, 1107045678);
    EXPECT_EQ(filas().size(), 2);

    // Sorted by code and contract, the first row is 1006123456 and the next is CT-000103 of
    // 1107045678. The employee list must follow each move.
    dm.TblLocal->setIndexFieldNames(QStringLiteral("COD_EMPL;NRO_CONT"));
    dm.TblLocal->First();
    EXPECT_EQ(dm.QryEmpleado->FieldByName(QStringLiteral("cod_empl")).AsFloat(), 1006123456);
    dm.TblLocal->Next();
    EXPECT_EQ(dm.QryEmpleado->FieldByName(QStringLiteral("nro_cont")).AsString(),
              QStringLiteral("CT-000103"));
}

TEST_P(TemporalDFasquel, ContractNoLongerInTheListLeavesTheEmployeeListWhereItIs)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    correr(kTresContratos);
    ASSERT_EQ(filas().size(), 2);
    // Narrow the list without re-opening it: filter it in memory to the second contract.
    dm.QryEmpleado->setFilter(QStringLiteral("cod_empl = 1107045678"));
    dm.QryEmpleado->setFiltered(true);
    dm.TblLocal->First();   // 1006123456, filtered out
    EXPECT_EQ(dm.QryEmpleado->FieldByName(QStringLiteral("cod_empl")).AsFloat(), 1107045678);
}

TEST_P(TemporalDFasquel, ReopeningTheEmployeeListEmptiesTheListToPrint)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    correr(kTresContratos);
    ASSERT_FALSE(dm.TblLocal->IsEmpty());
    modulo.forma().indiceEmpresa = 1;
    modulo.forma().empresa = 2;
    modulo.cambiarEmpresa();
    // The list stays open and only loses its rows.
    EXPECT_TRUE(dm.TblLocal->Active());
    EXPECT_TRUE(dm.TblLocal->IsEmpty());

    modulo.forma().indiceEmpresa = 0;
    modulo.forma().empresa = 1;
    correr(kTresContratos);
    ASSERT_FALSE(dm.TblLocal->IsEmpty());
    // Selecting again is enough to empty the list, without a new run.
    modulo.seleccionar(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 1006123456"));
    EXPECT_TRUE(dm.TblLocal->IsEmpty());
}

TEST_P(TemporalDFasquel, FailureOfTheWalkItselfSaysSo)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    modulo.seleccionar(kTresContratos);
    modulo.prepararCorrida(QStringLiteral("2026-12-26"));
    // With the list closed the walk cannot start, so the failure belongs to no single employee.
    dm.QryEmpleado->Close();
    try {
        dm.CopiarEmpleadosTemporal();
        FAIL() << "sin lista de empleados";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error al Inicializar Datos.\r")))
            << e.Message().toStdString();
        // The prefix with its carriage return is 28 characters long, so a longer message also
        // carries the cause.
        EXPECT_GT(e.Message().size(), 28);
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, TemporalDFasquel, testing::ValuesIn(backendsPrueba()),
                         nombreBackend);
