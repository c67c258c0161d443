#pragma once

#include "frxdataset.h"

#include <QObject>
#include <functional>

class TDataSet;

// A report dataset over one of the module's datasets (the role of the report's
// frxDB components). The dataset is reached through a getter because some live on the
// process form, which exists only after the module. A closed or missing dataset reads as
// empty: the report never opens one itself (a parameterised query would go to the server
// without its values), and answers for any field. It leaves the dataset open when the report
// ends.
class TfrxDBDataSetAdapter : public QObject, public TfrxDataSet
{
public:
    using TObtenerDataSet = std::function<TDataSet *()>;

    TfrxDBDataSetAdapter(const QString &userName, TObtenerDataSet dataSet,
                         QObject *owner = nullptr);
    TfrxDBDataSetAdapter(const QString &userName, QObject *owner = nullptr)
        : TfrxDBDataSetAdapter(userName, TObtenerDataSet(), owner) {}

    TDataSet *dataSet() const { return m_dataSet ? m_dataSet() : nullptr; }
    void setDataSet(TDataSet *dataSet) { m_dataSet = [dataSet] { return dataSet; }; }

    QString userName() const override { return m_userName; }
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override;
    int RecordCount() const override;
    QStringList fieldNames() const override;
    bool hasField(const QString &field) const override;
    QVariant value(const QString &field) const override;       // invalid QVariant for null
    QString displayText(const QString &field) const override;  // the field's display text

private:
    TDataSet *abierto() const;    // the dataset when it is open, else null

    QString m_userName;
    TObtenerDataSet m_dataSet;
};
