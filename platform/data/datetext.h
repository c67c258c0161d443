#pragma once

#include <QDate>
#include <QStringView>
#include <QTime>

// Reading and writing the date texts that the databases store ("yyyy-MM-dd",
// "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss" with an optional fraction, ' ' or 'T' between date
// and time) straight from their digits. Qt's format parser is slow, and a QDateTime in local
// time asks the C library's time-zone code (which stats the zone file) every time it is made.
namespace datetext {

// The value of n digits at text[from], or -1 when one of them is not a digit.
inline int digits(QStringView text, qsizetype from, int n)
{
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[from + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd" at the start of the text; an invalid QDate when it is not one.
inline QDate readDate(QStringView text)
{
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    const int y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d);
}

// "HH:mm" (5 characters) or "HH:mm:ss" (8) exactly; an invalid QTime otherwise.
inline QTime readTime(QStringView text)
{
    if ((text.size() != 5 && text.size() != 8) || text[2] != u':')
        return {};
    const int h = digits(text, 0, 2), m = digits(text, 3, 2);
    int s = 0;
    if (text.size() == 8) {
        if (text[5] != u':')
            return {};
        s = digits(text, 6, 2);
    }
    if (h < 0 || m < 0 || s < 0)
        return {};
    return QTime(h, m, s);
}

// "yyyy-MM-dd HH:mm:ss" of a wall-clock date and time.
inline QString write(QDate date, QTime time)
{
    char buffer[20];
    auto put = [&](int at, int value, int n) {
        for (int i = n - 1; i >= 0; --i, value /= 10)
            buffer[at + i] = char('0' + value % 10);
    };
    put(0, date.year(), 4);
    buffer[4] = '-';
    put(5, date.month(), 2);
    buffer[7] = '-';
    put(8, date.day(), 2);
    buffer[10] = ' ';
    put(11, time.hour(), 2);
    buffer[13] = ':';
    put(14, time.minute(), 2);
    buffer[16] = ':';
    put(17, time.second(), 2);
    return QString::fromLatin1(buffer, 19);
}

} // namespace datetext
