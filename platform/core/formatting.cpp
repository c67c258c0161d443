/*
 * Writes numbers, dates and currency amounts as text, and reads dates back. FormatDateTime walks a
 * pattern letter by letter and calls itself for specifiers that stand for a pattern held in the
 * settings. FormatFloat splits its pattern into sections, parses one into tokens, counts the
 * placeholders and fills them with digits from a Decimal, so that rounding happens on decimal
 * digits and not on the binary value; CurrToStrF uses the same Decimal. The overloads without a
 * settings argument read the shared FormatSettings() at the moment of the call.
 */
#include "formatting.h"

#include "exceptions.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

// The general routines below are the minimum the data layer needs; the full pattern
// languages live in the same file.

QString FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

QString FloatToStr(double value, const TFormatSettings &settings)
{
    // Fifteen significant digits hide the binary noise: 0.1 + 0.2 shows as 0.3.
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // The general form writes the exponent without a plus sign or leading zeros: 5E-5.
        const bool negative = text.at(e + 1) == QLatin1Char('-');
        // Skips the "e" and the sign that Qt writes after it, so "1e+15" ends as "1E15" and
        // "5e-05" as "5E-5".
        QString digits = text.mid(e + 2);
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        text = text.left(e) + (negative ? QLatin1String("E-") : QLatin1String("E")) + digits;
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
    // At midnight the date stands alone, so a value without a time reads as a plain date.
    if (TimeOf(value) != 0)
        text += QLatin1Char(' ') + TimeToStr(value);
    return text;
}

