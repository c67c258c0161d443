#include "frxtextlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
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

void setUp(QTextDocument &doc, const TfrxTextStyle &style, const QString &text, double width)
{
    doc.setDocumentMargin(0);
    doc.setDefaultFont(style.qfont);
    QTextOption option(style.align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(style.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                      : QTextOption::NoWrap);
    doc.setDefaultTextOption(option);
    doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(style.font.color.name()));
    doc.setHtml(TfrxTextLayout::toHtml(text));
    doc.setTextWidth(style.wordWrap ? qMax(1.0, width) : -1);
}

} // namespace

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
        TfrxHtmlDocument doc;
        setUp(doc, style, text, inner);
        h = doc.size().height();
    } else if (!text.isEmpty()) {
        const QFontMetricsF fm(style.qfont);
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
