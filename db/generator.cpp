/*
 * Fills an existing payroll schema with generated companies and contracts, or with a fixed demo
 * set, inside a single transaction. generate() builds a Generator whose run() checks the options,
 * loads the catalogue, fixes the settlement date and then writes common, company and contract rows
 * in that order. Each contract profile goes through settle(), and the resulting figures feed the
 * writers of history, concept rows, bases and records, so that the tables agree with each other.
 * Rows leave through add(), which keeps one BatchInserter per table and the shared m_ok and
 * m_error state: after the first failure further rows are refused and run() rolls back.
 */
#include "generator.h"

#include "batchinserter.h"
#include "catalog.h"
#include "commercialcalendar.h"
#include "contractprofile.h"
#include "dbdialect.h"
#include "demodata.h"
#include "rng.h"
#include "settlement.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>
#include <memory>

namespace vxdb {

namespace {

using Row = QVector<QVariant>;

// These helpers give the mixed row literals one value type. That matters in conditional
// expressions such as the leaving reason in contractRow(), where both branches must be a QVariant;
// none() is the invalid QVariant that stands for NULL.
QVariant dt(const QDate &date) { return dateValue(date); }
QVariant text(const QString &value) { return value; }
QVariant none() { return QVariant(); }

// A small logo per company: a band of its colour, a lighter disc and a thin rule. Drawn
// pixel by pixel so that no font or window system is needed.
QByteArray logoPng(const QColor &colour)
{
    QImage image(96, 48, QImage::Format_RGB32);
    // Fixed 96 dpi: otherwise the PNG records the screen's resolution when there is one.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    const QRgb band = colour.rgb();
    const QRgb disc = colour.lighter(160).rgb();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int dx = x - 24, dy = y - 24;
            QRgb pixel = qRgb(255, 255, 255);
            // The tests run from back to front and the last match wins, so the small disc must
            // come after the large one. Both are centred on (24, 24): pixel (24, 30) has distance
            // squared 36 and takes the band colour, while (24, 38) has 196, above 100 but within
            // 324, and keeps the lighter one. The large disc ends at x = 42, so it does not touch
            // the band that starts at x = 48.
            if (dx * dx + dy * dy <= 18 * 18)
                pixel = disc;
            if (dx * dx + dy * dy <= 10 * 10)
                pixel = band;
            if (x >= 48 && y >= 14 && y < 34)
                pixel = band;
            if (y == 40 && x >= 48)
                pixel = qRgb(80, 80, 80);
            image.setPixel(x, y, pixel);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Holds the state of one generation. run() must set m_date, m_minimumWage and m_transport before
// any writer is called, because the writers read them without checking. An instance serves for one
// run: m_ok is not set back to true after a failure, and the absence numbers keep counting.
class Generator
{
public:
    // The seed option is combined with a fixed constant, so equal seeds start the random sequence
    // from the same value. Changing the constant changes the random data produced for every seed.
    Generator(QSqlDatabase &db, const GeneratorOptions &options)
        : m_db(db), m_options(options), m_rng(options.seed ^ 0x5646617371756500ULL) {}

    bool run(QString *error, GeneratorStats *stats);

private:
    // Queues one row, with its values in the table's own column order. The result may be ignored,
    // as the writers do, because a failure stays recorded in m_ok.
    bool add(const QString &table, const Row &row);
    void writeCommon();
    void writeCompany(const CompanyProfile &company);
    void writeContract(const ContractProfile &c);
    void writeConceptRow(const QString &table, const ContractProfile &c, int conceptCode,
                         const QString &payroll, double days, const QDate &from,
                         const QDate &accumulated, const QDate &to, double total, double value,
                         double quantity);
    void writeHistory(const ContractProfile &c, const SettlementFigures &f);
    void writeSettlementRows(const ContractProfile &c, const SettlementFigures &f);
    void writeBases(const ContractProfile &c, const SettlementFigures &f);
    void writeRecords(const ContractProfile &c, const SettlementFigures &f);
    void writeAccounts(const ContractProfile &c);
    QVector<ContractProfile> randomContracts(const CompanyProfile &company);
    Row contractRow(const ContractProfile &c, const SettlementFigures &f) const;

    int code(const char *name) const { return m_catalog.code(QLatin1String(name)); }

    // A reference to the caller's connection, which has to outlive this object and the inserters
    // built on it.
    QSqlDatabase &m_db;
    GeneratorOptions m_options;
    Rng m_rng;
    Catalog m_catalog;
    QDate m_date;
    double m_minimumWage = 0;
    double m_transport = 0;
    // One inserter per table, created on first use by add(). The map is ordered by table name, and
    // that is also the order in which run() flushes the remaining rows.
    std::map<QString, std::unique_ptr<BatchInserter>> m_inserters;
    QHash<QString, int> m_columnCount;
    QHash<int, int> m_absenceNumber; // NM_DIASN.RMT_DIAS per company
    // Once false it stays false, and m_error keeps the message of the first failure because add()
    // returns before it can be overwritten.
    bool m_ok = true;
    QString m_error;
};

bool Generator::add(const QString &table, const Row &row)
{
    // Refusing rows after a failure lets the writers run on to their end without a check after
    // each add(), and keeps further statements away from a transaction that is going to be rolled
    // back.
    if (!m_ok)
        return false;
    auto it = m_inserters.find(table);
    if (it == m_inserters.end()) {
        // The columns as the statements see them (the driver's catalogue look-up does not
        // follow PostgreSQL's search path). Table names come from this file only.
        QSqlQuery probe(m_db);
        // The condition matches no rows, but the result still describes the columns. They come in
        // table order, so each row literal in the writers depends on that order: adding, removing
        // or moving a column in the schema means changing the matching literal too.
        const QSqlRecord record = probe.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0")
                                                 .arg(table))
                                      ? probe.record() : QSqlRecord();
        // A failed query and a missing table both end here with an empty record. Stopping now
        // gives the user a message naming the table instead of an insert error later.
        if (record.isEmpty()) {
            m_ok = false;
            m_error = QStringLiteral("Falta la tabla %1: cree primero el esquema.").arg(table);
            return false;
        }
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
        it = m_inserters.emplace(table, std::make_unique<BatchInserter>(m_db, table, columns))
                 .first;
    }
    // Rows are collected by the inserter, so an error reported here may concern an earlier row of
    // the same table, and some errors appear only at the flush in run().
    if (!it->second->add(row)) {
        m_ok = false;
        m_error = it->second->errorText();
    }
    return m_ok;
}

// Writes the rows that carry no company code, which is why run() calls it once, before the loop
// over companies.
void Generator::writeCommon()
{
    add(QStringLiteral("GN_PROGR"), {m_catalog.text(QStringLiteral("program"))});
    // The stamp is derived from the settlement date and not from the clock, so that repeated runs
    // with the same date write the same text.
    const QString stamp = dateTimeText(QDateTime(m_date.addDays(-30), QTime(7, 30)));
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("countries"))) {
        const QJsonArray a = v.toArray();
        add(QStringLiteral("GN_PAISE"), {a[0].toInt(), a[1].toString(), a[2].toString(),
                                         a[3].toInt(), a[4].toInt(), text("ADMIN"), stamp,
                                         text("A")});
    }
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("divisions"))) {
        const QJsonArray a = v.toArray();
        add(QStringLiteral("GN_DIVIP"), {a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt(),
                                         a[4].toString()});
    }
}

