/*
 * Rounds, formats and reads numbers, and adds helpers for fixed-width text, range intersection and
 * word splitting. The rounding methods treat halves and negative numbers differently, so one
 * cannot stand in for another. Formatting rests on FormatFloat and the process's format settings,
 * and FormatearNumero also relies on CorregirLongitud for the width of its decimals. Apart from
 * those settings the methods share no state, and calls need no particular order.
 */
#include "UGnLibre.h"

#include "UGnLibreTexto.h"
#include "exceptions.h"
#include "formatting.h"

#include <cmath>

namespace {

// Reads a number the pattern wrote: sign, digits, the settings' decimal separator and an
// exponent; a thousands separator makes it unreadable, as on the platform.
Extended leerNumero(const QString &texto)
{
    const QChar separador = FormatSettings().DecimalSeparator;
    QString t = texto.trimmed();
    bool valido = !t.isEmpty();
    for (QChar c : t) {
        if (!(c.isDigit() || c == separador || c == QLatin1Char('-') || c == QLatin1Char('+')
              || c == QLatin1Char('E') || c == QLatin1Char('e')))
            valido = false;
    }
    if (valido && separador != QLatin1Char('.'))
        t.replace(separador, QLatin1Char('.'));
    bool ok = false;
    const double valor = valido ? t.toDouble(&ok) : 0;
    if (!ok || !std::isfinite(valor))
        throw EConvertError(QStringLiteral("'%1' no es un valor numérico válido").arg(texto));
    return valor;
}

Extended potenciaSimple(int16_t potencia)
{
    // Single precision on purpose: 10^-2 is 0.00999999977648258, as the library has it.
    return Extended(float(std::pow(10.0L, Extended(potencia))));
}

} // namespace

Extended TDtmGnLibre::RedondearFloat(Extended pExNumero, int16_t pSmPotenciaDiez)
{
    const Extended p = potenciaSimple(pSmPotenciaDiez);
    // A power outside single precision arrives as infinity, as with 39, or as 0, as with -50;
    // dividing by it would give a meaningless result.
    if (p == 0 || !std::isfinite(p))
        throw EArgumentError(QStringLiteral("RedondearFloat: la potencia de diez %1 no se puede "
                                            "representar")
                                 .arg(pSmPotenciaDiez));
    // The number is counted in units of the power, rounded, and scaled back: 1250 with power 2 is
    // 12.5 units, becomes 13 and returns 1300. For -1270 the quotient -12.7 becomes -12 and the
    // result is -1200.
    Extended q = pExNumero / p;
    const Extended entero = std::trunc(q);
    // A negative quotient has a negative fraction, which is simply dropped.
    q = q - entero >= 0.5L ? entero + 1 : entero;
    return q * p;
}

Extended TDtmGnLibre::RedondearValor(Extended pNumeroARedondear, int32_t pNumeroDeRedondeo,
                                     TTipoRedondeo pTipoRedondeo)
{
    if (pNumeroDeRedondeo == 0)
        throw EArgumentError(
            QStringLiteral("RedondearValor: el múltiplo de redondeo no puede ser cero"));
    double q = double(pNumeroARedondear / pNumeroDeRedondeo);
    const double entero = std::trunc(q);
    const double fraccion = q - entero;
    // An exact multiple has no fraction and comes back unchanged. With multiple 100, 1270 gives
    // 12.7, so trNormal returns 1300 and trPorAbajo 1200; 1210 gives 1300 only under trPorArriba.
    if (fraccion > 0) {
        switch (pTipoRedondeo) {
        case trNormal: q = fraccion >= 0.5 ? entero + 1 : entero; break;
        case trPorArriba: q = entero + 1; break;
        case trPorAbajo: q = entero; break;
        }
    }
    return Extended(pNumeroDeRedondeo) * q;
}

Extended TDtmGnLibre::RedondearVenez(Extended pExNumero)
{
    Extended x = pExNumero;
    // c holds the decimals as hundredths, 34.46 for 2.3446. The whole part passes through a 64-bit
    // integer, so the number has to fit in one.
    const Extended c = (x - Extended(int64_t(x))) * 100;
    const double fraccion = double(c - std::trunc(c));
    const double d = std::nearbyint(fraccion * 10);   // halves to even
    // The fraction of a hundredth is first rounded to tenths, so 0.46 becomes 5 tenths and 2.3446
    // goes up to 2.35, while 2.344 stays at 2.34.
    if (d >= 5)
        x = Extended(int64_t(x)) + (std::trunc(c) + 1) / 100;
    const Extended y = x * 100;
    // Doubling and truncating adds one when the remaining fraction is at least a half, which also
    // repairs a product that came out just below a whole number, such as 234.9999 for 235.
    return (std::trunc(y) + std::trunc((y - std::trunc(y)) * 2)) / 100;
}

Extended TDtmGnLibre::FormatearFloat(const QString &pStFormato, Extended pExNumero)
{
    // The pattern does the rounding, as the number is written with it and read back. A pattern
    // that adds other characters, such as a currency sign, ends in EConvertError.
    return leerNumero(FormatFloat(pStFormato, double(pExNumero)));
}

QString TDtmGnLibre::FormatFloatDef(const QString &Format, const Variant &Value, Extended Default)
{
    if (EsNumero(Value))
        return FormatFloat(Format, Value.toDouble());
    return FormatFloat(Format, double(Default));
}

