// The employee list on the demo database: opening, calculated and coded columns, record
// count, the company queries and the look-ups.
#include "dfasquelprueba.h"

#include "clientdataset.h"
#include "exceptions.h"
#include "formatsettings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// GoogleTest builds a new fixture, and with it a new ModuloDemo, for each test and backend. The
// tests begin with VX_REQUIERE_BACKEND, which skips when the backend is unavailable and otherwise
// stops the test unless the module loaded. Globals such as gBoSqlParam live outside the fixture,
// so a test sets them before it relies on them.
class EmpleadosDFasquel : public testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    ModuloDemo modulo{GetParam()};
};

} // namespace

TEST_P(EmpleadosDFasquel, CompanyChangeOpensTheListEmptyForTheCompany)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    // The tag chooses the word that joins the company condition to the stored text: 1 gives "
    // AND", 0 gives " WHERE".
    for (int tag : {1, 0}) {
        SCOPED_TRACE(tag);
        modulo.forma().tagQbe = tag;
        modulo.forma().indiceEmpresa = 1;   // "2"
        if (tag) {
            modulo.cambiarEmpresa();
            EXPECT_TRUE(dm.QryEmpleado->Active());
            EXPECT_TRUE(dm.QryEmpleado->IsEmpty());
            EXPECT_EQ(modulo.forma().textoRegistros, QStringLiteral("0"));
        } else {
            // The stored text already ends in its WHERE clause: a second one does not run.
            EXPECT_THROW(modulo.cambiarEmpresa(), EServerError);
        }
        // Checked for both tags, since the lines stay in the query even when opening it throws.
        // The stored text takes indexes 0 to 23, the company goes to 24, and the condition on
        // employee -1, which leaves the list empty, goes to 25.
        const QStringList sql = dm.QryEmpleado->SQL();
        ASSERT_EQ(sql.size(), 26);
        EXPECT_EQ(sql.at(24), tag ? QStringLiteral(" AND a.cod_empr = 2")
                                  : QStringLiteral(" WHERE a.cod_empr = 2"));
        EXPECT_EQ(sql.at(25), QStringLiteral(" AND a.cod_empl = -1 "));
        dm.QryEmpleado->Close();
    }
}

TEST_P(EmpleadosDFasquel, NoSelectionOpensEveryCompanysContracts)
{
    VX_REQUIERE_BACKEND(modulo);
    // Without a selected company no line is added: the 24 stored lines run as they are and bring
    // the 26 contracts of the demo data.
    modulo.forma().indiceEmpresa = -1;
    modulo.cambiarEmpresa();
    EXPECT_EQ(modulo.dm().QryEmpleado->SQL().size(), 24);
    EXPECT_EQ(modulo.dm().QryEmpleado->RecordCount(), 26);
    EXPECT_EQ(modulo.forma().textoRegistros, QStringLiteral("26"));
}

TEST_P(EmpleadosDFasquel, CompanyTextThatIsNotASmallIntegerNeverReachesTheQuery)
{
    VX_REQUIERE_BACKEND(modulo);
    // One text per way to fail: digits followed by SQL, a number above the 32767 of a small
    // integer, an empty text and a word.
    for (const QString &texto : {QStringLiteral("1 OR 1=1"), QStringLiteral("40000"),
                                 QString(), QStringLiteral("uno")}) {
        SCOPED_TRACE(texto.toStdString());
        modulo.forma().empresas = {texto};
        modulo.forma().indiceEmpresa = 0;
        const int antes = modulo.aperturas(QStringLiteral("DtsPEmpleado"));
        // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE is
        // reached only when the change throws nothing.
        try {
            modulo.cambiarEmpresa();
            ADD_FAILURE() << "se abrió la lista";
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("código de empresa")));
        }
        EXPECT_FALSE(modulo.dm().QryEmpleado->Active());
        EXPECT_EQ(modulo.dm().QryEmpleado->SQL().size(), 24);
        // An unchanged count shows that the error came before any statement for the list was sent
        // to the server.
        EXPECT_EQ(modulo.aperturas(QStringLiteral("DtsPEmpleado")), antes);
    }
}