// Copies the catalogue lists into the company's own rows. Each row starts with the company code,
// so the same codes can be repeated for the next company. List entries are read by position, which
// ties the order of the values in the catalogue to the indexes used here.
void Generator::writeCompany(const CompanyProfile &company)
{
    const int e = company.code;
    add(QStringLiteral("GN_EMPRE"), {e, company.initials, company.name, logoPng(company.colour),
                                     company.nit, 170});
    // The concept codes are looked up by name, the same way the settlement rows find theirs, so
    // this parameter row and the generated payroll refer to the same concepts.
    add(QStringLiteral("NM_PARCO"),
        {e, code("COD_CSCG"), code("COD_SALU"), code("COD_PENS"), code("COD_VACD"),
         code("COD_PRI1"), code("COD_PRI2"), code("COD_VACR"), code("COD_CESD"),
         code("COD_INTC"), code("COD_SUEL"), code("COD_TRAN"), code("COD_CESA"),
         code("COD_INDE"), code("COD_CON1"), code("COD_CON2"), code("COD_CON3")});
    add(QStringLiteral("NM_PADEF"), {e, code("COD_BOXI"), code("COD_BONI")});
    add(QStringLiteral("NM_PARAM"), {e, m_transport, m_minimumWage});
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("concepts"))) {
        const QJsonArray a = v.toArray();
        add(QStringLiteral("NM_CONCE"), {e, a[0].toInt(), a[1].toString(), a[2].toString(),
                                         a[3].toString()});
    }
    // Collected while the groups are written, because each of them needs its own set of periods
    // below.
    QVector<int> parameterGroups;
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("parameterGroups"))) {
        const QJsonArray a = v.toArray();
        parameterGroups << a[0].toInt();
        add(QStringLiteral("NM_PARES"), {e, a[0].toInt(), a[1].toString(), a[2].toInt(),
                                         a[3].toString(), a[4].toInt()});
    }
    // Monthly periods of the years around the settlement date, the same in every group so
    // that the period found does not depend on the employee under the cursor.
    for (int group : parameterGroups) {
        // Three years of twelve months give 36 periods per group. The year before and the year
        // after are needed when leaving or settlement dates lie close to the turn of the year.
        for (int year = m_date.year() - 1; year <= m_date.year() + 1; ++year) {
            for (int month = 1; month <= 12; ++month) {
                const QDate from(year, month, 1);
                // The last day is found by going one month on and one day back, which handles
                // month lengths and leap years: 2024-02-01 goes to 2024-03-01 and back to
                // 2024-02-29.
                add(QStringLiteral("NM_PERIO"),
                    {e, group, dt(from), dt(from.addMonths(1).addDays(-1))});
            }
        }
    }
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("prototypeGroups"))) {
        const QJsonArray a = v.toArray();
        add(QStringLiteral("NM_GPROT"), {e, a[0].toInt(), a[1].toString(), a[2].toInt()});
    }
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("positions"))) {
        const QJsonArray a = v.toArray();
        add(QStringLiteral("BI_CARGO"), {e, a[0].toString(), a[1].toString()});
    }
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("leavingReasons"))) {
        const QJsonArray a = v.toArray();
        add(QStringLiteral("NM_MDEJA"), {e, a[0].toString(), a[1].toString()});
    }
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("positionStates"))) {
        const QJsonArray a = v.toArray();
        add(QStringLiteral("NM_ESCAR"), {e, a[0].toString(), a[1].toString()});
    }
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("costCentres"))) {
        const QJsonArray a = v.toArray();
        add(QStringLiteral("GN_CCOST"), {e, a[0].toInt(), a[1].toString()});
    }
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("levels"))) {
        const QJsonArray a = v.toArray();
        // Both tables receive the same level number, and contractRow() stores that number with the
        // same 1 and \"OR\" values, so the three have to be changed together.
        add(QStringLiteral("GN_ANIVE"), {e, 1, text("OR"), a[0].toInt()});
        add(QStringLiteral("GN_NIVEL"), {e, 1, text("OR"), a[0].toInt(), a[1].toString()});
    }
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("items"))) {
        const QJsonArray a = v.toArray();
        add(QStringLiteral("BI_PREND"), {e, a[0].toDouble(), a[1].toString(), a[2].toDouble()});
    }
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("thirdParties"))) {
        const QJsonArray a = v.toArray();
        add(QStringLiteral("GN_TERCE"), {e, a[0].toDouble(), a[1].toString(), a[2].toString()});
    }
    auto entities = [&](const char *listName, const char *type) {
        for (const QJsonValue &v : m_catalog.list(QLatin1String(listName))) {
            const QJsonArray a = v.toArray();
            add(QStringLiteral("NM_ENTID"), {e, text(QLatin1String(type)), a[0].toInt(), 0,
                                             a[1].toString()});
        }
    };
    entities("healthEntities", "EPS");
    entities("pensionFunds", "AFP");
    entities("savingsFunds", "AFC");
    for (const QJsonValue &v : m_catalog.list(QStringLiteral("banks"))) {
        const QJsonArray a = v.toArray();
        // The bank itself is stored as branch 0 and its branches follow under the same bank code.
        // writeAccounts() refers to both kinds, so both rows are needed.
        add(QStringLiteral("NM_ENTID"), {e, text("BAN"), a[0].toInt(), 0, a[1].toString()});
        for (const QJsonValue &b : a[2].toArray()) {
            const QJsonArray branch = b.toArray();
            add(QStringLiteral("NM_ENTID"), {e, text("BAN"), a[0].toInt(), branch[0].toInt(),
                                             branch[1].toString()});
        }
    }
    add(QStringLiteral("GN_TEXPR"), {e, m_catalog.text(QStringLiteral("program")), 1,
                                     m_catalog.text(QStringLiteral("closingText"))});
}

