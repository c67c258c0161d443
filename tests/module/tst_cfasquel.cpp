/*
 * Calls the module's exported functions inside the test process, with no server behind them. Most
 * load tests go through `loadWithoutServer`, which hands wide strings to VOpLoadDllW and swallows
 * the connection failure; they then read the global variables that the load filled before failing.
 * Those globals outlive a single test, so the fixture unloads after each one, and tests that
 * depend on an earlier value set it themselves. The parameter parser is also called directly, and
 * the last two tests cover number conversion and the memory layout of the two string kinds, which
 * need no load.
 */
#include "CFasquel.h"
#include "UGnLibre.h"
#include "Ugnproce.h"
#include "application.h"
#include "exceptions.h"

#include <QPointer>
#include <cstring>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The pointer looks into the QString's own buffer and is good only while that string lives
// unchanged. A temporary lasts until the end of the full call expression, so
// `w(QStringLiteral(...))` works as an argument but must not be stored.
const char16_t *w(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// Loads with a protocol that no server answers: the session values are stored first, then
// the objects' creation fails at the connection and the failure goes to the caller.
void loadWithoutServer(const char16_t *parametros, const char16_t *versionFecha)
{
    const QString protocolo = QStringLiteral("NINGUNO"), alias = QStringLiteral("demo"),
                  servidor = QStringLiteral("srv"), usuario = QStringLiteral("ana"),
                  clave = QStringLiteral("x"), empresa = QStringLiteral("1");
    // The exception is dropped without checking that one came; the tests judge the load by the
    // globals it leaves.
    try {
        VOpLoadDllW(nullptr, w(protocolo), w(alias), w(servidor), w(usuario), w(clave),
                    w(empresa), parametros, versionFecha);
    } catch (const std::exception &) {
    }
}

class CFasquelTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so the library object of one load does not reach the next
    // test. It also runs after tests that loaded nothing, so unloading must accept that state.
    void TearDown() override { VOpUnLoadDll(); }
};

} // namespace

TEST_F(CFasquelTest, UnloadAndResizesBeforeAnyLoadDoNothing)
{
    VOpUnLoadDll();
    CambiarTamano(640, 480);
    CambiarAltura(300);
    // The W form takes its sizes as text in this string kind. The strings are still the caller's
    // after the call, hence the two releases.
    char16_t *a = UnicodeStringNew(QStringLiteral("640"));
    char16_t *b = UnicodeStringNew(QStringLiteral("480"));
    CambiarTamanoW(a, b);
    UnicodeStringRelease(a);
    UnicodeStringRelease(b);
    EXPECT_EQ(gFrmProceso, nullptr);
    EXPECT_EQ(DtmGnLibre, nullptr);
}

