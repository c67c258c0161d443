/*
 * Compiles a filter text into a tree of conditions and tests records against it. The tokenizer
 * splits the text, the recursive-descent Parser builds the Node tree, and bind() resolves field
 * names to indexes through a callback. Binding has to come before evaluate() and keyTerms(), since
 * both use those indexes. evaluate() walks the tree, fetching field values through a reader
 * callback, so nothing here depends on how records are stored. Syntax errors and unknown fields
 * raise EDatabaseError.
 */
#include "filterexpression.h"

#include "exceptions.h"

#include <QVector>
#include <vector>

// Which members count depends on kind: And and Or use terms, Not uses left, Compare uses op, left
// and right, the two null tests and Field use the field name and index, and Literal uses its
// value.
struct TFilterExpression::Node
{
    enum Kind { And, Or, Not, Compare, IsNull, IsNotNull, Field, Literal } kind;
    QString op;             // comparison operator
    QString fieldName;
    // Stays -1 until bindNode resolves the name.
    int fieldIndex = -1;
    Variant literal;
    std::unique_ptr<Node> left, right;
    // And, Or: every term of a chain, so a long chain does not nest the tree.
    std::vector<std::unique_ptr<Node>> terms;
};

namespace {

using Node = TFilterExpression::Node;

// Parentheses and NOTs nest the parser's recursion (and the tree); far deeper than any
// filter a person writes, far shallower than the stack.
constexpr int kMaxNesting = 200;

// For Text, the content is without its quotes and with doubled quotes already reduced. pos is the
// zero-based start in the filter, kept for error messages.
struct Token
{
    enum Type { Name, Number, Text, Op, LParen, RParen, End } type;
    QString text;
    int pos;
};

[[noreturn]] void fail(const QString &text, int pos, const QString &what)
{
    // Positions are shown counting from 1.
    throw EDatabaseError(QStringLiteral("Filtro no válido \"%1\": %2 (posición %3)")
                             .arg(text, what).arg(pos + 1));
}

// Splits the whole text before any parsing, so a bad character near the end is reported ahead of a
// grammar error near the start.
QVector<Token> tokenize(const QString &s)
{
    QVector<Token> tokens;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('(')) { tokens.push_back({Token::LParen, "(", i}); ++i; continue; }
        if (c == QLatin1Char(')')) { tokens.push_back({Token::RParen, ")", i}); ++i; continue; }
        if (c == QLatin1Char('\'')) {
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                // Two quotes in a row stand for one inside the text: 'O''Brien' gives O'Brien. A
                // single quote closes it.
                if (s[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                text += s[j++];
            }
            if (!closed)
                fail(s, i, QStringLiteral("texto sin comilla de cierre"));
            tokens.push_back({Token::Text, text, i});
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            QString op(c);
            // Looks one character ahead so that "<=", ">=" and "<>" come out as one operator and
            // not two.
            if (i + 1 < n && (s[i + 1] == QLatin1Char('=') || (c == QLatin1Char('<') && s[i + 1] == QLatin1Char('>'))))
                op += s[i + 1];
            tokens.push_back({Token::Op, op, i});
            i += op.size();
            continue;
        }
        // A minus or a point starts a number when a digit follows, as in -5 or .5. There is no
        // arithmetic, so a minus has no other use. The loop takes digits and points freely: 1.2.3
        // becomes one token, which parseOperand then rejects.
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < n && s[i + 1].isDigit())) {
            int j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            // The exponent is taken when at least one digit follows it. 1e5 is one number, while
            // 2e gives the number 2 and then the name e.
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit())
                        ++j;
                }
            }
            tokens.push_back({Token::Number, s.mid(i, j - i), i});
            i = j;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('[')) {
            // Brackets allow names with spaces or other characters that a bare name cannot hold.
            // The name ends at the first closing bracket.
            if (c == QLatin1Char('[')) {
                const int end = s.indexOf(QLatin1Char(']'), i);
                if (end < 0)
                    fail(s, i, QStringLiteral("falta el corchete de cierre"));
                tokens.push_back({Token::Name, s.mid(i + 1, end - i - 1), i});
                i = end + 1;
                continue;
            }
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('.')))
                ++j;
            tokens.push_back({Token::Name, s.mid(i, j - i), i});
            i = j;
            continue;
        }
        fail(s, i, QStringLiteral("carácter inesperado '%1'").arg(c));
    }
    // The End token lets peek() work without a bounds check, and its position makes errors about a
    // truncated filter point just past the text.
    tokens.push_back({Token::End, QString(), n});
    return tokens;
}