// Builds the contract row from the profile plus two things that depend on the settlement: whether
// the person has already left at m_date, and the latest severance date outside the final
// settlement.
Row Generator::contractRow(const ContractProfile &c, const SettlementFigures &f) const
{
    const bool retired = c.left.isValid() && c.left <= m_date;
    // The current salary counts from 1 January of the settlement year, or from the hire date for
    // someone hired later in that year.
    const QDate salaryDate = c.hired > QDate(m_date.year(), 1, 1) ? c.hired
                                                                  : QDate(m_date.year(), 1, 1);
    // Someone already employed before 1 January gets an earlier salary, worked out in hundreds:
    // 2190000 / 1.095 is 2000000, which passes through pesos() as 20000 and is multiplied back.
    // Someone hired on or after that day has no earlier salary, hence 0.
    const double previous = c.hired < QDate(m_date.year(), 1, 1)
                                ? pesos(c.salary / 1.095 / 100) * 100 : 0.0;
    QDate lastSeverance;
    // Kind 'D' belongs to the settlement being generated, so it must not count as an earlier one.
    // The last remaining record in list order wins; with none the date stays invalid and goes to
    // dt() like that.
    for (const SeveranceRecord &r : f.records) {
        if (r.kind != QLatin1String("D"))
            lastSeverance = r.settled;
    }
    const QString payment = c.bankAccounts > 0 ? QStringLiteral("T") : QStringLiteral("C");
    // The limit is inclusive, so a salary of exactly twice the minimum wage still gets the amount.
    // randomContracts() produces that exact salary on purpose in one of its bands.
    const double fixed1 = c.salary <= 2 * m_minimumWage ? 120000 : 0;
    // The values follow the column order of NM_CONTR. A contract whose leaving date is still ahead
    // of m_date is written as active even though the date is filled in.
    return {c.company, c.employee, c.contract, c.type, 1, c.costCentre, payment, 1, c.group,
            c.level, c.salary, dt(salaryDate), previous, c.regime, dt(c.hired), dt(c.hired),
            c.salaryType, dt(c.expiry), c.position, dt(c.left),
            c.reason.isEmpty() ? none() : text(c.reason), 1, text("OR"), 1, c.level,
            c.level > 1 ? QVariant(c.costCentre) : none(), none(), none(), none(), none(),
            dt(lastSeverance), text(retired ? "R" : "A"), dt(c.hired),
            text(retired ? "RET" : "ACT"), fixed1, 0.0, 0.0, c.rotTurn, text("N")};
}

// Gives NM_ACUMU and NM_PRENO rows the same layout, so writeSettlementRows() can switch between
// the two tables by name alone. Both tables must therefore keep the same column order.
void Generator::writeConceptRow(const QString &table, const ContractProfile &c, int conceptCode,
                                const QString &payroll, double days, const QDate &from,
                                const QDate &accumulated, const QDate &to, double total,
                                double value, double quantity)
{
    add(table, {c.company, c.employee, c.contract, conceptCode, payroll, days, dt(from),
                dt(accumulated), dt(to), total, value, quantity});
}

// Monthly payroll of the settlement year (for the accumulated-days road, since the hire
// date): salary days and transport, and the unpaid leave as negative days.
void Generator::writeHistory(const ContractProfile &c, const SettlementFigures &f)
{
    const QString acumu = QStringLiteral("NM_ACUMU");
    // The month of leaving is left out, since writeSettlementRows() pays it as the final month;
    // including it would count it twice. Leaving on 20 June gives monthly rows up to May. With no
    // leaving date the settlement month plays that part.
    const QDate end = c.left.isValid() ? QDate(c.left.year(), c.left.month(), 1)
                                       : QDate(m_date.year(), m_date.month(), 1);
    const bool sinceHire = c.rotTurn.toString() == QLatin1String("S");
    // Starting at 1 January means that no rows are written when the leaving date falls in the
    // previous year, because the end then lies before the start. With \"S\" the history begins at
    // the hire date whatever the year.
    QDate from = sinceHire ? c.hired : QDate(m_date.year(), 1, 1);
    if (from < c.hired)
        from = c.hired;
    // The loop steps over first days of months, while the real start is kept in from. Only the
    // first month can start later than its first day: a hire on 15 March gives a row from 15 to 31
    // March and then full months.
    for (QDate month(from.year(), from.month(), 1); month < end; month = month.addMonths(1)) {
        const QDate start = from > month ? from : month;
        const QDate last = month.addMonths(1).addDays(-1);
        const double days = commercialDays(start, last);
        // The row keeps the full monthly salary as its total and the share for the days as its
        // value: 15 days of 3000000 give 1500000. Months are taken as 30 days, in line with
        // commercialDays().
        writeConceptRow(acumu, c, code("COD_SUEL"), QStringLiteral("N"), days, start, last, last,
                        c.salary, pesos(c.salary * days / 30), days);
        if (f.transportEligible)
            writeConceptRow(acumu, c, code("COD_TRAN"), QStringLiteral("N"), days, start, last,
                            last, f.transport, pesos(f.transport * days / 30), days);
        // The absence is booked once, in the month where it begins, even if it runs into the next
        // one. One that begins in the month of leaving gets no row here, but it still gets its
        // NM_DIASN row below.
        if (f.absence.days > 0 && f.absence.from >= start && f.absence.from <= last)
            writeConceptRow(acumu, c, code("unpaidLeave"), QStringLiteral("N"), f.absence.days,
                            f.absence.from, last, f.absence.to, c.salary,
                            pesos(c.salary * f.absence.days / 30), f.absence.days);
    }
    if (f.absence.days > 0) {
        // A company not seen before starts from 0 in the hash, so its first absence gets number 1.
        // The counter is shared by all contracts of the company, because the number is not
        // combined with the employee to tell rows apart within it.
        const int number = ++m_absenceNumber[c.company];
        add(QStringLiteral("NM_DIASN"),
            {c.company, number, c.employee, c.contract, code("unpaidLeave"), dt(f.absence.from),
             dt(f.absence.to), f.absence.days, text("D"), text("NOMINA"),
             dateTimeText(QDateTime(f.absence.from.addDays(-2), QTime(9, 15))), text("A"),
             double(f.absence.from.daysTo(f.absence.to) + 1), f.absence.days * 8, text("N"),
             0});
    }
}

