/*
 * Fits statements and answers to SQLite, through the shared token helpers and by calling the
 * sqlite3 library on the handles that Qt's driver gives out. connected() must run for each new
 * connection, as it registers vx_numero there, the function that makes a statement fail on a text
 * that is not a number. adapt() rewrites the syntax before execution. Afterwards describeColumns()
 * settles each column's type from its declaration, else from the values read, else from a table
 * column of the same name. It relies on two caches, one of parsed declarations and one of table
 * columns; reset() empties the second.
 */
#include "sqlitedialect.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

// The type name is compared before the cast, since another driver's handle would be read as the
// wrong pointer. A null answer sends describeColumns() to the driver's record. The statement still
// belongs to the query and must not be finalized by the caller.
sqlite3_stmt *statementOf(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result)
        return nullptr;
    const QVariant handle = result->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

// An SQL NULL gives a null pointer here, which becomes an empty QString.
QString textOf(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)));
}

// Whether a stored text reads as a number. Tried on a copy: the test converts what it looks
// at, and a DISTINCT sum must see the values as they are stored.
bool readsAsNumber(sqlite3_value *value)
{
    // The type test applies numeric affinity: '12.5' turns into a number, while 'abc' and '12a'
    // stay text. If there is no memory for the copy the value passes as a number, so that shortage
    // is not reported as bad data.
    sqlite3_value *copy = sqlite3_value_dup(value);
    if (!copy)
        return true;
    const bool number = sqlite3_value_numeric_type(copy) != SQLITE_TEXT;
    sqlite3_value_free(copy);
    return number;
}

// The first of the tables (blank-separated) that has the column.
QString tableOf(sqlite3 *db, const QString &column, const QString &tables)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info(?1) WHERE upper(name) = ?2",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return QString();
    }
    QString found;
    const QByteArray name = column.toUpper().toUtf8();
    for (const QString &table : tables.split(u' ', Qt::SkipEmptyParts)) {
        const QByteArray t = table.toUtf8();
        // A statement that has been stepped refuses new bindings until it is reset.
        // SQLITE_TRANSIENT makes SQLite take its own copy of the name, which goes out of scope at
        // the end of each turn.
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            found = table.toUpper();
            break;
        }
    }
    sqlite3_finalize(stmt);
    return found;
}

// vx_numero(value, expression) and vx_numero(value, column, tables): the value as it came,
// unless it is a text that does not read as a number; then the statement fails naming the
// text and where it was read: the column and its table, or the expression summed.
void numberOrFail(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // Numbers, NULL and blobs pass without being parsed. A text that does read as a number is
    // handed on unchanged, still as text.
    sqlite3_value *value = argv[0];
    if (sqlite3_value_type(value) != SQLITE_TEXT || readsAsNumber(value)) {
        sqlite3_result_value(context, value);
        return;
    }
    QString text = textOf(value);
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    const QString name = textOf(argv[1]);
    QString where;
    // The number of arguments tells the two forms apart. With a table list the schema is searched,
    // which happens only on the way to a failure, so good values do not pay for it.
    if (argc > 2) {
        const QString table = tableOf(sqlite3_context_db_handle(context), name, textOf(argv[2]));
        where = table.isEmpty() ? QStringLiteral("» de la columna %1 ").arg(name)
                                : QStringLiteral("» de la columna %1 de la tabla %2 ")
                                      .arg(name, table);
    } else {
        where = QStringLiteral("» sumado en %1 ").arg(name);
    }
    // The shared prefix and suffix frame the message so that it can be recognised later. 'abc' in
    // VAL_BASE reads: El valor «abc» de la columna VAL_BASE no es un número, with the table named
    // too when it was found.
    const QByteArray message = (TSqlDialect::notANumberPrefix() + text + where
                                + TSqlDialect::notANumberSuffix())
                                   .toUtf8();
    sqlite3_result_error(context, message.constData(), int(message.size()));
}

// The first match wins, so the order of the tests is part of the rule. TIMESTAMP is a date-time
// through its TIME, BIGINT an Int, and NUMERIC(12,2) a Double through its NUM. An empty or unknown
// declaration counts as text.
QMetaType::Type typeOfDeclaration(const QString &declared)
{
    // SQLite's own affinity rules, with dates recognised first.
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return QMetaType::QDateTime;
    if (d.contains(QLatin1String("INT")))
        return QMetaType::Int;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB"))
        || d.contains(QLatin1String("TEXT")))
        return QMetaType::QString;
    if (d.contains(QLatin1String("BLOB")))
        return QMetaType::QByteArray;
    if (d.contains(QLatin1String("BOOL")))
        return QMetaType::Bool;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA"))
        || d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("NUM"))
        || d.contains(QLatin1String("DEC")) || d.contains(QLatin1String("MONEY")))
        return QMetaType::Double;
    return QMetaType::QString;
}

} // namespace

