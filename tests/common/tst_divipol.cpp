/*
 * Checks two ways of turning place codes into names. LocalQuerys fills four strings by searching
 * place lists that are loaded through a connection on first use and then kept in the lib object.
 * DiviPol sends the codes to the server and writes the returned names into the caller's dataset,
 * pairing names and fields by position. Fakes stand in for the server where a test needs to see
 * the codes sent or force a failure, and the last test runs the same call against the demo
 * application server.
 */
#include "gnlibreprueba.h"

#include "clientdataset.h"
#include "exceptions.h"
#include "fakeappserver.h"
#include "sclientdataset.h"

// Names of the political divisions by code: the four place lists on the demo database, and
// the server's "DiviPol" written into a caller's dataset.

namespace {

// A connection that must not be used: later look-ups search the rows loaded before.
class ConexionProhibida : public TCustomRemoteServer
{
public:
    TAppServer *GetServer() override
    {
        ADD_FAILURE() << "the place lists went to the server again";
        return nullptr;
    }
};

// The extra rows with code 0 go in during SetUp, ahead of the first look-up, because the lists are
// not read again once loaded. Each test has its own lib and so starts with no lists.
class LocalQuerysTest : public ::testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    void SetUp() override
    {
        demo = std::make_unique<BaseDemo>(GetParam());
        VX_REQUIERE_BASE(demo);
        // Codes of 0 are never found, even when the table holds them.
        demo->exec(QStringLiteral("INSERT INTO GN_PAISE (COD_PAIS, NOM_PAIS) VALUES (0, 'CERO')"));
        demo->exec(QStringLiteral("INSERT INTO GN_DIVIP VALUES (170, 0, 0, 0, 'DPTO CERO')"));
    }

    // Without an explicit connection the demo database is used. The four names come back as one
    // list, so a case can be compared in a single step.
    QStringList nombres(const Variant &pais, const Variant &dpto, const Variant &mpio,
                        const Variant &loca, TCustomRemoteServer *conexion = nullptr)
    {
        QString p, d, m, l;
        lib.LocalQuerys(conexion ? conexion : demo.get(), pais, dpto, mpio, loca, p, d, m, l);
        return {p, d, m, l};
    }

    std::unique_ptr<BaseDemo> demo;
    TDtmGnLibre lib;
};

} // namespace

TEST_P(LocalQuerysTest, NamesByCode)
{
    const Variant nulo = Variant::Null();
    // A locality that is null or 0 gives an empty text, while an unknown one such as 7 gives NO
    // EXISTE. The other three levels give NO EXISTE for null, 0 and unknown codes alike. Each
    // level is searched under the codes above it, so a null country makes the rest fail too, even
    // with valid codes. Codes passed as text match like numbers.
    const struct {
        Variant pais, dpto, mpio, loca;
        QStringList esperado;
    } casos[] = {
        {170, 11, 1, 1, {"COLOMBIA", "BOGOTA D.C.", "BOGOTA", "USAQUEN"}},
        {170, 11, 1, 2, {"COLOMBIA", "BOGOTA D.C.", "BOGOTA", "CHAPINERO"}},
        {170, 5, 88, nulo, {"COLOMBIA", "ANTIOQUIA", "BELLO", ""}},
        {170, 99, 1, nulo, {"COLOMBIA", "NO EXISTE", "NO EXISTE", ""}},
        {170, 11, 1, 0, {"COLOMBIA", "BOGOTA D.C.", "BOGOTA", ""}},
        {170, 11, 1, 7, {"COLOMBIA", "BOGOTA D.C.", "BOGOTA", "NO EXISTE"}},
        {0, 0, 0, nulo, {"NO EXISTE", "NO EXISTE", "NO EXISTE", ""}},
        {170, 0, 0, nulo, {"COLOMBIA", "NO EXISTE", "NO EXISTE", ""}},
        {Variant("170"), Variant("76"), Variant("892"), nulo,
         {"COLOMBIA", "VALLE DEL CAUCA", "YUMBO", ""}},
        {nulo, 11, 1, 1, {"NO EXISTE", "NO EXISTE", "NO EXISTE", "NO EXISTE"}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(nombres(c.pais, c.dpto, c.mpio, c.loca), c.esperado)
            << c.pais.debugText().toStdString() << " " << c.dpto.debugText().toStdString()
            << " " << c.mpio.debugText().toStdString() << " " << c.loca.debugText().toStdString();
    EXPECT_EQ(lib.QryPais->ProviderName(), QStringLiteral("DtsPTemporal"));
    EXPECT_EQ(lib.QryLoca->ProviderName(), QStringLiteral("DtsPTemporal"));

    // Loaded once: another connection is not even asked.
    ConexionProhibida otra;
    // Barranquilla was not asked for in the cases above, so finding it shows that whole lists are
    // held in memory and not just earlier answers.
    EXPECT_EQ(nombres(170, 8, 1, nulo, &otra),
              (QStringList{"COLOMBIA", "ATLANTICO", "BARRANQUILLA", ""}));
}

INSTANTIATE_TEST_SUITE_P(Backends, LocalQuerysTest, VX_BACKENDS);

namespace {

// Keeps the codes it receives for the test to inspect. A non-zero resultado makes the call fail
// with a message and leaves aux untouched; otherwise aux carries the names set by the test.
class ServidorDiviPol : public FakeAppServer
{
public:
    QVariantList recibido;
    QVariantList nombres;
    int resultado = 0;
    int DiviPol(QVariant &data, QVariant &aux, QVariant &message) override
    {
        recibido = data.toList();
        if (resultado != 0) {
            message = QStringLiteral("Código de país no válido");
            return resultado;
        }
        aux = nombres;
        return 0;
    }
};

class DiviPolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        destino.addField(QStringLiteral("NOM_PAIS"), ftString, 40);
        destino.addField(QStringLiteral("NOM_DPTO"), ftString, 30);
        destino.addField(QStringLiteral("NOM_MPIO"), ftString, 30);
        destino.CreateDataSet();
        // DiviPol writes into the current record, so the dataset needs a row being edited before
        // the call.
        destino.Append();
    }
    QString campo(const char *n) { return destino.FieldByName(QLatin1String(n)).AsString(); }

    // The server is declared before the connection, which takes its address when it is
    // initialised.
    ServidorDiviPol servidor;
    FakeRemoteServer conexion{&servidor};
    TClientDataSet destino;
    TDtmGnLibre lib;
};

} // namespace