// The final-settlement conceptCode rows (payroll type 'D'), all accumulated and closed at the
// settlement date: the vacation and bonus dates are then that date too, and the
// accumulated-days road, which counts up to the latest row end, takes in the last month.
void Generator::writeSettlementRows(const ContractProfile &c, const SettlementFigures &f)
{
    // The choice applies to the final rows only; the monthly history goes to NM_ACUMU in either
    // case. The value \"none\" does not reach this point, as writeContract() returns before.
    const QString table = c.concepts == QLatin1String("preno") ? QStringLiteral("NM_PRENO")
                                                               : QStringLiteral("NM_ACUMU");
    const QString d = QStringLiteral("D");
    // In these rows total is the base or monthly rate and value is the amount settled. Deductions
    // are passed as positive amounts as well, so it is the concept code that tells them from
    // earnings.
    auto row = [&](int conceptCode, double days, const QDate &from, double total, double value,
                   double quantity) {
        writeConceptRow(table, c, conceptCode, d, days, from, m_date, m_date, total, value,
                        quantity);
    };
    const Period &m = f.finalMonth;
    row(code("COD_SUEL"), m.days, m.from, c.salary, f.salaryPart, m.days);
    if (f.transportEligible)
        row(code("COD_TRAN"), m.days, m.from, f.transport, f.transportPart, m.days);
    if (c.other > 0)
        row(c.otherCode, m.days, m.from, c.other, f.otherPart, m.days);
    if (c.variable > 0)
        row(code("variable"), m.days, m.from, c.variable, f.variablePart, m.days);

    // Several 'D' records are merged into one severance row and one interest row: paid amounts of
    // 500000 and 300000 give 800000. Days and start dates are not added up but taken from the last
    // 'D' record in the list.
    double paidSeverance = 0, paidInterest = 0, severanceDays = 0, interestDays = 0;
    QDate severanceFrom, interestFrom;
    for (const SeveranceRecord &r : f.records) {
        if (r.kind != QLatin1String("D"))
            continue;
        paidSeverance += r.paidSeverance;
        paidInterest += r.paidInterest;
        severanceDays = r.period.days;
        interestDays = r.interestDays;
        severanceFrom = r.period.from;
        interestFrom = r.interestFrom;
    }
    // A valid start date doubles as the sign that at least one 'D' record was found. Without it
    // neither row is written, even though the sums exist as zeros.
    if (severanceFrom.isValid()) {
        row(code("COD_CESA"), severanceDays, severanceFrom, f.base, paidSeverance,
            severanceDays);
        // The base of the interest is the severance just paid, not the salary base, so the total
        // here has to equal the value of the row above.
        row(code("COD_INTC"), interestDays, interestFrom, paidSeverance, paidInterest,
            interestDays);
    }
    if (f.bonus > 0)
        row(code("COD_PRI1"), f.bonusPeriod.days, f.bonusPeriod.from, f.base, f.bonus,
            f.bonusPeriod.days);
    // Days and quantity are separate figures here: the days cover the period over which vacations
    // were earned, and the quantity comes from settle() on its own. The other earned benefits
    // repeat their days as the quantity.
    if (f.vacationAmount > 0)
        row(code("COD_VACR"), f.vacationPeriod.days, f.vacationPeriod.from, f.vacationBase,
            f.vacationAmount, f.vacationQuantity);
    if (f.yearEndBonus > 0)
        row(code("yearEndBonus"), f.yearEndPeriod.days, f.yearEndPeriod.from, c.salary,
            f.yearEndBonus, f.yearEndPeriod.days);
    if (f.vacationBonus > 0)
        row(code("vacationBonus"), f.vacationPeriod.days, f.vacationPeriod.from, f.vacationBase,
            f.vacationBonus, f.vacationPeriod.days);
    if (f.indemnity > 0)
        row(code("COD_INDE"), f.indemnityDays, c.hired, c.salary, f.indemnity,
            f.indemnityDays);
    if (f.indemnityBonus > 0)
        row(code("COD_BOXI"), 1, c.left, f.indemnity, f.indemnityBonus, 1);
    if (f.retirementBonus > 0)
        row(code("COD_BONI"), 30, c.hired, c.salary, f.retirementBonus, 30);
    // Repeats the severance figures under another concept code. It needs the severance row to
    // exist, since it has no figures of its own.
    if (c.informative && severanceFrom.isValid())
        row(code("informative"), severanceDays, severanceFrom, f.base, paidSeverance,
            severanceDays);
    if (f.health > 0)
        row(code("COD_SALU"), m.days, m.from, f.health, f.health, 4);
    if (f.pension > 0)
        row(code("COD_PENS"), m.days, m.from, f.pension, f.pension, 4);
    if (f.solidarity > 0)
        row(code("solidarity"), m.days, m.from, f.solidarity, f.solidarity, 1);
    if (f.withholding > 0)
        row(code("withholding"), m.days, m.from, f.withholding, f.withholding, 1);
    if (c.loan > 0)
        row(code("loan"), 0, c.left, c.loan, c.loan, 1);
}

