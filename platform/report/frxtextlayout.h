#pragma once

#include "frxtextstyle.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;

// A painting thread's own fonts, glyph measures and laid-out rich texts, by style. The styles
// keep theirs for the thread that prepares the report; a thread that paints pages meanwhile
// measures and lays out with these, so no font or cache is used from two threads at once.
class TfrxPaintCache
{
public:
    struct Entry
    {
        // Not held: a style belongs to the thread that prepared it, with fonts and layouts of
        // that thread's own, so its last reference must go there (with the page that holds
        // it). Weak, it still tells its style from a new one at the same address.
        std::weak_ptr<const TfrxTextStyle> style;
        QFont font;                                   // a font of this thread's own
        std::unique_ptr<TfrxGlyphBoxes> glyphs;
        TfrxHtmlCache html;

        TfrxGlyphBoxes &glyphBoxes();
    };

    // The entry of a style that the page being painted holds.
    Entry &of(const std::shared_ptr<const TfrxTextStyle> &style);

private:
    // A report whose script gives many boxes a style of their own must not keep them all.
    static constexpr size_t kMaxStyles = 256;
    std::unordered_map<const TfrxTextStyle *, Entry> m_entries;
};

// Measures and draws a text box the same way, so the height found while preparing is the
// height drawn on every device.
class TfrxTextLayout
{
public:
    // Height of the text with the style's padding, for a box of the given width.
    static double height(const TfrxTextStyle &style, const QString &text, double width);
    // own: the painting thread's caches for the style; null for the style's own.
    static void paint(QPainter &painter, const TfrxTextStyle &style, const QString &text,
                      const QRectF &rect, TfrxPaintCache::Entry *own = nullptr);
    // Splits a text where its lines stop fitting in the given height (padding included):
    // head fits, tail is the rest; head is empty when not even one line fits. Open tags of
    // rich text are opened again at the start of the tail.
    static void split(const TfrxTextStyle &style, const QString &text, double width,
                      double height, QString &head, QString &tail);
    // The text as rich text: blanks and line breaks kept, tags honoured.
    static QString toHtml(const QString &text);
};
