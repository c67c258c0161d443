#pragma once

#include <QHashFunctions>
#include <QString>

// A name that hashes and compares in any letter case, so look-ups by name need no lower-case
// copy of the name asked for.
struct TNameKey
{
    QString name;

    TNameKey(const QString &n) : name(n) {}   // implicit: look-ups take plain names

    friend bool operator==(const TNameKey &a, const TNameKey &b)
    {
        // Names are mostly asked for as the definition spells them.
        return a.name.size() == b.name.size()
               && (a.name == b.name || a.name.compare(b.name, Qt::CaseInsensitive) == 0);
    }
};

inline size_t qHash(const TNameKey &key, size_t seed = 0) noexcept
{
    // Folded code point by code point, as the case-insensitive comparison folds them.
    size_t h = seed ^ size_t(key.name.size());
    const QChar *p = key.name.constData();
    const QChar *end = p + key.name.size();
    while (p < end) {
        char32_t c = p->unicode();
        if (p->isHighSurrogate() && p + 1 < end && p[1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(*p, p[1]);
            ++p;
        }
        h = h * 31 + QChar::toCaseFolded(c);
        ++p;
    }
    return h;
}
