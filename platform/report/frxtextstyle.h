#pragma once

#include <QColor>
#include <QFont>
#include <QString>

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

    void update() { qfont = font.toQFont(); }
};
