#pragma once

#include "sqldialect.h"

#include <QHash>

struct sqlite3_stmt;

// SQLite: no CHR(), CONVERT, ISNULL(a, b) or "+" on texts; no parenthesised operand after
// UNION; dates are texts in "yyyy-MM-dd HH:mm:ss" in columns declared DATE/TIMESTAMP. Any
// column may hold a text, and SUM, AVG, TOTAL and arithmetic take a text that is no number
// for 0: the values summed, and those computed with inside a sum, go through vx_numero,
// which fails the statement on such a text instead (sqlitesums.cpp).
class TSqliteDialect : public TSqlDialect
{
public:
    QString name() const override { return QStringLiteral("SQLITE"); }
    QVariant parameterValue(const QVariant &value,
                            QMetaType::Type declaredType = QMetaType::UnknownType) const override;
    QString currentTimestampSql() const override;
    // Types come from the declared column types; computed columns are typed by their values,
    // date texts included.
    QVector<TProviderColumn> describeColumns(const QSqlQuery &query,
                                             const QVector<QVector<QVariant>> &rows) override;
    void reset() override;
    // Adds vx_numero, which the sums are rewritten to read their values through.
    void connected(const QSqlDatabase &db) override;
    // Each statement outside a transaction takes and lets go the file's lock.
    bool batchesReads() const override { return true; }
    // A file Qt opened anyway: empty (0 bytes) or another program's database.
    bool lacksSuiteTables(const QString &failure, const QSqlDatabase &db) const override;

protected:
    void adapt(TSqlTokens &tokens) const override;
    // Reads every value summed, or computed with inside a sum, through vx_numero; a result
    // column without a name of its own keeps the one SQLite would give it.
    static void checkSums(TSqlTokens &tokens);
    QString mapType(const QString &type) const override;

private:
    // The declared type of each column name of the database's tables (upper case; the first
    // table wins when two disagree).
    const QHash<QString, QMetaType::Type> &tableColumns(sqlite3_stmt *statement);
    QHash<QString, QMetaType::Type> m_tableColumns;
    QHash<QByteArray, TProviderColumn> m_declarations;   // type and size of each declaration
    bool m_tableColumnsKnown = false;
};