QVariant TSqliteDialect::parameterValue(const QVariant &value,
                                        QMetaType::Type declaredType) const
{
    // SQLite has no boolean storage class, so true and false bind as 1 and 0. A null Bool goes to
    // the shared code, which keeps it null.
    if (value.isValid() && !value.isNull() && value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return TSqlDialect::parameterValue(value, declaredType);
}

// The same expression that adapt() puts in place of GETDATE(), so both give the local time in the
// same form.
QString TSqliteDialect::currentTimestampSql() const
{
    return QStringLiteral("SELECT datetime('now', 'localtime')");
}

bool TSqliteDialect::lacksSuiteTables(const QString &failure, const QSqlDatabase &db) const
{
    if (!failure.startsWith(QLatin1String("no such table"), Qt::CaseInsensitive))
        return false;
    // The prefix is compared through substr() because LIKE would take the underscore as any
    // character. If the count itself cannot be read the answer is false, and the failure is
    // treated as an ordinary one.
    QSqlQuery q(db);
    // The suite's tables are a module prefix and five letters: GN_EMPRE, NM_CONTR, BI_EMPLE.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                               "AND upper(substr(name, 1, 3)) IN ('GN_', 'NM_', 'BI_')"))
        || !q.next())
        return false;
    return q.value(0).toInt() == 0;
}

// The cache of declarations stays: it depends only on the declared text, not on which database it
// came from.
void TSqliteDialect::reset()
{
    m_tableColumns.clear();
    m_tableColumnsKnown = false;
}

void TSqliteDialect::connected(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return;
    // SQLite registers a function per connection and per number of arguments, so both forms need a
    // call of their own.
    for (const int arguments : {2, 3})
        sqlite3_create_function_v2(connection, "vx_numero", arguments,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, numberOrFail,
                                   nullptr, nullptr, nullptr);
}

void TSqliteDialect::adapt(TSqlTokens &tokens) const
{
    // "UNION ALL ( SELECT ... )": SQLite takes no parentheses around a compound operand.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TSqlToken &t = tokens.at(i);
        if (!t.isWord(u"UNION") && !t.isWord(u"INTERSECT") && !t.isWord(u"EXCEPT"))
            continue;
        // An optional ALL or DISTINCT is stepped over first. Only a parenthesis with SELECT right
        // after it is taken as an operand's, so one that opens anything else keeps its place.
        qsizetype j = nextSolid(tokens, i);
        if (j >= 0 && (tokens.at(j).isWord(u"ALL") || tokens.at(j).isWord(u"DISTINCT")))
            j = nextSolid(tokens, j);
        if (j < 0 || !tokens.at(j).isSymbol(u"("))
            continue;
        const qsizetype first = nextSolid(tokens, j);
        const qsizetype close = matchingClose(tokens, j);
        if (first < 0 || close < 0 || !tokens.at(first).isWord(u"SELECT"))
            continue;
        // The pair becomes blanks instead of being removed, so the list keeps its length and the
        // loop's positions stay good.
        tokens[j] = TSqlToken{TSqlToken::Space, QStringLiteral(" ")};
        tokens[close] = TSqlToken{TSqlToken::Space, QStringLiteral(" ")};
    }
    // CONVERT goes first so that the next two passes see the casts it makes: CONVERT(VARCHAR(10),
    // F) + A ends as CAST(F AS TEXT) || A. Concatenation must come before the mapping of types:
    // dates are mapped to TEXT, and after that the plus in CAST(F AS DATE) + 1 would be taken for
    // a concatenation.
    convertToCast(tokens);
    textConcatenation(tokens);
    mapCastTypes(tokens);
    renameFunction(tokens, u"CHR", QStringLiteral("char"));
    renameFunction(tokens, u"ISNULL", QStringLiteral("COALESCE"));
    renameFunction(tokens, u"NVL", QStringLiteral("COALESCE"));
    renameFunction(tokens, u"LEN", QStringLiteral("LENGTH"));
    replaceNiladic(tokens, u"GETDATE", QStringLiteral("datetime('now', 'localtime')"));
    checkSums(tokens);
}

QString TSqliteDialect::mapType(const QString &type) const
{
    // A cast to a date type would take SQLite's numeric affinity and ruin the date text.
    switch (typeOfDeclaration(type)) {
    case QMetaType::QDateTime:
    case QMetaType::QString:
        return QStringLiteral("TEXT");
    // With REAL, CAST(5 AS DECIMAL) / 2 gives 2.5. SQLite's own numeric cast would keep the
    // integer 5, and the division would give 2.
    case QMetaType::Double:
        return QStringLiteral("REAL");
    case QMetaType::Int:
        return QStringLiteral("INTEGER");
    default:
        return type;
    }
}

