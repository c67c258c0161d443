/*
 * Turns amounts, fields and dates into the texts that the report prints. Amounts come in as long
 * double; TextoMonedaEntera rounds at that width before narrowing to double, while TextoTotal
 * narrows first and then trims the digits.
 */
#include "DFasquelTextos.h"

#include "field.h"
#include "formatting.h"

#include <cmath>

QString TextoMonedaLarga(long double pExValor)
{
    return FormatFloat(QStringLiteral("$ ###,###,##0.00"), double(pExValor));
}

QString TextoMoneda(long double pExValor)
{
    return FormatFloat(QStringLiteral("$ #,##0.00"), double(pExValor));
}

// Because floor goes downwards, the fraction is never negative, even below zero: -2.5 splits into
// -3 and 0.5, and as -3 is odd the result is -2.
long double RedondearPar(long double pExValor)
{
    // An infinity minus itself is not a number, so such values leave before the split.
    if (!std::isfinite(pExValor))
        return pExValor;
    const long double entero = std::floor(pExValor);
    const long double fraccion = pExValor - entero;
    if (fraccion < 0.5L)
        return entero;
    if (fraccion > 0.5L)
        return entero + 1;
    return std::fmod(entero, 2.0L) == 0 ? entero : entero + 1;
}

QString TextoMonedaEntera(long double pExValor)
{
    return TextoMoneda(RedondearPar(pExValor));
}

QString TextoNumero(long double pExValor)
{
    return FloatToStr(double(pExValor));
}

QString TextoCampo(const TField &pField)
{
    return pField.AsString();
}

QString TextoTotal(long double pExValor)
{
    const double valor = double(pExValor);
    const double redondeado = (valor == 0 || !std::isfinite(valor))
                                  ? valor
                                  : QString::number(valor, 'g', 12).toDouble();
    return CurrToStrF(redondeado, 2);
}

QString TextoFechaCierre(const TField &pField)
{
    if (pField.IsNull())
        return QString();
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), pField.AsDateTime());
}
