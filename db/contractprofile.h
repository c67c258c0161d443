#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

namespace vxdb {

// One company of a generated database.
struct CompanyProfile {
    int code = 1;
    QString initials;
    QString name;
    QString nit;
    QColor colour;
};

// What one employee contract is like; the generator derives every row of the contract from
// it (the demo reads these from its data file, the random road draws them).
struct ContractProfile {
    QString id;                       // label in the demo data file
    int company = 1;
    double employee = 0;              // COD_EMPL
    QString names;
    QString surnames;
    QString docType = QStringLiteral("C");
    QString contract;                 // NRO_CONT
    QString type = QStringLiteral("I");        // TIP_CONT: C, F, I, P, S
    QString salaryType = QStringLiteral("F");  // TIP_SALA: F, I, V
    QString regime = QStringLiteral("C");      // REG_CESA: A, C, L, N, O, T
    QVariant rotTurn = QStringLiteral("N");    // ROT_TURN, may be null
    double salary = 0;                // SUE_BASI
    QDate hired;                      // FEC_INGR
    QDate expiry;                     // FEC_VENC, fixed-term contracts
    QDate left;                       // FEC_DEJA; invalid while the contract is active
    QString position;                 // COD_CARG
    QString reason;                   // COD_MDEJ
    int group = 1;                    // COD_GPRO
    int costCentre = 10;
    int level = 1;
    QString concepts = QStringLiteral("acumu"); // final-settlement rows: acumu, preno, none
    int finalRecords = 1;             // NM_CESAN records of type D at the settlement date
    double advance = 0;               // severance withdrawn earlier in the year
    bool health = true;
    bool pension = true;
    int bank = 1;                     // NM_ENTID bank code
    int bankAccounts = 1;             // 2: a second, branch-0 account that never shows
    bool savingsAccount = false;
    bool yearEndBonus = false;
    QString yearEndKind = QStringLiteral("E");
    bool vacationBonus = false;
    bool indemnity = false;
    bool indemnityBonus = false;
    bool retirementBonus = false;
    double absenceDays = 0;           // unpaid leave in August of the settlement year
    double variable = 0;              // monthly variable average (commissions)
    double negativeBase = 0;          // a deduction-type concept inside the bases
    double other = 0;                 // "other salary concept" 131 or 133
    int otherCode = 131;
    double taxBenefit = 0;            // NM_FOPEV.RET_DIFE
    bool informative = false;         // a concept row of a type other than I and E
    double loan = 0;
    int vacationYears = 1;            // pending vacation periods
    bool items = false;               // BI_ENTPR deliveries
};

} // namespace vxdb
