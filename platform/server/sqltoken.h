#pragma once

#include <QString>
#include <QVector>
#include <algorithm>
#include <initializer_list>
#include <iterator>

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
    // One of the words (any letter case) or symbols of a list.
    template <typename List>
    bool isAnyWord(const List &words) const
    {
        return std::any_of(std::begin(words), std::end(words),
                           [this](QStringView w) { return isWord(w); });
    }
    bool isAnyWord(std::initializer_list<QStringView> words) const
    {
        return isAnyWord<std::initializer_list<QStringView>>(words);
    }
    template <typename List>
    bool isAnySymbol(const List &symbols) const
    {
        return std::any_of(std::begin(symbols), std::end(symbols),
                           [this](QStringView s) { return isSymbol(s); });
    }
    // A quoted name without its quotes; any other token's text as it stands.
    QString unquoted() const
    {
        if (kind != QuotedName)
            return text;
        return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
};

using TSqlTokens = QVector<TSqlToken>;

// Splits a statement into tokens. Unterminated literals and comments run to the end.
TSqlTokens tokenizeSql(const QString &sql);
QString joinSql(const TSqlTokens &tokens);
