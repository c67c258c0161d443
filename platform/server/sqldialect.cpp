/*
 * Turns a statement written in the host's dialect into text and positional markers that Qt SQL can
 * run, and converts values between Qt variants and the stored forms. prepare() is the main path:
 * it resolves the conditional sections, tokenizes, refuses empty or multiple statements, lets the
 * backend's adapt() rewrite the tokens, classifies the result and swaps the parameters for "?"
 * last. The rewrite helpers edit one token list in place, so a splice() makes later positions
 * stale, and the loops that splice run from the end. Dates travel through dateText() and
 * parseDateText() as wall-clock values labelled UTC.
 */
#include "sqldialect.h"

#include "datetext.h"
#include "exceptions.h"
#include "odbcdialect.h"
#include "pgsqldialect.h"
#include "sqlitedialect.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>

// The order is that of first appearance: markers A, B, A give A, B. The comparison is exact, which
// is enough because prepare() stores the names in upper case.
QStringList TPreparedSql::distinctNames() const
{
    QStringList names;
    for (const QString &m : markers) {
        if (!names.contains(m))
            names.append(m);
    }
    return names;
}

// The driver name is compared with its case. Whatever is not one of the two names tested here, an
// empty name included, gets the ODBC dialect, so the result is never null.
std::unique_ptr<TSqlDialect> TSqlDialect::create(const QString &qtDriver)
{
    if (qtDriver == QLatin1String("QSQLITE"))
        return std::make_unique<TSqliteDialect>();
    if (qtDriver == QLatin1String("QPSQL"))
        return std::make_unique<TPgSqlDialect>();
    return std::make_unique<TOdbcDialect>();
}

// Copies the text between the marks while keep holds. Sections do not nest: an IF mark sets keep
// afresh and an FI mark sets it back to true. For the host ORACLE, "A {IF MSSQL}B{FI}{IF
// ORACLE}C{FI} D" gives "A C D". A section without its FI runs to the next mark or the end of the
// text. This works on the raw text, so a mark inside a string literal or a comment counts too.
QString TSqlDialect::resolveSections(const QString &sql, const QString &hostDialect)
{
    // Group 1 takes part only in an IF mark, so its captured length tells the two kinds of mark
    // apart in the loop.
    static const QRegularExpression marker(
        QStringLiteral(R"(\{\s*(?:IF\s+([A-Za-z0-9_]+)|FI)\s*\})"),
        QRegularExpression::CaseInsensitiveOption);
    if (!sql.contains(u'{'))
        return sql;
    QString out;
    qsizetype pos = 0;
    bool keep = true;
    auto it = marker.globalMatch(sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (keep)
            out += sql.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        if (m.capturedLength(1) > 0)
            keep = m.captured(1).compare(hostDialect, Qt::CaseInsensitive) == 0;
        else
            keep = true;
    }
    if (keep)
        out += sql.mid(pos);
    return out;
}

