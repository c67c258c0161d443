#pragma once

#include "frxcomponent.h"

#include <QColor>

// A rectangle with a frame and an optional fill.
class TfrxShapeView : public TfrxComponent
{
    Q_OBJECT

public:
    explicit TfrxShapeView(const QString &name, QObject *parent = nullptr)
        : TfrxComponent(name, parent) {}

    QColor frameColor = Qt::black;
    double frameWidth = 1.0;
    QColor fill;              // invalid: transparent
};
