/*
 * Keeps categories and variables in one flat list, where the order of entries is the order the
 * name lists return. Lookups by name go through indexOf, which skips category entries, so a
 * category and a variable may share a name.
 */
#include "frxvariables.h"

int TfrxVariables::indexOf(const QString &name) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!m_entries.at(i).isCategory && m_entries.at(i).name == name)
            return i;
    }
    return -1;
}

void TfrxVariables::addCategory(const QString &category)
{
    if (category.isEmpty() || categories().contains(category))
        return;
    m_entries.append({category, QString(), true, QVariant()});
}

void TfrxVariables::add(const QString &name, const QString &category, const QVariant &value)
{
    // Removed before the new place is searched, since removal shifts the indexes; the old value
    // goes with it.
    const int old = indexOf(name);
    if (old >= 0)
        m_entries.remove(old);
    addCategory(category);
    // After the last entry of its category.
    int at = -1;
    // With category A, its variable x and category B in the list, a new variable of A goes in at
    // index 2, before B. If nothing matches, as for the first variable without a category, it goes
    // to the front.
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        if ((e.isCategory && e.name == category) || (!e.isCategory && e.category == category))
            at = i;
    }
    m_entries.insert(at + 1, {name, category, false, value});
}

bool TfrxVariables::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

QVariant TfrxVariables::value(const QString &name) const
{
    const int i = indexOf(name);
    // An unknown name and a variable without a value both give an invalid variant; contains tells
    // them apart.
    return i < 0 ? QVariant() : m_entries.at(i).value;
}

void TfrxVariables::setValue(const QString &name, const QVariant &value)
{
    // An existing variable keeps its place and category, unlike with add.
    const int i = indexOf(name);
    if (i >= 0)
        m_entries[i].value = value;
    else
        add(name, QString(), value);
}

QString TfrxVariables::categoryOf(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? QString() : m_entries.at(i).category;
}

QStringList TfrxVariables::categories() const
{
    QStringList result;
    for (const Entry &e : m_entries) {
        if (e.isCategory)
            result << e.name;
    }
    return result;
}

QStringList TfrxVariables::names(const QString &category) const
{
    QStringList result;
    for (const Entry &e : m_entries) {
        if (!e.isCategory && e.category == category)
            result << e.name;
    }
    return result;
}

QStringList TfrxVariables::names() const
{
    QStringList result;
    for (const Entry &e : m_entries) {
        if (!e.isCategory)
            result << e.name;
    }
    return result;
}
