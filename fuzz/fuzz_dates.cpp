// Date texts and date patterns. Input: a date-time value (8 bytes), a year, month and day
// (2 bytes each), then a text read both as a date (StrToDate) and as a FormatDateTime pattern.
#include "datetime.h"
#include "exceptions.h"
#include "formatsettings.h"
#include "formatting.h"
#include "fuzzsupport.h"

namespace {

// Tries the input's own pattern first, then fixed ones that reach the date, time, month name and
// am/pm forms whatever the input holds.
void formatAll(const QString &pattern, TDateTime value)
{
    static const QString patterns[] = {
        QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd mmm yyyy dddd"),
        QStringLiteral("yyyymmdd hh:nn:ss.zzz"), QStringLiteral("c"),
        QStringLiteral("h:nn am/pm aaaa"),
    };
    try {
        (void)FormatDateTime(pattern, value);
    } catch (const EConvertError &) {
        // EConvertError is excused only by a value outside the date range; with a valid value,
        // even a nonsense pattern has to format.
        if (IsValidDateTime(value))
            fuzz::broken("a date in the range formats", pattern);
    }
    for (const QString &p : patterns) {
        // The try sits inside the loop so that one refused pattern does not skip the others.
        try {
            (void)FormatDateTime(p, value);
        } catch (const EConvertError &) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::quietQt();
    // A static initialiser runs once per process, so the global settings are in place before the
    // first input is read and stay the same for later ones.
    static const bool settings = [] {
        FormatSettings() = colombianFormatSettings();
        return true;
    }();
    (void)settings;
    fuzz::Input in(data, size);
    const TDateTime value = in.real();
    const uint16_t year = in.word(), month = in.word(), day = in.word();
    const QString text = in.rest();

    formatAll(text, value);
    try {
        (void)DateTimeToStr(value);
        uint16_t y, m, d, h, n, s, ms;
        DecodeDate(value, y, m, d);
        DecodeTime(value, h, n, s, ms);
        // The time part is dropped before comparing, since EncodeDate gives a whole day: 46017.75
        // has to come back as 46017. A conversion error earlier in the block skips this check.
        if (EncodeDate(y, m, d) != DateOf(value))
            fuzz::broken("a decoded day encodes back", QString::number(value, 'g', 17));
        (void)DayOfWeek(value);
    } catch (const EConvertError &) {
    }
    (void)toQDateTime(value);

    TDateTime encoded = 0;
    // The three words are raw 16-bit numbers, so triples such as month 13 are expected to be
    // refused; only accepted ones are checked.
    if (TryEncodeDate(year, month, day, encoded)) {
        if (!IsValidDateTime(encoded))
            fuzz::broken("an encoded date is in the range", text);
        formatAll(text, encoded);
    }

    TDateTime read = 0;
    if (TryStrToDate(text, read)) {
        if (!IsValidDateTime(read))
            fuzz::broken("a date read from text is in the range", text);
        formatAll(text, read);
        // The day read prints back as the same day.
        const TDateTime again = StrToDate(FormatDateTime(QStringLiteral("dd/mm/yyyy"), read));
        // Printing as dd/mm/yyyy and reading back relies on the settings made at the top, which
        // StrToDate follows. DateOf leaves the comparison to the day alone.
        if (again != DateOf(read))
            fuzz::broken("a date read prints back as itself", text);
    }
    return 0;
}
