/*
 * Runs SQL directly on a database connection, for plain commands and for an in-memory dataset.
 * Both paths first reduce the text to the sections meant for the connection's driver. SQuery then
 * rewrites named parameters as positional markers, binds their values in the same order and
 * executes; InternalOpen reads the result to its end before handing the records over. Database
 * errors surface as EDatabaseError.
 */
#include "sdatabase.h"

#include "exceptions.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

// Keeps the text outside sections and inside those naming the driver, and removes the markers
// themselves. For driver A, "x{IF B}y{FI}z" gives "xz". An empty driver name matches no section,
// so all of them are dropped.
QString resolveDialectSections(const QString &sql, const QString &driverName)
{
    static const QRegularExpression marker(QStringLiteral("\\{\\s*(IF\\s+([A-Za-z0-9_]+)|FI)\\s*\\}"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out;
    int pos = 0;
    int depth = 0;          // open sections
    int skipping = 0;       // depth at which text is being dropped, 0 = keeping
    auto it = marker.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        if (skipping == 0)
            out += sql.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        if (!m.captured(2).isEmpty()) {
            ++depth;
            // Only the outermost unwanted section is recorded. Sections nested in it are counted
            // but cannot switch the text back on, even when they name the driver.
            if (skipping == 0 && m.captured(2).compare(driverName, Qt::CaseInsensitive) != 0)
                skipping = depth;
        } else if (depth > 0) {
            // Text resumes only at the FI that closes the section which stopped it. An FI with no
            // open section is just removed.
            if (skipping == depth)
                skipping = 0;
            --depth;
        }
    }
    // A section left open to the end loses the remaining text if it was being dropped.
    if (skipping == 0)
        out += sql.mid(pos);
    return out;
}

SDatabase::SDatabase() = default;
SDatabase::~SDatabase() = default;

void SDatabase::Execute(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(resolveDialectSections(sql, DriverName)))
        throw EDatabaseError(q.lastError().text());
}

SQuery::SQuery(QObject *owner) : TDataSet(owner) {}

void SQuery::setSQL(const QStringList &lines)
{
    Close();
    m_sql = lines;
    // Parsed before the sections are resolved, so parameters named only in another driver's
    // section are listed too; preparedText binds just those left in the resolved text.
    m_params.ParseSQL(m_sql.join(QLatin1Char('\n')));
}

QString SQuery::preparedText(QVariantList &values) const
{
    // Every ":NAME" occurrence becomes a positional marker bound with its parameter's value.
    const QString sql = resolveDialectSections(m_sql.join(QLatin1Char('\n')),
                                               Connection ? Connection->DriverName : QString());
    QString out;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            // A doubled quote is stepped over as a pair, so 'a''b' ends at its last quote. The
            // literal is copied whole, and a colon inside it stays text.
            while (j < n && !(sql[j] == QLatin1Char('\'') && !(j + 1 < n && sql[j + 1] == QLatin1Char('\''))))
                j += sql[j] == QLatin1Char('\'') ? 2 : 1;
            out += sql.mid(i, j - i + 1);
            i = j;
            continue;
        }
        // Neither colon of a "::" cast qualifies: the first is not followed by a name, the second
        // has a colon before it.
        if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))
            && !(i > 0 && (sql[i - 1] == QLatin1Char(':') || sql[i - 1].isLetterOrNumber()))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            const TParam &p = m_params.ParamByName(sql.mid(i + 1, j - i - 1));
            // One value is added per occurrence, in step with the markers: ":A + :A" becomes "? +
            // ?" with two values.
            values << (p.Value().isEmptyOrNull() ? QVariant(QMetaType(QMetaType::QString)) : p.Value().toQVariant());
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

QSqlQuery SQuery::run(bool forwardOnly)
{
    if (!Connection)
        throw EDatabaseError(QStringLiteral("%1: no tiene conexión").arg(Name()));
    QVariantList values;
    QSqlQuery q(Connection->connection());
    // The direction is set before the query executes, since Qt needs it by then to choose how
    // results are fetched.
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(preparedText(values)))
        throw EDatabaseError(q.lastError().text());
    // preparedText has filled the values in marker order, so the index is also the marker's
    // position.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text());
    return q;
}

void SQuery::ExecSQL() { run(false); }

void SQuery::InternalOpen()
{
    // Forward only is enough, as the rows are read once from first to last and then browsed from
    // memory.
    QSqlQuery q = run(true);
    const QSqlRecord rec = q.record();
    if (!hasPersistentFields()) {
        FieldDefs().clear();
        for (int c = 0; c < rec.count(); ++c) {
            const int t = rec.field(c).metaType().id();
            // Plain dates also become ftDateTime, and types not listed here, such as Bool, become
            // ftString.
            const TFieldType ft = t == QMetaType::Int ? ftInteger
                                  : t == QMetaType::LongLong ? ftLargeint
                                  : t == QMetaType::Double ? ftFloat
                                  : t == QMetaType::QDateTime || t == QMetaType::QDate ? ftDateTime
                                  : ftString;
            FieldDefs().push_back({rec.fieldName(c), ft, 0, false});
        }
        createFieldsFromDefs();
    }
    const QStringList names = dataFieldNames();
    QVector<int> columnOf(names.size(), -1);
    for (int s = 0; s < names.size(); ++s) {
        // QSqlRecord::indexOf ignores letter case and gives -1 for a missing name, which stops the
        // opening before any row is read.
        columnOf[s] = rec.indexOf(names[s]);
        if (columnOf[s] < 0)
            throw EDatabaseError(QStringLiteral("%1: Campo '%2' no encontrado").arg(Name(), names[s]));
    }
    std::vector<QVector<Variant>> records;
    while (q.next()) {
        QVector<Variant> r(names.size());
        for (int s = 0; s < names.size(); ++s)
            r[s] = FieldByName(names[s]).coerce(Variant::fromQVariant(q.value(columnOf[s])));
        records.push_back(std::move(r));
    }
    // A step that fails ends the loop as the last row does: the rows before it are no answer.
    if (q.lastError().type() != QSqlError::NoError)
        throw EDatabaseError(q.lastError().text());
    setRecords(std::move(records));
}