// Bases at the settlement date: 'C' severance, 'P' service bonus, 'V' vacations.
void Generator::writeBases(const ContractProfile &c, const SettlementFigures &f)
{
    const QString table = QStringLiteral("NM_BASES");
    // Parts that are zero are dropped here, so callers can pass the full list without testing each
    // amount.
    auto base = [&](const char *process, int settled, int conceptCode, double value) {
        if (value > 0)
            add(table, {c.company, c.employee, c.contract, text(QLatin1String(process)), settled,
                        dt(m_date), conceptCode, value, c.group});
    };
    // The same salary parts are stored once for each benefit, marked by process and concept code.
    // The negative base is written as a positive amount under its own code, so a reader has to
    // subtract it by that code.
    auto parts = [&](const char *process, int settled, bool transport) {
        base(process, settled, code("COD_SUEL"), c.salary);
        if (transport)
            base(process, settled, code("COD_TRAN"), f.transport);
        base(process, settled, c.otherCode, c.other);
        base(process, settled, code("variable"), c.variable);
        base(process, settled, code("negativeBase"), c.negativeBase);
    };
    const bool severance = std::any_of(f.records.begin(), f.records.end(),
                                       [](const SeveranceRecord &r) {
                                           return r.kind == QLatin1String("D");
                                       });
    // Severance bases are written even without a 'D' record, provided that social benefits apply
    // and the regime is not \"N\". This covers contracts whose settlement has bases but no closing
    // record.
    if (severance || (f.socialBenefits && c.regime != QLatin1String("N")))
        parts("C", code("COD_CESA"), f.transportEligible);
    if (f.bonus > 0)
        parts("P", code("COD_PRI1"), f.transportEligible);
    // Transport is left out of the vacation base, unlike the two above, whatever the eligibility
    // of the contract.
    if (f.vacationAmount > 0)
        parts("V", code("COD_VACR"), false);
}

// Writes the detail records behind the amounts of the concept rows, from the same figures. The
// severance records include earlier settlements as well as the final one, while the bonus and
// vacation records carry the settlement date.
void Generator::writeRecords(const ContractProfile &c, const SettlementFigures &f)
{
    // Regimes \"C\" and \"O\" are both stored as \"C\" and fill in the three deposit columns near
    // the end of the row; the other regimes are stored as \"T\" and leave those columns NULL.
    const bool consigned = c.regime == QLatin1String("C") || c.regime == QLatin1String("O");
    const QString regime = consigned ? QStringLiteral("C") : QStringLiteral("T");
    int number = 0;
    for (const SeveranceRecord &r : f.records) {
        if (!r.stored)
            continue;
        // Counted after the test for stored, so the numbers run 1, 2, 3 without gaps within a
        // contract. The number also forms the reference text, for example R-2024-2.
        ++number;
        const QString stamp = dateTimeText(QDateTime(r.settled, QTime(16, 0)));
        const double total = r.paidSeverance + r.paidInterest;
        // The fifth and sixth values end with a year and month code: June 2024 gives 24 * 100 + 6
        // = 2406. Absence days are credited to a record only if the whole absence lies inside its
        // period; one that crosses the border counts in neither record. What is left unpaid is
        // stored as the difference between amount due and amount paid.
        add(QStringLiteral("NM_CESAN"),
            {c.company, number, c.employee, c.contract, 1, r.settled.year() % 100 * 100
                 + r.settled.month(),
             text(QStringLiteral("R-%1-%2").arg(r.settled.year()).arg(number)), dt(r.settled),
             dt(r.period.from), dt(r.period.to), r.period.days,
             f.absence.days > 0 && f.absence.from >= r.period.from
                     && f.absence.to <= r.period.to ? f.absence.days : 0.0,
             dt(r.settled),
             dt(r.settled), r.salary, r.variable, r.base, r.severance, r.interest, 12.0,
             r.paidSeverance, r.paidInterest, 0.0, total, total, r.severance - r.paidSeverance,
             r.interest - r.paidInterest, 0.0, r.kind, regime, none(), none(), text("R"),
             consigned ? QVariant(2) : none(), consigned ? QVariant(0) : none(),
             consigned ? QVariant(800224808.0) : none(), none(), text("NOMINA"), stamp,
             text("A"), text("N"), total, total, 0.0, 0.0, 0.0, 0.0, text("N"), 0.0, 0});
    }
    if (f.bonus > 0)
        add(QStringLiteral("NM_PRIMA"),
            {c.company, c.employee, c.contract, dt(m_date), text("D"), text("S"),
             code("COD_PRI1"), dt(f.bonusPeriod.from), dt(c.left), f.bonusPeriod.days, f.bonus,
             f.base});
    // The year-end bonus shares the table with the service bonus. The kind and the concept code
    // tell the two rows apart, as the dates and the other keys can be equal.
    if (f.yearEndBonus > 0)
        add(QStringLiteral("NM_PRIMA"),
            {c.company, c.employee, c.contract, dt(m_date), text("D"), c.yearEndKind,
             code("yearEndBonus"), dt(f.yearEndPeriod.from), dt(c.left), f.yearEndPeriod.days,
             f.yearEndBonus, c.salary});
    if (f.vacationAmount > 0) {
        // One row per vacation period, so two outstanding years give separate rows while the
        // concept row in writeSettlementRows() holds the single total.
        for (const Period &p : f.vacationPeriods)
            add(QStringLiteral("NM_VACAC"),
                {c.company, c.employee, c.contract, dt(m_date), dt(p.from), dt(p.to),
                 f.variableNet + c.other, c.salary});
    }
    if (f.vacationBonus > 0)
        add(QStringLiteral("NM_EXVAC"),
            {c.company, c.employee, c.contract, dt(m_date), code("vacationBonus"),
             dt(f.vacationPeriod.from), dt(c.left), f.vacationPeriod.days, f.vacationBase,
             f.vacationBonus});
    if (c.taxBenefit > 0)
        add(QStringLiteral("NM_FOPEV"), {c.company, c.employee, c.contract, dt(m_date),
                                         c.taxBenefit});
}