// Reads the schema at most once until reset(). The flag is set before the attempt, so a failed
// read is not repeated for every answer. Without a statement the flag stays unset, and a later
// call that has one can still load the map.
const QHash<QString, QMetaType::Type> &TSqliteDialect::tableColumns(sqlite3_stmt *statement)
{
    if (m_tableColumnsKnown || !statement)
        return m_tableColumns;
    m_tableColumnsKnown = true;
    sqlite3 *db = sqlite3_db_handle(statement);
    // Read straight from the connection: a QSqlQuery here would disturb the caller's one.
    static const char sql[] =
        "SELECT upper(c.name), upper(c.type) FROM sqlite_master m, pragma_table_info(m.name) c "
        "WHERE m.type IN ('table', 'view') ORDER BY m.name, c.cid";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
            // Columns without a declared type, such as the computed ones of a view, say nothing
            // about a type and would only block a later column of the same name.
            if (!name || !type || !*type)
                continue;
            const QString key = QString::fromUtf8(name);
            // When several tables share a column name, the first table by name decides; the ORDER
            // BY keeps that choice stable.
            if (!m_tableColumns.contains(key))
                m_tableColumns.insert(key, typeOfDeclaration(QString::fromUtf8(type)));
        }
    }
    sqlite3_finalize(stmt);
    return m_tableColumns;
}

QVector<TProviderColumn> TSqliteDialect::describeColumns(const QSqlQuery &query,
                                                         const QVector<QVector<QVariant>> &rows)
{
    sqlite3_stmt *stmt = statementOf(query);
    QVector<TProviderColumn> columns;
    if (stmt) {
        // Names and tables straight from the statement, as the driver gives them (without
        // double quotes): building the driver's record for every answer costs more.
        columns.resize(sqlite3_column_count(stmt));
        for (int i = 0; i < columns.size(); ++i) {
            if (const void *name = sqlite3_column_name16(stmt, i))
                columns[i].name =
                    QString::fromUtf16(static_cast<const char16_t *>(name)).remove(u'"');
            if (const void *table = sqlite3_column_table_name16(stmt, i))
                columns[i].table =
                    QString::fromUtf16(static_cast<const char16_t *>(table)).remove(u'"');
        }
    } else {
        // Only the names and tables of this answer survive: the loop below resets the size and,
        // having no statement to ask, decides every type from the values.
        columns = TSqlDialect::describeColumns(query, rows);
    }
    static const QRegularExpression sizeForm(QStringLiteral(R"(\(\s*(\d+))"));
    for (int i = 0; i < columns.size(); ++i) {
        TProviderColumn &c = columns[i];
        c.size = 0;
        const char *declared = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
        if (declared && *declared) {
            // Each distinct declaration is parsed once. VARCHAR(30) is kept as text of size 30;
            // for the other types the size stays 0.
            auto known = m_declarations.constFind(QByteArray(declared));
            if (known == m_declarations.cend()) {
                const QString d = QString::fromUtf8(declared);
                TProviderColumn kind;
                kind.type = typeOfDeclaration(d);
                if (kind.type == QMetaType::QString) {
                    const QRegularExpressionMatch m = sizeForm.match(d);
                    if (m.hasMatch())
                        kind.size = m.captured(1).toInt();
                }
                known = m_declarations.insert(QByteArray(declared), kind);
            }
            c.type = known->type;
            c.size = known->size;
            // SQLite stores up to 64 bits whatever the declaration says, so a 3000000000 in these
            // rows widens the column. The check runs on the rows of each answer and the result is
            // kept out of the cache.
            if (c.type == QMetaType::Int) {
                for (const auto &row : rows) {
                    const QVariant &v = row.at(i);
                    if (!v.isNull() && (v.toLongLong() > INT_MAX || v.toLongLong() < INT_MIN)) {
                        c.type = QMetaType::LongLong;
                        break;
                    }
                }
            }
            continue;
        }
        // A computed column: its values decide (MAX(date) answers a date text).
        bool anyValue = false, allInt = true, allNumber = true, allDates = true, anyBlob = false;
        bool wide = false;
        for (const auto &row : rows) {
            const QVariant &v = row.at(i);
            if (v.isNull())
                continue;
            anyValue = true;
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int: {
                const qlonglong n = v.toLongLong();
                wide = wide || n > INT_MAX || n < INT_MIN;
                allDates = false;
                break;
            }
            case QMetaType::Double:
                allInt = false;
                allDates = false;
                break;
            case QMetaType::QByteArray:
                anyBlob = true;
                allInt = allNumber = allDates = false;
                break;
            default:
                allInt = allNumber = false;
                // One text that is not a date makes the whole column text, and the remaining
                // values are then not parsed.
                allDates = allDates && looksLikeDateText(v.toString());
                break;
            }
        }
        // The order of the tests matters, because integers leave allNumber true as well. The
        // values 1 and 2.5 give a Double, 1 and 'x' a text, and a single blob makes the column a
        // byte array.
        if (!anyValue) {
            // Nothing to go by but the name: SUM(VAL_BASE) AS VAL_BASE over no rows takes
            // the type of the table column it is named after.
            c.type = tableColumns(stmt).value(c.name.toUpper(), QMetaType::QString);
        } else if (anyBlob) {
            c.type = QMetaType::QByteArray;
        } else if (allInt) {
            c.type = wide ? QMetaType::LongLong : QMetaType::Int;
        } else if (allNumber) {
            c.type = QMetaType::Double;
        } else if (allDates) {
            c.type = QMetaType::QDateTime;
        } else {
            c.type = QMetaType::QString;
        }
    }
    return columns;
}
