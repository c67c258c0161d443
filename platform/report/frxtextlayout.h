#pragma once

#include "frxtextstyle.h"

#include <QRectF>
#include <QString>

class QPainter;

// Measures and draws a text box the same way, so the height found while preparing is the
// height drawn on every device.
class TfrxTextLayout
{
public:
    // Height of the text with the style's padding, for a box of the given width.
    static double height(const TfrxTextStyle &style, const QString &text, double width);
    static void paint(QPainter &painter, const TfrxTextStyle &style, const QString &text,
                      const QRectF &rect);
    // The text as rich text: blanks and line breaks kept, tags honoured.
    static QString toHtml(const QString &text);
};
