#pragma once

#include <QDate>
#include <QtGlobal>

namespace vxdb {

// What to generate. The demo ignores the counts: its companies and contracts are fixed.
struct GeneratorOptions {
    quint64 seed = 1;
    int companies = 1;
    int contractsPerCompany = 100;
    bool demo = false;
    QDate settlementDate = QDate(2026, 12, 26); // the demo's own date wins when demo is set
};

// What a generation wrote.
struct GeneratorStats {
    int companies = 0;
    int contracts = 0;
    qint64 rows = 0;
};

} // namespace vxdb