// Reads day, month and year in that fixed order, whatever ShortDateFormat says; the settings
// supply just the separators. A time may follow after spaces. Use result only on true: when the
// date reads well but the time does not, it already holds the date.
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
    // Checked before the 16-bit encoding, which would wrap 65537 round to 1.
    if (!ok1 || !ok2 || !ok3 || year < 0 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > 31)
        return false;
    // The length of the text decides, not the number: "49" is 2049 and "50" is 1950, but "0049"
    // stays year 49.
    if (d[2].size() <= 2)
        year += year < 50 ? 2000 : 1900;
    // Turns away days the month lacks, such as 31/02, which the coarse check above lets through.
    if (!TryEncodeDate(uint16_t(year), uint16_t(month), uint16_t(day), result))
        return false;
    if (parts.size() == 2) {
        const QStringList t = parts[1].split(s.TimeSeparator);
        if (t.size() < 2 || t.size() > 3)
            return false;
        // The seconds may be left out, so their flag starts as true.
        bool okh = false, okm = false, oks = true;
        const int h = t[0].toInt(&okh), m = t[1].toInt(&okm);
        const int sec = t.size() == 3 ? t[2].toInt(&oks) : 0;
        // The range is checked on the int values, before the casts to 16 bits could wrap a
        // negative or large number into a valid one.
        if (!okh || !okm || !oks || h > 23 || m > 59 || sec > 59 || h < 0 || m < 0 || sec < 0)
            return false;
        // Before 30/12/1899 the day counts back but the time still runs forward.
        const TDateTime time = EncodeTime(uint16_t(h), uint16_t(m), uint16_t(sec), 0);
        result = result < 0 ? result - time : result + time;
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

// The names are fixed Spanish text, as TFormatSettings carries none. They hold accented letters,
// so they must be read as UTF-8.
const char *const kShortMonths[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                    "jul", "ago", "sep", "oct", "nov", "dic"};
const char *const kLongMonths[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                   "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
// Sunday comes first to match DayOfWeek, whose result less 1 is the index.
const char *const kShortDays[] = {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
const char *const kLongDays[] = {"domingo", "lunes", "martes", "miércoles",
                                 "jueves", "viernes", "sábado"};

// "5" for one letter, "05" for two.
QString padded(int value, int letters)
{
    return letters == 1 ? QString::number(value)
                        : QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Near the end of the pattern mid() returns a shorter text, which simply fails to match, so
// callers need no length check.
bool startsWithAt(const QString &f, int i, const char *word)
{
    const QLatin1String w(word);
    return f.mid(i, int(w.size())).compare(w, Qt::CaseInsensitive) == 0;
}

// c must be in lower case, since the pattern's letters are lowered before comparing; "Mm" is thus
// one run of two.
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

// A value outside the date range throws EConvertError from DecodeDate before any output. The
// patterns in the settings must not contain the specifier that expands to them (ShortDateFormat no
// "c" or "ddddd", for example), or the recursion would not end.
QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &s)
{
    uint16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, sec, ms);
    QString out;
    // The letter of the last specifier: "m" right after an hour means minutes, even with
    // separators between them ("hh:mm").
    QChar lastToken;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = format.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('/')) { out += s.DateSeparator; ++i; continue; }
        if (c == QLatin1Char(':')) { out += s.TimeSeparator; ++i; continue; }
        const char16_t u = c.unicode();
        // Only ASCII letters can be specifiers; digits, spaces and accented letters are copied.
        // None of these changes lastToken.
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))) { out += c; ++i; continue; }
        QChar token = c.toUpper();
        if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
            token = QLatin1Char('N');
        // Holds N once an "m" has been read as minutes, so in "hh:mm mm" the second run is the
        // month.
        lastToken = token;
        const int n = runLength(format, i, c.toLower());
        switch (token.unicode()) {
        case 'Y':
            // One or two letters give the year's last two digits, three or more give four: 2007 is
            // "07" or "2007".
            out += n <= 2 ? QStringLiteral("%1").arg(y % 100, 2, 10, QLatin1Char('0'))
                          : QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
            i += n;
            continue;
        case 'M':
            if (n <= 2) out += padded(mo, n);
            else if (n == 3) out += QString::fromUtf8(kShortMonths[mo - 1]);
            else out += QString::fromUtf8(kLongMonths[mo - 1]);
            i += n;
            continue;
        case 'D':
            if (n <= 2) out += padded(d, n);
            else if (n == 3) out += QString::fromUtf8(kShortDays[DayOfWeek(value) - 1]);
            else if (n == 4) out += QString::fromUtf8(kLongDays[DayOfWeek(value) - 1]);
            else if (n == 5) out += FormatDateTime(s.ShortDateFormat, value, s);
            else out += FormatDateTime(s.LongDateFormat, value, s);
            i += n;
            continue;
        case 'H': {
            // The 12-hour clock when an am/pm specifier follows before the next hour.
            bool twelve = false;
            bool quoted = false;
            for (int k = i + n; k < format.size(); ++k) {
                const QChar p = format[k];
                if (p == QLatin1Char('"') || p == QLatin1Char('\'')) {
                    quoted = !quoted;
                } else if (!quoted && (p == QLatin1Char('a') || p == QLatin1Char('A'))) {
                    // The first unquoted "a" settles the question, whatever it begins: in "hh aaa
                    // am/pm" it belongs to a day name, and the hour stays on the 24-hour clock.
                    twelve = startsWithAt(format, k, "am/pm") || startsWithAt(format, k, "a/p")
                             || startsWithAt(format, k, "ampm");
                    break;
                } else if (p == QLatin1Char('h') || p == QLatin1Char('H')) {
                    break;
                }
            }
            int hh = h;
            if (twelve) {
                // Midnight and noon both leave 0 and show as 12; 13 shows as 1.
                hh = h % 12;
                if (hh == 0)
                    hh = 12;
            }
            out += padded(hh, qMin(n, 2));
            i += n;
            continue;
        }
        case 'N':
            out += padded(mi, qMin(n, 2));
            i += n;
            continue;
        case 'S':
            out += padded(sec, qMin(n, 2));
            i += n;
            continue;
        case 'Z':
            // The count of letters is a minimum width, never a cut: 7 ms is "7" with "z" and "007"
            // with "zzz", and 45 ms with "z" is still "45".
            out += QStringLiteral("%1").arg(ms, qMin(n, 3), 10, QLatin1Char('0'));
            i += n;
            continue;
        case 'T':
            out += FormatDateTime(n == 1 ? s.ShortTimeFormat : s.LongTimeFormat, value, s);
            i += n;
            continue;
        case 'C':
            out += FormatDateTime(s.ShortDateFormat, value, s);
            // The same rule as DateTimeToStr: midnight shows no time.
            if (TimeOf(value) != 0)
                out += QLatin1Char(' ') + FormatDateTime(s.LongTimeFormat, value, s);
            i += n;
            continue;
        case 'A':
            // am/pm and a/p print the pattern's own letters, in its letter case.
            if (startsWithAt(format, i, "am/pm")) {
                // The afternoon half starts 3 characters further on, after the "am/": at 15:00
                // "AM/PM" gives "PM".
                out += format.mid(h < 12 ? i : i + 3, 2);
                i += 5;
            } else if (startsWithAt(format, i, "a/p")) {
                out += format.mid(h < 12 ? i : i + 2, 1);
                i += 3;
            } else if (startsWithAt(format, i, "ampm")) {
                out += h < 12 ? s.TimeAMString : s.TimePMString;
                i += 4;
            } else if (startsWithAt(format, i, "aaaa")) {
                // Tested before "aaa", which would match the first three letters and leave the
                // fourth over.
                out += QString::fromUtf8(kLongDays[DayOfWeek(value) - 1]);
                i += 4;
            } else if (startsWithAt(format, i, "aaa")) {
                out += QString::fromUtf8(kShortDays[DayOfWeek(value) - 1]);
                i += 3;
            } else {
                out += c;
                ++i;
            }
            continue;
        default:
            // A letter that is no specifier is copied, but it has already replaced lastToken: in
            // "hhxmm" the "mm" is the month. Quoting the letter avoids that.
            out += c;
            ++i;
            continue;
        }
    }
    return out;
}

