#pragma once

#include "sqldialect.h"

#include <QHash>

// PostgreSQL: no CONVERT, ISNULL(a, b), CHAR(n) as a function or "+" on texts; none of the
// host's own type names NVARCHAR(MAX), NUMBER, VARCHAR2 or DATETIME. Its ORDER BY puts NULL
// last and sorts texts by the server's locale; the statements sort as SQLite does.
class TPgSqlDialect : public TSqlDialect
{
public:
    QString name() const override { return QStringLiteral("PGSQL"); }
    QString currentTimestampSql() const override;
    void reset() override;
    // The catalogue of this connection tells which sort keys are texts.
    void connected(const QSqlDatabase &db) override;

protected:
    void adapt(TSqlTokens &tokens) const override;
    QString mapType(const QString &type) const override;

private:
    struct TSelectItem;
    // Every ORDER BY sorts as SQLite's does, whatever the server's locale: NULL before every
    // value (after them when descending) and a text column by its bytes (COLLATE "C").
    void sortAsSqlite(TSqlTokens &tokens) const;
    // One ORDER BY clause, at the token ORDER. A compound or DISTINCT select whose texts get
    // a collation is wrapped in a derived table (PostgreSQL sorts those by output columns
    // only): answers how many tokens went in before the clause, at wrappedAt.
    qsizetype sortClause(TSqlTokens &tokens, qsizetype order, qsizetype &wrappedAt) const;
    QVector<TSelectItem> selectList(const TSqlTokens &tokens, qsizetype select) const;
    // A sort key (its solid tokens s, the first count of them) that sorts texts: a text
    // column, a text function or cast around the whole key, texts joined with ||.
    bool sortsAsText(const TSqlTokens &tokens, const QVector<qsizetype> &s,
                     qsizetype count) const;
    // A column that holds texts in every table of the database that has one of that name.
    bool isTextColumn(const QString &column) const;

    QString m_connectionName;
    mutable QHash<QString, bool> m_textColumns; // upper-case column name -> text everywhere
    mutable bool m_catalogueRead = false;
};
