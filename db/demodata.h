#pragma once

#include "contractprofile.h"

#include <QDate>
#include <QVector>

namespace vxdb {

// The demo database's companies and contracts, read from the demo data file compiled into
// the library (db/data/demo.json; db/README-data.md says which contract shows what).
struct DemoData {
    QDate settlementDate;
    QVector<CompanyProfile> companies;
    QVector<ContractProfile> contracts;

    // False with a Spanish reason when the file is missing or a contract is malformed.
    bool load(QString *error);
};

} // namespace vxdb
