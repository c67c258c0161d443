/*
 * Keeps a statement's ordered parameter list in step with its text. parameterTokens scans the SQL
 * and yields the names it meets; ParseSQL rebuilds the list from them, moving over the objects
 * that already had those names. Lookups walk the list in order and stop at the first match, and
 * the raising forms rest on the plain ones.
 */
#include "param.h"

#include "exceptions.h"
#include "names.h"

TParam &TParams::Items(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Índice de lista fuera de los límites (%1)").arg(index));
    return *m_items[size_t(index)];
}

const TParam &TParams::Items(int index) const
{
    // The cast only shares the range check; the caller still gets a const reference.
    return const_cast<TParams *>(this)->Items(index);
}

TParam *TParams::FindParam(const QString &name) const
{
    for (const auto &p : m_items)
        if (sameName(p->Name(), name))
            return p.get();
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name) const
{
    if (TParam *p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parámetro '%1' no encontrado").arg(name));
}

TParam &TParams::CreateParam(TFieldType type, const QString &name, TParamType kind)
{
    m_items.push_back(std::make_unique<TParam>(name, type, kind));
    return *m_items.back();
}

QStringList TParams::parameterTokens(const QString &sql)
{
    QStringList names;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Skip the literal; a doubled quote stays inside it.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c != QLatin1Char(':'))
            continue;
        if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) { // a cast, "::"
            ++i;
            continue;
        }
        // A colon right after a letter or digit starts no parameter: an unquoted 12:30 yields
        // nothing.
        if (i > 0 && (sql[i - 1] == QLatin1Char('\\') || sql[i - 1].isLetterOrNumber()))
            continue;
        int j = i + 1;
        while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
            ++j;
        if (j > i + 1)
            names << sql.mid(i + 1, j - i - 1);
        i = j - 1;
    }
    return names;
}

void TParams::ParseSQL(const QString &sql)
{
    // With the old objects set aside, FindParam sees only names already taken from this text,
    // which is how repeats are dropped.
    std::vector<std::unique_ptr<TParam>> old;
    old.swap(m_items);
    for (const QString &name : parameterTokens(sql)) {
        if (FindParam(name))
            continue;
        // The object itself is moved, so a pointer to a kept parameter stays valid; those the text
        // no longer names are destroyed on return. Entries already moved out are null, hence the
        // test of p.
        std::unique_ptr<TParam> kept;
        for (auto &p : old)
            if (p && sameName(p->Name(), name)) {
                kept = std::move(p);
                break;
            }
        m_items.push_back(kept ? std::move(kept) : std::make_unique<TParam>(name, ftUnknown, ptInput));
    }
}
