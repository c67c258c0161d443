/*
 * Feeds the report tests with a fixed orders report, looks up boxes on its laid out pages,
 * compares text with golden files and runs command line tools. A test calls setUpOrders with data
 * sets it owns, prepares the report itself, and then reads the pages through texts, items or item.
 * The functions keep no state between calls: report, data sets and pages belong to the caller and
 * must outlive whatever still refers to them.
 */
#include "reporttestutil.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace rpttest {

QString fixture(const QString &name)
{
    return vxtest::sourceDir() + QStringLiteral("/tests/report_engine/data/") + name;
}

void setUpOrders(TfrxReport &report, TfrxMemoryDataSet &clientes, TfrxMemoryDataSet &pedidos,
                 const std::function<int(int)> &ordersOf)
{
    report.LoadFromFile(fixture(QStringLiteral("pedidos.json")));
    report.setPrintDateTime(QDateTime(QDate(2026, 3, 15), QTime(14, 5, 9)));
    report.setDataSet(QStringLiteral("Clientes"), &clientes);
    report.setDataSet(QStringLiteral("Pedidos"), &pedidos);
    // The handler holds both data sets by reference, so they must live as long as it can run, but
    // it keeps its own copy of ordersOf. It is set before the client rows, so that a scroll caused
    // by filling them already finds it.
    clientes.onScroll = [&clientes, &pedidos, ordersOf] {
        const int cod = clientes.value(QStringLiteral("COD")).toInt();
        QVector<QVariantList> rows;
        // Client 2 with two orders gets the rows (2, 2000, 0) and (2, 2001, 10.5). A count of zero
        // leaves the client without orders.
        for (int i = 0; i < ordersOf(cod); ++i)
            rows << QVariantList{cod, cod * 1000 + i, 10.5 * i};
        pedidos.setRows(rows);
    };
    clientes.setRows({{1, "Ana", "Bogotá"}, {2, "Beto", "Bogotá"}, {3, "Carla", "Cali"}});
}

QStringList texts(const TfrxPreparedPages &pages, int page)
{
    QStringList result;
    for (const TfrxPrimitive &p : pages.page(page).items) {
        if (p.kind == TfrxPrimitive::Text)
            result << p.name + QLatin1Char('=') + p.text;
    }
    return result;
}

QVector<const TfrxPrimitive *> items(const TfrxPreparedPages &pages, const QString &name)
{
    // The pointers lead into the pages' own items, so they hold only until those pages are changed
    // or cleared.
    QVector<const TfrxPrimitive *> result;
    for (int i = 0; i < pages.count(); ++i) {
        for (const TfrxPrimitive &p : pages.page(i).items) {
            if (p.name == name)
                result << &p;
        }
    }
    return result;
}

const TfrxPrimitive *item(const TfrxPreparedPages &pages, int page, const QString &name, int nth)
{
    for (const TfrxPrimitive &p : pages.page(page).items) {
        // The countdown runs only when the name matches: nth 1 passes over the first match and
        // returns the second.
        if (p.name == name && nth-- == 0)
            return &p;
    }
    return nullptr;
}

void expectGolden(const QString &file, const QString &actual)
{
    const QString dir = vxtest::sourceDir() + QStringLiteral("/tests/report_engine/golden");
    const QString path = dir + QLatin1Char('/') + file;
    QFile f(path);
    const bool update = qEnvironmentVariable("VX_UPDATE_GOLDEN") == QLatin1String("1");
    if (update || !f.exists()) {
        QDir().mkpath(dir);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(actual.toUtf8());
        f.close();
        if (!update)
            ADD_FAILURE() << "golden file was missing and has been written: " << path.toStdString()
                          << " (check it and commit it)";
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(f.readAll());
    if (expected == actual)
        return;
    // Show the first line that differs rather than two long texts.
    const QStringList e = expected.split(QLatin1Char('\n'));
    const QStringList a = actual.split(QLatin1Char('\n'));
    // Going up to the longer of the two texts makes a missing or extra last line count as a
    // difference too.
    for (int i = 0; i < qMax(e.size(), a.size()); ++i) {
        const QString el = i < e.size() ? e.at(i) : QStringLiteral("<end>");
        const QString al = i < a.size() ? a.at(i) : QStringLiteral("<end>");
        if (el != al) {
            ADD_FAILURE() << file.toStdString() << " differs at line " << i + 1
                          << "\n expected: " << el.toStdString()
                          << "\n   actual: " << al.toStdString();
            return;
        }
    }
}

QString run(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        if (exitCode)
            *exitCode = -1;
        return QString();
    }
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace rpttest

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
