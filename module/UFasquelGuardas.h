#pragma once

#include "UFasquel.h"

#include <QTimer>

// While it lives the form must not go away: pending messages are processed under it, and
// a host that unloads the module on a close would free the form under its own handler. A
// close refused meanwhile is carried out once the outermost handler has returned.
class TFrmFasquel::TFormaOcupada
{
public:
    explicit TFormaOcupada(TFrmFasquel &forma) : m_forma(forma) { ++m_forma.m_ocupada; }
    ~TFormaOcupada()
    {
        if (--m_forma.m_ocupada > 0 || !m_forma.m_cierrePendiente)
            return;
        m_forma.m_cierrePendiente = false;
        QTimer::singleShot(0, &m_forma, &QWidget::close);
    }
    TFormaOcupada(const TFormaOcupada &) = delete;
    TFormaOcupada &operator=(const TFormaOcupada &) = delete;

private:
    TFrmFasquel &m_forma;
};
