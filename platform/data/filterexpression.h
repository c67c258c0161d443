#pragma once

#include "variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A parsed filter text: comparisons (= <> < <= > >=) of field names, numbers and quoted texts
// (quotes doubled inside), joined by AND, OR, NOT and parentheses; "IS NULL"/"IS NOT NULL".
// Field names in any letter case. Parentheses and NOTs nest at most 200 deep.
class TFilterExpression
{
public:
    struct Node;
    // Raises EDatabaseError whose message says what is wrong and where.
    static std::unique_ptr<TFilterExpression> parse(const QString &text);
    ~TFilterExpression();

    using FieldReader = std::function<Variant(int fieldIndex)>;
    bool evaluate(const FieldReader &read) const;

    // Resolves field names to indexes; raises EDatabaseError for an unknown field.
    void bind(const std::function<int(const QString &name)> &fieldIndex);

    // The top-level "field = literal" conjuncts (field indexes and literal values), which an
    // index can answer; the rest of the expression is evaluated on the candidates.
    struct KeyTerm { int fieldIndex; Variant value; };
    QVector<KeyTerm> keyTerms() const;

private:
    TFilterExpression();
    std::unique_ptr<Node> m_root;
};
