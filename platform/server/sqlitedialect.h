#pragma once

#include "sqldialect.h"

#include <QHash>
#include <QSet>

struct sqlite3_stmt;

// SQLite: no CHR(), CONVERT, ISNULL(a, b) or "+" on texts; no parenthesised operand after
// UNION; dates are texts in "yyyy-MM-dd HH:mm:ss" in columns declared DATE/TIMESTAMP.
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

protected:
    void adapt(TSqlTokens &tokens) const override;
    QString mapType(const QString &type) const override;

private:
    // Names of the date columns of the database's tables, upper case.
    const QSet<QString> &dateColumns(sqlite3_stmt *statement);
    QSet<QString> m_dateColumns;
    bool m_dateColumnsKnown = false;
};
