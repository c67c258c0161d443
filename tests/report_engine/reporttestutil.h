#pragma once

#include "frxmemorydataset.h"
#include "frxpreparedpages.h"
#include "frxreport.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>

namespace rpttest {

// A definition file of this folder's data/ subfolder.
QString fixture(const QString &name);

// The orders report (data/pedidos.json) over the clients Ana, Beto and Carla, each one with
// as many orders as ordersOf(code) gives, printed on 15/03/2026 at 14:05:09. Not prepared.
void setUpOrders(TfrxReport &report, TfrxMemoryDataSet &clientes, TfrxMemoryDataSet &pedidos,
                 const std::function<int(int)> &ordersOf);

// "Name=text" of every text box of a page, in the order they were laid out.
QStringList texts(const TfrxPreparedPages &pages, int page);
// Every text box of every page whose object has the given name.
QVector<const TfrxPrimitive *> items(const TfrxPreparedPages &pages, const QString &name);
const TfrxPrimitive *item(const TfrxPreparedPages &pages, int page, const QString &name,
                          int nth = 0);

// Compares a text with golden/<file>; a missing golden file is written and the test fails
// saying so. VX_UPDATE_GOLDEN=1 rewrites golden files.
void expectGolden(const QString &file, const QString &actual);

// Runs a program, returns its standard output; exitCode -1 when it could not start.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr);

} // namespace rpttest

// Readable QString values in test failures.
void PrintTo(const QString &text, std::ostream *os);
