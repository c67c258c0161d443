#pragma once

#include "datetime.h"
#include "formatsettings.h"

#include <QString>

// The toolchain's number and date texts, in its own pattern languages, reading the process's
// format settings unless a settings value is passed.

// Shortest general decimal text, up to 15 significant digits, no grouping, the settings'
// decimal separator; exponent form ("1,5E20") beyond 15 integer digits.
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings &settings);

// Picture patterns: "0" digit, "#" optional digit, "." decimal point, "," thousands
// grouping, "E+"/"E-" exponent, quoted literals, up to three sections "pos;neg;zero".
// Halves round away from zero; a negative value gets a leading minus (first section only).
QString FormatFloat(const QString &format, double value);
QString FormatFloat(const QString &format, double value, const TFormatSettings &settings);

// The settings' currency form: symbol placement (CurrencyFormat), negative form
// (NegCurrFormat), given decimals, grouping.
QString CurrToStrF(double value, int digits);
QString CurrToStrF(double value, int digits, const TFormatSettings &settings);

// Date patterns: d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// t tt aaa aaaa am/pm a/p ampm "/" (date separator) ":" (time separator) 'quoted' "quoted",
// c (short date + long time); "m" after an hour is the minutes.
QString FormatDateTime(const QString &format, TDateTime value);
QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings);

QString DateToStr(TDateTime value);       // short date form
QString TimeToStr(TDateTime value);       // long time form
QString DateTimeToStr(TDateTime value);   // short date, plus the long time when not midnight

// Text to date in the short date order (day, month, year with the date separator), an
// optional time. Raises EConvertError: "'<text>' no es una fecha válida".
TDateTime StrToDate(const QString &text);
bool TryStrToDate(const QString &text, TDateTime &result);
