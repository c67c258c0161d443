#pragma once

#include <QString>

// Text helpers shared by the general library's units.
namespace gnlibre {

// Without leading and trailing blanks and control characters (everything up to code 32);
// inner ones stay.
inline QString TrimBlancos(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// The first `length` characters; a surrogate pair is never split in two.
inline QString CortarTexto(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype cut = length;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

// Upper case of the letters a to z only, as the library's unit letters are read.
inline QChar MayusculaAscii(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c;
}

} // namespace gnlibre
