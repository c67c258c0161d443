#pragma once

#include "appserver.h"
#include "sqltoken.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <memory>

class QSqlQuery;

// A statement ready for Qt SQL: what the backend cannot run as sent is rewritten, and every
// ":NAME" token is a positional "?" marker.
struct TPreparedSql
{
    QString text;
    QStringList markers; // the upper-case parameter name of each "?", in order
    bool readOnly = false; // a SELECT (or WITH ... SELECT) that writes nothing
    bool repeatable = false; // a read that answers the same over the same data: no clock,
                             // random or row-count function
    QStringList distinctNames() const;
};

// What one database backend does differently from the others. The statements arrive in the
// host's dialect ("MSSQL", "ORACLE", "SYBASE"); each backend rewrites only the constructs it
// cannot run as sent. Everything else is shared here.
class TSqlDialect
{
public:
    virtual ~TSqlDialect() = default;

    // The dialect class for a Qt SQL driver ("QSQLITE", "QPSQL", "QODBC").
    static std::unique_ptr<TSqlDialect> create(const QString &qtDriver);

    virtual QString name() const = 0; // "SQLITE", "PGSQL", "ODBC"

    // Resolves the "{IF <dialect>}" ... "{FI}" sections for the host's dialect, rewrites what
    // this backend needs and turns the parameters into markers. Raises EServerError for an
    // empty text or a text holding more than one statement.
    TPreparedSql prepare(const QString &sql, const QString &hostDialect) const;

    // The value to bind for a parameter. Dates bind as "yyyy-MM-dd HH:mm:ss" text, the form the
    // dates are stored and compared in; an unassigned value binds as NULL.
    virtual QVariant parameterValue(const QVariant &value,
                                    QMetaType::Type declaredType = QMetaType::UnknownType) const;

    // A statement answering the server's current local date and time in one column.
    virtual QString currentTimestampSql() const = 0;

    // The columns of an executed query; rows hold the values as the driver gave them.
    virtual QVector<TProviderColumn> describeColumns(const QSqlQuery &query,
                                                     const QVector<QVector<QVariant>> &rows);

    // Forgets what was learnt about the database (after a reconnection).
    virtual void reset() {}
    // Readies a new connection for the statements as this dialect rewrites them.
    virtual void connected(const QSqlDatabase &) {}

    // The start of the message of a stored text that does not read as the number a statement
    // computes with (SQLite's sums); the server answers it as a value that does not read.
    static QString notANumberPrefix() { return QStringLiteral("El valor «"); }
    static QString notANumberSuffix() { return QStringLiteral("no es un número."); }

    // Whether many reads gain from sharing one transaction (the server's read batches).
    virtual bool batchesReads() const { return false; }

    // Whether a statement's failure says that a table is missing and the database holds no
    // table of the suite at all (GN_, NM_, BI_...): it is not the suite's database. Asked
    // only once a statement failed.
    virtual bool lacksSuiteTables(const QString &, const QSqlDatabase &) const
    {
        return false;
    }

    // A driver value as a value of the column's type; NULL as a null QVariant of that type.
    static QVariant convertValue(const QVariant &raw, QMetaType::Type type);
    // Reads the stored date texts ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", ISO with "T").
    // Dates travel as wall-clock values in UTC QDateTimes: the texts carry no zone,
    // and local time would consult the zone files for every value and shift or refuse the
    // times that a daylight-saving change skips.
    static QDateTime parseDateText(const QString &text);
    static bool looksLikeDateText(const QString &text);
    static QString dateText(const QDateTime &value);

    static QString resolveSections(const QString &sql, const QString &hostDialect);

protected:
    virtual void adapt(TSqlTokens &tokens) const;

    // Rewrite helpers shared by the backends.
    static qsizetype nextSolid(const TSqlTokens &tokens, qsizetype from);
    static qsizetype prevSolid(const TSqlTokens &tokens, qsizetype from);
    static qsizetype matchingClose(const TSqlTokens &tokens, qsizetype open);
    static qsizetype matchingOpen(const TSqlTokens &tokens, qsizetype close);
    static bool isCall(const TSqlTokens &tokens, qsizetype word);
    // A call that answers a text: a text function, or a CAST to a text type.
    static bool isTextCall(const TSqlTokens &tokens, qsizetype word);
    // Renames every call of a function (a word followed by "(").
    static void renameFunction(TSqlTokens &tokens, QStringView from, const QString &to);
    // Replaces "NAME()" calls without arguments by an expression.
    static void replaceNiladic(TSqlTokens &tokens, QStringView from, const QString &to);
    // CONVERT(type, expression[, style]) becomes CAST(expression AS type).
    static void convertToCast(TSqlTokens &tokens);
    // The type of every CAST(... AS type) passes through mapType().
    void mapCastTypes(TSqlTokens &tokens) const;
    virtual QString mapType(const QString &type) const { return type; }
    // "+" between text operands becomes "||".
    static void textConcatenation(TSqlTokens &tokens);
    static QString castTypeOf(const TSqlTokens &tokens, qsizetype castWord);
    static void splice(TSqlTokens &tokens, qsizetype from, qsizetype to, const QString &text);
};
