// SQLite's sums, and its arithmetic, take a stored text that is no number for 0. Every value
// that reaches a sum, or arithmetic inside one, is read through vx_numero, which gives it back
// as it came or fails the statement naming it. Nothing else of the statement changes: a
// result column without a name of its own keeps the one SQLite gives it.
#include "sqlitedialect.h"

#include <algorithm>
#include <vector>

namespace {

bool isKeyword(const TSqlToken &t)
{
    static const char16_t *const words[] = {
        u"AND", u"OR", u"NOT", u"IS", u"IN", u"LIKE", u"GLOB", u"REGEXP", u"MATCH", u"BETWEEN",
        u"ESCAPE", u"ISNULL", u"NOTNULL", u"CASE", u"WHEN", u"THEN", u"ELSE", u"END", u"NULL",
        u"SELECT", u"FROM", u"WHERE", u"GROUP", u"BY", u"HAVING", u"ORDER", u"LIMIT", u"UNION",
        u"INTERSECT", u"EXCEPT", u"AS", u"ON", u"USING", u"JOIN", u"INNER", u"LEFT", u"RIGHT",
        u"FULL", u"OUTER", u"CROSS", u"NATURAL", u"DISTINCT", u"ALL", u"EXISTS", u"COLLATE",
        u"OVER", u"FILTER", u"WINDOW", u"VALUES", u"WITH", u"TRUE", u"FALSE", u"CAST",
        u"CURRENT_DATE", u"CURRENT_TIME", u"CURRENT_TIMESTAMP", u"ASC", u"DESC", u"OFFSET"};
    return t.kind == TSqlToken::Word && t.isAnyWord(words);
}

// An operator whose result is a truth value: what it compares is not computed with.
bool isLogic(const TSqlToken &t)
{
    static const char16_t *const symbols[] = {u"=", u"==", u"<", u">", u"<=", u">=", u"<>",
                                              u"!="};
    static const char16_t *const words[] = {u"AND", u"OR", u"NOT", u"IS", u"IN", u"LIKE",
                                            u"GLOB", u"REGEXP", u"MATCH", u"BETWEEN",
                                            u"ESCAPE", u"ISNULL", u"NOTNULL", u"EXISTS"};
    return t.kind == TSqlToken::Symbol ? t.isAnySymbol(symbols) : t.isAnyWord(words);
}

bool isArithmetic(const TSqlToken &t)
{
    static const char16_t *const symbols[] = {u"+", u"-", u"*", u"/", u"%", u"&", u"|", u"~"};
    return t.isAnySymbol(symbols);
}

bool isSum(const TSqlToken &t)
{
    return t.isWord(u"SUM") || t.isWord(u"AVG") || t.isWord(u"TOTAL");
}

bool isName(const TSqlToken &t)
{
    return (t.kind == TSqlToken::Word && !isKeyword(t)) || t.kind == TSqlToken::QuotedName;
}

bool isNumericType(QString type)
{
    type = type.toUpper();
    for (const char *part : {"INT", "REAL", "FLOA", "DOUB", "NUM", "DEC"})
        if (type.contains(QLatin1String(part)))
            return true;
    return false;
}

// One value to read through vx_numero: the solid tokens first..last.
struct TCheck
{
    qsizetype first;
    qsizetype last;
    QString name;     // the column, or the expression as written
    QString tables;   // for a column: the tables it may be read from, blank-separated
    bool column;
};

// The statement's solid tokens (no blanks), with their pairs: parentheses, CASE and END.
class TSumRewrite
{
public:
    explicit TSumRewrite(const TSqlTokens &tokens) : m_tokens(tokens)
    {
        for (qsizetype i = 0; i < tokens.size(); ++i)
            if (!tokens.at(i).isBlank())
                m_solid.push_back(i);
        m_pair.assign(m_solid.size(), -1);
        std::vector<qsizetype> open, cases;
        for (qsizetype k = 0; k < size(); ++k) {
            const TSqlToken &t = at(k);
            if (t.isSymbol(u"(")) {
                open.push_back(k);
            } else if (t.isSymbol(u")") && !open.empty()) {
                m_pair[k] = open.back();
                m_pair[open.back()] = k;
                open.pop_back();
            } else if (t.isWord(u"CASE")) {
                cases.push_back(k);
            } else if (t.isWord(u"END") && !cases.empty()) {
                m_pair[k] = cases.back();
                m_pair[cases.back()] = k;
                cases.pop_back();
            }
        }
    }

