#pragma once

#include <QColor>

// What the process-status display needs of a progress gauge. The platform's TGauge
// implements it; tests use a plain recorder.
class IGauge
{
public:
    virtual ~IGauge() = default;

    virtual int MinValue() const = 0;
    virtual void setMinValue(int value) = 0;
    virtual int MaxValue() const = 0;
    virtual void setMaxValue(int value) = 0;
    virtual int Progress() const = 0;
    virtual void setProgress(int value) = 0;
    virtual QColor ForeColor() const = 0;
    virtual void setForeColor(const QColor &color) = 0;
    // Draws the gauge now, not at the next paint event.
    virtual void Repaint() = 0;
};
