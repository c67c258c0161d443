#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace vxdb {

// Inserts rows into one table through prepared multi-row INSERT statements: many rows per
// round trip keep large databases fast on both SQLite and PostgreSQL.
class BatchInserter
{
public:
    BatchInserter(const QSqlDatabase &db, const QString &table, const QStringList &columns);

    // Queues one row (one value per column, in order); sends a batch when it is full.
    bool add(const QVector<QVariant> &row);
    // Sends the rows still queued.
    bool flush();

    QString table() const { return m_table; }
    qint64 rowsWritten() const { return m_written; }
    QString errorText() const { return m_error; }

private:
    QString insertText(int rows) const;
    bool send(QSqlQuery &query, int rows);

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerBatch = 1;
    QVector<QVariant> m_pending;
    QSqlQuery m_full;
    bool m_fullPrepared = false;
    qint64 m_written = 0;
    QString m_error;
};

} // namespace vxdb
