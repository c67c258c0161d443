/*
 * Runs the database generator as a separate program and judges it from outside: by its exit code,
 * by the Spanish text it prints and by the file it leaves on disk. The tests go through gendb(),
 * which starts the program, waits for it and hands back code and output together. One test follows
 * a file through creation, refusal and replacement; the other feeds in bad arguments.
 */
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct GendbRun {
    int exitCode = -1;
    QString output;
};

GendbRun gendb(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(vxtest::binaryDir() + QStringLiteral("/bin/vorbax-gendb"));
    process.setArguments(arguments);
    // Both output streams are read as one, so the tests need not know which of them carries a
    // message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    GendbRun run;
    // A program that cannot start, or runs longer than 60 seconds, leaves exitCode at -1, which
    // equals neither the 0 nor the 1 the tests expect.
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

TEST(Gendb, WritesADatabaseAndRefusesToOverwriteItUnasked)
{
    const QString file = vxtest::scratchDir(QStringLiteral("gendb"))
                         + QStringLiteral("/x.sqlite");
    const QStringList args = {QStringLiteral("--contracts"), QStringLiteral("20"),
                              QStringLiteral("--sqlite"), file};
    GendbRun run = gendb(args);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("20 contratos"))) << run.output.toStdString();
    // The refused second run must leave this size unchanged.
    const qint64 size = QFile(file).size();
    EXPECT_GT(size, 0);

    run = gendb(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QStringLiteral("--replace"))) << run.output.toStdString();
    EXPECT_EQ(QFile(file).size(), size);

    run = gendb(args + QStringList{QStringLiteral("--replace")});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

TEST(Gendb, ExplainsBadArgumentsInSpanish)
{
    const QString file = vxtest::scratchDir(QStringLiteral("gendb-bad"))
                         + QStringLiteral("/y.sqlite");
    struct Case { QStringList args; const char *message; };
    const Case cases[] = {
        {{}, "Indique --sqlite"},
        {{"--sqlite", file, "--pg-host", "localhost"}, "uno de los dos"},
        {{"--sqlite", file, "--contracts", "muchos"}, "--contracts debe ser un número"},
        {{"--sqlite", file, "--companies", "0"}, "--companies debe ser un número"},
        {{"--sqlite", file, "--date", "26/12/2026"}, "no es válida"},
        {{"--pg-host", "127.0.0.1", "--pg-schema", "a;b"}, "no es válido"},
    };
    for (const Case &c : cases) {
        const GendbRun run = gendb(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.message)))
            << run.output.toStdString();
    }
    // Four of the cases name this file; a refused argument must not leave even an empty one
    // behind.
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
