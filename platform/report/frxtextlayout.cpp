/*
 * Lays out text boxes by one of two routes, chosen by the style's html flag. Rich text goes
 * through a QTextDocument prepared by setUp, so measuring, drawing and splitting break its lines
 * alike. Plain text is measured and drawn with the flags from plainFlags, and only split loads it
 * into a document, to learn where its lines start. Nothing is kept between calls. The font is read
 * from style.qfont, so a caller that changes style.font must call update() first, while the colour
 * comes straight from style.font.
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

// Used by both height and paint for plain text; the two must keep the same flags, or the measured
// height would not match the drawn lines. Justified text is treated as left-aligned.
int plainFlags(const TfrxTextStyle &style)
{
    int flags = int(style.align & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
    if (flags & Qt::AlignJustify)
        flags = (flags & ~Qt::AlignJustify) | Qt::AlignLeft;
    if (style.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

void setUp(QTextDocument &doc, const TfrxTextStyle &style, const QString &text, double width)
{
    doc.setDocumentMargin(0);
    doc.setDefaultFont(style.qfont);
    QTextOption option(style.align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(style.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                      : QTextOption::NoWrap);
    // The option, font and style sheet are set before the text: a default style sheet applies only
    // to HTML loaded after it.
    doc.setDefaultTextOption(option);
    doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(style.font.color.name()));
    doc.setHtml(TfrxTextLayout::toHtml(text));
    // A negative text width means no limit to QTextDocument, hence -1 without word wrap. The floor
    // of 1 keeps a box narrower than its padding from turning wrapping off by accident.
    doc.setTextWidth(style.wordWrap ? qMax(1.0, width) : -1);
}

} // namespace

namespace {

// Index in the rich text's source of the given position of its shown text, and the tags
// still open there.
int sourceIndex(const QString &html, int position, QStringList &openTags)
{
    int shown = 0;
    int i = 0;
    const int n = html.size();
    // Walks the source until enough characters have been shown. For "<b>ab</b>cd" and position 1
    // it stops at index 4 with <b> still open, so the tail becomes "<b>b</b>cd". Tags right after
    // the cut are not consumed and stay in the tail.
    while (i < n && shown < position) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            const int end = html.indexOf(QLatin1Char('>'), i);
            if (end < 0)
                break;
            const QString tag = html.mid(i, end - i + 1);
            const QString name = tag.mid(1).section(QRegularExpression(QStringLiteral("[\\s/>]")),
                                                   0, 0).toLower();
            // A line break takes one position in the document, as a newline does, and has no
            // closing tag to wait for.
            if (name == QLatin1String("br")) {
                ++shown;
            } else if (tag.startsWith(QLatin1String("</"))) {
                const QString closing = tag.mid(2).section(QLatin1Char('>'), 0, 0).trimmed()
                                            .toLower();
                // Searches from the innermost tag outwards and compares only the beginning, so
                // </font> closes <font color="red">. A closing tag without a partner is ignored.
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
            const int end = html.indexOf(QLatin1Char(';'), i);
            // An entity such as &amp; shows as one character. An ampersand with no semicolon
            // within the next nine characters counts as itself.
            i = (end > i && end - i < 10) ? end + 1 : i + 1;
        } else {
            ++i;
        }
        ++shown;
    }
    return i;
}

} // namespace

void TfrxTextLayout::split(const TfrxTextStyle &style, const QString &text, double width,
                           double height, QString &head, QString &tail)
{
    // These are the results for the case where not even the first line fits; the early return
    // below relies on them.
    head.clear();
    tail = text;
    const double inner = qMax(1.0, width - 2 * style.gapX);
    const double room = height - style.gapY;
    TfrxHtmlDocument doc;
    if (style.html) {
        setUp(doc, style, text, inner);
    } else {
        doc.setDocumentMargin(0);
        doc.setDefaultFont(style.qfont);
        QTextOption option(style.align & Qt::AlignHorizontal_Mask);
        option.setWrapMode(style.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                          : QTextOption::NoWrap);
        doc.setDefaultTextOption(option);
        // Loaded as plain text, so a "<" in it stays a character and document positions can index
        // the text directly.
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
        // The page break takes the place of the line break: "ab\ncd" cut at 3 gives "ab" and "cd",
        // with no blank line at the end of the head.
        if (head.endsWith(QLatin1Char('\n')))
            head.chop(1);
        return;
    }
    QStringList openTags;
    const int index = sourceIndex(text, position, openTags);
    head = text.left(index);
    if (head.endsWith(QLatin1Char('\n')))
        head.chop(1);
    tail = openTags.join(QString()) + text.mid(index);
}

QString TfrxTextLayout::toHtml(const QString &text)
{
    QString body = text;
    // Under pre-wrap each newline is a visible break, so the pair is reduced to one character
    // first.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return QStringLiteral("<div style=\"white-space: pre-wrap\">") + body
           + QStringLiteral("</div>");
}

double TfrxTextLayout::height(const TfrxTextStyle &style, const QString &text, double width)
{
    const double inner = qMax(1.0, width - 2 * style.gapX);
    double h = 0;
    if (style.html) {
        TfrxHtmlDocument doc;
        setUp(doc, style, text, inner);
        h = doc.size().height();
    } else if (!text.isEmpty()) {
        const QFontMetricsF fm(style.qfont);
        // The height of a million pixels leaves only the width as a limit. Empty plain text skips
        // this and yields just the padding, 2 pixels with the default gapY.
        h = fm.boundingRect(QRectF(0, 0, inner, 1.0e6), plainFlags(style), text).height();
    }
    return h + 2 * style.gapY;
}

void TfrxTextLayout::paint(QPainter &painter, const TfrxTextStyle &style, const QString &text,
                           const QRectF &rect)
{
    if (text.isEmpty())
        return;
    const QRectF inner = rect.adjusted(style.gapX, style.gapY, -style.gapX, -style.gapY);
    painter.save();
    // Intersecting keeps a clip the caller has already set. The clip is the whole box, not the
    // padded area, so glyphs may reach into the padding but not beyond the box.
    painter.setClipRect(rect, Qt::IntersectClip);
    if (style.html) {
        TfrxHtmlDocument doc;
        setUp(doc, style, text, inner.width());
        double dy = 0;
        const double h = doc.size().height();
        if (style.align & Qt::AlignVCenter)
            dy = (inner.height() - h) / 2;
        else if (style.align & Qt::AlignBottom)
            dy = inner.height() - h;
        // Text taller than the box would give a negative dy; it then starts at the top, so its
        // beginning stays visible and the end is clipped.
        painter.translate(inner.left(), inner.top() + qMax(0.0, dy));
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, style.font.color);
        ctx.clip = QRectF(0, 0, inner.width(), inner.height());
        doc.documentLayout()->draw(&painter, ctx);
    } else {
        painter.setFont(style.qfont);
        painter.setPen(style.font.color);
        painter.drawText(inner, plainFlags(style), text);
    }
    painter.restore();
}
