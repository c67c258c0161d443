/*
 * Fills the demo companies and contracts from the compiled-in JSON. Each contract starts from the
 * defaults of ContractProfile and takes over the keys its object holds, then must pass a check for
 * the essential fields. Loading stops at the first contract that fails it, and the settlement date
 * and the company list are checked at the end.
 */
#include "demodata.h"

#include "jsonresource.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace vxdb {

namespace {

// A missing key or an unreadable text gives an invalid date, which for "left" means the contract
// is still active.
QDate readDate(const QJsonObject &o, const char *key)
{
    return QDate::fromString(o.value(QLatin1String(key)).toString(), Qt::ISODate);
}

ContractProfile readContract(const QJsonObject &o)
{
    ContractProfile c;
    // These helpers write only when the key is present, so a contract that omits "bank" keeps the
    // default 1. A key that is present replaces the default even when its value has another JSON
    // type: a null under a text key gives an empty string.
    auto str = [&](const char *key, QString &target) {
        if (o.contains(QLatin1String(key)))
            target = o.value(QLatin1String(key)).toString();
    };
    auto num = [&](const char *key, double &target) {
        if (o.contains(QLatin1String(key)))
            target = o.value(QLatin1String(key)).toDouble();
    };
    auto integer = [&](const char *key, int &target) {
        if (o.contains(QLatin1String(key)))
            target = o.value(QLatin1String(key)).toInt();
    };
    auto flag = [&](const char *key, bool &target) {
        if (o.contains(QLatin1String(key)))
            target = o.value(QLatin1String(key)).toBool();
    };
    str("id", c.id);
    integer("company", c.company);
    num("employee", c.employee);
    str("names", c.names);
    str("surnames", c.surnames);
    str("docType", c.docType);
    str("contract", c.contract);
    str("type", c.type);
    str("salaryType", c.salaryType);
    str("regime", c.regime);
    // Three cases differ here: no key keeps the default "N", an explicit null becomes a null
    // variant, and anything else is taken as text.
    if (o.contains(QLatin1String("rotTurn"))) {
        const QJsonValue v = o.value(QLatin1String("rotTurn"));
        c.rotTurn = v.isNull() ? QVariant() : QVariant(v.toString());
    }
    num("salary", c.salary);
    // Dates are assigned without looking for the key, as their default is an invalid date anyway.
    c.hired = readDate(o, "hired");
    c.expiry = readDate(o, "expiry");
    c.left = readDate(o, "left");
    str("position", c.position);
    str("reason", c.reason);
    integer("group", c.group);
    integer("costCentre", c.costCentre);
    integer("level", c.level);
    str("concepts", c.concepts);
    integer("finalRecords", c.finalRecords);
    num("advance", c.advance);
    flag("health", c.health);
    flag("pension", c.pension);
    integer("bank", c.bank);
    integer("bankAccounts", c.bankAccounts);
    flag("savingsAccount", c.savingsAccount);
    flag("yearEndBonus", c.yearEndBonus);
    str("yearEndKind", c.yearEndKind);
    flag("vacationBonus", c.vacationBonus);
    flag("indemnity", c.indemnity);
    flag("indemnityBonus", c.indemnityBonus);
    flag("retirementBonus", c.retirementBonus);
    num("absenceDays", c.absenceDays);
    num("variable", c.variable);
    num("negativeBase", c.negativeBase);
    num("other", c.other);
    integer("otherCode", c.otherCode);
    num("taxBenefit", c.taxBenefit);
    flag("informative", c.informative);
    num("loan", c.loan);
    integer("vacationYears", c.vacationYears);
    flag("items", c.items);
    return c;
}

} // namespace

bool DemoData::load(QString *error)
{
    QJsonObject root;
    if (!readJsonResource(QStringLiteral(":/vxdb/data/demo.json"),
                          QStringLiteral("No se encontró el archivo de datos de demostración."),
                          QStringLiteral("Los datos de demostración no son válidos: "), root,
                          error))
        return false;
    settlementDate = readDate(root, "settlementDate");
    // Emptied first so that a second load replaces the lists instead of adding to them. When the
    // JSON cannot be read, the function has already returned and the earlier data stays.
    companies.clear();
    contracts.clear();
    for (const QJsonValue &v : root.value(QLatin1String("companies")).toArray()) {
        const QJsonObject o = v.toObject();
        CompanyProfile c;
        c.code = o.value(QLatin1String("code")).toInt();
        c.initials = o.value(QLatin1String("initials")).toString();
        c.name = o.value(QLatin1String("name")).toString();
        c.nit = o.value(QLatin1String("nit")).toString();
        c.colour = QColor(o.value(QLatin1String("colour")).toString());
        companies << c;
    }
    for (const QJsonValue &v : root.value(QLatin1String("contracts")).toArray()) {
        const ContractProfile c = readContract(v.toObject());
        // Contract number, employee, hiring date and salary are required; the expiry and leaving
        // dates may be missing. On failure the contracts already read stay in the list, so the
        // result must not be used after false.
        if (c.contract.isEmpty() || c.employee <= 0 || !c.hired.isValid() || c.salary <= 0) {
            if (error)
                *error = QStringLiteral("El contrato de demostración \"%1\" está incompleto.")
                             .arg(c.id);
            return false;
        }
        contracts << c;
    }
    // An empty contract list is accepted, unlike an empty company list.
    if (!settlementDate.isValid() || companies.isEmpty()) {
        if (error)
            *error = QStringLiteral("Faltan la fecha de liquidación o las empresas de la "
                                    "demostración.");
        return false;
    }
    return true;
}

} // namespace vxdb
