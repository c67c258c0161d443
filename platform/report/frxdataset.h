#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// A dataset as the report walks it. The module's datasets are adapted to this interface; the
// report never owns one. Field names compare without regard to letter case.
class TfrxDataSet
{
public:
    virtual ~TfrxDataSet() = default;

    virtual QString userName() const = 0;      // the name the report knows it by
    virtual void First() = 0;
    // Past the last row Eof turns true and the last row stays current, as the platform's
    // datasets do: group footers read the last row of their group.
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual bool Eof() const = 0;
    virtual int RecordCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual bool hasField(const QString &field) const
    {
        return fieldNames().contains(field, Qt::CaseInsensitive);
    }
    virtual QVariant value(const QString &field) const = 0;
    virtual QString displayText(const QString &field) const = 0;
};
