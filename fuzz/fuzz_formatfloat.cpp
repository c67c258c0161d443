// FormatFloat pictures and the currency form. Input: a value (8 bytes), a byte of decimals
// and a settings choice, then the picture.
#include "formatsettings.h"
#include "formatting.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::quietQt();
    static const TFormatSettings colombian = colombianFormatSettings();
    static const TFormatSettings other = [] {
        TFormatSettings s = colombianFormatSettings();
        s.DecimalSeparator = QLatin1Char('.');
        s.ThousandSeparator = QChar();
        s.CurrencyFormat = 3;
        s.NegCurrFormat = 14;
        return s;
    }();
    fuzz::Input in(data, size);
    const double value = in.real();
    const uint8_t digits = in.byte();
    const uint8_t choice = in.byte();
    const QString picture = in.rest();
    const TFormatSettings &s = choice & 1 ? other : colombian;

    (void)FormatFloat(picture, value, s);
    (void)FormatFloat(picture, -value, s);
    (void)FloatToStr(value, s);
    (void)CurrToStrF(value, int(digits) - 8, s);
    return 0;
}