void Generator::writeAccounts(const ContractProfile &c)
{
    const QString table = QStringLiteral("NM_CUENT");
    // The entity follows from the employee number, so no random draw is used and a second contract
    // of the same person gets the same entities. The result lies between 1 and 5, and the
    // catalogue lists have to contain these codes.
    const int entity = int(qint64(c.employee) % 5) + 1;
    auto account = [&](const char *type, int code, int branch, const QString &number) {
        add(table, {c.company, c.employee, c.contract, text(QLatin1String(type)), code, branch,
                    number});
    };
    const QString id = QString::number(qint64(c.employee));
    if (c.health)
        account("EPS", entity, 0, QStringLiteral("EPS-") + id);
    // Shifted by one so that it differs from the health entity: entity 4 gives 5, and entity 5
    // wraps round to 1.
    if (c.pension)
        account("AFP", (entity % 5) + 1, 0, QStringLiteral("AFP-") + id);
    if (c.savingsAccount)
        account("AFC", 1, 0, QStringLiteral("AFC") + id.right(10));
    const QJsonArray banks = m_catalog.list(QStringLiteral("banks"));
    // A bank code that is not in the catalogue simply yields no bank account. The matching bank
    // must have at least one branch, because the first one is read without a check.
    for (const QJsonValue &v : banks) {
        const QJsonArray bank = v.toArray();
        if (bank[0].toInt() != c.bank)
            continue;
        const int branch = bank[2].toArray().first().toArray()[0].toInt();
        // The number is the bank in three digits, the last nine digits of the employee and a
        // remainder: bank 2 and employee 1000000003 give 002000000003-2. It is 14 characters long,
        // which is why left(14) below keeps it whole.
        const QString number = QStringLiteral("%1%2").arg(c.bank, 3, 10, QLatin1Char('0'))
                                   .arg(id.right(9), 9, QLatin1Char('0')) + QStringLiteral("-")
                               + QString::number(qint64(c.employee) % 7);
        if (c.bankAccounts >= 1)
            account("BAN", c.bank, branch, number);
        // An old account kept at the bank's head office: branch 0 never shows.
        if (c.bankAccounts >= 2)
            account("BAN", c.bank, 0, QStringLiteral("ANT-") + number.left(14));
    }
}

// settle() is called once and its figures are handed to all the writers; calculating them
// separately would risk tables that disagree. Contract, history, accounts and items are written
// for everyone, the rest only for contracts that are being settled.
void Generator::writeContract(const ContractProfile &c)
{
    const SettlementFigures f = settle(c, m_date, m_minimumWage, m_transport);
    add(QStringLiteral("NM_CONTR"), contractRow(c, f));
    writeHistory(c, f);
    writeAccounts(c);
    if (c.items) {
        add(QStringLiteral("BI_ENTPR"), {c.company, c.employee, 1.0, 2.0, dt(c.hired.addDays(3)),
                                         text("AZUL"), text("S"), text("S")});
        add(QStringLiteral("BI_ENTPR"), {c.company, c.employee, 2.0, 1.0, dt(c.hired.addDays(3)),
                                         text("NEGRO"), text("S"), text("S")});
    }
    // Group 2 gets an extra entry of one per cent of the salary, for example 20000 for 2000000,
    // dated the 15th of the settlement month.
    if (c.group == 2)
        add(QStringLiteral("NM_NOVED"), {c.company, c.employee, c.contract, code("COD_CSCG"),
                                         dt(QDate(m_date.year(), m_date.month(), 15)),
                                         pesos(c.salary * 0.01), 1.0});
    // Contracts still active, and those marked \"none\", stop here: they have a contract and
    // history but no settlement rows, bases or records.
    if (f.active || c.concepts == QLatin1String("none"))
        return;
    writeSettlementRows(c, f);
    writeBases(c, f);
    writeRecords(c, f);
}