// --- picture patterns -----------------------------------------------------------------------

namespace {

// A decimal number 0.d1d2d3... x 10^exponent; no digits means zero.
struct Decimal
{
    // Without trailing zeros, and the first digit is never 0: 1234.5 is "12345" with exponent 4,
    // and 0.05 is "5" with exponent -1.
    QString digits;
    int exponent = 0;
    bool isZero() const { return digits.isEmpty(); }
};

// The value's 15 significant digits, as the platform reads a double before it formats it:
// a binary value a hair below a half (1.005) rounds as the half its text shows.
Decimal toDecimal(double absValue)
{
    // absValue must be finite and not negative, because the first character of the converted text
    // is taken as a digit.
    Decimal d;
    if (absValue == 0)
        return d;
    // "d.dddddddddddddde+XX". The standard conversion rounds an exact tie to even where the
    // platform rounds it up; a tie shows as "50" in the 16th and 17th digits, and only then
    // does the slower conversion that rounds ties up run.
    char text[40];   // room for the 17 digits, the exponent and an end mark
    auto written = std::to_chars(text, text + sizeof text, absValue,
                                 std::chars_format::scientific, 16);
    // text[0] is the first digit, text[1] the point and text[2] to text[15] the rest of the 15,
    // which puts the 16th and 17th digits at 16 and 17.
    const bool tie = written.ec == std::errc() && text[16] == '5' && text[17] == '0';
    if (!tie)
        written = std::to_chars(text, text + sizeof text, absValue,
                                std::chars_format::scientific, 14);
    // A failed conversion makes the range empty, so no "e" is found and the Qt branch below takes
    // over.
    const char *end = written.ec == std::errc() ? written.ptr : text;
    const char *e = std::find(static_cast<const char *>(text), end, 'e');
    if (tie || e == end) {
        const QString s = QString::number(absValue, 'e', 14);
        const int at = s.indexOf(QLatin1Char('e'));
        d.digits = s.left(1) + s.mid(2, at - 2);
        // One more than the printed exponent, because the point moves from after the first digit
        // to before it: 1.234e+02 is 0.1234 x 10^3.
        d.exponent = s.mid(at + 1).toInt() + 1;
        while (d.digits.endsWith(QLatin1Char('0')))
            d.digits.chop(1);
        return d;
    }
    *written.ptr = '\0';   // the exponent is read up to here
    const char *last = e;
    // Trailing zeros are dropped down to the point, so 5 is held as "5".
    while (last > text + 2 && last[-1] == '0')
        --last;
    d.digits.reserve(15);
    d.digits.append(QLatin1Char(text[0]));
    if (last > text + 2)
        d.digits.append(QLatin1String(text + 2, last - (text + 2)));
    d.exponent = std::atoi(e + 1) + 1;
    return d;
}

// Keeps the first `keep` digits, halves away from zero.
void roundDigits(Decimal &d, int keep)
{
    if (d.isZero() || keep >= d.digits.size())
        return;
    // The rounding place lies beyond the digit before the first one: 0.0009 at two decimals has
    // exponent -3 and keep -1, and is zero whatever its digits.
    if (keep < 0) {
        d = Decimal();
        return;
    }
    // keep may be 0, where the first digit alone decides: 0.005 at two decimals loses its "5" but
    // rounds up, and the carry below makes it 0.01.
    const bool up = d.digits[keep] >= QLatin1Char('5');
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == QLatin1Char('9')) {
            d.digits[i] = QLatin1Char('0');
            --i;
        }
        // The carry ran past the first digit: 9.996 at two decimals goes from "999" to "1000" and
        // the exponent from 1 to 2, which is 10.
        if (i < 0) {
            d.digits.prepend(QLatin1Char('1'));
            ++d.exponent;
        } else {
            d.digits[i] = QChar(d.digits[i].unicode() + 1);
        }
    }
    while (d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    // Clears the exponent as well, so that zero has a single form.
    if (d.digits.isEmpty())
        d = Decimal();
}

