/*
 * Keeps a progress value inside a range and paints it as a bar with a percentage. The setters
 * maintain minimum <= progress <= maximum, which both the percentage and the painting rely on, and
 * schedule a repaint through update().
 */
#include "gauge.h"

#include "exceptions.h"

#include <QPainter>

TGauge::TGauge(QWidget *parent) : QWidget(parent)
{
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void TGauge::setMinValue(int value)
{
    if (value == m_min)
        return;
    // Order matters when both limits move: going from 0..100 to 200..300, the maximum must be set
    // first.
    if (value > m_max)
        throw EArgumentError(QStringLiteral("El valor mínimo del indicador (%1) no puede ser "
                                            "mayor que el máximo (%2)").arg(value).arg(m_max));
    m_min = value;
    if (m_progress < value)
        m_progress = value;
    update();
}

void TGauge::setMaxValue(int value)
{
    if (value == m_max)
        return;
    if (value < m_min)
        throw EArgumentError(QStringLiteral("El valor máximo del indicador (%1) no puede ser "
                                            "menor que el mínimo (%2)").arg(value).arg(m_min));
    m_max = value;
    // Lowering the maximum pulls the progress down with it, so the bar cannot overrun.
    if (m_progress > value)
        m_progress = value;
    update();
}

void TGauge::setProgress(int value)
{
    value = qBound(m_min, value, m_max);
    if (value == m_progress)
        return;
    m_progress = value;
    update();
}

void TGauge::setForeColor(const QColor &color)
{
    m_foreColor = color;
    update();
}

void TGauge::setBackColor(const QColor &color)
{
    m_backColor = color;
    update();
}

int TGauge::PercentDone() const
{
    // 64-bit arithmetic, because the difference of two ints, or its product with 100, can overflow
    // an int.
    const qint64 range = qint64(m_max) - m_min;
    if (range <= 0)
        return 0;
    // Integer division truncates: 2 in the range 0..3 gives 200 / 3 = 66.
    return int((qint64(m_progress) - m_min) * 100 / range);
}

QString TGauge::Text() const
{
    return QString::number(PercentDone()) + QLatin1Char('%');
}

void TGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect area = rect().adjusted(1, 1, -1, -1);
    p.fillRect(area, m_backColor);
    const qint64 range = qint64(m_max) - m_min;
    if (range > 0) {
        // At the hinted width of 200 the area is 198 wide, so a progress of 50 in 0..100 fills 99
        // pixels.
        const int filled = int(area.width() * (qint64(m_progress) - m_min) / range);
        p.fillRect(QRect(area.left(), area.top(), filled, area.height()), m_foreColor);
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawText(area, Qt::AlignCenter, Text());
}
