/*
 * Counts days between dates and moves dates, by real calendar days or by a year of twelve 30-day
 * months. The counting methods split both dates, bring month ends to day 30 and pass the parts to
 * one subtraction, narrowed to 16 bits. Year and month moves go through EncodeDateC, which brings
 * months and month-end days into range. No state is kept between calls. The February tests rest on
 * SumaAFecha, so a change in its clamping also reaches the counts.
 */
#include "UGnLibre.h"

#include "UGnLibreTexto.h"
#include "exceptions.h"
#include "formatting.h"

#include <cmath>

// The commercial 30/360 calendar and the library's small date tools. Counts are 16-bit, as
// the payroll tables that store them are.

namespace {

const QString kUnidadInvalida =
    QStringLiteral("Unidad de Tiempo inválida para la función SumaAFecha");

// Whole days of a span, read to the millisecond so that two dates a whole number of days
// apart never lose a day to the floating-point difference.
int64_t diasCompletos(double span)
{
    const double ms = std::round(std::fabs(span) * 86400000.0);
    return int64_t(ms / 86400000.0);
}

// Keeps the low 16 bits, so a count past 32767 wraps instead of stopping: 40000 comes back as
// -25536.
int16_t aEntero16(int64_t value)
{
    return int16_t(uint16_t(uint64_t(value)));
}

// Leaves one end out: 1 to 30 January gives 29, and callers add 1 when both ends count. Month ends
// must already be adjusted.
int16_t conteoComercial(uint16_t y1, uint16_t m1, uint16_t d1, uint16_t y2, uint16_t m2,
                        uint16_t d2)
{
    const int64_t days = 360 * (int64_t(y2) - y1) + 30 * (int64_t(m2) - m1)
                         + (int64_t(d2) - d1);
    return aEntero16(days);
}

} // namespace

int16_t TDtmGnLibre::DiasEntre(TDateTime pDTFechaIni, TDateTime pDTFechaFin,
                               const QString &pStTipoDeCalentario)
{
    // An empty text becomes a null character, which matches neither letter and ends in the 0
    // below. Only an upper-case first letter counts.
    const QChar calendario = pStTipoDeCalentario.isEmpty() ? QChar() : pStTipoDeCalentario[0];
    if (calendario == QLatin1Char('A'))
        return aEntero16(diasCompletos(pDTFechaFin - pDTFechaIni) + 1);
    if (calendario != QLatin1Char('C'))
        return 0;

    uint16_t y1, m1, d1, y2, m2, d2;
    DecodeDate(pDTFechaIni, y1, m1, d1);
    DecodeDate(pDTFechaFin, y2, m2, d2);
    // UltimoDiaDelMes returns a date without time, so dates carrying hours miss this branch. From
    // 28 February 2022 to 27 February 2023, d2 rises to 28, both days become 30 and the count is
    // 360, with no extra 1.
    if (m1 == 2 && m2 == 2 && pDTFechaIni == UltimoDiaDelMes(pDTFechaIni)
        && pDTFechaFin + 1 == UltimoDiaDelMes(pDTFechaFin)) {
        // One year from the last day of February to the day before the next one's last.
        d2 = uint16_t(d2 + 1);
        ValidarLimFecCalCom(y1, m1, d1);
        ValidarLimFecCalCom(y2, m2, d2);
        return conteoComercial(y1, m1, d1, y2, m2, d2);
    }
    // A February start keeps its real day: 28 February to 31 March 2023 counts 30 + (30 - 28) + 1
    // = 33.
    if (m1 != 2)
        ValidarLimFecCalCom(y1, m1, d1);
    ValidarLimFecCalCom(y2, m2, d2);
    return aEntero16(int64_t(conteoComercial(y1, m1, d1, y2, m2, d2)) + 1);
}

