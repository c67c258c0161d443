#pragma once

#include "frxcomponent.h"

#include <QColor>

// A line from the object's top-left corner to its bottom-right one: a rule when its width or
// height is zero.
class TfrxLineView : public TfrxComponent
{
    Q_OBJECT

public:
    explicit TfrxLineView(const QString &name, QObject *parent = nullptr)
        : TfrxComponent(name, parent) {}

    QColor color = Qt::black;
    double lineWidth = 1.0;
};
