/*
 * Loads the built module with QLibrary and checks its exported functions from the outside: the
 * identifiers, the load with its session strings, the resizes and the unload. The fixture resolves
 * the entry points before each test and unloads after it, and loadDemo() makes the wide-string
 * load with a fixed protocol, company and version. What a load did is read back from the returned
 * form's dynamic properties, its size and its company list. The module keeps state between calls,
 * so the order of loads and unloads inside a test matters.
 */
#include "CFasquel.h"
#include "testsupport.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The module as a host sees it: loaded at run time, reached only through its exports.
class ModuleLoad : public ::testing::Test
{
protected:
    static QString modulePath()
    {
        return vxtest::binaryDir() + QStringLiteral("/bin/CFasquel.vxmd");
    }
    static QString demoFile()
    {
        return vxtest::binaryDir() + QStringLiteral("/data/vorbax-demo.sqlite");
    }

    // A failed assertion here keeps the test body from running, but TearDown still runs, which is
    // why it checks the pointer before calling it.
    void SetUp() override
    {
        library.setFileName(modulePath());
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        loadW = reinterpret_cast<TVOpLoadDllW>(library.resolve("VOpLoadDllW"));
        loadPlain = reinterpret_cast<TVOpLoadDll>(library.resolve("VOpLoadDll"));
        unload = reinterpret_cast<TVOpUnLoadDll>(library.resolve("VOpUnLoadDll"));
        resize = reinterpret_cast<TCambiarTamano>(library.resolve("CambiarTamano"));
        resizeW = reinterpret_cast<TCambiarTamanoW>(library.resolve("CambiarTamanoW"));
        height = reinterpret_cast<TCambiarAltura>(library.resolve("CambiarAltura"));
        ASSERT_TRUE(loadW && loadPlain && unload && resize && resizeW && height);
    }

    // Runs even after a test that has already unloaded, so it relies on an unload with nothing
    // loaded being harmless. The library itself stays in the process, because destroying a
    // QLibrary does not unload it.
    void TearDown() override
    {
        if (unload)
            unload();
    }

    // An empty alias selects the demo file. The version argument carries two values split at the
    // semicolon: "2.0;26/12/2026" comes back as version "2.0" and date "26/12/2026".
    QWidget *loadDemo(const QString &parametros, const QString &password = QString(),
                      const QString &alias = QString())
    {
        const QString file = alias.isEmpty() ? demoFile() : alias;
        // Named variables keep the UTF-16 buffers alive for the whole call, since u16() hands out
        // pointers into them.
        const QString protocol = QStringLiteral("SQLITE"), empty, company = QStringLiteral("1"),
                      version = QStringLiteral("2.0;26/12/2026");
        return static_cast<QWidget *>(loadW(nullptr, u16(protocol), u16(file), u16(empty),
                                            u16(empty), u16(password), u16(company),
                                            u16(parametros), u16(version)));
    }

    // The pointer belongs to the string and is valid only while that string lives unchanged.
    static const char16_t *u16(const QString &s)
    {
        return reinterpret_cast<const char16_t *>(s.utf16());
    }

    bool demoAvailable() const { return QFileInfo::exists(demoFile()); }

    QLibrary library;
    TVOpLoadDllW loadW = nullptr;
    TVOpLoadDll loadPlain = nullptr;
    TVOpUnLoadDll unload = nullptr;
    TCambiarTamano resize = nullptr;
    TCambiarTamanoW resizeW = nullptr;
    TCambiarAltura height = nullptr;
};

} // namespace