int16_t TDtmGnLibre::DiasEntreConsol(TDateTime pDTFechaIni, TDateTime pDTFechaFin,
                                     const QString &pStTipoDeCalentario)
{
    const QChar calendario = pStTipoDeCalentario.isEmpty() ? QChar() : pStTipoDeCalentario[0];
    if (calendario == QLatin1Char('A')) {
        // The sign survives here: from 5 to 3 January gives -2 + 1 = -1, where DiasEntre gives 3.
        const double ms = std::round((pDTFechaFin - pDTFechaIni + 1) * 86400000.0);
        return aEntero16(int64_t(std::trunc(ms / 86400000.0)));
    }
    if (calendario != QLatin1Char('C'))
        return 0;

    uint16_t y1, m1, d1, y2, m2, d2;
    DecodeDate(pDTFechaIni, y1, m1, d1);
    DecodeDate(pDTFechaFin, y2, m2, d2);
    if (m1 == 2 && m2 == 2 && pDTFechaIni == UltimoDiaDelMes(pDTFechaIni)
        && pDTFechaFin + 1 == UltimoDiaDelMes(pDTFechaFin)) {
        d2 = uint16_t(d2 + 1);
        ValidarLimFecCalComInic(y1, m1, d1);
        ValidarLimFecCalCom(y2, m2, d2);
        return conteoComercial(y1, m1, d1, y2, m2, d2);
    }
    ValidarLimFecCalComInic(y1, m1, d1);
    ValidarLimFecCalCom(y2, m2, d2);
    return aEntero16(int64_t(conteoComercial(y1, m1, d1, y2, m2, d2)) + 1);
}

// Changes the day in place; the year is read only to know whether February ends on the 28th or the
// 29th.
void TDtmGnLibre::ValidarLimFecCalCom(uint16_t &pWoYear, uint16_t &pWoMonth, uint16_t &pWoDay)
{
    if (pWoMonth == 2) {
        if ((EsBisiesto(pWoYear) && pWoDay == 29) || (!EsBisiesto(pWoYear) && pWoDay == 28))
            pWoDay = 30;
    } else if (pWoDay == 31) {
        pWoDay = 30;
    }
}

void TDtmGnLibre::ValidarLimFecCalComInic(uint16_t &pWoYear, uint16_t &pWoMonth,
                                          uint16_t &pWoDay)
{
    Q_UNUSED(pWoYear);
    Q_UNUSED(pWoMonth);
    if (pWoDay == 31)
        pWoDay = 30;
}

bool TDtmGnLibre::EsBisiesto(uint16_t Year)
{
    return (Year & 3) == 0;
}

// Months outside 1..12 carry into the year: month 14 of 2023 becomes February 2024, month 0
// becomes December 2022. The day is cut to the month's end only after that, because the limit
// depends on the final month and year.
TDateTime TDtmGnLibre::EncodeDateC(int16_t pSmAno, int16_t pSmMes, int16_t pSmDia)
{
    int ano = pSmAno;
    int mes = pSmMes;
    int dia = pSmDia;
    // Month 0 must step backwards like the negative ones; a forward step would take it further
    // from 1..12.
    const int paso = mes == 0 ? -1 : (mes > 0 ? 1 : -1);
    while (mes < 1 || mes > 12) {
        mes -= 12 * paso;
        ano += paso;
    }
    ano = int16_t(uint16_t(ano));   // the year is a 16-bit quantity
    if (mes == 2) {
        if (dia == 29 || dia == 30 || dia == 31)
            dia = EsBisiesto(uint16_t(ano)) ? 29 : 28;
    } else if ((mes == 4 || mes == 6 || mes == 9 || mes == 11) && dia == 31) {
        dia = 30;
    }
    // Years outside 1..9999 and impossible days fail as the platform's encoder fails.
    const uint16_t anoValido = ano >= 1 && ano <= 9999 ? uint16_t(ano) : 0;
    return EncodeDate(anoValido, uint16_t(mes), uint16_t(dia));
}

TDateTime TDtmGnLibre::SumaAFecha(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDFecha,
                                  bool pBoAjusteUnDia)
{
    if (pBoAjusteUnDia)
        pTDFecha += 1;
    uint16_t y, m, d;
    switch (gnlibre::MayusculaAscii(pChUnidad).unicode()) {
    case 'A':
    case 'Y':
        DecodeDate(pTDFecha, y, m, d);
        // Years and months rebuild the date from its parts, so the time of day is lost; days and
        // weeks keep it.
        return EncodeDateC(int16_t(y + pSmCantidad), int16_t(m), int16_t(d));
    case 'M':
        DecodeDate(pTDFecha, y, m, d);
        return EncodeDateC(int16_t(y), int16_t(m + pSmCantidad), int16_t(d));
    case 'D':
        return pTDFecha + pSmCantidad;
    case 'S':
        return pTDFecha + 7 * pSmCantidad;
    default:
        throw EArgumentError(kUnidadInvalida);
    }
}