namespace {

// A statement that only reads: it opens with SELECT (or a parenthesis, or WITH) and names no
// writing command anywhere.
bool isPlainRead(const TSqlTokens &tokens)
{
    // Stays true until a token that is neither blank nor an opening parenthesis turns up, so it
    // also serves at the end to refuse a statement without any such token.
    bool first = true;
    for (const TSqlToken &t : tokens) {
        if (t.isBlank() || t.isSymbol(u"("))
            continue;
        if (first && !t.isWord(u"SELECT") && !t.isWord(u"WITH"))
            return false;
        first = false;
        // Looked for anywhere, since a WITH may end in an INSERT and a SELECT may carry INTO or
        // FOR UPDATE. The test errs towards "not a read": SUBSTRING(A FROM 1 FOR 3) is turned down
        // as well.
        if (t.isWord(u"INSERT") || t.isWord(u"UPDATE") || t.isWord(u"DELETE")
            || t.isWord(u"MERGE") || t.isWord(u"INTO") || t.isWord(u"FOR"))
            return false;
    }
    return !first;
}

// Whether a call of one of SQLite's date functions at word may read the clock: its time
// value is missing ("date()", "strftime('%H:%M')"), or is not a literal, so that it may be
// 'now' (a parameter, a column, an expression).
bool readsTheClock(const TSqlTokens &tokens, qsizetype word)
{
    // The place of the time values among the arguments: strftime's format comes first.
    int from = 0, count = 1;
    const TSqlToken &f = tokens.at(word);
    if (f.isWord(u"STRFTIME"))
        from = 1;
    else if (f.isWord(u"TIMEDIFF"))
        count = 2;
    else if (!f.isWord(u"DATE") && !f.isWord(u"TIME") && !f.isWord(u"DATETIME")
             && !f.isWord(u"JULIANDAY") && !f.isWord(u"UNIXEPOCH"))
        return false;
    qsizetype open = word + 1;
    while (open < tokens.size() && tokens.at(open).isBlank())
        ++open;
    if (open >= tokens.size() || !tokens.at(open).isSymbol(u"("))
        return false;   // a column or a type of that name
    // The arguments as their solid tokens, split at the commas outside parentheses.
    QVector<QVector<const TSqlToken *>> args(1);
    // Counted from inside the call, so the first closing parenthesis met at depth 0 is the call's
    // own and ends the scan.
    int depth = 0;
    for (qsizetype i = open + 1; i < tokens.size(); ++i) {
        const TSqlToken &t = tokens.at(i);
        if (t.isBlank())
            continue;
        if (t.isSymbol(u")") && depth == 0)
            break;
        if (t.isSymbol(u"("))
            ++depth;
        else if (t.isSymbol(u")"))
            --depth;
        // Nested parentheses are kept as tokens of the argument, which makes it longer than one
        // token: date(lower('x')) therefore counts as not a literal. Commas at a deeper level
        // belong to the inner call and do not split.
        if (depth == 0 && t.isSymbol(u","))
            args.append(QVector<const TSqlToken *>());
        else
            args.last().append(&t);
    }
    // strftime('%Y', '2024-01-01') looks at argument 1, a single literal, and answers false;
    // date() has one empty argument and answers true. A literal 'now' also answers false here:
    // isRepeatable() catches it when its loop reaches that string token.
    for (int a = from; a < from + count; ++a) {
        if (a >= args.size() || args.at(a).isEmpty())
            return true;
        const QVector<const TSqlToken *> &arg = args.at(a);
        if (arg.size() != 1
            || (arg.first()->kind != TSqlToken::String && arg.first()->kind != TSqlToken::Number))
            return true;
    }
    return false;
}

// A read whose answer depends on nothing but the data: no clock ('now' or a current-time
// function, also as the dialects spell them before they are rewritten, or a date function
// that may be given 'now'), no random value, no count of the connection's own changes.
bool isRepeatable(const TSqlTokens &tokens)
{
    // Matched as bare words without asking for a call, since CURRENT_DATE and its like take no
    // parentheses. A column with one of these names makes the read unrepeatable too.
    static const char16_t *const volatileWords[] = {
        u"RANDOM", u"RANDOMBLOB", u"NEWID", u"RAND", u"CHANGES", u"TOTAL_CHANGES",
        u"LAST_INSERT_ROWID", u"NEXTVAL", u"CURRVAL", u"CURRENT_TIMESTAMP", u"CURRENT_DATE",
        u"CURRENT_TIME", u"LOCALTIME", u"LOCALTIMESTAMP", u"NOW", u"GETDATE", u"GETUTCDATE",
        u"SYSDATE", u"SYSDATETIME", u"SYSTIMESTAMP", u"CLOCK_TIMESTAMP", u"STATEMENT_TIMESTAMP",
        u"TRANSACTION_TIMESTAMP", u"TIMEOFDAY"};
    // PostgreSQL reads the clock for these date texts too.
    static const char *const clockTexts[] = {"now", "today", "tomorrow", "yesterday"};
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TSqlToken &t = tokens.at(i);
        // The texts are searched as substrings whatever their case, so 'SNOW' also counts as a
        // clock text. The error is on the cautious side: a repeatable read may be missed.
        if (t.kind == TSqlToken::String) {
            for (const char *text : clockTexts)
                if (t.text.contains(QLatin1String(text), Qt::CaseInsensitive))
                    return false;
            continue;
        }
        if (t.kind != TSqlToken::Word)
            continue;
        if (t.isAnyWord(volatileWords))
            return false;
        if (readsTheClock(tokens, i))
            return false;
    }
    return true;
}

} // namespace

