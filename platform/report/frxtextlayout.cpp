/*
 * Measures, splits and draws text boxes: plain text through font metrics and QPainter, rich text
 * through a QTextDocument. Measuring and drawing share plainFlags or htmlDocument, so both wrap
 * alike. A rich text laid out by height stays in the style's cache, where paint finds it again for
 * the same text and inner width. A painting thread first gets its entry from TfrxPaintCache::of
 * and passes it to paint. split uses a document of its own and touches no cache.
 */
#include "frxtextlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextOption>

namespace {

// Texts come from data; they must not reach files or the network through image tags.
class TfrxHtmlDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

int plainFlags(const TfrxTextStyle &style)
{
    int flags = int(style.align & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
    if (flags & Qt::AlignJustify)
        flags = (flags & ~Qt::AlignJustify) | Qt::AlignLeft;
    if (style.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

void setUp(QTextDocument &doc, const TfrxTextStyle &style, const QFont &font,
           const QString &text, double width)
{
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font);
    QTextOption option(style.align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(style.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                      : QTextOption::NoWrap);
    doc.setDefaultTextOption(option);
    doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(style.font.color.name()));
    doc.setHtml(TfrxTextLayout::toHtml(text));
    // A negative width means no limit, so a box narrower than its padding is held at 1 rather than
    // becoming unlimited.
    doc.setTextWidth(style.wordWrap ? qMax(1.0, width) : -1);
}

// The style's rich text document for a text and a width, laid out once for both measuring
// and drawing.
QTextDocument &htmlDocument(const TfrxTextStyle &style, const QFont &font,
                             TfrxHtmlCache &cache, const QString &text, double width)
{
    // Only text and width are compared. A change of font, colour, alignment or wrapping must be
    // followed by TfrxTextStyle::update, which drops the style's own cache.
    if (!cache.document || qAbs(cache.width - width) > 1e-6 || cache.text != text) {
        auto doc = std::make_shared<TfrxHtmlDocument>();
        setUp(*doc, style, font, text, width);
        doc->documentLayout();
        cache.document = doc;
        cache.text = text;
        cache.width = width;
    }
    return *cache.document;
}

// Whether a plain text needs a clip to its box. drawText clips to the inner box by itself
// when the laid-out line does not fit it; a line that fits can still put ink out of the box
// (an accent above the capitals, an italic overhang). One line of Latin-1 text is measured
// glyph by glyph; anything else is clipped, as it always was.
bool needsClip(const TfrxTextStyle &style, TfrxGlyphBoxes &glyphs, int flags,
               const QString &text, const QRectF &rect, const QRectF &inner)
{
    constexpr double kSure = 0.5;   // what the measure may be off by
    if (style.font.underline || text.endsWith(QLatin1Char(' ')))
        return true;   // lines of their own; trailing blanks do not count for alignment
    double x = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
    // The pen moves by each advance while the ink extents grow around it. Two glyphs with advance
    // 5 and ink from -1 to 6 give width 10, left -1 and right 11.
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // box() keeps the low eight bits only, so 0x141 would read the measures of 0x41; such
        // characters have to leave here.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0xff)
            return true;
        const TfrxGlyphBoxes::Box &b = glyphs.box(c);
        left = qMin(left, x + b.left);
        right = qMax(right, x + b.right);
        top = qMin(top, b.top);
        bottom = qMax(bottom, b.bottom);
        x += b.advance;
    }
    const double width = x;
    const double height = glyphs.ascent + glyphs.descent;
    if (!style.wordWrap
        && (width > inner.width() + kSure || height > inner.height() + kSure))
        return false;   // drawText clips to the inner box, which lies within the box
    // With an inner width of 100, no wrapping and a height that fits, 101 has returned false
    // above, 99.8 is clipped here, and 90 goes on to the ink test.
    if (width > inner.width() - kSure || height > inner.height())
        return true;    // wraps, or too close to tell
    double x0 = inner.left();
    if (flags & Qt::AlignRight)
        x0 += inner.width() - width;
    else if (flags & Qt::AlignHCenter)
        x0 += (inner.width() - width) / 2;
    double y0 = inner.top();
    if (flags & Qt::AlignBottom)
        y0 += inner.height() - height;
    else if (flags & Qt::AlignVCenter)
        y0 += (inner.height() - height) / 2;
    // top counts from the baseline, which lies ascent below y0. With y0 1, ascent 10 and top -11
    // the ink starts at -0.5, so a box starting at 0 needs the clip.
    const QRectF ink(QPointF(x0 + left - kSure, y0 + glyphs.ascent + top - kSure),
                     QPointF(x0 + right + kSure, y0 + glyphs.ascent + bottom + kSure));
    return !rect.contains(ink);
}

} // namespace

namespace {

// Index in the rich text's source of the given position of its shown text, and the tags
// still open there.
int sourceIndex(const QString &html, int position, QStringList &openTags)
{
    // Tags count for nothing, except br, which like an entity or a plain character is one shown
    // position. The loop ends once position is reached, so a closing tag right behind the cut
    // stays unread and its opening tag remains in openTags.
    int shown = 0;
    int i = 0;
    const int n = html.size();
    while (i < n && shown < position) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            const int end = html.indexOf(QLatin1Char('>'), i);
            if (end < 0)
                break;
            const QString tag = html.mid(i, end - i + 1);
            const QString name = tag.mid(1).section(QRegularExpression(QStringLiteral("[\\s/>]")),
                                                   0, 0).toLower();
            if (name == QLatin1String("br")) {
                ++shown;
            } else if (tag.startsWith(QLatin1String("</"))) {
                const QString closing = tag.mid(2).section(QLatin1Char('>'), 0, 0).trimmed()
                                            .toLower();
                for (int k = openTags.size() - 1; k >= 0; --k) {
                    if (openTags.at(k).mid(1).startsWith(closing, Qt::CaseInsensitive)) {
                        openTags.removeAt(k);
                        break;
                    }
                }
            } else if (!tag.endsWith(QLatin1String("/>"))) {
                openTags << tag;
            }
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('&')) {
            // An ampersand with no semicolon within the next nine characters counts as a plain
            // character.
            const int end = html.indexOf(QLatin1Char(';'), i);
            i = (end > i && end - i < 10) ? end + 1 : i + 1;
        } else {
            ++i;
        }
        ++shown;
    }
    return i;
}

} // namespace