QChar digitAt(const Decimal &d, int index)
{
    // Positions on either side of the stored digits are zeros: to the right the trimmed ones, to
    // the left those that follow the point in a small number.
    return index >= 0 && index < d.digits.size() ? d.digits[index] : QLatin1Char('0');
}

// Integer digits of a rounded decimal, without leading zeros ("" for less than one).
QString integerDigits(const Decimal &d)
{
    QString out;
    // The exponent is the count of integer digits: "12" with exponent 4 gives "1200".
    for (int i = 0; i < d.exponent; ++i)
        out += digitAt(d, i);
    return out;
}

QString fractionDigits(const Decimal &d, int count)
{
    QString out;
    // Starts right after the integer digits: for 0.05 the exponent is -1, so index -1 gives "0"
    // and index 0 gives "5".
    for (int j = 0; j < count; ++j)
        out += digitAt(d, d.exponent + j);
    return out;
}

// The grouping comma has no kind of its own; it sets Section::grouping wherever it stands.
enum class TokKind { Literal, DigitZero, DigitHash, Point, Exponent };

struct Token
{
    TokKind kind = TokKind::Literal;
    QString text;           // literal text; exponent letter
    // "E+" prints a sign in both directions, "E-" just the minus.
    bool expAlwaysSign = false;
    // Minimum width of the exponent, from 0 to 4.
    int expDigits = 0;
};

struct Section
{
    QVector<Token> tokens;
    bool grouping = false;
    bool scientific = false;
    // Judged on the raw text, so a section of two quotes is not empty: it prints nothing, whereas
    // an empty one hands over to the first section.
    bool empty = true;      // nothing between the separators
};

// Cuts at semicolons outside quotes. The quotes stay in the text because parseSection reads them
// again. There is at least one entry, even for an empty pattern.
QVector<QString> splitSections(const QString &format)
{
    QVector<QString> out;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    out.append(current);
    return out;
}

