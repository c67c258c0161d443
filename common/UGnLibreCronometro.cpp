#include "UGnLibre.h"

#include "UGnLibreTexto.h"
#include "exceptions.h"

#include <cmath>

QString TDtmGnLibre::TimeEllapsed(TDateTime pDtHorInic, TDateTime pDtHorFina)
{
    constexpr int64_t kMsDia = 86400000;
    // Rounded to the millisecond first: a span built by adding dates and times lands a
    // hair below its whole second, which must not cost that second. Below the millisecond
    // the seconds are truncated, not rounded.
    int64_t ms = int64_t(std::llround((pDtHorFina - pDtHorInic) * double(kMsDia)));
    const int64_t dias = ms / kMsDia;
    ms -= dias * kMsDia;
    const int64_t horas = ms / 3600000;
    ms -= horas * 3600000;
    const int64_t minutos = ms / 60000;
    ms -= minutos * 60000;
    const int64_t segundos = ms / 1000;
    return QStringLiteral("%1D:%2H:%3M:%4S.").arg(dias).arg(horas).arg(minutos).arg(segundos);
}

TDateTime TDtmGnLibre::Cronometro(uint8_t pByCronometro, QChar pChAccion)
{
    if (pByCronometro < 1 || pByCronometro > gArCronometros.size())
        throw EArgumentError(QStringLiteral("Número de cronómetro inválido para la función "
                                            "Cronometro: %1 (debe estar entre 1 y 5)")
                                 .arg(pByCronometro));
    TDateTime &inicio = gArCronometros[pByCronometro - 1];
    if (pChAccion == QLatin1Char('I')) {
        inicio = Now();
        return inicio;
    }
    if (pChAccion == QLatin1Char('R'))
        return Now() - inicio;
    throw EArgumentError(QStringLiteral("Accion inválida para la función Cronometro"));
}

void TDtmGnLibre::IniciarCronometro(uint8_t pByCronometro)
{
    Cronometro(pByCronometro, QLatin1Char('I'));
}

TDateTime TDtmGnLibre::GetTiempoCronometro(uint8_t pByCronometro)
{
    return Cronometro(pByCronometro, QLatin1Char('R'));
}

TDateTime TDtmGnLibre::SumaATiempo(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDTiempo)
{
    uint16_t h, m, s, ms;
    DecodeTime(pTDTiempo, h, m, s, ms);
    switch (gnlibre::MayusculaAscii(pChUnidad).unicode()) {
    case 'H': h = uint16_t(h + pSmCantidad); break;
    case 'M': m = uint16_t(m + pSmCantidad); break;
    case 'S': s = uint16_t(s + pSmCantidad); break;
    case 'L': ms = uint16_t(ms + pSmCantidad); break;
    default: break;
    }
    // Carried upward only, in 16-bit arithmetic: a component taken below zero wraps to a
    // large number that the carries push into the hours.
    s = uint16_t(s + ms / 1000);
    ms = uint16_t(ms % 1000);
    m = uint16_t(m + s / 60);
    s = uint16_t(s % 60);
    h = uint16_t(h + m / 60);
    m = uint16_t(m % 60);
    return EncodeTime(h, m, s, ms);
}