// Lays the whole text out at the inner width and cuts before the first line whose bottom passes
// the room. head must not be the same string as text, since it is cleared before text is read.
void TfrxTextLayout::split(const TfrxTextStyle &style, const QString &text, double width,
                           double height, QString &head, QString &tail)
{
    head.clear();
    tail = text;
    const double inner = qMax(1.0, width - 2 * style.gapX);
    const double room = height - style.gapY;
    TfrxHtmlDocument doc;
    if (style.html) {
        setUp(doc, style, style.qfont, text, inner);
    } else {
        doc.setDocumentMargin(0);
        doc.setDefaultFont(style.qfont);
        QTextOption option(style.align & Qt::AlignHorizontal_Mask);
        option.setWrapMode(style.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                          : QTextOption::NoWrap);
        doc.setDefaultTextOption(option);
        doc.setPlainText(text);
        doc.setTextWidth(style.wordWrap ? inner : -1);
    }
    doc.documentLayout();   // lays the document out
    int position = -1;
    for (QTextBlock block = doc.begin(); block.isValid() && position < 0; block = block.next()) {
        const QTextLayout *layout = block.layout();
        const double top = doc.documentLayout()->blockBoundingRect(block).top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (top + line.y() + line.height() > room + 0.01) {
                position = block.position() + line.textStart();
                break;
            }
        }
    }
    if (position == 0)
        return;   // not even the first line fits
    if (position < 0) {
        head = text;   // all of it fits
        tail.clear();
        return;
    }
    if (!style.html) {
        head = text.left(position);
        tail = text.mid(position);
        // A line feed left at the end would lay out as one more, empty line. The text ab, line
        // feed, cd cut at 3 gives ab and cd.
        if (head.endsWith(QLatin1Char('\n')))
            head.chop(1);
        return;
    }
    QStringList openTags;
    const int index = sourceIndex(text, position, openTags);
    head = text.left(index);
    if (head.endsWith(QLatin1Char('\n')))
        head.chop(1);
    // With a three-character bold tag, ab, its closing tag and c, a cut at shown position 2 gives
    // index 5: head is the tag and ab, tail the tag again, the closing tag and c.
    tail = openTags.join(QString()) + text.mid(index);
}