TDateTime TDtmGnLibre::SumaAFechaComerc(int16_t pSmCantidad, QChar pChUnidad,
                                        TDateTime pTDFecha, bool pBoAjusteUnDia,
                                        QChar pChTipoCalen)
{
    const QChar unidad = gnlibre::MayusculaAscii(pChUnidad);
    // The date goes on untouched, since SumaAFecha adds the extra day itself and would otherwise
    // count it twice.
    if (unidad != QLatin1Char('D'))
        return SumaAFecha(pSmCantidad, pChUnidad, pTDFecha, pBoAjusteUnDia);
    if (pBoAjusteUnDia)
        pTDFecha += 1;
    if (pChTipoCalen != QLatin1Char('C'))
        return pTDFecha + pSmCantidad;
    // The 31sts met on the way are not commercial days.
    int treintayunos = 0;
    // Both ends are tested: 30 January plus 1 meets the 31st at i = 1, so the result is 1
    // February. A negative amount skips the loop and moves by calendar days.
    for (int i = 0; i <= pSmCantidad; ++i) {
        if (Day(pTDFecha + i) == 31)
            ++treintayunos;
    }
    return pTDFecha + pSmCantidad + treintayunos;
}

uint16_t TDtmGnLibre::Year(TDateTime pTDFecha)
{
    uint16_t y, m, d;
    DecodeDate(pTDFecha, y, m, d);
    return y;
}

uint16_t TDtmGnLibre::Month(TDateTime pTDFecha)
{
    uint16_t y, m, d;
    DecodeDate(pTDFecha, y, m, d);
    return m;
}

uint16_t TDtmGnLibre::Day(TDateTime pTDFecha)
{
    uint16_t y, m, d;
    DecodeDate(pTDFecha, y, m, d);
    return d;
}

TDateTime TDtmGnLibre::EneroPrimero(TDateTime pDTFecha)
{
    return EncodeDate(Year(pDTFecha), 1, 1);
}

TDateTime TDtmGnLibre::DiciembreUltimo(TDateTime pDTFecha)
{
    return EncodeDate(Year(pDTFecha), 12, 31);
}

TDateTime TDtmGnLibre::PrimerDiaDelMes(TDateTime pDTFecha)
{
    uint16_t y, m, d;
    DecodeDate(pDTFecha, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime TDtmGnLibre::UltimoDiaDelMes(TDateTime pDTFecha)
{
    // The clamping matters for long months: 31 January 2023 plus a month is 28 February, whose
    // month starts on the 1st, and one day less is 31 January.
    return PrimerDiaDelMes(SumaAFecha(1, QLatin1Char('m'), pDTFecha, false)) - 1;
}

bool TDtmGnLibre::EsFecha(const Variant &pVrFecha)
{
    try {
        pVrFecha.toDateTime();
        return true;
    } catch (const EVariantError &) {
        return false;
    }
}

QString TDtmGnLibre::FormatearFecha(TDateTime pTDFecha, const QString &pStFormato)
{
    QString formato = pStFormato;
    for (QChar &c : formato) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return FormatDateTime(formato, pTDFecha);
}

QString TDtmGnLibre::NombreMes(int16_t pSmMes, QChar pChTipo)
{
    static const char *const kCompletos[] = {"ENERO", "FEBRERO", "MARZO", "ABRIL", "MAYO",
                                             "JUNIO", "JULIO", "AGOSTO", "SEPTIEMBRE",
                                             "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    static const char *const kCortos[] = {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN",
                                          "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"};
    // Also guards the table index. Only upper-case C picks the full name: 3 gives MARZO with it,
    // MAR with another letter.
    if (pSmMes < 1 || pSmMes > 12)
        return QString();
    return QString::fromLatin1(pChTipo == QLatin1Char('C') ? kCompletos[pSmMes - 1]
                                                           : kCortos[pSmMes - 1]);
}