QString TDtmGnLibre::FStFormatearFlotante(Extended PExValFlot)
{
    QString texto = FloatToStr(double(PExValFlot));
    const qsizetype coma = texto.indexOf(QLatin1Char(','));
    // Replacing the first comma is enough, because FloatToStr writes no thousands separators.
    if (coma >= 0)
        texto[coma] = QLatin1Char('.');
    return texto;
}

QString TDtmGnLibre::FormatearNumero(Extended pExNumero, const QString &pStSeparador,
                                     int16_t pSmDecimales)
{
    // Negative numbers are written as their magnitude behind a minus sign, and decimals that
    // round up to a whole unit carry into the whole part.
    const bool negativo = pExNumero < 0;
    const Extended magnitud = std::fabs(pExNumero);
    Extended entero = std::trunc(magnitud);
    const Extended escala = potenciaSimple(pSmDecimales);
    QString decimales = FormatFloat(QStringLiteral("0"), double((magnitud - entero) * escala));
    // For 1.999 with two decimals, 99.9 is written as "100", one digit too many; the whole part
    // becomes 2 and the decimals are padded to "00".
    if (pSmDecimales > 0 && decimales.size() > pSmDecimales) {
        entero += 1;
        decimales = QStringLiteral("0");
    }
    // Zeros go on the left because the decimals were written as a whole number: 1.05 with two
    // decimals gives "5", which has to become "05".
    decimales = CorregirLongitud(pSmDecimales, decimales, QLatin1Char('D'), QLatin1Char('0'),
                                 QLatin1Char('D'));
    QString texto = FormatFloat(QStringLiteral("0"), double(entero)) + pStSeparador + decimales;
    // The minus sign is dropped when all written digits are zero, so -0.001 with two decimals
    // gives zero without a sign.
    bool cero = entero == 0;
    for (QChar c : decimales)
        cero = cero && c == QLatin1Char('0');
    return negativo && !cero ? QLatin1Char('-') + texto : texto;
}

QString TDtmGnLibre::CorregirLongitud(int16_t pSmLongitud, const QString &pStCadena,
                                      QChar pChTruncamiento, QChar pChRelleno,
                                      QChar pChJustificacion)
{
    // A negative length counts as 0.
    const qsizetype n = qMax<qsizetype>(0, pSmLongitud);
    const qsizetype largo = pStCadena.size();
    if (largo == n)
        return pStCadena;
    if (largo > n) {
        // 'D' cuts at the right end and 'I' at the left: "12345" to three characters gives "123"
        // or "345". Another letter gives an empty text.
        if (pChTruncamiento == QLatin1Char('D'))
            return pStCadena.left(n);
        if (pChTruncamiento == QLatin1Char('I'))
            return pStCadena.right(n);
        return QString();
    }
    const QString relleno(n - largo, pChRelleno);
    // 'D' pushes the text to the right and 'I' to the left: "7" to three with '0' gives "007" or
    // "700".
    if (pChJustificacion == QLatin1Char('D'))
        return relleno + pStCadena;
    if (pChJustificacion == QLatin1Char('I'))
        return pStCadena + relleno;
    return QString();
}

bool TDtmGnLibre::EsNumero(const Variant &pVrNumero)
{
    try {
        pVrNumero.toDouble();
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// Variant order: null below every value; numbers and dates by value; two texts by their
// characters; a text and a number as numbers.
bool mayorQue(const Variant &a, const Variant &b)
{
    if (a.isNull())
        return false;
    if (b.isNull())
        return true;
    if (a.isText() && b.isText())
        return a.toString() > b.toString();
    return a.toDouble() > b.toDouble();
}

bool menorQue(const Variant &a, const Variant &b) { return mayorQue(b, a); }

} // namespace

TArrayVar TDtmGnLibre::IntersecRangNum(const Variant &pVrRango1Izq, const Variant &pVrRango1Der,
                                       const Variant &pVrRango2Izq, const Variant &pVrRango2Der)
{
    // The intersection runs from the larger left bound to the smaller right one: 1 to 10 and 5 to
    // 20 give 5 to 10. A null left bound yields to the other range's, but a null right bound ranks
    // lowest, is chosen, and leads to the null pair.
    const Variant izq = mayorQue(pVrRango1Izq, pVrRango2Izq) ? pVrRango1Izq : pVrRango2Izq;
    const Variant der = menorQue(pVrRango1Der, pVrRango2Der) ? pVrRango1Der : pVrRango2Der;
    // Ranges that only touch still cross: 1 to 5 and 5 to 9 give 5 to 5, while 1 to 3 and 5 to 9
    // give two nulls.
    const bool seCruzan = !izq.isNull() && !der.isNull() && !mayorQue(izq, der);
    if (seCruzan)
        return {izq, der};
    return {Variant::Null(), Variant::Null()};
}

TArrayPalabras TDtmGnLibre::SepararPalabras(const QString &pStFrase)
{
    TArrayPalabras palabras;
    QString palabra;
    auto cerrar = [&]() {
        // Repeated blanks produce empty pieces, which are dropped here, so "a  b" yields two
        // words.
        if (!gnlibre::TrimBlancos(palabra).isEmpty())
            palabras.append(palabra);
        palabra.clear();
    };
    for (QChar c : pStFrase) {
        if (c == QLatin1Char(' '))
            cerrar();
        else
            palabra += c;
    }
    // The last word has no blank behind it, so it is closed after the loop.
    cerrar();
    return palabras;
}