    void run()
    {
        for (qsizetype k = 0; k + 1 < size(); ++k) {
            if (!isSum(at(k)) || !at(k + 1).isSymbol(u"(") || m_pair[k + 1] < 0)
                continue;
            qsizetype first = k + 2;
            const qsizetype last = m_pair[k + 1] - 1;
            if (first <= last && (at(first).isWord(u"DISTINCT") || at(first).isWord(u"ALL")))
                ++first;
            // SUM(*) or a sum of two values: SQLite refuses them as they are.
            if (first > last || at(first).isSymbol(u"*") || !split(first, last, u",").empty())
                continue;
            m_from = k;
            value(first, last);
        }
    }

    // The rewritten statement.
    TSqlTokens apply() const
    {
        struct TInsert
        {
            qsizetype at;     // before this token
            int rank;         // at one place: openings, then names, then closings
            qsizetype outer;  // closings at one place: the outer check first
            TSqlTokens tokens;
        };
        std::vector<TInsert> inserts;
        for (const TCheck &c : m_checks) {
            inserts.push_back({m_solid[c.first], 0, 0, tokenizeSql(QStringLiteral("vx_numero("))});
            QString after = QStringLiteral(", ") + literal(c.name);
            if (c.column)
                after += QStringLiteral(", ") + literal(c.tables);
            inserts.push_back({m_solid[c.last] + 1, 2, c.first, tokenizeSql(after + u')')});
        }
        for (const auto &[column, alias] : m_aliases)
            inserts.push_back({m_solid[column] + 1, 1, 0, tokenizeSql(u' ' + quotedName(alias))});
        // From the end, so that the places still to come keep their index. What is inserted
        // later at one place goes before what was inserted there already.
        std::sort(inserts.begin(), inserts.end(), [](const TInsert &a, const TInsert &b) {
            if (a.at != b.at)
                return a.at > b.at;
            if (a.rank != b.rank)
                return a.rank < b.rank;
            return a.outer < b.outer;
        });
        TSqlTokens out = m_tokens;
        for (const TInsert &i : inserts)
            for (qsizetype k = i.tokens.size() - 1; k >= 0; --k)
                out.insert(i.at, i.tokens.at(k));
        return out;
    }

    bool changed() const { return !m_checks.empty(); }

    // The result columns without a name of their own that hold a check get the name SQLite
    // gives them: their text as written, with the markers as the driver sends them.
    void keepColumnNames()
    {
        for (qsizetype k = 0; k < size(); ++k) {
            if (!at(k).isWord(u"SELECT"))
                continue;
            qsizetype first = k + 1;
            if (first < size() && (at(first).isWord(u"DISTINCT") || at(first).isWord(u"ALL")))
                ++first;
            const qsizetype last = selectListEnd(first);
            std::vector<qsizetype> commas = split(first, last, u",");
            commas.push_back(last + 1);
            qsizetype start = first;
            for (const qsizetype comma : commas) {
                nameColumn(start, comma - 1);
                start = comma + 1;
            }
        }
    }

private:
    qsizetype size() const { return qsizetype(m_solid.size()); }
    const TSqlToken &at(qsizetype k) const { return m_tokens.at(m_solid[k]); }

    static QString literal(const QString &text)
    {
        return u'\'' + QString(text).replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
    }

    static QString quotedName(const QString &name)
    {
        return QStringLiteral("AS \"")
               + QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    }

    QString text(qsizetype first, qsizetype last) const
    {
        QString s;
        for (qsizetype i = m_solid[first]; i <= m_solid[last]; ++i)
            s += m_tokens.at(i).text;
        return s;
    }

    // The text as SQLite sees it through Qt's driver, which numbers the markers: ":0", ":1"...
    QString textAsSent(qsizetype first, qsizetype last) const
    {
        int marker = 0;
        for (qsizetype i = 0; i < m_solid[first]; ++i)
            marker += m_tokens.at(i).kind == TSqlToken::Parameter ? 1 : 0;
        QString s;
        for (qsizetype i = m_solid[first]; i <= m_solid[last]; ++i) {
            const TSqlToken &t = m_tokens.at(i);
            s += t.kind == TSqlToken::Parameter ? QStringLiteral(":%1").arg(marker++) : t.text;
        }
        return s;
    }

    // Whether the tokens at k are SQLite's JSON operator "->" or "->>" (no subtraction).
    bool jsonArrow(qsizetype k) const
    {
        return at(k).isSymbol(u"-") && k + 1 < size() && at(k + 1).isSymbol(u">")
               && m_solid[k + 1] == m_solid[k] + 1;
    }

