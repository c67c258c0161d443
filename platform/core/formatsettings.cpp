/*
 * Builds the process's format settings once, on first use, and lets callers read, override or
 * reset them. The Colombian set is the base, and a system locale other than C replaces just its
 * two number separators.
 */
#include "formatsettings.h"

#include <QLocale>

namespace {

TFormatSettings fromLocale(const QLocale &locale)
{
    TFormatSettings s = colombianFormatSettings();
    // A locale may give a separator as text of several characters or none; the first is taken, or
    // the Colombian one.
    s.DecimalSeparator = locale.decimalPoint().isEmpty() ? QChar(',') : locale.decimalPoint().at(0);
    s.ThousandSeparator = locale.groupSeparator().isEmpty() ? QChar('.')
                                                            : locale.groupSeparator().at(0);
    return s;
}

TFormatSettings initial()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return colombianFormatSettings();
    return fromLocale(system);
}

} // namespace

TFormatSettings colombianFormatSettings()
{
    TFormatSettings s;
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    // Quoted parts are literal text: "martes, 5 de marzo de 2024".
    s.LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.DateSeparator = QChar('/');
    s.TimeSeparator = QChar(':');
    s.DecimalSeparator = QChar(',');
    s.ThousandSeparator = QChar('.');
    s.CurrencyString = QStringLiteral("$");
    s.CurrencyFormat = 2;  // "$ 1"
    s.NegCurrFormat = 9;   // "-$ 1"
    s.CurrencyDecimals = 2;
    s.TimeAMString = QStringLiteral("a. m.");
    s.TimePMString = QStringLiteral("p. m.");
    return s;
}

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings = initial();
    return settings;
}

// Assigns into the same object, so references obtained earlier see the reset values.
void resetFormatSettings() { FormatSettings() = initial(); }
