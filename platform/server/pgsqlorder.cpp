// PostgreSQL's ORDER BY made to sort as SQLite's: the same data give the same rows in the same
// order on both backends, whatever locale the server was installed with.
#include "pgsqldialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QString kBytes = QStringLiteral(" COLLATE \"C\"");
const QString kWrapped = QStringLiteral("vx_orden");

// Where a select list or an ORDER BY list ends at its own level.
bool endsList(const TSqlToken &t)
{
    return t.isSymbol(u";")
           || t.isAnyWord({u"FROM", u"WHERE", u"GROUP", u"HAVING", u"WINDOW", u"ORDER",
                            u"UNION", u"INTERSECT", u"EXCEPT", u"LIMIT", u"OFFSET", u"FETCH",
                            u"FOR", u"INTO", u"ROWS", u"RANGE", u"GROUPS"});
}

bool isName(const TSqlToken &t)
{
    return t.kind == TSqlToken::Word || t.kind == TSqlToken::QuotedName;
}

QString nameKey(const TSqlToken &t)
{
    return t.unquoted().toUpper();
}

// The solid (not blank) tokens of [from, to).
QVector<qsizetype> solids(const TSqlTokens &tokens, qsizetype from, qsizetype to)
{
    QVector<qsizetype> s;
    for (qsizetype i = from; i < to; ++i)
        if (!tokens.at(i).isBlank())
            s.append(i);
    return s;
}

// The column a plain reference names ("COL", "A.COL", "S.A.COL"), upper case; empty for
// anything else.
QString columnOf(const TSqlTokens &tokens, const QVector<qsizetype> &s, qsizetype count)
{
    if (count < 1 || count % 2 == 0)
        return {};
    for (qsizetype k = 0; k < count; ++k) {
        const TSqlToken &t = tokens.at(s.at(k));
        if (k % 2 == 0 ? !isName(t) : !t.isSymbol(u"."))
            return {};
    }
    return nameKey(tokens.at(s.at(count - 1)));
}

QString textOf(const TSqlTokens &tokens, qsizetype from, qsizetype to)
{
    return joinSql(tokens.mid(from, to - from)).trimmed();
}

} // namespace

struct TPgSqlDialect::TSelectItem
{
    QString expression; // its text, the alias left out
    QString name;       // the name it answers under, upper case; empty when it has none
    QString nameText;   // that name as written
    bool text = false;  // a text column, or a text computed
};

void TPgSqlDialect::reset()
{
    m_textColumns.clear();
    m_catalogueRead = false;
}

void TPgSqlDialect::connected(const QSqlDatabase &db)
{
    // By name: a handle kept here would outlive the connection the server removes.
    m_connectionName = db.connectionName();
    reset();
}

bool TPgSqlDialect::sortsAsText(const TSqlTokens &tokens, const QVector<qsizetype> &s,
                                qsizetype count) const
{
    const QString column = columnOf(tokens, s, count);
    if (!column.isEmpty())
        return isTextColumn(column);
    if (count < 1)
        return false;
    // A text function or cast around the whole key, or texts joined with ||.
    if (isTextCall(tokens, s.first())
        && matchingClose(tokens, nextSolid(tokens, s.first())) == s.at(count - 1))
        return true;
    int depth = 0;
    for (qsizetype k = 0; k < count; ++k) {
        const TSqlToken &t = tokens.at(s.at(k));
        if (t.isSymbol(u"("))
            ++depth;
        else if (t.isSymbol(u")"))
            --depth;
        else if (depth == 0 && t.isSymbol(u"||"))
            return true;
    }
    return false;
}

bool TPgSqlDialect::isTextColumn(const QString &column) const
{
    if (!m_catalogueRead) {
        m_catalogueRead = true;
        m_textColumns.clear();
        const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral(
                    "SELECT upper(column_name), min(CASE WHEN data_type IN ('text', "
                    "'character varying', 'character') THEN 1 ELSE 0 END) "
                    "FROM information_schema.columns "
                    "WHERE table_schema = ANY (current_schemas(false)) GROUP BY 1"))) {
                while (q.next())
                    m_textColumns.insert(q.value(0).toString(), q.value(1).toInt() == 1);
            }
        }
    }
    return m_textColumns.value(column, false);
}

