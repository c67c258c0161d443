#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The report's variable list: variables grouped under categories, each with an optional stored
// value. Categories are entries whose names, by the platform's habit, begin with a blank.
class TfrxVariables
{
public:
    void addCategory(const QString &category);
    // Adds (or moves) a variable under a category, which is created when new.
    void add(const QString &name, const QString &category, const QVariant &value = QVariant());
    bool contains(const QString &name) const;      // exact letter case, as the report asks
    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    QString categoryOf(const QString &name) const;
    QStringList categories() const;
    QStringList names(const QString &category) const;
    QStringList names() const;
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        QString name;
        QString category;     // empty for a category entry
        bool isCategory = false;
        QVariant value;
    };
    int indexOf(const QString &name) const;

    QVector<Entry> m_entries;
};
