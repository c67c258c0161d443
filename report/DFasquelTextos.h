#pragma once

#include "datetime.h"

#include <QString>

class TField;

// The money, number and date texts that every report function writes, in the process's
// format settings. One set, so that a column prints alike in every band.

// "$ ###,###,##0.00": the concept lines and the employee blocks.
QString TextoMonedaLarga(long double pExValor);
// "$ #,##0.00": the benefits table.
QString TextoMoneda(long double pExValor);
// "$ #,##0.00" of the value first rounded to a whole number, a half going to the even
// neighbour (2500.5 prints as 2,500.00).
QString TextoMonedaEntera(long double pExValor);
// The nearest whole number; a half goes to the even neighbour.
long double RedondearPar(long double pExValor);
// The shortest decimal text with up to 15 significant digits, no grouping.
QString TextoNumero(long double pExValor);
// The field's own text; empty for null.
QString TextoCampo(const TField &pField);
// The currency form of the settings with two decimals, of the value rounded to 12
// significant digits first (sums of many amounts must not show a stray last cent).
QString TextoTotal(long double pExValor);
// "dd/mm/yyyy" with the settings' date separator; empty for a null field.
QString TextoFechaCierre(const TField &pField);