// The order of the steps matters. Sections go first, as a dropped one may hold a second statement
// or parameters of its own. The read tests follow adapt(), so they judge the statement that will
// run. Markers come last, so that adapt() still sees the named parameters. "SELECT A FROM T WHERE
// B = :x OR C = :x;" ends with two "?" and the markers X, X.
TPreparedSql TSqlDialect::prepare(const QString &sql, const QString &hostDialect) const
{
    TSqlTokens tokens = tokenizeSql(resolveSections(sql, hostDialect));
    bool empty = true;
    bool ended = false;
    for (const TSqlToken &t : tokens) {
        if (t.isBlank())
            continue;
        // A semicolon ends a statement only once something solid came before it: ";SELECT 1;;"
        // passes, while "SELECT 1; SELECT 2" raises at the second SELECT.
        if (t.isSymbol(u";")) {
            ended = !empty;
            continue;
        }
        // Qt SQL would run the first statement only and drop the rest without a word.
        if (ended)
            throw EServerError(QStringLiteral("La sentencia contiene más de una instrucción; "
                                              "envíe una sola."));
        empty = false;
    }
    // Also reached by a text of nothing but blanks and semicolons, or one whose only content lay
    // in a section for another dialect.
    if (empty)
        throw EServerError(QStringLiteral("La sentencia está vacía."));
    for (TSqlToken &t : tokens) {
        // Comments go: Qt's own scan for markers does not know them, and a quote inside
        // one would hide the markers after it.
        if (t.isSymbol(u";") || t.kind == TSqlToken::Comment)
            t = TSqlToken{TSqlToken::Space, QStringLiteral(" ")};
        else if (t.isSymbol(u"?"))
            throw EServerError(QStringLiteral("La sentencia usa \"?\" como parámetro; los "
                                              "parámetros se escriben :NOMBRE."));
    }
    adapt(tokens);
    TPreparedSql prepared;
    prepared.readOnly = isPlainRead(tokens);
    prepared.repeatable = prepared.readOnly && isRepeatable(tokens);
    // A name used twice adds two entries, so the n-th marker is the name for the n-th "?". mid(1)
    // drops the colon.
    for (TSqlToken &t : tokens) {
        if (t.kind == TSqlToken::Parameter) {
            prepared.markers.append(t.text.mid(1).toUpper());
            t = TSqlToken{TSqlToken::Symbol, QStringLiteral("?")};
        }
    }
    prepared.text = joinSql(tokens);
    return prepared;
}