void TPgSqlDialect::sortAsSqlite(TSqlTokens &tokens) const
{
    const qsizetype first = nextSolid(tokens, -1);
    // A new table or column makes the catalogue read again.
    if (first >= 0 && tokens.at(first).isAnyWord({u"CREATE", u"ALTER", u"DROP"}))
        m_catalogueRead = false;
    QVector<qsizetype> orders;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens.at(i).isWord(u"ORDER"))
            continue;
        const qsizetype by = nextSolid(tokens, i);
        if (by >= 0 && tokens.at(by).isWord(u"BY"))
            orders.append(i);
    }
    // From the last: a wrap goes in before its clause and moves the clauses inside it.
    for (qsizetype k = orders.size() - 1; k >= 0; --k) {
        qsizetype at = -1;
        const qsizetype added = sortClause(tokens, orders.at(k), at);
        for (qsizetype j = 0; j < k; ++j)
            if (added > 0 && orders.at(j) >= at)
                orders[j] += added;
    }
}

QVector<TPgSqlDialect::TSelectItem> TPgSqlDialect::selectList(const TSqlTokens &tokens,
                                                              qsizetype select) const
{
    QVector<TSelectItem> items;
    qsizetype i = nextSolid(tokens, select);
    if (i >= 0 && tokens.at(i).isWord(u"DISTINCT")) {
        i = nextSolid(tokens, i);
        if (i >= 0 && tokens.at(i).isWord(u"ON")) {
            const qsizetype open = nextSolid(tokens, i);
            const qsizetype close = open < 0 ? -1 : matchingClose(tokens, open);
            i = close < 0 ? -1 : nextSolid(tokens, close);
        }
    } else if (i >= 0 && tokens.at(i).isWord(u"ALL")) {
        i = nextSolid(tokens, i);
    }
    if (i < 0)
        return items;
    QVector<std::pair<qsizetype, qsizetype>> ranges;
    int depth = 0;
    qsizetype from = i;
    qsizetype k = i;
    for (; k < tokens.size(); ++k) {
        const TSqlToken &t = tokens.at(k);
        if (t.isSymbol(u"(")) {
            ++depth;
        } else if (t.isSymbol(u")")) {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0 && endsList(t)) {
            break;
        } else if (depth == 0 && t.isSymbol(u",")) {
            ranges.append({from, k});
            from = k + 1;
        }
    }
    ranges.append({from, k});
    for (const auto &[a, b] : ranges) {
        const QVector<qsizetype> s = solids(tokens, a, b);
        TSelectItem item;
        qsizetype count = s.size();
        const qsizetype n = s.size();
        // "expression AS name" or "expression name"
        if (n >= 3 && tokens.at(s.at(n - 2)).isWord(u"AS") && isName(tokens.at(s.at(n - 1)))) {
            count = n - 2;
        } else if (n >= 2 && isName(tokens.at(s.at(n - 1)))
                   && !tokens.at(s.at(n - 1)).isWord(u"END")
                   && (isName(tokens.at(s.at(n - 2))) || tokens.at(s.at(n - 2)).isSymbol(u")")
                       || tokens.at(s.at(n - 2)).kind == TSqlToken::Number
                       || tokens.at(s.at(n - 2)).kind == TSqlToken::String)) {
            count = n - 1;
        }
        if (count > 0) {
            item.expression = textOf(tokens, s.first(), s.at(count - 1) + 1);
            item.text = sortsAsText(tokens, s, count);
        }
        if (count < n || !columnOf(tokens, s, count).isEmpty()) {
            item.nameText = tokens.at(s.last()).text;
            item.name = nameKey(tokens.at(s.last()));
        }
        items.append(item);
    }
    return items;
}