// Draws the profiles one field after another from the shared generator. The order and number of
// draws are part of the result: adding, removing or moving one changes the contracts that follow
// for the same seed. Several draws sit behind && or ?: and happen only when the first test allows
// them, so reordering a condition has the same effect.
QVector<ContractProfile> Generator::randomContracts(const CompanyProfile &company)
{
    const QJsonArray firstNames = m_catalog.list(QStringLiteral("firstNames"));
    const QJsonArray surnames = m_catalog.list(QStringLiteral("surnames"));
    const double minimum = m_minimumWage;
    QVector<ContractProfile> contracts;
    contracts.reserve(m_options.contractsPerCompany);
    for (int i = 0; i < m_options.contractsPerCompany; ++i) {
        ContractProfile c;
        c.company = company.code;
        c.contract = QStringLiteral("CT-%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        // Now and then the person of the previous contract is taken over, which gives one employee
        // with two contracts. The contract number still differs, and run() takes care that the
        // employee is inserted only once.
        if (!contracts.isEmpty() && m_rng.chance(0.03)) {
            const ContractProfile &previous = contracts.last();
            c.employee = previous.employee;
            c.names = previous.names;
            c.surnames = previous.surnames;
            c.docType = previous.docType;
        } else {
            // Each index owns a block of 7919 numbers, so two new employees of a company cannot
            // collide: index 2 falls between 1000015838 and 1000023756. With at most 100000
            // contracts the number keeps ten digits and is exact in a double.
            c.employee = 1000000000.0 + double(i) * 7919 + double(m_rng.range(0, 7918));
            c.names = m_rng.pick(firstNames).toString();
            c.surnames = (m_rng.pick(surnames).toString() + QLatin1Char(' ')
                          + m_rng.pick(surnames).toString()).left(25);
            c.docType = m_rng.chance(0.03) ? QStringLiteral("E") : QStringLiteral("C");
        }
        const qint64 kind = m_rng.range(1, 100);
        // The limits are cumulative: 1 to 62 gives \"I\", 63 to 82 \"F\", and so on, with \"P\"
        // taking the remainder above 94. The other chains of this form below work the same way.
        c.type = kind <= 62 ? QStringLiteral("I") : kind <= 82 ? QStringLiteral("F")
               : kind <= 88 ? QStringLiteral("S") : kind <= 94 ? QStringLiteral("C")
                            : QStringLiteral("P");
        const qint64 turn = m_rng.range(1, 100);
        // Only \"S\" selects the history since the hire date in writeHistory(). The other forms,
        // null included, count as not set there, but they reach the contract row as they are.
        c.rotTurn = turn <= 12 ? QVariant(QStringLiteral("S"))
                  : turn <= 92 ? QVariant(QStringLiteral("N"))
                  : turn <= 96 ? QVariant(QString(QLatin1String(""))) : QVariant();
        const bool apprentice = c.type == QLatin1String("S");
        if (c.type == QLatin1String("I") && m_rng.chance(0.06))
            c.salaryType = QStringLiteral("I");
        else if (!apprentice && m_rng.chance(0.12))
            c.salaryType = QStringLiteral("V");
        const bool integral = c.salaryType == QLatin1String("I");
        // Drawn before it is known to be needed: apprentices and integral salaries ignore it, but
        // the draw still takes place.
        const qint64 band = m_rng.range(1, 100);
        if (apprentice)
            c.salary = minimum;
        else if (integral)
            c.salary = double(m_rng.range(185, 400)) * 100000;
        else if (band <= 35)
            c.salary = minimum;
        else if (band <= 70)
            c.salary = double(m_rng.range(1430, 2840)) * 1000;
        else if (band <= 75)
            c.salary = 2 * minimum;
        else
            c.salary = double(m_rng.range(285, 1200)) * 10000;
        // The percentage is applied and the result put through pesos() in thousands: 30 per cent
        // of 2500000 becomes 750 and then 750000.
        if (c.salaryType == QLatin1String("V"))
            c.variable = pesos(c.salary * double(m_rng.range(20, 80)) / 100 / 1000) * 1000;
        if (!apprentice && !integral) {
            const qint64 r = m_rng.range(1, 100);
            c.regime = r <= 75 ? QStringLiteral("C") : r <= 83 ? QStringLiteral("O")
                     : r <= 91 ? QStringLiteral("T") : r <= 95 ? QStringLiteral("A")
                               : QStringLiteral("L");
        } else {
            c.regime = QStringLiteral("N");
        }
        const int maxYears = apprentice ? 0 : c.rotTurn.toString() == QLatin1String("S") ? 3
                           : c.type == QLatin1String("F") ? 2 : 15;
        // Hiring lies at least 60 days back and leaving at most 25, so at least 35 days of service
        // remain. The upper limit depends on the contract: with \"S\" it is 3 years, which bounds
        // the number of monthly rows written since the hire date.
        const qint64 back = apprentice ? m_rng.range(90, 180)
                                       : m_rng.range(60, qMax<qint64>(61, maxYears * 365));
        c.hired = m_date.addDays(-back);
        c.left = m_rng.chance(0.03) ? QDate() : m_date.addDays(-m_rng.range(0, 25));
        if (c.left.isValid() && c.left < c.hired)
            c.left = c.hired.addDays(30);
        if (c.type == QLatin1String("F") || apprentice) {
            c.expiry = c.hired.addMonths(apprentice ? 6 : 12).addDays(-1);
            // A fixed term must not end before the person leaves, so it is renewed by whole years.
            // Hired on 2023-03-10 and leaving on 2024-06-05, the first end of 2024-03-09 moves to
            // 2025-03-09.
            while (c.left.isValid() && c.expiry < c.left)
                c.expiry = c.expiry.addYears(1);
        }
        c.group = integral ? 4 : apprentice ? 3 : c.type == QLatin1String("C") ? 5
                                                : int(m_rng.range(1, 2));
        // The index runs up to 9, so the catalogue must list at least ten positions.
        c.position = apprentice ? QStringLiteral("APRSEN")
                   : c.type == QLatin1String("C") ? QStringLiteral("DOCCAT")
                   : m_catalog.list(QStringLiteral("positions"))
                         .at(m_rng.range(0, 9)).toArray()[0].toString();
        c.costCentre = apprentice ? 40 : int(m_rng.range(1, 3)) * 10;
        c.level = int(m_rng.range(1, 4));
        // A contract without a leaving date has nothing to settle and is set to \"none\" before
        // any draw is made. Of those with a date, a small share is also left without settlement
        // rows, and about one in five of the rest goes to NM_PRENO.
        c.concepts = !c.left.isValid() || m_rng.chance(0.03) ? QStringLiteral("none")
                   : m_rng.chance(0.2) ? QStringLiteral("preno") : QStringLiteral("acumu");
        c.finalRecords = m_rng.chance(0.03) ? 0 : m_rng.chance(0.03) ? 2 : 1;
        if (m_rng.chance(0.10))
            c.advance = pesos(c.salary * 0.4);
        c.health = m_rng.chance(0.97);
        c.pension = !apprentice && c.type != QLatin1String("P") && m_rng.chance(0.97);
        c.bank = int(m_rng.range(1, 5));
        c.bankAccounts = m_rng.chance(0.05) ? 0 : m_rng.chance(0.04) ? 2 : 1;
        c.savingsAccount = m_rng.chance(0.05);
        c.yearEndBonus = m_rng.chance(0.10);
        if (c.yearEndBonus && m_rng.chance(0.1))
            c.yearEndKind = QStringLiteral("e");
        c.vacationBonus = m_rng.chance(0.10);
        c.indemnity = !apprentice && m_rng.chance(0.08);
        c.indemnityBonus = c.indemnity && m_rng.chance(0.3);
        c.retirementBonus = m_rng.chance(0.04);
        c.reason = apprentice ? QStringLiteral("FEP") : c.indemnity ? QStringLiteral("DSJ")
                 : c.type == QLatin1String("P") ? QStringLiteral("PEN")
                 : c.type == QLatin1String("F") ? QStringLiteral("TFC")
                 : m_rng.chance(0.8) ? QStringLiteral("REN") : QStringLiteral("MUT");
        // The reason is chosen first and cleared afterwards, so the draws do not depend on whether
        // the person has left. contractRow() turns the cleared text into NULL.
        if (!c.left.isValid())
            c.reason.clear();
        if (m_rng.chance(0.08))
            c.absenceDays = double(m_rng.range(1, 5));
        if (!apprentice && m_rng.chance(0.15)) {
            c.other = double(m_rng.range(5, 40)) * 10000;
            // These two concept codes are literals, unlike those found through code(), so
            // renumbering the concepts in the catalogue does not reach them.
            c.otherCode = m_rng.chance(0.5) ? 131 : 133;
        }
        if (c.variable > 0 && m_rng.chance(0.1))
            c.negativeBase = pesos(c.variable * 0.1);
        if (m_rng.chance(0.10))
            c.taxBenefit = double(m_rng.range(10, 90)) * 10000;
        c.informative = m_rng.chance(0.05);
        if (m_rng.chance(0.12))
            c.loan = double(m_rng.range(5, 50)) * 10000;
        c.vacationYears = m_rng.chance(0.1) ? 2 : 1;
        c.items = m_rng.chance(0.1);
        contracts << c;
    }
    return contracts;
}

// Options and catalogue are checked before the transaction starts, so the early returns leave the
// database untouched. The error text is written only if the caller passed a pointer, and the
// statistics only after a successful commit.
bool Generator::run(QString *error, GeneratorStats *stats)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (dialectOf(m_db) == DbDialect::Unsupported)
        return fail(QStringLiteral("El controlador de base de datos \"%1\" no es compatible: "
                                   "use SQLite o PostgreSQL.").arg(m_db.driverName()));
    if (!m_db.isOpen())
        return fail(QStringLiteral("La conexión a la base de datos no está abierta."));
    // The limits do not apply to the demo, which brings its own companies, contracts and
    // settlement date and ignores those options.
    if (!m_options.demo && (m_options.companies < 1 || m_options.companies > 999))
        return fail(QStringLiteral("El número de empresas debe estar entre 1 y 999."));
    if (!m_options.demo && (m_options.contractsPerCompany < 0
                            || m_options.contractsPerCompany > 100000))
        return fail(QStringLiteral("El número de contratos por empresa debe estar entre 0 y "
                                   "100000."));
    QString reason;
    if (!m_catalog.load(&reason))
        return fail(reason);
    m_minimumWage = m_catalog.number(QStringLiteral("minimumWage"));
    m_transport = m_catalog.number(QStringLiteral("transportAllowance"));

    QVector<CompanyProfile> companies;
    QVector<ContractProfile> demoContracts;
    if (m_options.demo) {
        DemoData demo;
        if (!demo.load(&reason))
            return fail(reason);
        m_date = demo.settlementDate;
        companies = demo.companies;
        demoContracts = demo.contracts;
    } else {
        m_date = m_options.settlementDate;
        if (!m_date.isValid())
            return fail(QStringLiteral("La fecha de liquidación no es válida."));
        static const char *const colours[] = {"#1f5fa8", "#b8412c", "#2e7d32", "#6a1b9a",
                                              "#ef6c00"};
        for (int i = 1; i <= m_options.companies; ++i) {
            CompanyProfile c;
            c.code = i;
            c.initials = QStringLiteral("EMP%1").arg(i, 3, 10, QLatin1Char('0'));
            c.name = QStringLiteral("EMPRESA DE PRUEBAS %1 S.A.S.").arg(i);
            c.nit = QStringLiteral("900.%1.%2-%3").arg(100 + i % 900).arg(200 + (i * 37) % 800)
                        .arg(i % 10);
            // Five colours are used in turn, so company 6 has the same colour as company 1.
            c.colour = QColor(QLatin1String(colours[(i - 1) % 5]));
            companies << c;
        }
    }
    if (!m_db.transaction())
        return fail(QStringLiteral("No se pudo iniciar la transacción: %1")
                        .arg(m_db.lastError().text()));
    writeCommon();
    int contractCount = 0;
    for (const CompanyProfile &company : companies) {
        writeCompany(company);
        // The demo list holds the contracts of all companies and is filtered by code in the loop
        // below. Random contracts are made for one company at a time, which keeps only that
        // company's profiles in memory.
        const QVector<ContractProfile> contracts = m_options.demo ? demoContracts
                                                               : randomContracts(company);
        QSet<double> employees;
        for (const ContractProfile &c : contracts) {
            if (c.company != company.code)
                continue;
            // The set starts empty for each company, because employees are stored per company. It
            // prevents a second BI_EMPLE row when a person has more than one contract.
            if (!employees.contains(c.employee)) {
                employees.insert(c.employee);
                add(QStringLiteral("BI_EMPLE"), {c.company, c.employee, c.names.left(25),
                                                 c.surnames.left(25), c.docType});
            }
            writeContract(c);
            ++contractCount;
            if (!m_ok)
                break;
        }
        if (!m_ok)
            break;
    }
    qint64 rows = 0;
    // Rows may still be waiting in the inserters, so they are flushed before the commit and
    // counted after it has been tried. When something has failed already, the flush is skipped and
    // the loop has no effect on the outcome.
    for (auto &entry : m_inserters) {
        if (m_ok && !entry.second->flush()) {
            m_ok = false;
            m_error = entry.second->errorText();
        }
        rows += entry.second->rowsWritten();
    }
    // The inserters work on this connection, so they are destroyed before the transaction is
    // closed, once their error texts and counts have been read.
    m_inserters.clear();
    if (!m_ok) {
        m_db.rollback();
        return fail(m_error);
    }
    if (!m_db.commit()) {
        // The message is copied first, because the rollback can replace the connection's last
        // error.
        const QString message = m_db.lastError().text();
        m_db.rollback();
        return fail(QStringLiteral("No se pudieron confirmar los datos: %1").arg(message));
    }
    if (stats) {
        stats->companies = int(companies.size());
        stats->contracts = contractCount;
        stats->rows = rows;
    }
    return true;
}

} // namespace

// A new Generator for each call gives it fresh counters, a fresh random sequence and no error left
// over from an earlier run.
bool generate(QSqlDatabase &db, const GeneratorOptions &options, QString *error,
              GeneratorStats *stats)
{
    Generator generator(db, options);
    return generator.run(error, stats);
}

} // namespace vxdb
