#pragma once

#include "gaugeinterface.h"

#include <QColor>
#include <QWidget>

// The platform's progress gauge: a horizontal bar in the fore colour over the back colour,
// with the percentage done in bold in the middle.
class TGauge : public QWidget, public IGauge
{
public:
    explicit TGauge(QWidget *parent = nullptr);

    int MinValue() const override { return m_min; }
    void setMinValue(int value) override;    // EArgumentError above the maximum
    int MaxValue() const override { return m_max; }
    void setMaxValue(int value) override;    // EArgumentError below the minimum
    int Progress() const override { return m_progress; }
    void setProgress(int value) override;    // held inside minimum..maximum
    QColor ForeColor() const override { return m_foreColor; }
    void setForeColor(const QColor &color) override;
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    void Repaint() override { repaint(); }

    // Whole percent done, truncated; 0 when the range is empty.
    int PercentDone() const;
    // The text drawn over the bar: "<percent>%".
    QString Text() const;

    QSize sizeHint() const override { return QSize(200, 20); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_progress = 0;
    QColor m_foreColor = Qt::black;
    QColor m_backColor = Qt::white;
};