qsizetype TPgSqlDialect::sortClause(TSqlTokens &tokens, qsizetype order,
                                    qsizetype &wrappedAt) const
{
    const qsizetype by = nextSolid(tokens, order);
    // The level of the clause: inside the nearest parenthesis that holds it, or the statement.
    qsizetype open = -1;
    int depth = 0;
    for (qsizetype i = order - 1; i >= 0 && open < 0; --i) {
        if (tokens.at(i).isSymbol(u")"))
            ++depth;
        else if (tokens.at(i).isSymbol(u"(") && depth == 0)
            open = i;
        else if (tokens.at(i).isSymbol(u"("))
            --depth;
    }
    const qsizetype levelStart = open + 1;
    qsizetype levelEnd = open < 0 ? tokens.size() : matchingClose(tokens, open);
    if (levelEnd < 0)
        levelEnd = tokens.size();

    QVector<std::pair<qsizetype, qsizetype>> ranges;
    depth = 0;
    qsizetype from = by + 1;
    qsizetype end = levelEnd;
    for (qsizetype i = by + 1; i < levelEnd; ++i) {
        const TSqlToken &t = tokens.at(i);
        if (t.isSymbol(u"(")) {
            ++depth;
        } else if (t.isSymbol(u")")) {
            --depth;
        } else if (depth == 0 && t.isSymbol(u",")) {
            ranges.append({from, i});
            from = i + 1;
        } else if (depth == 0 && endsList(t)) {
            end = i;
            break;
        }
    }
    ranges.append({from, end});

    // A query (its sort keys may name its select list), or the inside of OVER (...) or of an
    // aggregate call; other statements (INSERT ... SELECT) only get the NULL order.
    const qsizetype first = nextSolid(tokens, levelStart - 1);
    const bool query = first >= 0 && first < order
                       && (tokens.at(first).isAnyWord({u"SELECT", u"WITH", u"VALUES"})
                           || tokens.at(first).isSymbol(u"("));
    qsizetype select = -1;
    bool compound = false;
    if (query) {
        qsizetype k = first;
        while (k >= 0 && k < order && tokens.at(k).isSymbol(u"("))
            k = nextSolid(tokens, k);
        // The first branch's SELECT: past a WITH and its parenthesised queries.
        int d = 0;
        for (; k >= 0 && k < order && d >= 0; ++k) {
            if (tokens.at(k).isSymbol(u"("))
                ++d;
            else if (tokens.at(k).isSymbol(u")"))
                --d;
            else if (d == 0 && tokens.at(k).isWord(u"SELECT")) {
                select = k;
                break;
            }
        }
        d = 0;
        for (qsizetype i = levelStart; i < order; ++i) {
            if (tokens.at(i).isSymbol(u"("))
                ++d;
            else if (tokens.at(i).isSymbol(u")"))
                --d;
            else if (d == 0 && tokens.at(i).isAnyWord({u"UNION", u"INTERSECT", u"EXCEPT"}))
                compound = true;
        }
    }
    const QVector<TSelectItem> list =
        select >= 0 ? selectList(tokens, select) : QVector<TSelectItem>();
    const qsizetype distinct = select >= 0 ? nextSolid(tokens, select) : -1;
    const bool isDistinct = distinct >= 0 && tokens.at(distinct).isWord(u"DISTINCT");
    const qsizetype on = isDistinct ? nextSolid(tokens, distinct) : -1;
    // DISTINCT ON takes the first row of each group in the clause's order: it stays as is.
    const bool collations = (query || open >= 0) && !(on >= 0 && tokens.at(on).isWord(u"ON"));
    // Such a select sorts by its output columns only: a collated key needs a derived table.
    const bool byOutput = compound || isDistinct;
    auto itemNamed = [&list](const QString &name) {
        qsizetype found = -1;
        for (qsizetype k = 0; k < list.size(); ++k) {
            if (list.at(k).name != name)
                continue;
            if (found >= 0)
                return qsizetype(-2);   // two outputs of that name
            found = k;
        }
        return found;
    };

    struct TKey
    {
        qsizetype from = 0, to = 0;   // the expression's tokens
        QString expression;           // its text as it is to be sent
        bool bytes = false;           // gets COLLATE "C"
        QString nulls;
        qsizetype output = -1;        // the select item it is, for a derived table
    };
    QVector<TKey> keys;
    bool wrapOk = byOutput && !list.isEmpty();
    bool wrapNeeded = false;
    for (const auto &[a, b] : ranges) {
        const QVector<qsizetype> s = solids(tokens, a, b);
        TKey key;
        qsizetype n = s.size();
        if (n == 0) {
            wrapOk = false;
            keys.append(key);
            continue;
        }
        const bool hasNulls = n >= 3 && tokens.at(s.at(n - 2)).isWord(u"NULLS");
        if (hasNulls)
            n -= 2;
        bool descending = false;
        if (n >= 2 && tokens.at(s.at(n - 1)).isAnyWord({u"ASC", u"DESC"})) {
            descending = tokens.at(s.at(n - 1)).isWord(u"DESC");
            --n;
        }
        bool sortOperator = false;
        for (qsizetype k = 0; k < n; ++k)
            sortOperator = sortOperator || tokens.at(s.at(k)).isWord(u"USING");
        const bool hasCollation = n >= 3 && tokens.at(s.at(n - 2)).isWord(u"COLLATE");
        if (hasCollation)
            n -= 2;
        key.from = s.first();
        key.to = s.at(n - 1) + 1;
        key.expression = textOf(tokens, key.from, key.to);
        if (!hasNulls && !sortOperator)
            key.nulls = QStringLiteral(" NULLS ")
                        + (descending ? QStringLiteral("LAST") : QStringLiteral("FIRST"));

        bool isPosition = false;
        const qsizetype position =
            n == 1 && tokens.at(s.first()).kind == TSqlToken::Number
                ? tokens.at(s.first()).text.toLongLong(&isPosition) : 0;
        const QString column = columnOf(tokens, s, n);
        qsizetype item = -1;
        if (isPosition)
            item = position >= 1 && position <= list.size() ? position - 1 : -1;
        else if (n == 1 && !column.isEmpty())
            item = itemNamed(column);
        if (item == -1 && n > 1) {
            for (qsizetype k = 0; k < list.size() && item < 0; ++k)
                if (list.at(k).expression.simplified().compare(key.expression.simplified(),
                                                               Qt::CaseInsensitive) == 0)
                    item = k;
        }
        if (sortOperator || hasCollation || !collations) {
            if (byOutput)
                wrapOk = false;
            keys.append(key);
            continue;
        }
        if (byOutput) {
            if (item < 0 || list.at(item).name.isEmpty() || itemNamed(list.at(item).name) < 0) {
                wrapOk = false;
            } else {
                key.output = item;
                key.bytes = list.at(item).text;
                wrapNeeded = wrapNeeded || key.bytes;
            }
        } else if (item >= 0 && (isPosition || n == 1)) {
            // A select item by its place or its name: sorted by its own expression, which a
            // collation may follow (an output name inside an expression would be no name).
            if (list.at(item).text) {
                key.expression = list.at(item).expression;
                key.bytes = true;
            }
        } else if (item != -2 && !isPosition) {
            key.bytes = sortsAsText(tokens, s, n);
        }
        keys.append(key);
    }
    const bool wrap = wrapOk && wrapNeeded;
    // A collation binds to the last operand: an expression of several goes in parentheses.
    auto collated = [](const QString &expression) {
        const TSqlTokens t = tokenizeSql(expression);
        const QVector<qsizetype> s = solids(t, 0, t.size());
        const bool single = s.size() == 1 || !columnOf(t, s, s.size()).isEmpty()
                            || (isCall(t, s.first())
                                && matchingClose(t, nextSolid(t, s.first())) == s.last());
        return (single ? expression : u'(' + expression + u')') + kBytes;
    };

    for (qsizetype k = keys.size() - 1; k >= 0; --k) {
        const TKey &key = keys.at(k);
        if (key.to <= key.from || (!wrap && !key.bytes && key.nulls.isEmpty()))
            continue;
        QString text = key.expression;
        if (wrap)
            text = key.bytes ? list.at(key.output).nameText
                             : QString::number(key.output + 1);
        // The sort direction and what else followed the expression stay as written.
        const qsizetype rest = ranges.at(k).second;
        const QString tail = textOf(tokens, key.to, rest);
        const QString sorted = (key.bytes ? collated(text) : text)
                               + (tail.isEmpty() ? QString() : u' ' + tail) + key.nulls;
        const qsizetype last = solids(tokens, key.from, rest).last();
        splice(tokens, key.from, last, sorted);
    }
    if (!wrap)
        return 0;
    splice(tokens, order, order - 1, QStringLiteral(") ") + kWrapped + u' ');
    const QString head = QStringLiteral("SELECT * FROM (");
    const qsizetype before = tokens.size();
    splice(tokens, levelStart, levelStart - 1, head);
    wrappedAt = levelStart;
    return tokens.size() - before;
}