    // The last token of what starts at k: the closing of a group, the end of a JSON arrow, or
    // k itself.
    qsizetype skip(qsizetype k) const
    {
        if ((at(k).isSymbol(u"(") || at(k).isWord(u"CASE")) && m_pair[k] > k)
            return m_pair[k];
        if (jsonArrow(k))
            return k + 2 < size() && at(k + 2).isSymbol(u">") && m_solid[k + 2] == m_solid[k] + 2
                       ? k + 2
                       : k + 1;
        return k;
    }

    bool arithmeticAt(qsizetype k) const { return isArithmetic(at(k)) && !jsonArrow(k); }

    // The places of the given symbol outside groups.
    std::vector<qsizetype> split(qsizetype first, qsizetype last, QStringView symbol) const
    {
        std::vector<qsizetype> places;
        for (qsizetype k = first; k <= last; k = skip(k) + 1)
            if (at(k).isSymbol(symbol))
                places.push_back(k);
        return places;
    }

    void check(qsizetype first, qsizetype last)
    {
        for (const TCheck &c : m_checks)
            if (c.first == first && c.last == last)
                return;
        TCheck c{first, last, text(first, last).simplified(), QString(), false};
        // A column: NAME, or QUALIFIER.NAME (a schema before it too).
        const qsizetype n = last - first + 1;
        if (isName(at(last)) && (n == 1 || (n >= 3 && at(last - 1).isSymbol(u".")
                                            && isName(at(last - 2))))) {
            bool plain = true;
            for (qsizetype k = first; k < last - 2 && plain; k += 2)
                plain = isName(at(k)) && at(k + 1).isSymbol(u".");
            if (plain && (n == 1 || n % 2 == 1)) {
                c.column = true;
                c.name = at(last).unquoted().toUpper();
                c.tables = tablesOf(n == 1 ? QString() : at(last - 2).unquoted());
            }
        }
        if (!c.column && c.name.size() > 60)
            c.name = c.name.left(60) + QStringLiteral("...");
        m_checks.push_back(c);
    }

    // A value that is computed with (summed, or an operand of arithmetic).
    void value(qsizetype first, qsizetype last)
    {
        if (first > last)
            return;
        if (at(first).isSymbol(u"(") && m_pair[first] == last) {
            if (first + 1 <= last - 1 && !at(first + 1).isWord(u"SELECT")
                && !at(first + 1).isWord(u"WITH") && !at(first + 1).isWord(u"VALUES")) {
                value(first + 1, last - 1);
                return;
            }
            check(first, last);   // a scalar subquery
            return;
        }
        bool logic = false;
        std::vector<qsizetype> operators;
        for (qsizetype k = first; k <= last; k = skip(k) + 1) {
            logic = logic || isLogic(at(k));
            if (arithmeticAt(k))
                operators.push_back(k);
        }
        if (logic) {
            arithmeticIn(first, last);   // a truth value is a number
            return;
        }
        if (!operators.empty()) {
            qsizetype start = first;
            operators.push_back(last + 1);
            for (const qsizetype op : operators) {
                value(start, op - 1);
                start = op + 1;
            }
            return;
        }
        leaf(first, last);
    }

    // One operand with no operator of its own outside groups.
    void leaf(qsizetype first, qsizetype last)
    {
        const TSqlToken &t = at(first);
        if (first == last && (t.kind == TSqlToken::Number || t.isWord(u"NULL")
                              || t.isWord(u"TRUE") || t.isWord(u"FALSE")))
            return;
        if (t.isWord(u"CASE") && m_pair[first] == last) {
            caseValues(first, last);
            return;
        }
        if (t.kind == TSqlToken::Word && first + 1 <= last && at(first + 1).isSymbol(u"(")
            && m_pair[first + 1] == last) {
            call(first, last, true);
            return;
        }
        check(first, last);
        arithmeticIn(first, last);
    }

