#pragma once

#include "frxdataset.h"

#include <QObject>

class TDataSet;

// The report's view of one of the library's datasets (the role of its frxDB components).
// A closed or unbound dataset reads as empty; the report never opens one itself.
class TfrxGnLibreDataSet : public QObject, public TfrxDataSet
{
public:
    TfrxGnLibreDataSet(const QString &userName, QObject *owner = nullptr);

    TDataSet *DataSet = nullptr;

    QString userName() const override { return m_userName; }
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override;
    int RecordCount() const override;
    QStringList fieldNames() const override;
    bool hasField(const QString &field) const override;
    QVariant value(const QString &field) const override;       // pictures as their bytes
    QString displayText(const QString &field) const override;

private:
    TDataSet *abierto() const;

    QString m_userName;
};
