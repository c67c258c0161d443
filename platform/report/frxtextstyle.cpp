/*
 * Turns a style's font values into a QFont and measures its glyphs on demand, keeping the style's
 * caches until update() drops them.
 */
#include "frxtextstyle.h"

#include <QFontMetricsF>

QFont TfrxFont::toQFont() const
{
    QFont f(name);
    // setPixelSize takes only sizes above zero, so 0 or less becomes 1.
    f.setPixelSize(size > 0 ? size : 1);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Same glyph advances on screen, printer and PDF, so prepared layouts hold on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning a line's width is the plain sum of its advances, as needsClip adds them up.
    f.setKerning(false);
    return f;
}

TfrxGlyphBoxes &TfrxTextStyle::glyphBoxes() const
{
    // Copies of the style made after this share the same measures.
    if (!m_glyphs)
        m_glyphs = std::make_shared<TfrxGlyphBoxes>(qfont);
    return *m_glyphs;
}

TfrxHtmlCache &TfrxTextStyle::htmlCache() const
{
    if (!m_html)
        m_html = std::make_shared<TfrxHtmlCache>();
    return *m_html;
}

TfrxGlyphBoxes::TfrxGlyphBoxes(const QFont &font) : m_font(font)
{
    const QFontMetricsF fm(font);
    ascent = fm.ascent();
    descent = fm.descent();
}

const TfrxGlyphBoxes::Box &TfrxGlyphBoxes::measure(char16_t c)
{
    Box &b = m_boxes[c & 0xff];
    const QFontMetricsF fm(m_font);
    const QChar ch(c);
    const QRectF ink = fm.boundingRect(ch);
    b.advance = fm.horizontalAdvance(ch);
    b.left = ink.left();
    b.right = ink.right();
    b.top = ink.top();
    b.bottom = ink.bottom();
    b.known = true;
    return b;
}
