#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The platform's exception family. Every failure the module reports is one of these, with
// its message in the system's language.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)),
        m_utf8(m_message.toUtf8()) {}
    const QString &Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

#define VX_DECLARE_EXCEPTION(Name, Base)                    \
    class Name : public Base                                \
    {                                                       \
    public:                                                 \
        using Base::Base;                                   \
    };

VX_DECLARE_EXCEPTION(EConvertError, Exception)       // text that does not read as the type
VX_DECLARE_EXCEPTION(EVariantError, Exception)       // variant kinds that do not convert
VX_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
VX_DECLARE_EXCEPTION(EListError, Exception)          // index outside a list
VX_DECLARE_EXCEPTION(EArgumentError, Exception)      // an argument outside what a routine takes
VX_DECLARE_EXCEPTION(EDatabaseError, Exception)      // dataset, field and parameter failures
VX_DECLARE_EXCEPTION(EServerError, Exception)        // what the application server answered
// The connection to the database went away under a statement: whatever comes next fails too.
VX_DECLARE_EXCEPTION(EConnectionLost, EServerError)
VX_DECLARE_EXCEPTION(EInvalidCast, Exception)
VX_DECLARE_EXCEPTION(EReportError, Exception)        // report definition and script failures
// The silent abort: it unwinds like any failure, but the default error display shows nothing.
VX_DECLARE_EXCEPTION(EAbort, Exception)