// The clock fields are written as they stand, with no change of zone. Years outside 1 to 9999 go
// to Qt's own formatter, and so does an invalid value, which comes out as an empty text.
QString TSqlDialect::dateText(const QDateTime &value)
{
    const QDate date = value.date();
    if (date.isValid() && date.year() >= 1 && date.year() <= 9999)
        return datetext::write(date, value.time());
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The declared type matters only for numbers: 45292.5 declared as a date-time binds as the text
// 2024-01-01 12:00:00, and undeclared it stays the number 45292.5. Values that meet no special
// case are returned as they came.
QVariant TSqlDialect::parameterValue(const QVariant &value, QMetaType::Type declaredType) const
{
    if (!value.isValid())
        return QVariant();
    const int type = value.typeId();
    if (value.isNull()) {
        // Dates with a value bind as text, so a null date becomes a null text to keep the same
        // kind for the parameter.
        if (type == QMetaType::QDateTime || type == QMetaType::QDate)
            return QVariant(QMetaType(QMetaType::QString));
        return value;
    }
    // Qt's drivers bind the narrow kinds as text; bind them as the numbers they are.
    switch (type) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar:
        return value.toInt();
    case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QChar:
        return value.toString();
    default:
        break;
    }
    if (type == QMetaType::QDateTime)
        return dateText(value.toDateTime());
    if (type == QMetaType::QDate)
        return dateText(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
    const bool dateDeclared = declaredType == QMetaType::QDateTime
                              || declaredType == QMetaType::QDate;
    if (dateDeclared && (type == QMetaType::Double || type == QMetaType::Int
                         || type == QMetaType::LongLong)) {
        // A date-time as the platform holds it: days since 30 December 1899.
        const double days = value.toDouble();
        // Counting from a UTC base makes each day exactly 86400000 ms long, so no daylight-saving
        // change can shift the result. Rounding to the nearest millisecond absorbs the binary
        // error of the fraction: 0.25 gives 21600000 ms, which is 06:00.
        const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        return dateText(base.addMSecs(qRound64(days * 86400000.0)));
    }
    return value;
}

// The result has the column's type even for NULL, so a caller can tell a null number from a null
// text. Types without a case of their own are answered as text.
QVariant TSqlDialect::convertValue(const QVariant &raw, QMetaType::Type type)
{
    if (raw.isNull() || !raw.isValid())
        return QVariant(QMetaType(type));
    switch (type) {
    case QMetaType::Int:
        return raw.toInt();
    case QMetaType::LongLong:
        return raw.toLongLong();
    case QMetaType::Double:
        return raw.toDouble();
    case QMetaType::Bool:
        return raw.toBool();
    case QMetaType::QByteArray:
        return raw.toByteArray();
    case QMetaType::QDateTime:
        switch (raw.typeId()) {
        case QMetaType::QDateTime: {
            // The driver's local time, as the same wall clock the texts give.
            const QDateTime read = raw.toDateTime();
            return QDateTime(read.date(), read.time(), Qt::UTC);
        }
        case QMetaType::QDate:
            return QDateTime(raw.toDate(), QTime(0, 0), Qt::UTC);
        // Other kinds are read through their text. One that does not parse becomes a null of the
        // column's type, not a non-null variant around an invalid date.
        default: {
            const QDateTime dt = parseDateText(raw.toString());
            return dt.isValid() ? QVariant(dt) : QVariant(QMetaType(type));
        }
        }
    default:
        return raw.toString();
    }
}

// The pattern alone would let 2024-02-30 through, so the text must also parse. It is stricter than
// the parser about blanks: " 2024-01-05" parses, because the parser trims, but does not look like
// a date text.
bool TSqlDialect::looksLikeDateText(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}(?:[ T]\d{2}:\d{2}(?::\d{2}(?:\.\d{1,6})?)?)?$)"));
    return form.match(text).hasMatch() && parseDateText(text).isValid();
}