TEST_P(EmpleadosDFasquel, CommandLineFragmentOnTheFirstOpeningOnly)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    modulo.forma().parametros = {"a", "b", "c", "SQL AND a.cod_empr = 2"};
    gBoSqlParam = true;
    modulo.cambiarEmpresa();
    EXPECT_FALSE(gBoSqlParam);
    ASSERT_EQ(dm.QryEmpleado->SQL().size(), 25);
    EXPECT_EQ(dm.QryEmpleado->SQL().last(), QStringLiteral(" AND a.cod_empr = 2"));
    EXPECT_EQ(dm.QryEmpleado->RecordCount(), 10);

    // The next company change takes the company road.
    modulo.forma().indiceEmpresa = 0;
    // The first opening cleared gBoSqlParam, so the same parameter is now ignored, and index 24
    // holds the company condition again instead of the fragment.
    modulo.cambiarEmpresa();
    EXPECT_EQ(dm.QryEmpleado->SQL().at(24), QStringLiteral(" AND a.cod_empr = 1"));
    EXPECT_TRUE(dm.QryEmpleado->IsEmpty());
}

// The list comes by employee and contract on both backends, whatever conditions follow the
// stored statement (the company, a query by example, the host's fragment); a fragment that
// orders the list itself keeps its order.
TEST_P(EmpleadosDFasquel, ListComesByEmployeeAndContractWhateverItsConditions)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    // Reads the whole list in the order it came. The pairs compare by employee first and by
    // contract within the same employee, which is the order expected of the list.
    auto claves = [&dm] {
        QVector<std::pair<double, QString>> filas;
        for (dm.QryEmpleado->First(); !dm.QryEmpleado->Eof(); dm.QryEmpleado->Next())
            filas.append({dm.QryEmpleado->FieldByName(QStringLiteral("cod_empl")).AsFloat(),
                          dm.QryEmpleado->FieldByName(QStringLiteral("nro_cont")).AsString()});
        return filas;
    };
    for (const QString &condiciones :
         {QStringLiteral(" AND a.cod_empr = 1"),
          QStringLiteral(" AND a.cod_empr = 1 AND (B.TIP_SALA = 'F' OR B.ROT_TURN = 'S')"),
          QStringLiteral(" AND a.cod_empl > 0")}) {
        SCOPED_TRACE(condiciones.toStdString());
        modulo.seleccionar(condiciones);
        const auto filas = claves();
        // A list of one row or none would pass as sorted without proving anything, hence the
        // minimum size.
        ASSERT_GT(filas.size(), 3);
        EXPECT_TRUE(std::is_sorted(filas.begin(), filas.end()));
    }
    modulo.forma().parametros = {"a", "b", "c", "SQL AND a.cod_empr = 1 ORDER BY B.NRO_CONT DESC"};
    gBoSqlParam = true;
    modulo.cambiarEmpresa();
    QStringList contratos;
    for (const auto &fila : claves())
        contratos << fila.second;
    ASSERT_GT(contratos.size(), 3);
    // Going backwards over the list and finding it ascending means that it came in descending
    // order, as the fragment asked.
    EXPECT_TRUE(std::is_sorted(contratos.rbegin(), contratos.rend()));
}

TEST_P(EmpleadosDFasquel, CommandLineParameterLosesItsFirstThreeCharactersOnlyWithSql)
{
    VX_REQUIERE_BACKEND(modulo);
    struct Caso { QString parametro; QString linea; };
    // In the second case "SQL" is not at the start, yet the first three characters go all the
    // same: "xx AND ..." loses "xx " and begins at "AND".
    const QVector<Caso> casos = {
        {" AND a.cod_empr = 1", " AND a.cod_empr = 1"},        // no "SQL": appended whole
        {"xx AND 'SQL' = 'SQL'", "AND 'SQL' = 'SQL'"},   // "SQL" anywhere
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.parametro.toStdString());
        modulo.forma().parametros = {"a", "b", "c", c.parametro};
        // Each opening clears the flag, so it is set again for every case.
        gBoSqlParam = true;
        modulo.cambiarEmpresa();
        EXPECT_EQ(modulo.dm().QryEmpleado->SQL().last(), c.linea);
        EXPECT_TRUE(modulo.dm().QryEmpleado->Active());
    }
}

