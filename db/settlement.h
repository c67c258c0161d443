#pragma once

#include "contractprofile.h"

#include <QDate>
#include <QVector>

namespace vxdb {

// A stretch of time with its commercial days.
struct Period {
    QDate from;
    QDate to;
    double days = 0;
};

// One severance record of NM_CESAN, before it is numbered.
struct SeveranceRecord {
    QString kind;            // TIP_CESA: F year end, P partial, D final
    Period period;
    QDate settled;           // FEC_CESA
    double salary = 0;       // SUE_BASI
    double variable = 0;     // SAL_VARI: everything of the base but the salary
    double base = 0;         // BAS_LIQU
    double severance = 0;    // VAL_CESA = base x days / 360
    QDate interestFrom;
    double interestDays = 0;
    double interest = 0;     // VAL_INTE = severance x days x 12% / 360
    double paidSeverance = 0;
    double paidInterest = 0;
    bool stored = true;      // false: settled by the concept rows, record missing
};

// The amounts of a contract's final settlement under the Colombian rules, in whole pesos.
struct SettlementFigures {
    QDate settlementDate;
    bool active = false;           // no leaving date: nothing to settle
    bool transportEligible = false;
    double transport = 0;          // monthly allowance when eligible
    bool socialBenefits = false;   // severance, interest and service bonus apply
    bool vacations = false;
    double variableNet = 0;
    double base = 0;               // monthly base of severance and service bonus
    double vacationBase = 0;       // monthly base of vacations (no transport)
    Period absence;                // unpaid leave counted out of every period

    QVector<SeveranceRecord> records; // history first, the final ones last
    double advanceSeverance = 0;      // paid by earlier records of this year
    double advanceInterest = 0;

    Period bonusPeriod;
    double bonus = 0;              // service bonus = base x days / 360

    QVector<Period> vacationPeriods;
    Period vacationPeriod;         // the whole pending stretch
    double vacationQuantity = 0;   // 15 working days per 360
    double vacationAmount = 0;     // vacation base x days / 720

    Period finalMonth;             // salary days of the last month
    double salaryPart = 0;
    double transportPart = 0;
    double otherPart = 0;
    double variablePart = 0;
    double health = 0;
    double pension = 0;
    double solidarity = 0;
    double withholding = 0;

    Period yearEndPeriod;
    double yearEndBonus = 0;       // 15 days of salary per 360
    double vacationBonus = 0;      // vacation base x days / 720
    double indemnityDays = 0;
    double indemnity = 0;          // salary / 30 x days
    double indemnityBonus = 0;
    double retirementBonus = 0;
};

// Works out the settlement of one contract at the settlement date.
SettlementFigures settle(const ContractProfile &contract, const QDate &settlementDate,
                         double minimumWage, double transportAllowance);

// Whole pesos, halves away from zero.
double pesos(double amount);

} // namespace vxdb
