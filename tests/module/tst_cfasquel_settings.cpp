#include "CFasquel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The deployment's settings, in the user's configuration folder, written before anything of
// the module runs: the identifiers are read once per process.
struct DeploymentSettings
{
    QTemporaryDir dir;
    DeploymentSettings()
    {
        QDir(dir.path()).mkpath(QStringLiteral("vorbax"));
        QFile ini(dir.filePath(QStringLiteral("vorbax/CFasquel.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write("[Servidor]\n"
                      "GUID={11111111-2222-3333-4444-555555555555}\n"
                      "GUIDNet={aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}\n"
                      "PublicKeyToken=not-a-token\n");
        }
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    }
} g_settings;

QString text(TGetServerTextW f)
{
    const char16_t *t = nullptr;
    f(&t);
    return fromWideZ(t);
}

} // namespace

TEST(CFasquelSettings, IdentifiersComeFromTheSettingsWithTheirDefaults)
{
    // Upper-cased as the identifier form wants it.
    EXPECT_EQ(text(&getServerGuidNetW), QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"));
    // A value that is not a token gives way to the default.
    EXPECT_EQ(text(&getServerPublicTW), QStringLiteral("3c7e9a1f5b2d8046"));
    EXPECT_EQ(text(&getServerNameNetW), QStringLiteral("VFasquelBD.VFasquel"));
}
