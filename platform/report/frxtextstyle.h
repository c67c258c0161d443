#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <memory>

class QTextDocument;
struct TfrxGlyphBoxes;

// The last rich text laid out in a style: measured while preparing and drawn right after, or
// the same text on every page, it is laid out once.
struct TfrxHtmlCache
{
    QString text;
    double width = -1;
    std::shared_ptr<QTextDocument> document;
};

// Sides of a frame, combinable.
enum TfrxFrameSide { fsNone = 0, fsLeft = 1, fsTop = 2, fsRight = 4, fsBottom = 8, fsAll = 15 };

struct TfrxFrame
{
    int sides = fsNone;
    double width = 1.0;         // pixels
    QColor color = Qt::black;
};

// Font with its character height in pixels (96 per inch), as the report's designs give it.
struct TfrxFont
{
    QString name = QStringLiteral("Arial");
    int size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    QFont toQFont() const;
    bool operator==(const TfrxFont &other) const = default;
};

// Everything that says how a text box looks; shared by the design object and every box it
// prints, so prepared pages stay small.
struct TfrxTextStyle
{
    TfrxFont font;
    QFont qfont;                // font.toQFont(), kept
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool html = false;          // b, i, u, font color, br... in the text are honoured
    QColor fill;                // invalid: transparent
    TfrxFrame frame;
    double gapX = 2.0;          // inner padding, pixels
    double gapY = 1.0;

    void update()
    {
        qfont = font.toQFont();
        m_glyphs.reset();
        m_html.reset();
    }
    // Advances and ink of the font's Latin-1 characters, measured when first asked for.
    TfrxGlyphBoxes &glyphBoxes() const;
    TfrxHtmlCache &htmlCache() const;

private:
    mutable std::shared_ptr<TfrxGlyphBoxes> m_glyphs;
    mutable std::shared_ptr<TfrxHtmlCache> m_html;
};

// Where the glyphs of one font put ink, relative to their pen position on the baseline.
struct TfrxGlyphBoxes
{
    struct Box
    {
        double advance = 0;
        double left = 0;        // ink, x from the pen position
        double right = 0;
        double top = 0;         // ink, y from the baseline (negative above it)
        double bottom = 0;
        bool known = false;
    };

    explicit TfrxGlyphBoxes(const QFont &font);
    // A character below 256; measured on first use.
    const Box &box(char16_t c)
    {
        const Box &b = m_boxes[c & 0xff];
        return b.known ? b : measure(c);
    }

    double ascent = 0;
    double descent = 0;

private:
    const Box &measure(char16_t c);

    QFont m_font;
    Box m_boxes[256];
};
