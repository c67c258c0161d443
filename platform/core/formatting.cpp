#include "formatting.h"

#include "exceptions.h"

#include <QStringList>
#include <cmath>

// The general routines below are the minimum the data layer needs; the full pattern
// languages live in the same file.

QString FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

QString FloatToStr(double value, const TFormatSettings &settings)
{
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text.replace(QLatin1String("e+"), QLatin1String("E"));
        text.replace(QLatin1String("e-"), QLatin1String("E-"));
    }
    if (settings.DecimalSeparator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), settings.DecimalSeparator);
    return text;
}

QString DateToStr(TDateTime value)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, value);
}

QString TimeToStr(TDateTime value)
{
    return FormatDateTime(FormatSettings().LongTimeFormat, value);
}

QString DateTimeToStr(TDateTime value)
{
    QString text = DateToStr(value);
    if (TimeOf(value) != 0)
        text += QLatin1Char(' ') + TimeToStr(value);
    return text;
}

bool TryStrToDate(const QString &text, TDateTime &result)
{
    const TFormatSettings &s = FormatSettings();
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    const QStringList d = parts[0].split(s.DateSeparator);
    if (d.size() != 3)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int day = d[0].toInt(&ok1), month = d[1].toInt(&ok2);
    int year = d[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || year < 0 || year > 9999)
        return false;
    if (d[2].size() <= 2)
        year += year < 50 ? 2000 : 1900;
    if (!TryEncodeDate(uint16_t(year), uint16_t(month), uint16_t(day), result))
        return false;
    if (parts.size() == 2) {
        const QStringList t = parts[1].split(s.TimeSeparator);
        if (t.size() < 2 || t.size() > 3)
            return false;
        bool okh = false, okm = false, oks = true;
        const int h = t[0].toInt(&okh), m = t[1].toInt(&okm);
        const int sec = t.size() == 3 ? t[2].toInt(&oks) : 0;
        if (!okh || !okm || !oks || h > 23 || m > 59 || sec > 59 || h < 0 || m < 0 || sec < 0)
            return false;
        result += EncodeTime(uint16_t(h), uint16_t(m), uint16_t(sec), 0);
    }
    return true;
}

TDateTime StrToDate(const QString &text)
{
    TDateTime result = 0;
    if (!TryStrToDate(text, result))
        throw EConvertError(QStringLiteral("'%1' no es una fecha válida").arg(text));
    return result;
}

namespace {

const char *const kShortMonths[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                    "jul", "ago", "sep", "oct", "nov", "dic"};
const char *const kLongMonths[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                   "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
const char *const kShortDays[] = {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
const char *const kLongDays[] = {"domingo", "lunes", "martes", "miércoles",
                                 "jueves", "viernes", "sábado"};

int runLength(const QString &f, int i, QChar c)
{
    int n = 0;
    while (i + n < f.size() && f[i + n].toLower() == c)
        ++n;
    return n;
}

} // namespace

QString FormatDateTime(const QString &format, TDateTime value)
{
    return FormatDateTime(format, value, FormatSettings());
}

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &s)
{
    uint16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, sec, ms);
    const bool hasAmPm = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                         || format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lc == QLatin1Char('a') && format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += h < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (lc == QLatin1Char('a') && format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += h < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        if (c == QLatin1Char('/')) { out += s.DateSeparator; ++i; continue; }
        if (c == QLatin1Char(':')) { out += s.TimeSeparator; ++i; continue; }
        const int n = (lc == QLatin1Char('d') || lc == QLatin1Char('m') || lc == QLatin1Char('y')
                       || lc == QLatin1Char('h') || lc == QLatin1Char('n') || lc == QLatin1Char('s')
                       || lc == QLatin1Char('z') || lc == QLatin1Char('c'))
                          ? runLength(format, i, lc) : 0;
        if (n == 0) { out += c; ++i; continue; }
        switch (lc.unicode()) {
        case 'c':
            out += FormatDateTime(s.ShortDateFormat, value, s);
            if (TimeOf(value) != 0)
                out += QLatin1Char(' ') + FormatDateTime(s.LongTimeFormat, value, s);
            i += 1;
            continue;
        case 'd':
            if (n == 1) out += QString::number(d);
            else if (n == 2) out += QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
            else if (n == 3) out += QString::fromUtf8(kShortDays[DayOfWeek(value) - 1]);
            else if (n == 4) out += QString::fromUtf8(kLongDays[DayOfWeek(value) - 1]);
            else if (n == 5) out += FormatDateTime(s.ShortDateFormat, value, s);
            else out += FormatDateTime(s.LongDateFormat, value, s);
            i += n;
            lastWasHour = false;
            continue;
        case 'm': {
            // "m" after an hour means minutes, as the platform reads it.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(mi) : QStringLiteral("%1").arg(mi, 2, 10, QLatin1Char('0'));
            } else if (n == 1) out += QString::number(mo);
            else if (n == 2) out += QStringLiteral("%1").arg(mo, 2, 10, QLatin1Char('0'));
            else if (n == 3) out += QString::fromUtf8(kShortMonths[mo - 1]);
            else out += QString::fromUtf8(kLongMonths[mo - 1]);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'y':
            out += n <= 2 ? QStringLiteral("%1").arg(y % 100, 2, 10, QLatin1Char('0'))
                          : QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
            i += n;
            continue;
        case 'h': {
            int hh = h;
            if (hasAmPm) {
                hh = h % 12;
                if (hh == 0)
                    hh = 12;
            }
            out += n == 1 ? QString::number(hh) : QStringLiteral("%1").arg(hh, 2, 10, QLatin1Char('0'));
            i += qMin(n, 2);
            lastWasHour = true;
            continue;
        }
        case 'n':
            out += n == 1 ? QString::number(mi) : QStringLiteral("%1").arg(mi, 2, 10, QLatin1Char('0'));
            i += qMin(n, 2);
            lastWasHour = false;
            continue;
        case 's':
            out += n == 1 ? QString::number(sec) : QStringLiteral("%1").arg(sec, 2, 10, QLatin1Char('0'));
            i += qMin(n, 2);
            lastWasHour = false;
            continue;
        case 'z':
            out += n >= 3 ? QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0')) : QString::number(ms);
            i += n >= 3 ? 3 : 1;
            continue;
        }
    }
    return out;
}
