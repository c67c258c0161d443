/*
 * Works out one contract's final settlement in a single pass over a SettlementFigures that settle
 * fills and returns. It first fixes the rights and the monthly bases, and stops there for a
 * contract without a leaving date. The order of the later blocks matters: severance, service bonus
 * and vacations need the leave period and the bases, withholding needs the vacation amount, and
 * the closing bonuses reuse the vacation and indemnity figures. Days are prorated over 360-day
 * years and 30-day months, and severance is rounded before interest is computed on it.
 */
#include "settlement.h"

#include "commercialcalendar.h"

#include <cmath>

namespace vxdb {

namespace {

constexpr double kInterestRate = 0.12;

Period period(const QDate &from, const QDate &to)
{
    return Period{from, to, double(commercialDays(from, to))};
}

QDate later(const QDate &a, const QDate &b) { return a > b ? a : b; }

// Unpaid leave days that fall inside a period.
double leaveIn(const Period &leave, const QDate &from, const QDate &to)
{
    // A contract without leave has a default Period with zero days, so the first test returns
    // before its null dates are compared.
    if (leave.days <= 0 || leave.to < from || leave.from > to)
        return 0;
    return double(commercialDays(later(leave.from, from), leave.to < to ? leave.to : to));
}

double roundTo(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(value * f) / f;
}

} // namespace

double pesos(double amount) { return std::round(amount); }

SettlementFigures settle(const ContractProfile &c, const QDate &d, double minimumWage,
                         double transportAllowance)
{
    SettlementFigures f;
    f.settlementDate = d;
    f.active = !c.left.isValid();
    const bool integral = c.salaryType == QLatin1String("I");
    const bool apprentice = c.type == QLatin1String("S");
    f.transportEligible = !integral && c.salary < 2 * minimumWage;
    f.transport = f.transportEligible ? transportAllowance : 0;
    f.socialBenefits = !integral && !apprentice;
    f.vacations = !apprentice;
    // negativeBase lowers only the monthly bases; the variable pay of the last month is prorated
    // from the full c.variable.
    f.variableNet = c.variable - c.negativeBase;
    f.base = c.salary + f.transport + c.other + f.variableNet;
    f.vacationBase = c.salary + c.other + f.variableNet;
    if (f.active)
        return f;

    const QDate left = c.left;
    const int year = d.year();
    const QDate yearStart(year, 1, 1);
    if (c.absenceDays > 0) {
        const QDate from(year, 8, 10);
        const QDate to = from.addDays(qint64(c.absenceDays) - 1);
        // Leave that would start before the hire date or reach the leaving date is dropped whole,
        // and f.absence keeps zero days.
        if (from >= c.hired && to < left)
            f.absence = period(from, to);
    }

    // Severance: the traditional regimes count from the hire date, the others from
    // 1 January (earlier years went to the fund at each year end).
    const bool traditional = c.regime == QLatin1String("T") || c.regime == QLatin1String("A")
                             || c.regime == QLatin1String("L");
    if (f.socialBenefits && c.regime != QLatin1String("N")) {
        // The two starts differ for a traditional contract: hired in 2020 and settled in 2026, it
        // counts severance from the hire date but interest from 1 January 2026.
        const QDate sevStart = traditional ? c.hired : later(c.hired, yearStart);
        const QDate intStart = later(c.hired, yearStart);
        if (!traditional && c.hired < yearStart) {
            // Just the previous year is recorded, or the part of it worked: hired 1 July 2025 and
            // settled in 2026 gives 1 July to 31 December 2025.
            const QDate prevStart = later(c.hired, QDate(year - 1, 1, 1));
            const QDate prevEnd(year - 1, 12, 31);
            SeveranceRecord r;
            r.kind = QStringLiteral("F");
            r.period = period(prevStart, prevEnd);
            r.settled = prevEnd;
            r.salary = c.salary;
            r.base = f.base;
            r.variable = r.base - r.salary;
            r.severance = pesos(r.base * r.period.days / 360);
            r.interestFrom = prevStart;
            r.interestDays = r.period.days;
            r.interest = pesos(r.severance * r.interestDays * kInterestRate / 360);
            r.paidSeverance = r.severance;
            r.paidInterest = r.interest;
            f.records << r;
        }
        const QDate midYear(year, 6, 30);
        if (c.advance > 0 && sevStart < midYear && intStart < midYear) {
            SeveranceRecord r;
            r.kind = QStringLiteral("P");
            r.period = period(sevStart, midYear);
            r.period.days -= leaveIn(f.absence, sevStart, midYear);
            r.settled = midYear;
            r.salary = c.salary;
            r.base = f.base;
            r.variable = r.base - r.salary;
            r.severance = pesos(r.base * r.period.days / 360);
            r.interestFrom = intStart;
            r.interestDays = commercialDays(intStart, midYear);
            // The advance is capped at the severance earned by 30 June, and interest runs on the
            // amount paid: 1,000,000 over 180 days gives 60,000.
            r.paidSeverance = qMin(pesos(c.advance), r.severance);
            r.interest = pesos(r.paidSeverance * r.interestDays * kInterestRate / 360);
            r.paidInterest = r.interest;
            f.advanceSeverance = r.paidSeverance;
            f.advanceInterest = r.paidInterest;
            f.records << r;
        }
        // Without a stored record the concept rows still carry the severance.
        for (int i = 0; i < qMax(1, c.finalRecords); ++i) {
            SeveranceRecord r;
            r.kind = QStringLiteral("D");
            r.period = period(sevStart, left);
            r.period.days -= leaveIn(f.absence, sevStart, left);
            r.settled = d;
            r.salary = c.salary;
            // A second final record settles an adjustment of the variable pay.
            r.base = i == 0 ? f.base : pesos(c.salary * 0.05);
            // With a salary of 2,000,000 the second record has a base of 100,000, all of it
            // variable, and its salary is set to zero so that base still equals salary plus
            // variable.
            r.variable = i == 0 ? r.base - r.salary : r.base;
            if (i > 0)
                r.salary = 0;
            r.severance = pesos(r.base * r.period.days / 360);
            r.interestFrom = intStart;
            r.interestDays = commercialDays(intStart, left) - leaveIn(f.absence, intStart, left);
            r.interest = pesos(r.severance * r.interestDays * kInterestRate / 360);
            // Only the first final record subtracts the advance; otherwise a contract with two of
            // them would have it deducted twice.
            r.paidSeverance = r.severance - (i == 0 ? f.advanceSeverance : 0);
            r.paidInterest = r.interest - (i == 0 ? f.advanceInterest : 0);
            r.stored = c.finalRecords > 0;
            f.records << r;
        }
    }

    // Service bonus of the semester that the contract ends in.
    if (f.socialBenefits) {
        const QDate semester = left.month() >= 7 ? QDate(year, 7, 1) : yearStart;
        const QDate from = later(c.hired, semester);
        f.bonusPeriod = period(from, left);
        f.bonusPeriod.days -= leaveIn(f.absence, from, left);
        f.bonus = pesos(f.base * f.bonusPeriod.days / 360);
    }

    // Vacations pending since the last anniversary of the hire date (or earlier ones).
    if (f.vacations) {
        QDate anniversary = c.hired;
        while (anniversary.addYears(1) <= left)
            anniversary = anniversary.addYears(1);
        // Steps back one year less than vacationYears, but not past the hire date. Hired 15 March
        // 2022, left 10 May 2026 and three years pending: the last anniversary is 15 March 2026
        // and the stretch starts on 15 March 2024, which the next loop splits into two full years
        // and a remainder.
        for (int i = 1; i < c.vacationYears && anniversary.addYears(-1) >= c.hired; ++i)
            anniversary = anniversary.addYears(-1);
        for (QDate from = anniversary; from <= left; from = from.addYears(1)) {
            const QDate to = from.addYears(1).addDays(-1) < left ? from.addYears(1).addDays(-1)
                                                               : left;
            f.vacationPeriods << period(from, to);
        }
        f.vacationPeriod = period(anniversary, left);
        f.vacationPeriod.days -= leaveIn(f.absence, anniversary, left);
        // A full 360 days gives 15 days of vacation, and 90 days gives 3.75; dividing by 720 pays
        // half a monthly base per 360 days.
        f.vacationQuantity = roundTo(f.vacationPeriod.days * 15 / 360, 4);
        f.vacationAmount = pesos(f.vacationBase * f.vacationPeriod.days / 720);
    }

    // The salary of the last month and what is deducted from it.
    f.finalMonth = period(later(c.hired, QDate(left.year(), left.month(), 1)), left);
    const double share = f.finalMonth.days / 30;
    f.salaryPart = pesos(c.salary * share);
    f.transportPart = pesos(f.transport * share);
    f.otherPart = pesos(c.other * share);
    f.variablePart = pesos(c.variable * share);
    if (!apprentice) {
        // The transport part is left out. An integral salary contributes on 70%: 20,000,000 for a
        // full month gives a base of 14,000,000 and 560,000 of health.
        const double contributionBase = (f.salaryPart + f.otherPart + f.variablePart)
                                        * (integral ? 0.7 : 1.0);
        f.health = pesos(contributionBase * 0.04);
        if (c.type != QLatin1String("P"))
            f.pension = pesos(contributionBase * 0.04);
        // The salary limits here and below test the full monthly salary, not the prorated part, so
        // a short last month does not change which deductions apply.
        if (c.salary >= 4 * minimumWage && c.type != QLatin1String("P"))
            f.solidarity = pesos(contributionBase * 0.01);
        if (c.salary >= 10000000)
            f.withholding = pesos((f.salaryPart + f.vacationAmount) * 0.05);
    }

    if (c.yearEndBonus) {
        f.yearEndPeriod = period(later(c.hired, yearStart), left);
        f.yearEndBonus = pesos(c.salary * f.yearEndPeriod.days / 720);
    }
    if (c.vacationBonus && f.vacations)
        f.vacationBonus = pesos(f.vacationBase * f.vacationPeriod.days / 720);
    if (c.indemnity) {
        if (c.type == QLatin1String("F") && c.expiry.isValid() && c.expiry > left) {
            f.indemnityDays = commercialDays(left.addDays(1), c.expiry);
        } else {
            // Also reached by a fixed-term contract that has already expired. Three years of 360
            // days give 30 + 2 x 20 = 70 days, or 20 + 2 x 15 = 50 for a high salary; the first
            // year is not reduced when shorter.
            const double years = commercialDays(c.hired, left) / 360.0;
            const bool high = c.salary >= 10 * minimumWage;
            f.indemnityDays = roundTo((high ? 20 : 30) + qMax(0.0, years - 1) * (high ? 15 : 20),
                                      2);
        }
        f.indemnity = pesos(c.salary / 30 * f.indemnityDays);
        if (c.indemnityBonus)
            f.indemnityBonus = pesos(f.indemnity * 0.5);
    }
    if (c.retirementBonus)
        f.retirementBonus = pesos(c.salary);
    return f;
}

} // namespace vxdb
