#pragma once

#include <QEvent>
#include <cstdint>

// Window messages as the forms of the suite post them to themselves.
constexpr unsigned WM_USER = 0x0400;

struct TMessage
{
    unsigned Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

// A posted message travelling through Qt's event queue to the object it is for.
class TMessageEvent : public QEvent
{
public:
    explicit TMessageEvent(const TMessage &message) : QEvent(eventType()), m_message(message) {}
    TMessage &message() { return m_message; }

    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

private:
    TMessage m_message;
};