TEST_F(ModuleLoad, ExportsExactlyTheTwelveEntryPoints)
{
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty())
        GTEST_SKIP() << "nm is not installed";
    QProcess p;
    p.start(nm, {QStringLiteral("-D"), QStringLiteral("--defined-only"), modulePath()});
    ASSERT_TRUE(p.waitForFinished(30000));
    QSet<QString> names;
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n')) {
        // A defined symbol prints as address, type and name, so other lines do not have three
        // parts. Cutting at '@' drops a symbol version: "VOpLoadDll@@V1" would count as
        // "VOpLoadDll".
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        if (parts.size() == 3)
            names.insert(parts[2].section('@', 0, 0));
    }
    const QSet<QString> expected = {"VOpLoadDll", "VOpLoadDllW", "VOpUnLoadDll",
                                    "getServerGuidNet", "getServerNameNet", "getServerPublicT",
                                    "getServerGuidNetW", "getServerNameNetW", "getServerPublicTW",
                                    "CambiarTamano", "CambiarTamanoW", "CambiarAltura"};
    // Comparing whole sets catches an extra export as well as a missing one.
    EXPECT_EQ(names, expected);
}

TEST_F(ModuleLoad, IdentifiersAndUnloadBeforeAnyLoad)
{
    auto guidW = reinterpret_cast<TGetServerTextW>(library.resolve("getServerGuidNetW"));
    auto guid = reinterpret_cast<TGetServerText>(library.resolve("getServerGuidNet"));
    auto tokenW = reinterpret_cast<TGetServerTextW>(library.resolve("getServerPublicTW"));
    auto nameW = reinterpret_cast<TGetServerTextW>(library.resolve("getServerNameNetW"));
    ASSERT_TRUE(guidW && guid && tokenW && nameW);
    const char16_t *g = nullptr, *t = nullptr, *n = nullptr;
    guidW(&g);
    tokenW(&t);
    nameW(&n);
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(fromWideZ(g).size(), 38);
    EXPECT_EQ(fromWideZ(t).size(), 16);
    EXPECT_EQ(fromWideZ(n), QStringLiteral("VFasquelBD.VFasquel"));
    BSTR plain = nullptr;
    guid(&plain);
    EXPECT_EQ(fromBSTR(plain), fromWideZ(g));
    // The plain variant hands over a string that the caller must free; the wide pointers above are
    // only read.
    SysFreeString(plain);

    // With no form loaded yet, these calls must simply return.
    unload();
    resize(10, 10);
    height(10);
}

TEST_F(ModuleLoad, TheLoadGivesTheFormAndItsResizes)
{
    if (!demoAvailable())
        GTEST_SKIP() << "no demo database";
    const QString q = QStringLiteral("\"");
    // The string reads X "and a.cod_ccos = 5" Y "AND b = 1". The unquoted words X and Y become the
    // parameter list, and the first quoted piece becomes the condition; the second one shows up in
    // neither.
    QWidget *form = loadDemo("X " + q + "and a.cod_ccos = 5" + q + " Y " + q + "AND b = 1" + q);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->property("sesionParametros").toStringList(), (QStringList{"X", "Y"}));
    EXPECT_EQ(form->property("sesionCondicion").toString(), QStringLiteral("and a.cod_ccos = 5"));
    EXPECT_EQ(form->property("sesionVersionCliente").toString(), QStringLiteral("2.0"));
    EXPECT_EQ(form->property("sesionFechaCliente").toString(), QStringLiteral("26/12/2026"));
    auto *companies = form->findChild<QComboBox *>(QStringLiteral("cmbEmpresa"));
    ASSERT_NE(companies, nullptr);
    EXPECT_EQ(companies->count(), 2);
    EXPECT_EQ(companies->currentText(), QStringLiteral("1"));

    resize(640, 480);
    EXPECT_EQ(form->size(), QSize(640, 480));
    // Only the height changes, so the width of 640 from the call before must survive.
    height(400);
    EXPECT_EQ(form->size(), QSize(640, 400));

    char16_t *good[2] = {UnicodeStringNew(QStringLiteral("700")),
                         UnicodeStringNew(QStringLiteral("500"))};
    char16_t *bad = UnicodeStringNew(QStringLiteral("abc"));
    // The wide resize takes its numbers as text in run-time strings, which the test allocates and
    // releases itself.
    resizeW(good[0], good[1]);
    EXPECT_EQ(form->size(), QSize(700, 500));
    // The failure reaches the host as an exception with the run-time's message.
    QString message;
    try {
        resizeW(bad, good[1]);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(message, QStringLiteral("'abc' no es un valor entero válido"));
    // The width could not be converted, so the form keeps the size of the last good call.
    EXPECT_EQ(form->size(), QSize(700, 500));
    for (char16_t *s : {good[0], good[1], bad})
        UnicodeStringRelease(s);
}

