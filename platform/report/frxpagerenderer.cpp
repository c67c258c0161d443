/*
 * Draws a prepared page by walking its items in list order, so a later item covers an earlier one
 * where they overlap. Text goes to TfrxTextLayout between its fill and its frame, pictures go
 * through paintPicture, and lines and rectangles are drawn in place. The painter is saved on entry
 * and restored at the end, so callers get their own pen and brush back.
 */
#include "frxpagerenderer.h"

#include "frxtextlayout.h"

#include <QPainter>

namespace {

// Draws just the sides whose bits are set. The square cap runs each stroke half a pen width past
// its ends, which fills the corner where two sides meet.
void paintFrame(QPainter &painter, const TfrxFrame &frame, const QRectF &r)
{
    if (!frame.sides)
        return;
    QPen pen(frame.color, frame.width);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    if (frame.sides & fsLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.sides & fsTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame.sides & fsRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (frame.sides & fsBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintPicture(QPainter &painter, const TfrxPrimitive &p)
{
    if (p.image.isNull())
        return;
    QRectF target = p.rect;
    QSizeF size = p.image.size();
    if (p.stretch) {
        // With the aspect kept, a 200 x 100 image in a 100 x 100 box becomes 100 x 50; without it
        // the image fills the box.
        size = p.keepAspect ? size.scaled(p.rect.size(), Qt::KeepAspectRatio) : p.rect.size();
    }
    target.setSize(size);
    if (p.center)
        target.moveCenter(p.rect.center());
    // Clipped only when it reaches out of its box.
    const bool clip = !p.rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(target);
    if (clip) {
        painter.save();
        painter.setClipRect(p.rect, Qt::IntersectClip);
    }
    painter.drawImage(target, p.image);
    if (clip)
        painter.restore();
}

} // namespace

void TfrxPageRenderer::paint(QPainter &painter, const TfrxPreparedPage &page, int highlightItem,
                             TfrxPaintCache *cache)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRectF(QPointF(0, 0), page.size), Qt::white);
    for (int i = 0; i < page.items.size(); ++i) {
        const TfrxPrimitive &p = page.items.at(i);
        switch (p.kind) {
        case TfrxPrimitive::Text: {
            const TfrxTextStyle &st = *p.style;
            if (st.fill.isValid())
                painter.fillRect(p.rect, st.fill);
            // Painted over the fill but under the text, and half transparent, so the marked text
            // stays readable. With -1 no index matches.
            if (i == highlightItem)
                painter.fillRect(p.rect, QColor(255, 230, 0, 140));
            TfrxTextLayout::paint(painter, st, p.text, p.rect,
                                  cache ? &cache->of(p.style) : nullptr);
            paintFrame(painter, st.frame, p.rect);
            break;
        }
        case TfrxPrimitive::Line: {
            QPen pen(p.color, p.lineWidth);
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawLine(p.rect.topLeft(), p.rect.bottomRight());
            break;
        }
        case TfrxPrimitive::Rect:
            if (p.fill.isValid())
                painter.fillRect(p.rect, p.fill);
            painter.setPen(QPen(p.color, p.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(p.rect);
            break;
        case TfrxPrimitive::Picture:
            paintPicture(painter, p);
            break;
        }
    }
    painter.restore();
}
