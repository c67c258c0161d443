#pragma once

#include <QDate>
#include <QString>
#include <QToolButton>
#include <functional>

class QCalendarWidget;
class QMenu;

// The suite's date-picker button: a click opens a calendar; choosing a day keeps it as text
// in the short date form and then fires OnClick, so the handler reads the chosen date.
class TVxFecha : public QToolButton
{
public:
    explicit TVxFecha(QWidget *parent = nullptr);

    QString Text() const { return m_text; }     // the chosen date; empty before a choice
    QDate Date() const { return m_date; }
    void setDate(const QDate &date);            // sets the date without firing OnClick

    std::function<void(TVxFecha &sender)> OnClick;

    // Opens the calendar at the held date (today when none) without waiting for it.
    void DropDown();
    // What choosing a day on the calendar does: keep it, close the calendar, fire OnClick.
    void Choose(const QDate &date);

    QCalendarWidget *Calendar() const { return m_calendar; }
    bool CalendarVisible() const;

private:
    QString m_text;
    QDate m_date;
    QMenu *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};
