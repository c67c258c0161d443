#pragma once

#include "frxpreparedpages.h"

class QPainter;
class TfrxPaintCache;

// Draws one prepared page in page pixels; callers scale the painter for their device. The
// preview, the printer and the PDF export all draw through here.
class TfrxPageRenderer
{
public:
    // highlightItem: index of a text to mark (a find hit), -1 for none. cache: the fonts and
    // layouts of a thread that paints while another prepares; null in the preparing thread.
    static void paint(QPainter &painter, const TfrxPreparedPage &page, int highlightItem = -1,
                      TfrxPaintCache *cache = nullptr);
};