QString TfrxTextLayout::toHtml(const QString &text)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return QStringLiteral("<div style=\"white-space: pre-wrap\">") + body
           + QStringLiteral("</div>");
}

double TfrxTextLayout::height(const TfrxTextStyle &style, const QString &text, double width)
{
    const double inner = qMax(1.0, width - 2 * style.gapX);
    double h = 0;
    if (style.html) {
        h = htmlDocument(style, style.qfont, style.htmlCache(), text, inner).size().height();
    } else if (!text.isEmpty()) {
        const QFontMetricsF fm(style.qfont);
        h = fm.boundingRect(QRectF(0, 0, inner, 1.0e6), plainFlags(style), text).height();
    }
    return h + 2 * style.gapY;
}

void TfrxTextLayout::paint(QPainter &painter, const TfrxTextStyle &style, const QString &text,
                           const QRectF &rect, TfrxPaintCache::Entry *own)
{
    if (text.isEmpty())
        return;
    const QFont &font = own ? own->font : style.qfont;
    const QRectF inner = rect.adjusted(style.gapX, style.gapY, -style.gapX, -style.gapY);
    if (!style.html) {
        const int flags = plainFlags(style);
        const bool clip = needsClip(style, own ? own->glyphBoxes() : style.glyphBoxes(), flags,
                                    text, rect, inner);
        if (clip) {
            painter.save();
            painter.setClipRect(rect, Qt::IntersectClip);
        }
        // Without a clip nothing is restored, so this font and pen stay set on the painter after
        // the call.
        painter.setFont(font);
        painter.setPen(style.font.color);
        painter.drawText(inner, flags, text);
        if (clip)
            painter.restore();
        return;
    }
    QTextDocument &doc = htmlDocument(style, font, own ? own->html : style.htmlCache(), text,
                                      inner.width());
    const QSizeF size = doc.size();
    double dy = 0;
    if (style.align & Qt::AlignVCenter)
        dy = (inner.height() - size.height()) / 2;
    else if (style.align & Qt::AlignBottom)
        dy = inner.height() - size.height();
    painter.save();
    if (size.width() > inner.width() + 0.01 || size.height() > inner.height() + 0.01)
        painter.setClipRect(rect, Qt::IntersectClip);
    // Text taller than the box starts at its top, so the clip cuts its end: inner height 20 and a
    // bottom-aligned document of 50 give dy -30, taken as 0.
    painter.translate(inner.left(), inner.top() + qMax(0.0, dy));
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, style.font.color);
    ctx.clip = QRectF(0, 0, inner.width(), inner.height());
    doc.documentLayout()->draw(&painter, ctx);
    painter.restore();
}

TfrxGlyphBoxes &TfrxPaintCache::Entry::glyphBoxes()
{
    if (!glyphs)
        glyphs = std::make_unique<TfrxGlyphBoxes>(font);
    return *glyphs;
}

TfrxPaintCache::Entry &TfrxPaintCache::of(const std::shared_ptr<const TfrxTextStyle> &style)
{
    const auto found = m_entries.find(style.get());
    if (found != m_entries.end()) {
        const std::weak_ptr<const TfrxTextStyle> &known = found->second.style;
        // Owners are the same when neither sorts before the other. This works even after the known
        // style is gone, and without lock(), which could leave this thread holding the last
        // reference to it.
        if (!known.owner_before(style) && !style.owner_before(known))
            return found->second;
        m_entries.erase(found);   // a new style where one that is gone was
    }
    // Clearing ends the references returned so far, so an entry is to be used before the next
    // call.
    if (m_entries.size() >= kMaxStyles)
        m_entries.clear();
    Entry &entry = m_entries[style.get()];
    entry.style = style;
    // Built from the plain values rather than copied from qfont, because a copied QFont shares its
    // data with the original.
    entry.font = style->font.toQFont();
    return entry;
}
