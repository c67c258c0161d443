/*
 * Gathers rows in one flat list of values and writes them as multi-row INSERT statements. A full
 * batch goes out from add() through a statement prepared once and reused, while flush() prepares a
 * shorter one for the remainder. Callers must finish with flush(), since nothing else sends an
 * incomplete batch.
 */
#include "batchinserter.h"

#include <QSqlError>

namespace vxdb {

namespace {
// Well under SQLite's limit of bound values per statement.
constexpr int kValuesPerStatement = 2000;
}

BatchInserter::BatchInserter(const QSqlDatabase &db, const QString &table,
                             const QStringList &columns)
    : m_db(db), m_table(table), m_columns(columns), m_full(db)
{
    // With 30 columns this gives 66 rows, or 1980 values. The inner qMax avoids a division by zero
    // for an empty column list, the outer one keeps at least one row per batch.
    m_rowsPerBatch = qMax(1, kValuesPerStatement / qMax(1, int(columns.size())));
    m_pending.reserve(m_rowsPerBatch * columns.size());
}

// Two columns a and b and two rows give "INSERT INTO t (a,b) VALUES (?,?),(?,?)".
QString BatchInserter::insertText(int rows) const
{
    QString tuple = QStringLiteral("(");
    for (int i = 0; i < m_columns.size(); ++i)
        tuple += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    tuple += QLatin1Char(')');
    QString text = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                       .arg(m_table, m_columns.join(QLatin1Char(',')));
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            text += QLatin1Char(',');
        text += tuple;
    }
    return text;
}

bool BatchInserter::add(const QVector<QVariant> &row)
{
    if (row.size() != m_columns.size()) {
        m_error = QStringLiteral("Fila de %1 con %2 valores para %3 columnas.")
                      .arg(m_table).arg(row.size()).arg(m_columns.size());
        return false;
    }
    m_pending += row;
    if (m_pending.size() < m_rowsPerBatch * m_columns.size())
        return true;
    // Prepared at the first full batch, so a table with few rows never pays for it.
    if (!m_fullPrepared) {
        if (!m_full.prepare(insertText(m_rowsPerBatch))) {
            m_error = QStringLiteral("Error al preparar la inserción en %1: %2")
                          .arg(m_table, m_full.lastError().text());
            return false;
        }
        m_fullPrepared = true;
    }
    return send(m_full, m_rowsPerBatch);
}

bool BatchInserter::flush()
{
    if (m_pending.isEmpty())
        return true;
    // The division is exact because add() refuses rows of the wrong length.
    const int rows = int(m_pending.size() / m_columns.size());
    QSqlQuery tail(m_db);
    if (!tail.prepare(insertText(rows))) {
        m_error = QStringLiteral("Error al preparar la inserción en %1: %2")
                      .arg(m_table, tail.lastError().text());
        return false;
    }
    return send(tail, rows);
}

// Values are bound by position, row after row, just as add() queued them. The queue is emptied and
// the count raised only once the statement has succeeded.
bool BatchInserter::send(QSqlQuery &query, int rows)
{
    for (int i = 0; i < m_pending.size(); ++i)
        query.bindValue(i, m_pending.at(i));
    if (!query.exec()) {
        m_error = QStringLiteral("Error al insertar en %1: %2")
                      .arg(m_table, query.lastError().text());
        return false;
    }
    m_written += rows;
    m_pending.clear();
    return true;
}

} // namespace vxdb
