#include "vxfecha.h"

#include "idioma.h"

#include "datetime.h"
#include "formatting.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QWidgetAction>

TVxFecha::TVxFecha(QWidget *parent) : QToolButton(parent)
{
    setText(QStringLiteral("..."));
    setAutoRaise(true);
    setToolTip(QStringLiteral("Fecha"));

    m_popup = new QMenu(this);
    m_calendar = new QCalendarWidget(m_popup);
    // Month and day names in the suite's language, whatever the machine's locale is.
    m_calendar->setLocale(vxidioma::Locale());
    m_calendar->setGridVisible(true);
    auto *action = new QWidgetAction(m_popup);
    action->setDefaultWidget(m_calendar);
    m_popup->addAction(action);

    connect(this, &QToolButton::clicked, this, [this] { DropDown(); });
    // A double click reports the day twice (clicked, then activated): only the first, while
    // the calendar is still open, counts.
    const auto chosen = [this](QDate d) {
        if (m_popup->isVisible())
            Choose(d);
    };
    connect(m_calendar, &QCalendarWidget::activated, this, chosen);
    connect(m_calendar, &QCalendarWidget::clicked, this, chosen);
}

void TVxFecha::setDate(const QDate &date)
{
    m_date = date;
    // Date and text change together; an invalid date empties the text.
    m_text = date.isValid() ? DateToStr(fromQDate(date)) : QString();
}

void TVxFecha::DropDown()
{
    m_calendar->setSelectedDate(m_date.isValid() ? m_date : QDate::currentDate());
    m_popup->popup(mapToGlobal(QPoint(0, height())));
}

void TVxFecha::Choose(const QDate &date)
{
    if (!date.isValid())
        return;
    setDate(date);
    // Hidden before OnClick runs, so the second report of a double click finds the menu closed
    // even if the handler is still busy.
    m_popup->hide();
    if (OnClick)
        OnClick(*this);
}

bool TVxFecha::CalendarVisible() const
{
    return m_popup->isVisible();
}