TEST_P(EmpleadosDFasquel, CalculatedNamesWithAndWithoutCodes)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    // The data is changed before the list opens: a position code with no row in BI_CARGO, a
    // contract with no position code, and a name padded with blanks that is expected back trimmed.
    modulo.base().exec(QStringLiteral(
        "UPDATE NM_CONTR SET COD_CARG = 'NOHAY' WHERE COD_EMPR = 1 AND NRO_CONT = 'CT-000109'"));
    modulo.base().exec(QStringLiteral(
        "UPDATE NM_CONTR SET COD_CARG = NULL WHERE COD_EMPR = 2 AND NRO_CONT = 'CB-000208'"));
    modulo.base().exec(QStringLiteral(
        "UPDATE BI_CARGO SET NOM_CARG = '  AUXILIAR CONTABLE  ' "
        "WHERE COD_EMPR = 1 AND COD_CARG = 'AUXCON'"));

    struct Caso { int empresa; QString contrato; QString cargo; QString motivo; };
    const QVector<Caso> casos = {
        {1, "CT-000101", "AUXILIAR CONTABLE", "RENUNCIA VOLUNTARIA"},
        {1, "CT-000109", "", "RENUNCIA VOLUNTARIA"},     // position missing from BI_CARGO
        {2, "CB-000208", "", ""},                        // neither code
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.contrato.toStdString());
        // The form answers this number as its ApplicationTag, so it is kept equal to the company
        // in the conditions.
        modulo.forma().empresa = c.empresa;
        modulo.seleccionar(QStringLiteral(" AND a.cod_empr = %1 AND b.nro_cont = '%2'")
                               .arg(c.empresa).arg(c.contrato));
        // Counted after the list has opened, so that the comparison below covers only the look-ups
        // caused by Refresh.
        const int cargos = modulo.aperturas(QStringLiteral("DtsPBiCargo"));
        const int motivos = modulo.aperturas(QStringLiteral("DtsPNmMdeja"));
        dm.QryEmpleado->Refresh();
        ASSERT_EQ(dm.QryEmpleado->RecordCount(), 1);
        EXPECT_EQ(dm.QryEmpleado->FieldByName(QStringLiteral("DtfNombCargo")).AsString(), c.cargo);
        EXPECT_EQ(dm.QryEmpleado->FieldByName(QStringLiteral("DtfNombMdeja")).AsString(),
                  c.motivo);
        // The employee name column is expected to stay blank in this list; null and empty text are
        // both accepted.
        EXPECT_TRUE(dm.QryEmpleado->FieldByName(QStringLiteral("DtfNmbEmpleado")).IsNull()
                    || dm.QryEmpleado->FieldByName(QStringLiteral("DtfNmbEmpleado"))
                           .AsString().isEmpty());
        if (c.contrato == QLatin1String("CB-000208")) {
            // No code, no look-up.
            EXPECT_EQ(modulo.aperturas(QStringLiteral("DtsPBiCargo")), cargos);
            EXPECT_EQ(modulo.aperturas(QStringLiteral("DtsPNmMdeja")), motivos);
        }
    }
}

TEST_P(EmpleadosDFasquel, ConsecutiveRowsWithTheSamePositionCostOneLookUp)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    // Both contracts of 43876543 hold position DOCCAT.
    modulo.seleccionar(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = 43876543"));
    ASSERT_EQ(dm.QryEmpleado->RecordCount(), 2);
    // The look-up made while opening is already in this count. Moving to the second row and back
    // must add none, because both rows hold the same position code.
    const int antes = modulo.aperturas(QStringLiteral("DtsPBiCargo"));
    dm.QryEmpleado->First();
    dm.QryEmpleado->Next();
    dm.QryEmpleado->First();
    EXPECT_EQ(modulo.aperturas(QStringLiteral("DtsPBiCargo")), antes);
}

