#pragma once

#include "frxdataset.h"

#include <QHash>
#include <QVector>
#include <functional>

// A report dataset over rows held in memory, for tests and small fixed lists.
class TfrxMemoryDataSet : public TfrxDataSet
{
public:
    using DisplayFunction = std::function<QString(const QVariant &value)>;

    TfrxMemoryDataSet(const QString &userName, const QStringList &fields);

    void appendRow(const QVariantList &values);      // one value per field, in field order
    void setRows(const QVector<QVariantList> &rows); // replaces the rows, cursor to the first
    void clear();
    // The field's display text from its value; without one the value's plain text.
    void setDisplayFunction(const QString &field, DisplayFunction function);
    // Runs after every move of the cursor (as a dataset's after-scroll event).
    std::function<void()> onScroll;
    int recNo() const { return m_index; }            // 0-based; -1 when empty

    QString userName() const override { return m_userName; }
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override { return m_eof; }
    int RecordCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    bool hasField(const QString &field) const override;
    QVariant value(const QString &field) const override;
    QString displayText(const QString &field) const override;

private:
    int fieldIndex(const QString &field) const;   // EReportError when absent

    QString m_userName;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;             // lower-case name -> column
    QHash<int, DisplayFunction> m_display;
    QVector<QVariantList> m_rows;
    int m_index = -1;
    bool m_eof = true;
};