Section parseSection(const QString &f)
{
    Section s;
    s.empty = f.isEmpty();
    bool seenPoint = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        Token t;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = f.indexOf(c, i + 1);
            const int stop = end < 0 ? f.size() : end;
            t.text = f.mid(i + 1, stop - i - 1);
            s.tokens.append(t);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            t.kind = c == QLatin1Char('0') ? TokKind::DigitZero : TokKind::DigitHash;
            s.tokens.append(t);
            ++i;
            continue;
        }
        if (c == QLatin1Char('.')) {
            // Only the first point places the decimals; later ones are dropped.
            if (!seenPoint) {
                t.kind = TokKind::Point;
                s.tokens.append(t);
                seenPoint = true;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char(',')) {
            s.grouping = true;
            ++i;
            continue;
        }
        // An "E" without a sign after it, or a second exponent, is literal text.
        if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && !s.scientific && i + 1 < f.size()
            && (f[i + 1] == QLatin1Char('+') || f[i + 1] == QLatin1Char('-'))) {
            t.kind = TokKind::Exponent;
            t.text = c;
            t.expAlwaysSign = f[i + 1] == QLatin1Char('+');
            i += 2;
            // Zeros after the fourth become ordinary placeholders, which applySection passes over
            // once the exponent is out.
            while (i < f.size() && f[i] == QLatin1Char('0') && t.expDigits < 4) {
                ++t.expDigits;
                ++i;
            }
            s.tokens.append(t);
            s.scientific = true;
            continue;
        }
        t.text = c;
        s.tokens.append(t);
        ++i;
    }
    // Integer digits need a place to go even when the pattern has no integer placeholder.
    int firstDigitOrPoint = -1;
    bool hasIntPlaceholder = false;
    for (int k = 0; k < s.tokens.size(); ++k) {
        const TokKind kind = s.tokens[k].kind;
        if (kind == TokKind::Point || kind == TokKind::Exponent)
            break;
        if (kind == TokKind::DigitZero || kind == TokKind::DigitHash) {
            hasIntPlaceholder = true;
            break;
        }
    }
    // With ".00" the integer part of 12.5 would be lost, so a "#" goes in before the point: 12.5
    // gives "12.50" and 0.5 gives ".50". A pattern of pure literals gets none and shows no number.
    if (!hasIntPlaceholder) {
        for (int k = 0; k < s.tokens.size(); ++k) {
            const TokKind kind = s.tokens[k].kind;
            if (kind != TokKind::Literal) {
                firstDigitOrPoint = k;
                break;
            }
        }
        if (firstDigitOrPoint >= 0) {
            Token hash;
            hash.kind = TokKind::DigitHash;
            s.tokens.insert(firstDigitOrPoint, hash);
        }
    }
    return s;
}

struct Layout
{
    int intPlaces = 0;
    // Integer digits shown at least, counted from the first "0" to the point: 3 for "#0##".
    int minInt = 0;
    int decPlaces = 0;
    // Decimals shown at least, up to the last "0": 3 for "0.0#0#".
    int minDec = 0;
};

Layout layoutOf(const Section &s)
{
    Layout l;
    bool afterPoint = false;
    int firstZero = -1;
    for (const Token &t : s.tokens) {
        // The layout ends here, so placeholders after the exponent take no part in the counts.
        if (t.kind == TokKind::Exponent)
            break;
        if (t.kind == TokKind::Point) {
            afterPoint = true;
        } else if (t.kind == TokKind::DigitZero || t.kind == TokKind::DigitHash) {
            if (afterPoint) {
                ++l.decPlaces;
                if (t.kind == TokKind::DigitZero)
                    l.minDec = l.decPlaces;
            } else {
                if (t.kind == TokKind::DigitZero && firstZero < 0)
                    firstZero = l.intPlaces;
                ++l.intPlaces;
            }
        }
    }
    l.minInt = firstZero < 0 ? 0 : l.intPlaces - firstZero;
    return l;
}

bool roundsToZero(const Section &s, double absValue)
{
    const Layout l = layoutOf(s);
    Decimal d = toDecimal(absValue);
    // Must round exactly as applySection does, or -0.004 under "0.00" could come out as "-0.00".
    // With an exponent at least one digit is kept, so there nothing but 0 counts as zero.
    if (s.scientific)
        roundDigits(d, qMax(1, l.intPlaces) + l.decPlaces);
    else
        roundDigits(d, d.exponent + l.decPlaces);
    return d.isZero();
}