namespace {

// Qt's own parsers, for the texts that are not in the stored form.
QDateTime parseDateTextSlowly(const QString &text)
{
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return {};
    if (t.size() == 10)
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    // Position 10, the separator, is skipped without being looked at, which is how both a blank
    // and a "T" are taken. What is left once the fraction is cut off is read as HH:mm when it has
    // five characters, and otherwise as HH:mm:ss.
    QString rest = t.mid(11);
    QTime time;
    const qsizetype dot = rest.indexOf(u'.');
    int msec = 0;
    if (dot >= 0) {
        msec = qRound(rest.mid(dot).toDouble() * 1000.0);
        rest = rest.left(dot);
    }
    time = QTime::fromString(rest, rest.size() == 5 ? QStringLiteral("HH:mm")
                                                   : QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        return {};
    return QDateTime(date, time.addMSecs(qMin(msec, 999)), Qt::UTC);
}

} // namespace

// The light readers work on a view of the text, without copies. They decide only when they
// succeed: if they refuse the date or the time, the whole text goes through Qt's parsers again.
// Failure is reported as an invalid QDateTime.
QDateTime TSqlDialect::parseDateText(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    const QDate date = datetext::readDate(t);
    if (!date.isValid())
        return parseDateTextSlowly(text);
    if (t.size() == 10)
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    QStringView rest = t.mid(11);
    int msec = 0;
    const qsizetype dot = rest.indexOf(u'.');
    if (dot >= 0) {
        // The dot stays in the part converted, so "14:30:15.25" gives 0.25 and then 250 ms.
        msec = qRound(rest.mid(dot).toDouble() * 1000.0);
        rest = rest.left(dot);
    }
    const QTime time = datetext::readTime(rest);
    if (!time.isValid())
        return parseDateTextSlowly(text);
    // A fraction such as .9996 rounds to 1000 ms. Without the cap, 23:59:59.9996 would wrap to
    // midnight of the same date, because QTime::addMSecs() does not carry into the day.
    return QDateTime(date, time.addMSecs(qMin(msec, 999)), Qt::UTC);
}

// Goes by the driver's record alone and leaves the rows unused. The driver's many types are folded
// into the few that convertValue() has cases for.
QVector<TProviderColumn> TSqlDialect::describeColumns(const QSqlQuery &query,
                                                      const QVector<QVector<QVariant>> &)
{
    QVector<TProviderColumn> columns;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        TProviderColumn c;
        c.name = field.name();
        c.table = field.tableName();
        switch (field.metaType().id()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short:
        case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
        case QMetaType::SChar:
            c.type = QMetaType::Int;
            break;
        case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long:
        case QMetaType::ULong:
            c.type = QMetaType::LongLong;
            break;
        case QMetaType::Double: case QMetaType::Float:
            c.type = QMetaType::Double;
            break;
        case QMetaType::QDate: case QMetaType::QDateTime:
            c.type = QMetaType::QDateTime;
            break;
        case QMetaType::Bool:
            c.type = QMetaType::Bool;
            break;
        case QMetaType::QByteArray:
            c.type = QMetaType::QByteArray;
            break;
        default:
            c.type = QMetaType::QString;
            // Only text columns get a size here. Qt reports an unknown length as a negative
            // number, which becomes 0.
            c.size = qMax(0, field.length());
            break;
        }
        columns.append(c);
    }
    return columns;
}

// The default leaves the tokens untouched, for a backend that needs no rewriting.
void TSqlDialect::adapt(TSqlTokens &) const {}

// The token at from is not examined itself. The answer is -1 when only blanks follow, so it has to
// be tested before it is used as an index.
qsizetype TSqlDialect::nextSolid(const TSqlTokens &tokens, qsizetype from)
{
    for (qsizetype i = from + 1; i < tokens.size(); ++i) {
        if (!tokens.at(i).isBlank())
            return i;
    }
    return -1;
}

qsizetype TSqlDialect::prevSolid(const TSqlTokens &tokens, qsizetype from)
{
    for (qsizetype i = from - 1; i >= 0; --i) {
        if (!tokens.at(i).isBlank())
            return i;
    }
    return -1;
}

// open must be the index of a "(" token, which raises the depth to 1; the return to 0 is its
// partner. In the tokens of "(a(b)c)", 0 answers 6 and 2 answers 4. Unbalanced text gives -1.
qsizetype TSqlDialect::matchingClose(const TSqlTokens &tokens, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (tokens.at(i).isSymbol(u"("))
            ++depth;
        else if (tokens.at(i).isSymbol(u")") && --depth == 0)
            return i;
    }
    return -1;
}

// The mirror of matchingClose(), walking back from a ")" token: in the tokens of "(a(b)c)", 4
// answers 2.
qsizetype TSqlDialect::matchingOpen(const TSqlTokens &tokens, qsizetype close)
{
    int depth = 0;
    for (qsizetype i = close; i >= 0; --i) {
        if (tokens.at(i).isSymbol(u")"))
            ++depth;
        else if (tokens.at(i).isSymbol(u"(") && --depth == 0)
            return i;
    }
    return -1;
}

// Blanks may stand before the parenthesis. "IN (1, 2)" passes as well, so callers also test the
// word itself.
bool TSqlDialect::isCall(const TSqlTokens &tokens, qsizetype word)
{
    const qsizetype n = nextSolid(tokens, word);
    return tokens.at(word).kind == TSqlToken::Word && n >= 0 && tokens.at(n).isSymbol(u"(");
}

