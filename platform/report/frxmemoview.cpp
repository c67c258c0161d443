/*
 * Holds a text box's content and look. Design text is split into fixed and expression segments
 * when it is set, while run-time text drops the segments. Styles are shared read-only objects
 * replaced whole on each change, and the highlighted variant is built from the current style on
 * first use and then cached.
 */
#include "frxmemoview.h"

TfrxMemoView::TfrxMemoView(const QString &name, QObject *parent)
    : TfrxComponent(name, parent)
{
    auto style = std::make_shared<TfrxTextStyle>();
    style->update();
    m_style = style;
}

void TfrxMemoView::setText(const QString &text)
{
    m_text = text;
    m_design = false;
    // Without segments, brackets in a run-time text stay plain characters.
    m_segments.clear();
}

void TfrxMemoView::setDesignText(const QString &text)
{
    m_text = text;
    m_design = true;
    m_segments = parse(text);
}

QVariant TfrxMemoView::color() const
{
    return m_style->fill.isValid() ? QVariant(m_style->fill.name()) : QVariant();
}

void TfrxMemoView::setColor(const QVariant &color)
{
    TfrxTextStyle style = *m_style;
    if (!color.isValid() || color.isNull()) {
        style.fill = QColor();
    } else if (color.typeId() == QMetaType::QString) {
        style.fill = QColor(color.toString());
    } else {
        // Red is the lowest byte: 255 gives pure red, 0xFF0000 gives blue.
        const uint bgr = color.toUInt();
        style.fill = QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
    }
    setStyle(style);
}

void TfrxMemoView::setStyle(const TfrxTextStyle &style)
{
    // A fresh object is built, so holders of the earlier pointer keep the look they were given.
    auto s = std::make_shared<TfrxTextStyle>(style);
    s->update();
    m_style = s;
    // The cached variant was derived from the old style and must be rebuilt.
    m_highlightStyle.reset();
}

std::shared_ptr<const TfrxTextStyle> TfrxMemoView::highlightStyle() const
{
    // Changing the highlight member does not clear this cache, so set its colours before the first
    // call or call setStyle afterwards.
    if (!m_highlightStyle) {
        auto s = std::make_shared<TfrxTextStyle>(*m_style);
        if (highlight.fill.isValid())
            s->fill = highlight.fill;
        if (highlight.fontColor.isValid())
            s->font.color = highlight.fontColor;
        s->update();
        m_highlightStyle = s;
    }
    return m_highlightStyle;
}

// Scans once, gathering fixed text until a bracket opens. "No [a[1]] of [b" gives fixed "No ",
// expression "a[1]" and fixed " of [b".
QVector<TfrxTextSegment> TfrxMemoView::parse(const QString &text)
{
    QVector<TfrxTextSegment> result;
    QString fixed;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        if (text.at(i) != QLatin1Char('[')) {
            fixed += text.at(i++);
            continue;
        }
        // Find the matching bracket; quotes inside an expression may hold brackets.
        int depth = 0;
        int j = i;
        QChar quote;
        for (; j < n; ++j) {
            const QChar c = text.at(j);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                // Nested brackets raise the depth, so only the one that closes the outermost ends
                // the expression.
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        // No match was found: the rest, bracket included, joins the fixed text.
        if (j >= n) {
            fixed += text.mid(i);
            break;
        }
        if (!fixed.isEmpty())
            result.append({false, fixed});
        fixed.clear();
        result.append({true, text.mid(i + 1, j - i - 1).trimmed()});
        i = j + 1;
    }
    if (!fixed.isEmpty())
        result.append({false, fixed});
    return result;
}