    // A function call: the arguments it gives back as they came, or reads as numbers, are
    // values; what it does with the others is looked into.
    void call(qsizetype first, qsizetype last, bool valueNeeded)
    {
        const TSqlToken &f = at(first);
        const qsizetype open = first + 1;
        std::vector<std::pair<qsizetype, qsizetype>> args;
        qsizetype start = open + 1;
        std::vector<qsizetype> commas = split(open + 1, last - 1, u",");
        commas.push_back(last);
        for (const qsizetype comma : commas) {
            args.emplace_back(start, comma - 1);
            start = comma + 1;
        }
        // Which arguments the call answers as they came (-1: all of them).
        int given = -2;
        if (f.isWord(u"COALESCE") || f.isWord(u"IFNULL"))
            given = -1;
        else if (f.isWord(u"NULLIF"))
            given = 0;
        if (given > -2 || f.isWord(u"IIF")) {
            for (size_t i = 0; i < args.size(); ++i) {
                const bool answered = f.isWord(u"IIF") ? i > 0 : given < 0 || int(i) == given;
                if (answered && valueNeeded)
                    value(args[i].first, args[i].second);
                else
                    arithmeticIn(args[i].first, args[i].second);
            }
            return;
        }
        // ABS, ROUND and SIGN read a text as a number; so does a cast to a number.
        if (f.isWord(u"CAST")) {
            qsizetype as = -1;
            for (qsizetype k = open + 1; k < last; k = skip(k) + 1)
                if (at(k).isWord(u"AS"))
                    as = k;
            if (as > open + 1 && as + 1 < last && isNumericType(text(as + 1, last - 1))) {
                value(open + 1, as - 1);
                return;
            }
        } else if (f.isWord(u"ABS") || f.isWord(u"ROUND") || f.isWord(u"SIGN")) {
            for (size_t i = 0; i < args.size(); ++i) {
                if (i == 0)
                    value(args[i].first, args[i].second);
                else
                    arithmeticIn(args[i].first, args[i].second);
            }
            return;
        }
        // Anything else may answer a text; a sum inside this one reads its own values.
        if (valueNeeded)
            check(first, last);
        if (!isSum(f))
            for (const auto &[a, b] : args)
                arithmeticIn(a, b);
    }

    // CASE [operand] WHEN c THEN r ... [ELSE r] END: the results are the values.
    void caseValues(qsizetype first, qsizetype last, bool valueNeeded = true)
    {
        qsizetype start = first + 1;
        bool result = false;   // the part that starts at start is a result
        for (qsizetype k = first + 1; k <= last; k = skip(k) + 1) {
            const TSqlToken &t = at(k);
            if (!(t.isWord(u"WHEN") || t.isWord(u"THEN") || t.isWord(u"ELSE") || k == last))
                continue;
            if (result && valueNeeded)
                value(start, k - 1);
            else
                arithmeticIn(start, k - 1);
            result = t.isWord(u"THEN") || t.isWord(u"ELSE");
            start = k + 1;
        }
    }

    // A part whose own value is not computed with: the arithmetic inside it is.
    void arithmeticIn(qsizetype first, qsizetype last)
    {
        if (first > last)
            return;
        std::vector<qsizetype> bounds;   // the truth operators outside groups
        bool any = false;
        for (qsizetype k = first; k <= last; k = skip(k) + 1) {
            if (isLogic(at(k)) || at(k).isSymbol(u",") || at(k).isWord(u"AS")
                || at(k).isWord(u"COLLATE"))
                bounds.push_back(k);
            any = any || arithmeticAt(k);
        }
        bounds.push_back(last + 1);
        qsizetype start = first;
        for (const qsizetype b : bounds) {
            if (start <= b - 1) {
                bool arithmetic = false;
                for (qsizetype k = start; k <= b - 1; k = skip(k) + 1)
                    arithmetic = arithmetic || arithmeticAt(k);
                if (arithmetic && any)
                    value(start, b - 1);
                else
                    groupsIn(start, b - 1);
            }
            start = b + 1;
        }
    }

    void groupsIn(qsizetype first, qsizetype last)
    {
        for (qsizetype k = first; k <= last; k = skip(k) + 1) {
            if (at(k).isSymbol(u"(") && m_pair[k] > k) {
                // A subquery's own sums are found where they stand.
                if (k + 1 < m_pair[k] && !at(k + 1).isWord(u"SELECT")
                    && !at(k + 1).isWord(u"WITH") && !at(k + 1).isWord(u"VALUES")) {
                    if (k > first && at(k - 1).kind == TSqlToken::Word
                        && !isKeyword(at(k - 1)))
                        call(k - 1, m_pair[k], false);
                    else
                        arithmeticIn(k + 1, m_pair[k] - 1);
                }
            } else if (at(k).isWord(u"CASE") && m_pair[k] > k) {
                caseValues(k, m_pair[k], false);
            }
        }
    }

    // The end of the select list that starts at first: before its FROM, or where the select
    // ends without one.
    qsizetype selectListEnd(qsizetype first) const
    {
        static const char16_t *const ends[] = {u"FROM", u"WHERE", u"GROUP", u"HAVING",
                                               u"ORDER", u"LIMIT", u"UNION", u"INTERSECT",
                                               u"EXCEPT", u"WINDOW"};
        qsizetype k = first;
        for (; k < size(); k = skip(k) + 1) {
            if (at(k).isSymbol(u")") || at(k).isSymbol(u";") || at(k).isAnyWord(ends))
                break;
        }
        return k - 1;
    }