TEST_P(EmpleadosDFasquel, CodedTextsOfTheContractAndDocumentTypes)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    modulo.cambiarEmpresa();   // the handlers answer only while the list is open

    // A data set with a single text column hands the handlers a real field holding any value,
    // including ones the demo data does not have.
    TClientDataSet valores;
    valores.addField(QStringLiteral("v"), ftString, 5);
    valores.CreateDataSet();
    auto texto = [&](const Variant &valor, auto handler) {
        valores.Append();
        valores.Fields(0).setValue(valor);
        valores.Post();
        // The starting text shows whether the handler wrote anything: a case that expects an empty
        // text fails if the handler leaves "sin tocar" in place.
        QString t = QStringLiteral("sin tocar");
        (dm.*handler)(valores.Fields(0), t, true);
        return t;
    };
    struct Caso { Variant valor; QString contrato; QString documento; };
    const QVector<Caso> casos = {
        {Variant("I"), "Indefinido", ""},
        {Variant("F"), "Fijo", ""},
        {Variant("S"), "SENA", ""},
        {Variant("Ix"), "Indefinido", ""},          // the contract type reads one letter
        {Variant("X"), "", ""},
        {Variant(""), "", ""},
        {Variant::Null(), "", ""},
        {Variant("N"), "", "NIT"},
        {Variant("n"), "", ""},                     // exact letter case
        {Variant("C"), "", "C.C."},
        {Variant("E"), "", "C.E."},
        {Variant("T"), "", "T.I."},
        {Variant("CC"), "", ""},                    // the document type reads the whole value
    };
    // Each value goes through both handlers, so a code of one type must also come out blank in the
    // other: "F" is "Fijo" as a contract and nothing as a document.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.valor.debugText().toStdString());
        EXPECT_EQ(texto(c.valor, &TDtmFasquel::QryEmpleadotip_contGetText), c.contrato);
        EXPECT_EQ(texto(c.valor, &TDtmFasquel::QryEmpleadotip_docuGetText), c.documento);
    }
    dm.QryEmpleado->Close();
    // The same "I" that gave "Indefinido" gives an empty text once the list is closed.
    EXPECT_EQ(texto(Variant("I"), &TDtmFasquel::QryEmpleadotip_contGetText), QString());
}

TEST_P(EmpleadosDFasquel, CodedTextsShowThroughTheListFields)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    modulo.seleccionar(QStringLiteral(" AND a.cod_empr = 1 AND b.nro_cont = 'CT-000103'"));
    ASSERT_EQ(dm.QryEmpleado->RecordCount(), 1);
    // Here the texts come from the list's own fields, which shows that the handlers are connected
    // to them and not only right when called directly.
    EXPECT_EQ(dm.QryEmpleado->FieldByName(QStringLiteral("tip_cont")).DisplayText(),
              QStringLiteral("Fijo"));
    EXPECT_EQ(dm.QryEmpleado->FieldByName(QStringLiteral("tip_docu")).DisplayText(),
              QStringLiteral("C.C."));
}

TEST_P(EmpleadosDFasquel, SettlementTypeTextOnlyWhileTheRecordsAreOpen)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    // The field can be had before the query opens, and the same reference serves after Open. While
    // closed it shows an empty text.
    TField &tipo = dm.QryRegLiqu->FieldByName(QStringLiteral("tip_cesa"));
    EXPECT_EQ(tipo.DisplayText(), QString());
    modulo.seleccionar(QStringLiteral(" AND a.cod_empr = 1 AND b.nro_cont = 'CT-000101'"));
    modulo.prepararCorrida(QStringLiteral("2026-12-26"));
    // Company, employee, contract and settlement date pick the record. The date has to be the one
    // given to prepararCorrida above, or the query would come back empty.
    dm.QryRegLiqu->ParamByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(1);
    dm.QryRegLiqu->ParamByName(QStringLiteral("P_COD_EMPL")).setAsFloat(1144056789);
    dm.QryRegLiqu->ParamByName(QStringLiteral("P_NRO_CONT")).setAsString("CT-000101");
    dm.QryRegLiqu->ParamByName(QStringLiteral("P_FEC_CESA")).setAsDate(
        fechaPrueba(QStringLiteral("2026-12-26")));
    dm.QryRegLiqu->Open();
    ASSERT_FALSE(dm.QryRegLiqu->IsEmpty());
    EXPECT_EQ(tipo.DisplayText(), QStringLiteral("Definitiva"));
    EXPECT_EQ(tipo.Text(), QStringLiteral("Definitiva"));
}

TEST_P(EmpleadosDFasquel, CompanyChangeToTheSameCompanyRerunsNoCompanyQuery)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    const QVector<SClientDataSet *> qrys = {dm.QryBiEntpr, dm.QryNmParco, dm.QryNmParam,
                                           dm.QryNmEscar, dm.QryConcParco1, dm.QryConcParco2,
                                           dm.QryConcParco3, dm.QryNmPadef};
    auto cambio = [&](int empresa) {
        for (SClientDataSet *q : qrys)
            modulo.gnLibre().ReConsultar(*q, {Variant(int32_t(empresa))});
    };
    cambio(1);
    const int tras = modulo.contador().textos.size();
    // One statement for each of the 8 queries. The count starts from zero, so this also shows that
    // loading the module had sent none.
    EXPECT_EQ(tras, 8);
    cambio(1);
    EXPECT_EQ(modulo.contador().textos.size(), tras);
    // The queries that were not run again still hold the rows of company 1.
    EXPECT_EQ(dm.QryNmParco->FieldByName(QStringLiteral("COD_SUEL")).AsInteger(), 100);
    EXPECT_EQ(dm.QryConcParco3->RecordCount(), 1);
    cambio(2);
    // Another company number makes all 8 run again.
    EXPECT_EQ(modulo.contador().textos.size(), tras + 8);
}