// Prepares the integer and decimal digits as two strings, then walks the tokens and hands the
// digits out. It writes no sign for the number; that is left to FormatFloat.
QString applySection(const Section &s, double absValue, const TFormatSettings &settings)
{
    const Layout l = layoutOf(s);
    Decimal d = toDecimal(absValue);
    QString intStr;
    QString decStr;
    int exponentValue = 0;
    if (s.scientific) {
        const int intCount = qMax(1, l.intPlaces);
        roundDigits(d, intCount + l.decPlaces);
        // 1234.5 under "0.00E+00" keeps three digits, "123", and has exponent 4 - 1 = 3, giving
        // 1.23E+03. Zero keeps exponent 0.
        if (!d.isZero())
            exponentValue = d.exponent - intCount;
        for (int i = 0; i < intCount; ++i)
            intStr += digitAt(d, i);
        for (int j = 0; j < l.decPlaces; ++j)
            decStr += digitAt(d, intCount + j);
        // Only zero gets here with leading zeros, as other values start with a nonzero digit:
        // "##0E+0" cuts "000" to "0".
        while (intStr.size() > l.minInt && intStr.startsWith(QLatin1Char('0')))
            intStr.remove(0, 1);
    } else {
        // The exponent plus the decimals is the count of digits up to the last decimal shown:
        // 1234.567 with two decimals keeps six, "123457".
        roundDigits(d, d.exponent + l.decPlaces);
        intStr = integerDigits(d);
        decStr = fractionDigits(d, l.decPlaces);
    }
    while (intStr.size() < l.minInt)
        intStr.prepend(QLatin1Char('0'));
    // Optional decimals go when they are zero: 2.5 under "0.0##" starts as "500" and ends as "5".
    while (decStr.size() > l.minDec && decStr.endsWith(QLatin1Char('0')))
        decStr.chop(1);

    const bool group = s.grouping && !settings.ThousandSeparator.isNull() && !s.scientific;
    // fromRight counts from the units digit, so a separator follows each digit that has a multiple
    // of three after it, and literals between placeholders do not shift the groups: 1234567 is
    // split after the 1 and the 4.
    auto emitDigit = [&](QString &out, int fromRight) {
        out += intStr[intStr.size() - 1 - fromRight];
        if (group && fromRight > 0 && fromRight % 3 == 0)
            out += settings.ThousandSeparator;
    };

    QString out;
    int intIndex = 0;
    int decIndex = 0;
    bool afterPoint = false;
    bool afterExponent = false;
    for (const Token &t : s.tokens) {
        // The layout ends at the exponent: placeholders after its digits show nothing.
        if (afterExponent && (t.kind == TokKind::DigitZero || t.kind == TokKind::DigitHash))
            continue;
        switch (t.kind) {
        case TokKind::Literal:
            out += t.text;
            break;
        case TokKind::Point:
            afterPoint = true;
            // Without decimals left the point goes too: 3 under "0.##" is "3".
            if (!decStr.isEmpty())
                out += settings.DecimalSeparator;
            break;
        case TokKind::DigitZero:
        case TokKind::DigitHash:
            if (afterPoint) {
                if (decIndex < decStr.size())
                    out += decStr[decIndex];
                ++decIndex;
            } else {
                // The place this placeholder stands for, 0 being the units. Under "00-00", 12345
                // gives the first one places 4 and 3, and the result is "123-45".
                const int own = l.intPlaces - 1 - intIndex;
                // The first placeholder takes every digit the pattern has no place for.
                const int from = intIndex == 0 ? int(intStr.size()) - 1 : own;
                for (int k = from; k >= own; --k) {
                    // Placeholders to the left of a short number find no digit and print nothing.
                    if (k < intStr.size())
                        emitDigit(out, k);
                }
                ++intIndex;
            }
            break;
        case TokKind::Exponent: {
            afterExponent = true;
            out += t.text;
            if (exponentValue < 0)
                out += QLatin1Char('-');
            else if (t.expAlwaysSign)
                out += QLatin1Char('+');
            out += QStringLiteral("%1").arg(qAbs(exponentValue), t.expDigits, 10,
                                            QLatin1Char('0'));
            break;
        }
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    return FormatFloat(format, value, FormatSettings());
}

QString FormatFloat(const QString &format, double value, const TFormatSettings &settings)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (format.isEmpty())
        return FloatToStr(value, settings);

    const QVector<QString> texts = splitSections(format);
    QVector<Section> sections;
    // Sections after the third are ignored.
    for (int i = 0; i < qMin(int(texts.size()), 3); ++i)
        sections.append(parseSection(texts[i]));

    const double absValue = std::fabs(value);
    const bool negative = value < 0;
    // Points into sections, so nothing may be added to the list from here on.
    const Section *chosen = &sections[0];
    bool minus = negative;
    if (negative && sections.size() > 1 && !sections[1].empty) {
        chosen = &sections[1];
        // The negative section brings its own marks, such as parentheses. When it is missing or
        // empty, the first section is used with a minus in front.
        minus = false;
    }
    // A value that the chosen pattern shows as zero is zero: the zero section, no sign.
    if (roundsToZero(*chosen, absValue)) {
        minus = false;
        chosen = sections.size() > 2 && !sections[2].empty ? &sections[2] : &sections[0];
    }
    // From 1e18 on, the general form replaces a pattern without an exponent, literals included. It
    // receives the signed value, so the minus is kept.
    if (absValue >= 1e18 && !chosen->scientific)
        return FloatToStr(value, settings);
    const QString text = applySection(*chosen, absValue, settings);
    return minus ? QLatin1Char('-') + text : text;
}

QString CurrToStrF(double value, int digits)
{
    return CurrToStrF(value, digits, FormatSettings());
}

QString CurrToStrF(double value, int digits, const TFormatSettings &settings)
{
    digits = qBound(0, digits, 18);
    // A currency value holds four decimals.
    Decimal d = toDecimal(std::fabs(value));
    // Two roundings on purpose of that limit, and their order shows: 0.12496 becomes 0.1250 and
    // then, at two digits, 0.13, where a single rounding would give 0.12.
    roundDigits(d, d.exponent + 4);
    roundDigits(d, d.exponent + digits);
    // An amount that rounds to zero takes the positive form: -0.004 at two digits has no minus or
    // parentheses.
    const bool negative = value < 0 && !d.isZero();

    QString intStr = integerDigits(d);
    // Unlike a "#" pattern, an amount below one shows its zero.
    if (intStr.isEmpty())
        intStr = QStringLiteral("0");
    QString number;
    for (int i = 0; i < intStr.size(); ++i) {
        const int fromRight = int(intStr.size()) - 1 - i;
        number += intStr[i];
        // Grouping depends on the separator alone; no pattern asks for it here.
        if (fromRight > 0 && fromRight % 3 == 0 && !settings.ThousandSeparator.isNull())
            number += settings.ThousandSeparator;
    }
    if (digits > 0)
        number += settings.DecimalSeparator + fractionDigits(d, digits);

    const QString &c = settings.CurrencyString;
    if (!negative) {
        switch (settings.CurrencyFormat) {
        case 1: return number + c;
        case 2: return c + QLatin1Char(' ') + number;
        case 3: return number + QLatin1Char(' ') + c;
        // Also serves values outside 1 to 3.
        default: return c + number;
        }
    }
    // number holds no sign, so each form places the minus or the parentheses itself; form 0 and
    // unknown values share the default.
    switch (settings.NegCurrFormat) {
    case 1: return QLatin1Char('-') + c + number;
    case 2: return c + QLatin1Char('-') + number;
    case 3: return c + number + QLatin1Char('-');
    case 4: return QLatin1Char('(') + number + c + QLatin1Char(')');
    case 5: return QLatin1Char('-') + number + c;
    case 6: return number + QLatin1Char('-') + c;
    case 7: return number + c + QLatin1Char('-');
    case 8: return QLatin1Char('-') + number + QLatin1Char(' ') + c;
    case 9: return QLatin1Char('-') + c + QLatin1Char(' ') + number;
    case 10: return number + QLatin1Char(' ') + c + QLatin1Char('-');
    case 11: return c + QLatin1Char(' ') + number + QLatin1Char('-');
    case 12: return c + QLatin1Char(' ') + QLatin1Char('-') + number;
    case 13: return number + QLatin1Char('-') + QLatin1Char(' ') + c;
    case 14: return QLatin1Char('(') + c + QLatin1Char(' ') + number + QLatin1Char(')');
    case 15: return QLatin1Char('(') + number + QLatin1Char(' ') + c + QLatin1Char(')');
    default: return QLatin1Char('(') + c + number + QLatin1Char(')');
    }
}
