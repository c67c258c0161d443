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
    // Splits a text where its lines stop fitting in the given height (padding included):
    // head fits, tail is the rest; head is empty when not even one line fits. Open tags of
    // rich text are opened again at the start of the tail.
    static void split(const TfrxTextStyle &style, const QString &text, double width,
                      double height, QString &head, QString &tail);
    // The text as rich text: blanks and line breaks kept, tags honoured.
    static QString toHtml(const QString &text);
};