TEST_F(CFasquelTest, IdentifiersNeedNoLoad)
{
    const char16_t *guid = nullptr, *name = nullptr, *token = nullptr;
    getServerGuidNetW(&guid);
    getServerNameNetW(&name);
    getServerPublicTW(&token);
    ASSERT_TRUE(guid && name && token);
    // Braces, hyphens and 32 upper-case hexadecimal digits add up to 38 characters, the length the
    // load test expects of gStServerGUID.
    const QRegularExpression guidForm(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(guidForm.match(fromWideZ(guid)).hasMatch());
    EXPECT_EQ(fromWideZ(name), QStringLiteral("VFasquelBD.VFasquel"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$"))
                    .match(fromWideZ(token)).hasMatch());

    // The W forms hand out the same constant every time.
    const char16_t *again = nullptr;
    getServerGuidNetW(&again);
    // Compares addresses, not text: the caller gets a pointer to shared storage and must not free
    // it.
    EXPECT_EQ(again, guid);
    // A null out pointer has to be tolerated; returning from the call is the whole check.
    getServerGuidNetW(nullptr);

    // The plain forms replace the caller's string with a copy the caller owns.
    BSTR plain = toBSTR(QStringLiteral("valor anterior"));
    getServerGuidNet(&plain);
    EXPECT_EQ(fromBSTR(plain), fromWideZ(guid));
    getServerNameNet(&plain);
    EXPECT_EQ(fromBSTR(plain), fromWideZ(name));
    getServerPublicT(&plain);
    EXPECT_EQ(fromBSTR(plain), fromWideZ(token));
    SysFreeString(plain);
    getServerPublicT(nullptr);
}

TEST_F(CFasquelTest, TheParameterStringTable)
{
    struct Case { QString input; QStringList items; QString condition; };
    const QString q = QStringLiteral("\"");
    // Blanks separate items, a quoted phrase is trimmed and counts as one, and repeated items
    // stay. The first piece starting with "and", in either case, becomes the condition and later
    // ones are dropped: "x AND1 and2" gives item x and condition AND1. Only the three letters
    // count, so ANDINO is a condition too. A tab does not separate.
    const Case cases[] = {
        {QStringLiteral("P1 P2  P3"), {"P1", "P2", "P3"}, QString()},
        {"X " + q + "and a.cod_ccos = 5" + q + " Y " + q + "AND b = 1" + q, {"X", "Y"},
         QStringLiteral("and a.cod_ccos = 5")},
        {QStringLiteral(" X"), {"X"}, QString()},
        {"A " + q + "  b c  " + q + " " + q + q, {"A", "b c", ""}, QString()},
        {QStringLiteral("A A"), {"A", "A"}, QString()},
        {QStringLiteral("ANDINO"), {}, QStringLiteral("ANDINO")},
        {QStringLiteral("x AND1 and2"), {"x"}, QStringLiteral("AND1")},
        {QStringLiteral("A\tB C"), {"A\tB", "C"}, QString()},
        // A quote inside an item belongs to it; an unclosed phrase runs to the end.
        {"ab" + q + "cd ef", {"ab\"cd", "ef"}, QString()},
        {"A " + q + "b c", {"A", "b c"}, QString()},
        {"A " + q + " and x = 1 ", {"A"}, QStringLiteral("and x = 1")},
    };
    for (const Case &c : cases) {
        // gStParHpv is both input and output: the parser reads the full string from it and leaves
        // only the condition there. The list has to start over on each call, or one case's items
        // would show up in the next.
        gStParHpv = c.input;
        CargarParametros();
        ASSERT_TRUE(gSlParams) << c.input.toStdString();
        EXPECT_EQ(*gSlParams, c.items) << c.input.toStdString();
        EXPECT_EQ(gStParHpv, c.condition) << c.input.toStdString();
    }
}

TEST_F(CFasquelTest, TheLoadParsesOnlyAParameterStringWithSomethingInIt)
{
    // An earlier test may have left a list, which would hide whether this load made one.
    gSlParams.reset();
    const QString blanks = QStringLiteral("  \t ");
    loadWithoutServer(w(blanks), w(QStringLiteral("3.1;15/05/2020")));
    EXPECT_FALSE(gSlParams);                 // no list is made
    EXPECT_EQ(gStParHpv, blanks);            // and the string is kept as it came

    loadWithoutServer(w(QStringLiteral("UNO \"and x = 1\" DOS")), nullptr);
    ASSERT_TRUE(gSlParams);
    EXPECT_EQ(*gSlParams, (QStringList{"UNO", "DOS"}));
    EXPECT_EQ(gStParHpv, QStringLiteral("and x = 1"));

    loadWithoutServer(nullptr, nullptr);     // null: empty, and the list stays as it was
    ASSERT_TRUE(gSlParams);
    EXPECT_EQ(*gSlParams, (QStringList{"UNO", "DOS"}));
    EXPECT_EQ(gStParHpv, QString());
}

// The text is cut at semicolons: the first field is the version, the second the date, and a third
// is ignored. A missing field gives an empty string.
TEST_F(CFasquelTest, VersionAndDateOfTheClient)
{
    struct Case { const char *arg; const char *version; const char *fecha; };
    const Case cases[] = {
        {"3.1;15/05/2020", "3.1", "15/05/2020"}, {"3.1;15/05/2020;x", "3.1", "15/05/2020"},
        {"3.1", "3.1", ""}, {"3.1;", "3.1", ""}, {";15/05/2020", "", "15/05/2020"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        const QString arg = QString::fromLatin1(c.arg);
        // Each pass loads again with no unload between. "3.1" comes after a case with a date, so
        // it also shows that the old date is cleared.
        loadWithoutServer(nullptr, w(arg));
        EXPECT_EQ(gStVersionCliente, QString::fromLatin1(c.version)) << c.arg;
        EXPECT_EQ(gStFechaCliente, QString::fromLatin1(c.fecha)) << c.arg;
    }
}

TEST_F(CFasquelTest, TheLoadStoresTheSessionBeforeCreatingTheObjects)
{
    loadWithoutServer(w(QStringLiteral("P1")), w(QStringLiteral("3.1;15/05/2020")));
    EXPECT_EQ(gStProtocolo, QStringLiteral("NINGUNO"));
    EXPECT_EQ(gStAliasCnx, QStringLiteral("demo"));
    EXPECT_EQ(gStParSrv, QStringLiteral("srv"));
    EXPECT_EQ(gStParUsu, QStringLiteral("ana"));
    EXPECT_EQ(gStParPas, QStringLiteral("x"));
    EXPECT_EQ(gStParEmp, QStringLiteral("1"));
    EXPECT_EQ(gStServerName, QStringLiteral("VFasquel.VFasquelDmr"));
    EXPECT_EQ(gStServerNameNet, QStringLiteral("VFasquelBD.VFasquel"));
    EXPECT_EQ(gStServerGUID.size(), 38);
    // The module carries two identities; the Net one must agree with what the exported function
    // hands out.
    EXPECT_NE(gStServerGUID, gStServerGUIDNet);
    const char16_t *guidNet = nullptr;
    getServerGuidNetW(&guidNet);
    EXPECT_EQ(gStServerGUIDNet, fromWideZ(guidNet));
    EXPECT_EQ(gStPublicKeyToken.size(), 16);
    // The general library exists (it needs no server); the failed form left no window.
    EXPECT_NE(DtmGnLibre, nullptr);
    EXPECT_EQ(gFrmProceso, nullptr);
}

TEST_F(CFasquelTest, NullWideArgumentsReadAsEmptyAndTheLoadGoesOn)
{
    // Seeded so that an empty value afterwards proves the null argument was stored over it, not
    // skipped.
    gStParSrv = QStringLiteral("antes");
    try {
        VOpLoadDllW(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
    } catch (const std::exception &) {
        // It goes as far as the connection, which has no protocol to go by.
    }
    for (const QString *g : {&gStProtocolo, &gStAliasCnx, &gStParSrv, &gStParUsu, &gStParPas,
                             &gStParEmp, &gStParHpv, &gStVersionCliente, &gStFechaCliente})
        EXPECT_TRUE(g->isEmpty());
    EXPECT_NE(DtmGnLibre, nullptr);
}

TEST_F(CFasquelTest, TheUnloadReleasesAndClearsEveryReference)
{
    loadWithoutServer(nullptr, nullptr);
    ASSERT_NE(DtmGnLibre, nullptr);
    // QPointer turns null when its object is destroyed, so this tells a real deletion from a
    // global that was merely set to null. The deletion must have happened by the time the unload
    // returns.
    QPointer<QObject> libre = DtmGnLibre;
    VOpUnLoadDll();
    EXPECT_TRUE(libre.isNull());
    EXPECT_EQ(DtmGnLibre, nullptr);
    EXPECT_EQ(gFrmProceso, nullptr);
    VOpUnLoadDll();                          // a second unload finds nothing
}

TEST(StrToInt, DecimalTextsInThirtyTwoBits)
{
    struct Case { const char *text; bool ok; int32_t value; };
    // Leading blanks and a sign are accepted, trailing blanks and hexadecimal prefixes are not.
    // 2147483647 is the largest value that fits; 2147483648 must be refused, not wrapped to a
    // negative number.
    const Case cases[] = {
        {"640", true, 640}, {"+700", true, 700}, {" 500", true, 500}, {"-3", true, -3},
        {"2147483647", true, 2147483647}, {"abc", false, 0}, {"", false, 0},
        {"640 ", false, 0}, {"0x10", false, 0}, {"$10", false, 0}, {"1.5", false, 0},
        {"2147483648", false, 0}, {"99999999999", false, 0}, {"6 40", false, 0},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        if (c.ok) {
            EXPECT_EQ(StrToInt(text), c.value) << c.text;
            continue;
        }
        try {
            StrToInt(text);
            // Reached only if StrToInt returned. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const EConvertError &e) {
            // The message quotes the text as it came, blanks included: "640 " appears as '640 '.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("'%1' no es un valor entero válido").arg(text));
        }
    }
}

TEST(WideStrings, LayoutsOfTheTwoStringKinds)
{
    BSTR b = toBSTR(QStringLiteral("Año"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(b[3], 0);
    uint32_t bytes = 0;
    // The four bytes before the characters hold the length in bytes, not characters: three UTF-16
    // units make 6. memcpy reads them without casting to another pointer type.
    std::memcpy(&bytes, reinterpret_cast<char *>(b) - 4, 4);
    EXPECT_EQ(bytes, 6u);
    EXPECT_EQ(fromBSTR(b), QStringLiteral("Año"));
    SysFreeString(b);
    EXPECT_EQ(fromBSTR(nullptr), QString());
    EXPECT_EQ(SysAllocString(nullptr), nullptr);

    char16_t *u = UnicodeStringNew(QStringLiteral("640"));
    EXPECT_EQ(UnicodeStringLength(u), 3);
    int32_t header[2];
    // Here the header takes eight bytes, and its length counts characters, so the same three units
    // give 3 and not 6.
    std::memcpy(header, reinterpret_cast<char *>(u) - 8, 8);
    EXPECT_EQ(header[0], 1);   // reference count
    EXPECT_EQ(header[1], 3);   // length
    EXPECT_EQ(fromUnicodeString(u), QStringLiteral("640"));
    UnicodeStringRelease(u);
    // An empty string is a null pointer with no header, so code must test for null before reading
    // one.
    EXPECT_EQ(UnicodeStringNew(QString()), nullptr);
    EXPECT_EQ(fromWideZ(nullptr), QString());
}
