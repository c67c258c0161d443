#pragma once

#include "frxtextstyle.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <memory>

// One positioned thing on a prepared page, in page pixels (96 per inch) from the paper's
// top-left corner. The small fields go first: pages hold thousands of these.
struct TfrxPrimitive
{
    enum Kind : quint8 { Text, Line, Rect, Picture };

    Kind kind = Text;
    bool center = true;       // pictures
    bool keepAspect = true;
    bool stretch = true;
    QRectF rect;              // lines run from rect.topLeft() to rect.bottomRight()
    QString name;             // the design object it came from
    QString text;
    std::shared_ptr<const TfrxTextStyle> style;   // texts
    QColor color;             // lines and rectangle frames
    QColor fill;              // rectangles
    double lineWidth = 1.0;
    QImage image;             // pictures
};

struct TfrxPreparedPage
{
    QSizeF size;              // pixels
    double widthMm = 0;
    double heightMm = 0;
    bool landscape = false;
    QVector<TfrxPrimitive> items;
};

// The output of a report's preparation: what preview, printer and PDF export all draw.
class TfrxPreparedPages
{
public:
    int count() const { return int(m_pages.size()); }
    const TfrxPreparedPage &page(int index) const { return m_pages.at(index); }
    TfrxPreparedPage &page(int index) { return m_pages[index]; }
    TfrxPreparedPage &addPage(const TfrxPreparedPage &page);
    TfrxPreparedPage &addPage(TfrxPreparedPage &&page);
    void clear() { m_pages.clear(); }
    bool isEmpty() const { return m_pages.isEmpty(); }

    // Finds the first text that contains the given text (any case) from a position on;
    // page and item index of the hit, false when there is none.
    bool find(const QString &text, int fromPage, int fromItem, int &page, int &item) const;

    // One line per page and per primitive, positions and sizes in pixels with one decimal:
    //   page 1 816.0x1056.0
    //   text Memo1 37.8,37.8 200.0x18.0 "Arial" 12 bold center|top frame=LTRB fill=#e9e9e9 "..."
    //   line Line1 37.8,60.0 778.2,60.0 1.0 #000000
    //   rect Shape1 ...    picture Picture1 37.8,37.8 64.0x64.0 image=64x64
    QString dump() const;

private:
    QVector<TfrxPreparedPage> m_pages;
};
