/*
 * Supplies paths and PostgreSQL settings to the tests; the paths start from folders compiled in as
 * macros, the settings from the environment.
 */
#include "testsupport.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>

namespace vxtest {

QString sourceDir() { return QStringLiteral(VX_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(VX_BINARY_DIR); }

QString scratchDir(const QString &name)
{
    static QAtomicInt counter;
    // The process id separates test binaries running in parallel, the counter separates calls
    // within one process.
    const QString dir = QStringLiteral("%1/scratch/%2-%3-%4")
                            .arg(binaryDir(), name)
                            .arg(QCoreApplication::applicationPid())
                            .arg(counter.fetchAndAddRelaxed(1));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

PgSettings pgSettings()
{
    PgSettings s;
    s.host = qEnvironmentVariable("VX_PG_HOST");
    // Text that is not a number gives port 0, not 5432.
    s.port = qEnvironmentVariable("VX_PG_PORT", "5432").toInt();
    s.user = qEnvironmentVariable("VX_PG_USER", "postgres");
    s.database = qEnvironmentVariable("VX_PG_DATABASE", "vorbax");
    return s;
}

} // namespace vxtest