// One method for each level of precedence, loosest first: parseOr, parseAnd, parseNot,
// parseComparison, parseOperand. So a = 1 OR b = 2 AND c = 3 reads as a = 1 OR (b = 2 AND c = 3).
// The position moves forward without backtracking, so an instance parses once.
class Parser
{
public:
    Parser(const QString &text) : m_text(text), m_tokens(tokenize(text)) {}

    std::unique_ptr<Node> parse()
    {
        auto root = parseOr();
        // Anything left after a complete condition is an error: "a = 1 b" fails at position 7,
        // where b stands.
        if (peek().type != Token::End)
            fail(m_text, peek().pos, QStringLiteral("sobra \"%1\"").arg(peek().text));
        return root;
    }

private:
    const Token &peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[m_pos++]; }
    // Keywords arrive as ordinary names and are told apart here by their text, in any case. Quoted
    // text does not match, since its token type is Text.
    bool isKeyword(const char *word) const
    {
        return peek().type == Token::Name && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    // One node for "a OR b OR c" (and for AND), holding the terms in order.
    std::unique_ptr<Node> chain(Node::Kind kind, const char *keyword,
                                std::unique_ptr<Node> (Parser::*term)())
    {
        auto first = (this->*term)();
        // A lone term is returned as it is, so single conditions gain no And or Or wrapper around
        // them.
        if (!isKeyword(keyword))
            return first;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->terms.push_back(std::move(first));
        while (isKeyword(keyword)) {
            take();
            node->terms.push_back((this->*term)());
        }
        return node;
    }

    std::unique_ptr<Node> parseOr() { return chain(Node::Or, "OR", &Parser::parseAnd); }
    std::unique_ptr<Node> parseAnd() { return chain(Node::And, "AND", &Parser::parseNot); }

    // Each successful call is paired with a decrement once the nested part is parsed, so depth
    // measures nesting and not the total: (a = 1) AND (b = 2) reaches 1. Level 200 passes and
    // level 201 fails. A throw skips the decrement, which does no harm because the parser is
    // abandoned.
    void enter()
    {
        if (++m_depth > kMaxNesting)
            fail(m_text, peek().pos, QStringLiteral("la condición anida más de %1 niveles de "
                                                    "paréntesis o NOT").arg(kMaxNesting));
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword("NOT")) {
            take();
            enter();
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            // Recursing here accepts NOT NOT a = 1. Since the operand is one comparison or group,
            // NOT a = 1 AND b = 2 negates the first part alone.
            node->left = parseNot();
            --m_depth;
            return node;
        }
        return parseComparison();
    }

    std::unique_ptr<Node> parseComparison()
    {
        if (peek().type == Token::LParen) {
            // A parenthesised condition, or a parenthesised operand of a comparison.
            take();
            enter();
            // Starts again at the loosest level, which is how (a = 1 OR b = 2) AND c = 3 groups
            // the OR first. The parentheses leave no node of their own.
            auto inner = parseOr();
            if (peek().type != Token::RParen)
                fail(m_text, peek().pos, QStringLiteral("falta el paréntesis de cierre"));
            take();
            --m_depth;
            return inner;
        }
        auto left = parseOperand();
        if (isKeyword("IS")) {
            take();
            bool negated = false;
            if (isKeyword("NOT")) {
                take();
                negated = true;
            }
            if (!isKeyword("NULL"))
                fail(m_text, peek().pos, QStringLiteral("se esperaba NULL"));
            take();
            if (left->kind != Node::Field)
                fail(m_text, peek().pos, QStringLiteral("IS NULL necesita un campo"));
            // The Field node itself becomes the null test. It keeps its field name, so bindNode
            // resolves it like any other field.
            left->kind = negated ? Node::IsNotNull : Node::IsNull;
            return left;
        }
        if (peek().type != Token::Op)
            fail(m_text, peek().pos, QStringLiteral("se esperaba un operador de comparación"));
        const Token op = take();
        // Either side may be a field or a literal, so 5 = A and A = B are both valid.
        auto node = binary(Node::Compare, std::move(left), parseOperand());
        node->op = op.text;
        return node;
    }

    std::unique_ptr<Node> parseOperand()
    {
        const Token t = take();
        auto node = std::make_unique<Node>();
        switch (t.type) {
        case Token::Name:
            // NULL as an operand is a literal whose comparisons are all false in eval. Testing for
            // null takes IS NULL.
            if (t.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
                node->kind = Node::Literal;
                node->literal = Variant::Null();
            } else {
                node->kind = Node::Field;
                node->fieldName = t.text;
            }
            return node;
        case Token::Number: {
            bool ok = false;
            // Numbers are held as double, whole ones included, which matches how compareValues
            // compares them.
            const double v = t.text.toDouble(&ok);
            if (!ok)
                fail(m_text, t.pos, QStringLiteral("número no válido \"%1\"").arg(t.text));
            node->kind = Node::Literal;
            node->literal = Variant(v);
            return node;
        }
        case Token::Text:
            node->kind = Node::Literal;
            node->literal = Variant(t.text);
            return node;
        default:
            fail(m_text, t.pos, t.type == Token::End ? QStringLiteral("el filtro termina antes de tiempo")
                                                     : QStringLiteral("se esperaba un campo o un valor, no \"%1\"").arg(t.text));
        }
    }

    QString m_text;
    QVector<Token> m_tokens;
    int m_pos = 0;
    int m_depth = 0;
};

