/*
 * Splits SQL into tokens in one pass without losing a character, so joinSql() on an unchanged list
 * gives back the same text. Each branch moves the position forward and then pushes what it
 * covered, which is what ends the loop. Malformed input raises nothing: an unclosed literal or
 * block comment simply runs to the end.
 */
#include "sqltoken.h"

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
// "$" and "#" may continue a name but not begin one.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

} // namespace

TSqlTokens tokenizeSql(const QString &sql)
{
    TSqlTokens tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Cuts from the given start up to the current i, so i must be advanced before the call.
    auto push = [&](TSqlToken::Kind kind, qsizetype from) {
        tokens.append(TSqlToken{kind, sql.mid(from, i - from)});
    };
    while (i < n) {
        const qsizetype start = i;
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            push(TSqlToken::Space, start);
        } else if (c == u'-' && next == u'-') {
            // The newline stays outside the comment and becomes part of the next Space token.
            while (i < n && sql.at(i) != u'\n')
                ++i;
            push(TSqlToken::Comment, start);
        } else if (c == u'/' && next == u'*') {
            // Searching after the opening pair keeps its own star from serving as part of the
            // closing one.
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(TSqlToken::Comment, start);
        } else if (c == u'\'' || c == u'"') {
            // A doubled quote inside the literal stands for one quote.
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == u'\'' ? TSqlToken::String : TSqlToken::QuotedName, start);
        } else if (c == u':' && next == u':') {
            i += 2; // PostgreSQL cast, not a parameter
            push(TSqlToken::Symbol, start);
        } else if (c == u':' && isNameStart(next)) {
            // Skips the colon and the first letter, already checked. A colon before a digit does
            // not get here and becomes a Symbol.
            i += 2;
            while (i < n && isNameChar(sql.at(i)))
                ++i;
            push(TSqlToken::Parameter, start);
        } else if (isNameStart(c)) {
            while (i < n && isNameChar(sql.at(i)))
                ++i;
            push(TSqlToken::Word, start);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == u'.'))
                ++i;
            if (i < n && (sql.at(i) == u'e' || sql.at(i) == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (sql.at(j) == u'+' || sql.at(j) == u'-'))
                    ++j;
                // The exponent is taken only if a digit follows: "1E5" is one number, but "1ELSE"
                // splits into 1 and ELSE.
                if (j < n && sql.at(j).isDigit()) {
                    i = j;
                    while (i < n && sql.at(i).isDigit())
                        ++i;
                }
            }
            push(TSqlToken::Number, start);
        } else {
            // These pairs must stay one token, so that "<=" is not seen as two symbols; other
            // characters stand alone.
            static const QString pairs[] = {"||", "<=", ">=", "<>", "!="};
            i += 1;
            for (const QString &p : pairs) {
                if (c == p.at(0) && next == p.at(1)) {
                    i += 1;
                    break;
                }
            }
            push(TSqlToken::Symbol, start);
        }
    }
    return tokens;
}

// Puts nothing between tokens, so code that replaces tokens must supply its own spaces.
QString joinSql(const TSqlTokens &tokens)
{
    QString sql;
    for (const TSqlToken &t : tokens)
        sql += t.text;
    return sql;
}