TEST_F(DiviPolTest, NullCodesGoAsZeroAndNamesFillTheFields)
{
    servidor.nombres = {QStringLiteral("COLOMBIA"), QStringLiteral("BOGOTA D.C."),
                        QStringLiteral("BOGOTA")};
    // The lower-case nom_dpto shows that fields are found in any letter case. The null code must
    // arrive as 0 in its own position, not be left out.
    lib.DiviPol(&conexion, destino, {Variant(170), Variant::Null(), Variant(int16_t(1))},
                {QStringLiteral("NOM_PAIS"), QStringLiteral("nom_dpto"),
                 QStringLiteral("NOM_MPIO")});
    EXPECT_EQ(servidor.recibido, (QVariantList{170, 0, 1}));
    EXPECT_EQ(campo("NOM_PAIS"), QStringLiteral("COLOMBIA"));
    EXPECT_EQ(campo("NOM_DPTO"), QStringLiteral("BOGOTA D.C."));
    EXPECT_EQ(campo("NOM_MPIO"), QStringLiteral("BOGOTA"));
}

TEST_F(DiviPolTest, FailuresReachTheCaller)
{
    servidor.resultado = 2;
    try {
        lib.DiviPol(&conexion, destino, {Variant(-1)}, {QStringLiteral("NOM_PAIS")});
        ADD_FAILURE() << "a refused look-up was taken for success";
    } catch (const EServerError &e) {
        // The server's message reaches the caller unchanged, with no prefix.
        EXPECT_EQ(e.Message(), QStringLiteral("Código de país no válido"));
    }
    // The result code is checked before the fields are written, so a refused look-up leaves the
    // row as it was.
    EXPECT_TRUE(destino.FieldByName(QStringLiteral("NOM_PAIS")).IsNull());

    // A field the dataset lacks fails after the fields before it were written.
    servidor.resultado = 0;
    // These two names also serve the case after next, which asks for three fields: the third needs
    // index 2 of a list of two, hence EListError.
    servidor.nombres = {QStringLiteral("COLOMBIA"), QStringLiteral("X")};
    EXPECT_THROW(lib.DiviPol(&conexion, destino, {Variant(170), Variant(11)},
                             {QStringLiteral("NOM_PAIS"), QStringLiteral("NO_HAY")}),
                 EDatabaseError);
    EXPECT_EQ(campo("NOM_PAIS"), QStringLiteral("COLOMBIA"));
    // More fields than names returned.
    EXPECT_THROW(lib.DiviPol(&conexion, destino, {Variant(170)},
                             {QStringLiteral("NOM_PAIS"), QStringLiteral("NOM_DPTO"),
                              QStringLiteral("NOM_MPIO")}),
                 EListError);
    // A connection that yields no server raises the same exception type as a refusal by the
    // server.
    FakeRemoteServer sinServidor(nullptr);
    EXPECT_THROW(lib.DiviPol(&sinServidor, destino, {Variant(170)}, {QStringLiteral("NOM_PAIS")}),
                 EServerError);
}

TEST(DiviPolServidorTest, TheApplicationServersNames)
{
    // Runs DiviPol without a fake, so the demo server has to accept the codes in the order
    // country, department, municipality, locality and return the names in that order.
    BaseDemo demo(ScratchDatabase::Sqlite);
    ASSERT_TRUE(demo.lista());
    TClientDataSet destino;
    for (const char *n : {"P", "D", "M", "L"})
        destino.addField(QLatin1String(n), ftString, 40);
    destino.CreateDataSet();
    destino.Append();
    TDtmGnLibre lib;
    // The null locality goes to the server as 0 and comes back as an empty name, the same result
    // LocalQuerys gives.
    lib.DiviPol(&demo, destino, {Variant(170), Variant(11), Variant(1), Variant::Null()},
                {"P", "D", "M", "L"});
    QStringList r;
    for (const char *n : {"P", "D", "M", "L"})
        r << destino.FieldByName(QLatin1String(n)).AsString();
    EXPECT_EQ(r, (QStringList{"COLOMBIA", "BOGOTA D.C.", "BOGOTA", ""}));
}