Variant operandValue(const Node &n, const TFilterExpression::FieldReader &read)
{
    if (n.kind == Node::Field)
        return read(n.fieldIndex);
    return n.literal;
}

// Returns -1, 0 or 1. Two texts compare by character code, case included, so "10" comes before
// "9". If one side is a number, both are compared as numbers and text "10" is greater than 9. Text
// that is not a number clears comparable, and the 0 returned then means nothing.
int compareValues(const Variant &a, const Variant &b, bool &comparable)
{
    comparable = true;
    if (a.isText() && b.isText()) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    double x = 0, y = 0;
    if ((a.isText() && !tryTextToDouble(a.toString(), x)) || (b.isText() && !tryTextToDouble(b.toString(), y))) {
        comparable = false;
        return 0;
    }
    if (!a.isText())
        x = a.toDouble();
    if (!b.isText())
        y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Logic here has two values, unlike SQL's three. With A null, A = 1 is false, so NOT (A = 1) is
// true and the record passes.
bool eval(const Node &n, const TFilterExpression::FieldReader &read)
{
    switch (n.kind) {
    case Node::And:
        // Stops at the first false term, so later fields are not read. Or stops likewise at the
        // first true one.
        for (const auto &t : n.terms) {
            if (!eval(*t, read))
                return false;
        }
        return true;
    case Node::Or:
        for (const auto &t : n.terms) {
            if (eval(*t, read))
                return true;
        }
        return false;
    case Node::Not: return !eval(*n.left, read);
    case Node::IsNull: return read(n.fieldIndex).isEmptyOrNull();
    case Node::IsNotNull: return !read(n.fieldIndex).isEmptyOrNull();
    case Node::Compare: {
        const Variant a = operandValue(*n.left, read);
        const Variant b = operandValue(*n.right, read);
        // Null on either side fails every operator, "<>" included.
        if (a.isEmptyOrNull() || b.isEmptyOrNull())
            return false;
        bool comparable = true;
        const int c = compareValues(a, b, comparable);
        // A text that cannot be read as a number counts as different from any number: "abc" <> 5
        // holds, and the other operators fail.
        if (!comparable)
            return n.op == QLatin1String("<>");
        if (n.op == QLatin1String("=")) return c == 0;
        if (n.op == QLatin1String("<>")) return c != 0;
        if (n.op == QLatin1String("<")) return c < 0;
        if (n.op == QLatin1String("<=")) return c <= 0;
        if (n.op == QLatin1String(">")) return c > 0;
        if (n.op == QLatin1String(">=")) return c >= 0;
        return false;
    }
    // The parser wraps each operand in a comparison or turns it into a null test, so a bare one is
    // not reached as a condition.
    case Node::Field: case Node::Literal:
        return false;
    }
    return false;
}

// Resolves names over the whole tree; a negative index from the callback means no such field.
// Leaves have no children, hence the null checks on left and right.
void bindNode(Node &n, const std::function<int(const QString &)> &index)
{
    if (n.kind == Node::Field || n.kind == Node::IsNull || n.kind == Node::IsNotNull) {
        n.fieldIndex = index(n.fieldName);
        if (n.fieldIndex < 0)
            throw EDatabaseError(QStringLiteral("Filtro no válido: el campo '%1' no existe").arg(n.fieldName));
    }
    if (n.left)
        bindNode(*n.left, index);
    if (n.right)
        bindNode(*n.right, index);
    for (const auto &t : n.terms)
        bindNode(*t, index);
}

// Collects the equalities every matching record must meet. It descends through And alone, because
// a term under Or or Not need not hold: from A = 1 AND (B = 2 OR C = 3) AND D > 4 it takes just A
// = 1. The terms narrow a search but do not replace evaluate().
void collectKeys(const Node &n, QVector<TFilterExpression::KeyTerm> &out)
{
    if (n.kind == Node::And) {
        for (const auto &t : n.terms)
            collectKeys(*t, out);
        return;
    }
    if (n.kind == Node::Compare && n.op == QLatin1String("=")) {
        // Accepts the field on either side, so 5 = A works like A = 5. For A = B or 1 = 1 one of
        // the two pointers lands on the wrong kind, and the next test drops the pair. A null
        // literal is dropped too, as it matches nothing.
        const Node *f = n.left->kind == Node::Field ? n.left.get() : n.right.get();
        const Node *l = n.left->kind == Node::Literal ? n.left.get() : n.right.get();
        if (f->kind == Node::Field && l->kind == Node::Literal && !l->literal.isEmptyOrNull())
            out.push_back({f->fieldIndex, l->literal});
    }
}

} // namespace

// Defined here because destroying the tree needs the complete Node type, which exists in this file
// alone.
TFilterExpression::TFilterExpression() = default;
TFilterExpression::~TFilterExpression() = default;

// Returns an unbound expression, with field indexes still at -1, or raises when the text is
// malformed.
std::unique_ptr<TFilterExpression> TFilterExpression::parse(const QString &text)
{
    std::unique_ptr<TFilterExpression> e(new TFilterExpression);
    e->m_root = Parser(text).parse();
    return e;
}

bool TFilterExpression::evaluate(const FieldReader &read) const { return eval(*m_root, read); }

// Overwrites the indexes on each call, so it can be repeated when the field positions change. If a
// name is missing it raises midway, with the nodes before it already rebound.
void TFilterExpression::bind(const std::function<int(const QString &)> &fieldIndex)
{
    bindNode(*m_root, fieldIndex);
}

// Needs a prior bind(), as each term carries the field's index. Literals come as written, double
// or text, not converted to the field's type. An empty list means no equality is guaranteed, not
// that nothing matches.
QVector<TFilterExpression::KeyTerm> TFilterExpression::keyTerms() const
{
    QVector<KeyTerm> out;
    collectKeys(*m_root, out);
    return out;
}