TEST_P(EmpleadosDFasquel, ThirdPartyAndCostCentreNames)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    // Covers a surname alone, a name alone and neither. The code 9001234567890 does not fit in 32
    // bits, so it also checks that long codes arrive whole.
    modulo.base().exec(QStringLiteral(
        "INSERT INTO GN_TERCE (COD_EMPR, COD_TERC, NOM_TERC, APE_TERC) VALUES "
        "(1, 9001234567890, NULL, 'SOLO APELLIDO'), (1, 77, NULL, NULL), "
        "(1, 78, 'SOLO NOMBRE ', NULL)"));
    modulo.base().exec(QStringLiteral(
        "UPDATE GN_CCOST SET NOM_CCOS = 'ADMINISTRACION   ' "
        "WHERE COD_EMPR = 1 AND COD_CCOS = 10"));
    EXPECT_EQ(dm.NombreTercero(860007336),
              QStringLiteral("CAJA DE COMPENSACION FAMILIAR COMFENALCO"));
    EXPECT_EQ(dm.NombreTercero(9001234567890.0L), QStringLiteral("SOLO APELLIDO"));
    // The trailing blank of a third party's name is kept, while the cost centre name below loses
    // its own. A third party with neither name nor surname answers the same empty text as an
    // unknown code.
    EXPECT_EQ(dm.NombreTercero(78), QStringLiteral("SOLO NOMBRE "));
    EXPECT_EQ(dm.NombreTercero(77), QString());
    EXPECT_EQ(dm.NombreTercero(123), QString());
    EXPECT_EQ(dm.NombreCcost(10), QStringLiteral("ADMINISTRACION"));
    EXPECT_EQ(dm.NombreCcost(999), QString());
    EXPECT_TRUE(modulo.forma().QryGeneral().Active());
}

TEST_P(EmpleadosDFasquel, PositionStateNameIsCaseSensitive)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    // "ACT" gives an empty text here because the states have not been loaded yet. After
    // ReConsultar, "ret" and "XYZ" give one because no state has exactly that code.
    EXPECT_EQ(dm.NombreEstadoCargo(QStringLiteral("ACT")), QString());   // not yet queried
    modulo.gnLibre().ReConsultar(*dm.QryNmEscar, {Variant(int32_t(1))});
    EXPECT_EQ(dm.NombreEstadoCargo(QStringLiteral("RET")), QStringLiteral("RETIRADO"));
    EXPECT_EQ(dm.NombreEstadoCargo(QStringLiteral("ret")), QString());
    EXPECT_EQ(dm.NombreEstadoCargo(QStringLiteral("XYZ")), QString());
}

// Runs each test above once per backend, with nombreBackend supplying the last part of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Demo, EmpleadosDFasquel, testing::ValuesIn(backendsPrueba()),
                         nombreBackend);

// Needs no database: the form has a null server and the creation handler is called directly. With
// "$" as the currency text, the expected format is "$ #,##0.00".
TEST(CreacionDFasquel, UnboundCreationHandlerSetsTheItemPriceFormatAndTheDialect)
{
    TDtmGnLibre gnLibre;
    // The global points to a local object. The inner block destroys the data module and the form
    // while that object still exists, and the pointer is cleared before it goes.
    DtmGnLibre = &gnLibre;
    {
        TDtmFasquel dm;
        FormaPrueba forma(nullptr);
        forma.driver = QStringLiteral("SYBASE");
        dm.setForma(&forma);
        dm.DtmFasquelCreate(&dm);
        EXPECT_EQ(gStDriverBD, QStringLiteral("SYBASE"));
        EXPECT_EQ(dm.QryBiEntpr->FieldByName(QStringLiteral("VAL_PREN")).DisplayFormat(),
                  FormatSettings().CurrencyString + QStringLiteral(" #,##0.00"));
    }
    // The driver name is global too, so it is emptied to keep "SYBASE" from reaching the tests
    // that run later in the same process.
    gStDriverBD.clear();
    DtmGnLibre = nullptr;
}
