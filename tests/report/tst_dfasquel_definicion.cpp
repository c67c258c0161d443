// The stored definition of the report data module, loaded without a database.
#include "dfasquelprueba.h"

#include "clientdataset.h"
#include "datasource.h"
#include "exceptions.h"

#include <gtest/gtest.h>

namespace {

// Checks what the report data module holds right after construction, with no database behind it:
// provider names, filters, parameter types, fields and the presence of event handlers. The module
// is a member, so it is built before SetUp points the global DtmGnLibre at the fixture's own
// object, and it is destroyed after TearDown has cleared that global. Every fixture test starts
// from a fresh module, so none depends on what another did. The text helpers are tested apart,
// without the fixture.
class DefinicionDFasquel : public testing::Test
{
protected:
    void SetUp() override { DtmGnLibre = &gnLibre; }
    void TearDown() override { DtmGnLibre = nullptr; }
    TDtmGnLibre gnLibre;
    TDtmFasquel dm;
};

// Finds the queries by their runtime type among the module's direct children, so one added later
// falls under the provider rule without being listed by hand. The module keeps ownership of the
// returned pointers.
QVector<SClientDataSet *> consultas(TDtmFasquel &dm)
{
    QVector<SClientDataSet *> out;
    for (QObject *c : dm.children())
        if (auto *cds = dynamic_cast<SClientDataSet *>(c))
            out << cds;
    return out;
}

} // namespace

TEST_F(DefinicionDFasquel, EveryQueryFollowsTheProviderRuleClosedAndUnfiltered)
{
    const QVector<SClientDataSet *> qrys = consultas(dm);
    QStringList nombres;
    for (SClientDataSet *q : qrys)
        nombres << q->Name();
    // The loop over the found queries would pass on an empty list, so the expected names are
    // checked first. A name missing here means the query is gone, renamed or no longer a direct
    // child of the module.
    for (const char *n : {"QryEmpleado", "QryBiCargo", "QryNmMdeja", "QryNmParco", "QryNmParam",
                          "QryNmPadef", "QryConcParco1", "QryConcParco2", "QryConcParco3",
                          "QryBiEntpr", "QryNmEscar", "QryEmpresa", "QryDiaNoTrab",
                          "QryTemporal", "QrySumPreno", "QrySumCesanParc", "QryNmBases",
                          "QryBaseVaca", "QryXPrima", "QryPrenoIngYEgr", "QryRegLiqu"})
        EXPECT_TRUE(nombres.contains(QLatin1String(n))) << n;
    for (SClientDataSet *q : qrys) {
        SCOPED_TRACE(q->Name().toStdString());
        // The provider name is DtsP plus the query name without its first three letters:
        // QryNmParco gives DtsPNmParco. QryTemporal is the one exception, with a lower-case p.
        const QString esperado = q->Name() == QLatin1String("QryTemporal")
                                     ? QStringLiteral("DtspTemporal")
                                     : QStringLiteral("DtsP") + q->Name().mid(3);
        EXPECT_EQ(q->ProviderName(), esperado);
        EXPECT_FALSE(q->Active());
        EXPECT_FALSE(q->Filtered());
        EXPECT_EQ(q->Company, 0);
        EXPECT_FALSE(q->SAuditFields);
    }
}

TEST_F(DefinicionDFasquel, StoredFiltersAndParameters)
{
    EXPECT_EQ(dm.QryEmpleado->Filter(), QStringLiteral("cod_empl > 0"));
    EXPECT_EQ(dm.QryNmParco->Filter(), QStringLiteral("COD_EMPR > 0"));
    EXPECT_EQ(dm.QryPrenoIngYEgr->Filter(), QStringLiteral("cod_empl > 0"));
    EXPECT_EQ(dm.QryEmpleado->Params().Count(), 0);

    EXPECT_EQ(dm.QryNmMdeja->ParamByName(QStringLiteral("P_COD_MDEJ")).DataType(), ftWideString);
    EXPECT_EQ(dm.QryBiCargo->ParamByName(QStringLiteral("P_COD_EMPR")).DataType(), ftSmallint);
    const TParams &reg = dm.QryRegLiqu->Params();
    // An ASSERT rather than an EXPECT: with fewer than four parameters the test stops before
    // Items(3) is read.
    ASSERT_EQ(reg.Count(), 4);
    EXPECT_EQ(reg.Items(3).Name(), QStringLiteral("P_FEC_CESA"));
    EXPECT_EQ(reg.Items(3).DataType(), ftDateTime);
    EXPECT_EQ(dm.QrySumCesanParc->Params().Count(), 10);
    EXPECT_EQ(dm.QryNmBases->ParamByName(QStringLiteral("PDTFEC_LIQU")).ParamType(), ptUnknown);
    // The third fixed-concept query's last line keeps its trailing blank.
    EXPECT_EQ(dm.QryConcParco3->SQL().last(), QStringLiteral("  A.COD_EMPR = :P_COD_EMPR "));
}

