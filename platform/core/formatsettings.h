#pragma once

#include <QChar>
#include <QString>

// The platform's locale-dependent format settings, as the toolchain's formatting routines read
// them. Taken from the user's locale; a process in the neutral C locale gets Colombian Spanish.
// Tests pin them with resetFormatSettings().
struct TFormatSettings
{
    QString ShortDateFormat;   // the platform's pattern language: "dd/mm/yyyy"
    QString LongDateFormat;
    QString ShortTimeFormat;   // "hh:nn"
    QString LongTimeFormat;    // "hh:nn:ss"
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QString CurrencyString;
    int CurrencyFormat = 0;    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;     // the platform's sixteen negative forms, 0 "($1)" .. 15 "(1 $)"
    int CurrencyDecimals = 2;
    QString TimeAMString;
    QString TimePMString;
};

// The process's settings; writable so that a caller can override one of them.
TFormatSettings &FormatSettings();

// The Colombian Spanish settings the module is built for.
TFormatSettings colombianFormatSettings();

// Back to the settings of the user's locale (Colombian in the C locale).
void resetFormatSettings();