    void nameColumn(qsizetype first, qsizetype last)
    {
        if (first > last)
            return;
        bool holds = false;
        for (const TCheck &c : m_checks)
            holds = holds || (c.first >= first && c.last <= last);
        if (!holds)
            return;
        for (qsizetype k = first + 1; k <= last; k = skip(k) + 1)
            if (at(k).isWord(u"AS"))
                return;
        // "SUM(V) total": a name after an expression that is complete.
        if (last > first && isName(at(last))) {
            const TSqlToken &before = at(last - 1);
            if (before.isSymbol(u")") || before.kind == TSqlToken::Number
                || before.kind == TSqlToken::String || before.kind == TSqlToken::QuotedName
                || before.isWord(u"END") || (before.kind == TSqlToken::Word
                                             && !isKeyword(before)))
                return;
        }
        m_aliases.emplace_back(last, textAsSent(first, last));
    }

    // The tables of the FROM of the select the current sum stands in, those of the given
    // qualifier only when there is one.
    QString tablesOf(const QString &qualifier) const
    {
        // Back to the SELECT of the sum, out of the groups it stands in.
        qsizetype k = m_from;
        while (k >= 0 && !at(k).isWord(u"SELECT")) {
            if (at(k).isSymbol(u")") && m_pair[k] >= 0)
                k = m_pair[k];
            else if (at(k).isWord(u"END") && m_pair[k] >= 0)
                k = m_pair[k];
            --k;
        }
        if (k < 0)
            return QString();
        qsizetype from = selectListEnd(k + 1) + 1;
        if (from >= size() || !at(from).isWord(u"FROM"))
            return QString();
        static const char16_t *const ends[] = {u"WHERE", u"GROUP", u"HAVING", u"ORDER",
                                               u"LIMIT", u"UNION", u"INTERSECT", u"EXCEPT",
                                               u"WINDOW"};
        QStringList tables;
        bool item = true;   // the next name opens a FROM item
        for (k = from + 1; k < size(); k = skip(k) + 1) {
            const TSqlToken &t = at(k);
            if (t.isSymbol(u")") || t.isSymbol(u";") || t.isAnyWord(ends))
                break;
            if (t.isSymbol(u",") || t.isWord(u"JOIN")) {
                item = true;
                continue;
            }
            if (t.isSymbol(u"(")) {
                item = false;   // a subquery: no table of its own
                continue;
            }
            if (t.isWord(u"ON") || t.isWord(u"USING")) {
                item = false;
                continue;
            }
            if (!item || !isName(t))
                continue;
            item = false;
            qsizetype name = k;
            while (name + 2 < size() && at(name + 1).isSymbol(u".") && isName(at(name + 2)))
                name += 2;
            const QString table = at(name).unquoted();
            QString alias;
            qsizetype a = name + 1;
            if (a < size() && at(a).isWord(u"AS"))
                ++a;
            if (a < size() && isName(at(a)))
                alias = at(a).unquoted();
            k = name;
            if (qualifier.isEmpty() || qualifier.compare(alias, Qt::CaseInsensitive) == 0
                || (alias.isEmpty() && qualifier.compare(table, Qt::CaseInsensitive) == 0))
                tables << table.toUpper();
        }
        return tables.join(u' ');
    }

    const TSqlTokens &m_tokens;
    std::vector<qsizetype> m_solid;
    std::vector<qsizetype> m_pair;
    std::vector<TCheck> m_checks;
    std::vector<std::pair<qsizetype, QString>> m_aliases;   // after this token, this name
    qsizetype m_from = 0;   // the sum being looked into
};

} // namespace

void TSqliteDialect::checkSums(TSqlTokens &tokens)
{
    // A literal left open runs to the end: what would be inserted after it would close it
    // and change what follows. SQLite refuses such a statement as it is.
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        const TSqlToken &t = tokens.at(i);
        if (t.isBlank())
            continue;
        if ((t.kind == TSqlToken::String || t.kind == TSqlToken::QuotedName)
            && tokenizeSql(t.text + u' ').size() != 2)
            return;
        break;
    }
    TSumRewrite rewrite(tokens);
    rewrite.run();
    if (!rewrite.changed())
        return;
    rewrite.keepColumnNames();
    tokens = rewrite.apply();
}