TEST_F(DefinicionDFasquel, EmployeeListFieldsLabelsAndHandlers)
{
    TDataSet &q = *dm.QryEmpleado;
    EXPECT_EQ(q.FieldCount(), 51);
    EXPECT_EQ(q.Fields(0).FieldName(), QStringLiteral("cod_empr"));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("cod_empl")).ProviderFlags() & pfInKey);
    EXPECT_EQ(q.FieldByName(QStringLiteral("cod_empl")).DataType(), ftFloat);
    EXPECT_EQ(q.FieldByName(QStringLiteral("cod_empl")).DisplayLabel(),
              QStringLiteral("Identificación"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("nom_gpro")).Size(), 40);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("nom_gpro")).FixedChar());
    EXPECT_EQ(q.FieldByName(QStringLiteral("IND_ACTI")).FieldName(), QStringLiteral("IND_ACTI"));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("DtfNombCargo")).Calculated());
    // The handlers are only checked for being assigned; what they answer needs an open list.
    EXPECT_TRUE(bool(q.FieldByName(QStringLiteral("tip_cont")).OnGetText));
    EXPECT_TRUE(bool(q.FieldByName(QStringLiteral("tip_docu")).OnGetText));
    EXPECT_TRUE(bool(q.OnCalcFields));
    EXPECT_TRUE(bool(dm.QryRegLiqu->FieldByName(QStringLiteral("tip_cesa")).OnGetText));
    EXPECT_EQ(dm.QryRegLiqu->FieldCount(), 50);
    // Stops the test before a null data source is dereferenced on the next line.
    ASSERT_NE(dm.DtsEmpleado, nullptr);
    EXPECT_EQ(dm.DtsEmpleado->DataSet(), dm.QryEmpleado);
    EXPECT_TRUE(bool(dm.DtsEmpleado->OnDataChange));
}

TEST_F(DefinicionDFasquel, ListToPrintIsOpenAndEmptyFromCreation)
{
    ASSERT_TRUE(dm.TblLocal->Active());
    EXPECT_TRUE(dm.TblLocal->IsEmpty());
    const QStringList nombres = {"RMT_EMPL", "COD_EMPL", "NRO_CONT", "NOM_EMPL", "APE_EMPL"};
    // The count must match before the loop, which indexes the fields by the positions of the
    // expected names; order matters as well as spelling.
    ASSERT_EQ(dm.TblLocal->FieldCount(), nombres.size());
    for (int i = 0; i < nombres.size(); ++i)
        EXPECT_EQ(dm.TblLocal->Fields(i).FieldName(), nombres[i]);
    EXPECT_EQ(dm.TblLocal->FieldByName(QStringLiteral("NOM_EMPL")).Size(), 30);
    EXPECT_TRUE(bool(dm.TblLocal->AfterScroll));
}

TEST_F(DefinicionDFasquel, OperationsNeedingTheFormSayItIsMissing)
{
    try {
        // No form has been set on this module, so the call must throw. FAIL returns from the test
        // instead of throwing, so the catch below cannot swallow it.
        dm.pAbrirQuery();
        FAIL() << "sin forma";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("forma del proceso")));
    }
}

TEST(TextosFiltro, CodesKeepTheirDigitsAndLiteralsDoubleTheirQuotes)
{
    // Thirteen digits exceed a 32-bit integer and would turn into exponent notation under a
    // default six-digit format; the code must come out digit by digit.
    EXPECT_EQ(TextoCodigo(9001234567890.0), QStringLiteral("9001234567890"));
    EXPECT_EQ(TextoCodigo(-1.0), QStringLiteral("-1"));
    EXPECT_EQ(TextoCodigo(0.0), QStringLiteral("0"));
    EXPECT_EQ(TextoCodigo(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(TextoLiteral(QStringLiteral("CT'26-0011")), QStringLiteral("'CT''26-0011'"));
    // A null string still yields a complete SQL literal, two quotes, and not an empty piece of
    // text.
    EXPECT_EQ(TextoLiteral(QString()), QStringLiteral("''"));
}