// Both ends are replaced, to included. Tokenizing the new text lets later passes find its words.
// The list may change length: putting one token in place of 3 to 6 moves the old token 7 to 4.
void TSqlDialect::splice(TSqlTokens &tokens, qsizetype from, qsizetype to, const QString &text)
{
    tokens.remove(from, to - from + 1);
    const TSqlTokens replacement = tokenizeSql(text);
    for (qsizetype i = 0; i < replacement.size(); ++i)
        tokens.insert(from + i, replacement.at(i));
}

// Only the token's text changes, so positions hold and the loop can run forwards. A column of the
// same name has no parenthesis after it and is left alone.
void TSqlDialect::renameFunction(TSqlTokens &tokens, QStringView from, const QString &to)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).isWord(from) && isCall(tokens, i))
            tokens[i].text = to;
    }
}

// Running from the end, a splice moves only tokens already visited. The inserted text is not
// visited either, so a replacement that contains the name itself could not repeat without end.
void TSqlDialect::replaceNiladic(TSqlTokens &tokens, QStringView from, const QString &to)
{
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        if (!tokens.at(i).isWord(from) || !isCall(tokens, i))
            continue;
        const qsizetype open = nextSolid(tokens, i);
        const qsizetype close = nextSolid(tokens, open);
        // "GETDATE( )" is replaced, while a call with an argument keeps its form, as its next
        // solid token is not the closing parenthesis.
        if (close >= 0 && tokens.at(close).isSymbol(u")"))
            splice(tokens, i, close, to);
    }
}

// CONVERT(VARCHAR(10), F, 103) becomes CAST(F AS VARCHAR(10)). The comma search ignores nested
// parentheses, so the length or precision of a type does not split it. A call without a comma or
// without its closing parenthesis stays as it is.
void TSqlDialect::convertToCast(TSqlTokens &tokens)
{
    // From the end, so an inner CONVERT is rewritten before the one around it.
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        if (!tokens.at(i).isWord(u"CONVERT") || !isCall(tokens, i))
            continue;
        const qsizetype open = nextSolid(tokens, i);
        const qsizetype close = matchingClose(tokens, open);
        if (close < 0)
            continue;
        QVector<qsizetype> commas;
        int depth = 0;
        for (qsizetype k = open + 1; k < close; ++k) {
            const TSqlToken &t = tokens.at(k);
            if (t.isSymbol(u"("))
                ++depth;
            else if (t.isSymbol(u")"))
                --depth;
            else if (depth == 0 && t.isSymbol(u","))
                commas.append(k);
        }
        if (commas.isEmpty())
            continue;
        TSqlTokens typeTokens = tokens.mid(open + 1, commas.at(0) - open - 1);
        const qsizetype exprEnd = commas.size() > 1 ? commas.at(1) : close;
        TSqlTokens exprTokens = tokens.mid(commas.at(0) + 1, exprEnd - commas.at(0) - 1);
        // Both places are filled by one arg() call. With two chained calls, a "%2" inside the
        // expression, as in LIKE '%2', would be taken for the place of the type.
        const QString text = QStringLiteral("CAST(%1 AS %2)")
                                 .arg(joinSql(exprTokens).trimmed(),
                                      joinSql(typeTokens).trimmed());
        splice(tokens, i, close, text);
    }
}

namespace {

// The AS of a CAST( ... AS type ) between its parentheses, outside nested ones; -1 when none.
qsizetype castAs(const TSqlTokens &tokens, qsizetype open, qsizetype close)
{
    // For CAST(CAST(A AS INT) AS CHAR) the inner AS lies at depth 1 and is passed over.
    int depth = 0;
    qsizetype as = -1;
    for (qsizetype k = open + 1; k < close; ++k) {
        const TSqlToken &t = tokens.at(k);
        if (t.isSymbol(u"("))
            ++depth;
        else if (t.isSymbol(u")"))
            --depth;
        else if (depth == 0 && t.isWord(u"AS"))
            as = k;
    }
    return as;
}

} // namespace

