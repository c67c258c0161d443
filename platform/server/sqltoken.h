#pragma once

#include <QString>
#include <QVector>

// One lexical piece of an SQL statement. Joining the texts of all tokens gives back the
// statement unchanged, so rewrites touch only the tokens they mean to.
struct TSqlToken
{
    enum Kind {
        Word,       // identifier or keyword
        Number,
        String,     // '...' literal, quotes included
        QuotedName, // "..." identifier, quotes included
        Parameter,  // :NAME, colon included
        Symbol,     // operator or punctuation
        Space,
        Comment
    };
    Kind kind = Symbol;
    QString text;

    bool isWord(QStringView word) const
    {
        return kind == Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QStringView symbol) const { return kind == Symbol && text == symbol; }
    bool isBlank() const { return kind == Space || kind == Comment; }
};

using TSqlTokens = QVector<TSqlToken>;

// Splits a statement into tokens. Unterminated literals and comments run to the end.
TSqlTokens tokenizeSql(const QString &sql);
QString joinSql(const TSqlTokens &tokens);