TEST_F(ModuleLoad, TheBlankParameterStringAndThePlainLoad)
{
    if (!demoAvailable())
        GTEST_SKIP() << "no demo database";
    // Leaves "UNO" as the parameter list, which the blank load after the unload must still find.
    ASSERT_NE(loadDemo(QStringLiteral("UNO")), nullptr);
    unload();
    // Blanks only: the string is kept and the list of the earlier load stays as it was.
    QWidget *form = loadDemo(QStringLiteral("  "));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->property("sesionParametros").toStringList(), QStringList{"UNO"});
    EXPECT_EQ(form->property("sesionCondicion").toString(), QStringLiteral("  "));
    unload();

    BSTR args[9];
    const QString values[9] = {QString(), QStringLiteral("SQLITE"), demoFile(), QString(),
                               QString(), QString(), QStringLiteral("2"),
                               QStringLiteral("ANDINO P1"), QStringLiteral("3.1")};
    // Empty values go in as null pointers, the usual BSTR form of an empty string, so this load
    // also covers null arguments.
    for (int i = 0; i < 9; ++i)
        args[i] = values[i].isEmpty() ? nullptr : toBSTR(values[i]);
    form = static_cast<QWidget *>(loadPlain(args[0], args[1], args[2], args[3], args[4], args[5],
                                            args[6], args[7], args[8]));
    for (BSTR b : args)
        SysFreeString(b);   // the module keeps copies
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->property("sesionParametros").toStringList(), QStringList{"P1"});
    // "ANDINO" lands in the condition because it starts with AND, although it is a different word;
    // only P1 remains as a parameter.
    EXPECT_EQ(form->property("sesionCondicion").toString(), QStringLiteral("ANDINO"));
    EXPECT_EQ(form->property("sesionVersionCliente").toString(), QStringLiteral("3.1"));
    // "3.1" has no semicolon, so the client date stays empty.
    EXPECT_EQ(form->property("sesionFechaCliente").toString(), QString());
    EXPECT_EQ(form->findChild<QComboBox *>(QStringLiteral("cmbEmpresa"))->currentText(),
              QStringLiteral("2"));
}

TEST_F(ModuleLoad, ASecondLoadAndTheUnloads)
{
    if (!demoAvailable())
        GTEST_SKIP() << "no demo database";
    // A QPointer turns null when its widget is destroyed, which lets the test see which of the two
    // forms an unload deleted.
    QPointer<QWidget> first = loadDemo(QStringLiteral("UNO"));
    QPointer<QWidget> second = loadDemo(QStringLiteral("DOS"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Resizes go to the form of the latest load.
    resize(300, 200);
    EXPECT_EQ(second->size(), QSize(300, 200));
    unload();
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(first.isNull());     // the earlier set stays with the application object
    const QSize before = first->size();
    unload();                         // nothing left to release
    resize(123, 45);                  // no form: nothing happens
    EXPECT_EQ(first->size(), before);
}

TEST_F(ModuleLoad, AFailedLoadReportsWhyWithoutThePassword)
{
    QString message;
    try {
        loadDemo(QString(), QStringLiteral("s3creta"), QStringLiteral("/no/such/file.sqlite"));
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    // The message is filled only in the handler, so this also fails if the load returns without
    // throwing.
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains(QStringLiteral("s3creta")));
    // A failed load must leave the module able to take a resize.
    resize(10, 10);
}