// castWord must already have passed isCall(), because the opening parenthesis is not tested again.
// An empty text means that no type was found.
QString TSqlDialect::castTypeOf(const TSqlTokens &tokens, qsizetype castWord)
{
    const qsizetype open = nextSolid(tokens, castWord);
    const qsizetype close = matchingClose(tokens, open);
    if (close < 0)
        return {};
    const qsizetype as = castAs(tokens, open, close);
    if (as < 0)
        return {};
    return joinSql(tokens.mid(as + 1, close - as - 1)).simplified().toUpper();
}

void TSqlDialect::mapCastTypes(TSqlTokens &tokens) const
{
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        if (!tokens.at(i).isWord(u"CAST") || !isCall(tokens, i))
            continue;
        const qsizetype open = nextSolid(tokens, i);
        const qsizetype close = matchingClose(tokens, open);
        if (close < 0)
            continue;
        const qsizetype as = castAs(tokens, open, close);
        if (as < 0 || as + 1 >= close)
            continue;
        QString type = joinSql(tokens.mid(as + 1, close - as - 1)).simplified().toUpper();
        // mapType() gets one spelling whatever the blanks: "decimal (10, 2)" arrives as
        // "DECIMAL(10,2)". DOUBLE PRECISION gets its blank back, being a name of two words.
        type.replace(QStringLiteral(" ("), QStringLiteral("("));
        type.remove(QChar(u' '));
        type.replace(QStringLiteral("DOUBLEPRECISION"), QStringLiteral("DOUBLE PRECISION"));
        const QString mapped = mapType(type);
        // A type that mapType() leaves alone is not spliced, so it keeps the spelling it was sent
        // with. The blank put before a new type keeps it apart from the AS.
        if (mapped != type)
            splice(tokens, as + 1, close - 1, u' ' + mapped);
    }
}

namespace {

// LEFT and RIGHT are also join words, so isTextCall() makes sure of a call before asking here.
bool isTextFunction(const TSqlToken &t)
{
    static const char *names[] = {"CHAR", "NCHAR", "CHR", "UPPER", "LOWER", "RTRIM", "LTRIM",
                                  "TRIM", "SUBSTRING", "SUBSTR", "REPLACE", "LEFT", "RIGHT",
                                  "CONCAT"};
    for (const char *n : names) {
        if (t.isWord(QString::fromLatin1(n)))
            return true;
    }
    return false;
}

// Expects upper case, as castTypeOf() gives it. The names are searched as substrings, so
// VARCHAR2(20) and NTEXT match too.
bool isTextType(const QString &type)
{
    return type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT"))
           || type.contains(QLatin1String("CLOB"));
}

} // namespace

bool TSqlDialect::isTextCall(const TSqlTokens &tokens, qsizetype word)
{
    if (!isCall(tokens, word))
        return false;
    return isTextFunction(tokens.at(word))
           || (tokens.at(word).isWord(u"CAST") && isTextType(castTypeOf(tokens, word)));
}

// One side known to be text is enough: in "NOM + ' ' + APE" both pluses touch the literal and both
// change. "A + B" between bare columns stays a sum, as column types are not known here.
void TSqlDialect::textConcatenation(TSqlTokens &tokens)
{
    auto textOperandBefore = [&](qsizetype plus) {
        const qsizetype k = prevSolid(tokens, plus);
        if (k < 0)
            return false;
        if (tokens.at(k).kind == TSqlToken::String)
            return true;
        // A closing parenthesis may end a text call, as in "UPPER(A) + B", so the search goes back
        // to its partner and then to the word before it.
        if (!tokens.at(k).isSymbol(u")"))
            return false;
        const qsizetype open = matchingOpen(tokens, k);
        const qsizetype w = open < 0 ? -1 : prevSolid(tokens, open);
        return w >= 0 && isTextCall(tokens, w);
    };
    auto textOperandAfter = [&](qsizetype plus) {
        const qsizetype k = nextSolid(tokens, plus);
        if (k < 0)
            return false;
        if (tokens.at(k).kind == TSqlToken::String)
            return true;
        return isTextCall(tokens, k);
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).isSymbol(u"+") && (textOperandBefore(i) || textOperandAfter(i)))
            tokens[i].text = QStringLiteral("||");
    }
}
