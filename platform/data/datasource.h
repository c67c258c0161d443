#pragma once

#include <functional>

class TDataSet;
class TField;

// Links a dataset to whoever shows it. The data-change event fires when the dataset opens,
// is refreshed, moves to another record, or a field of the current record changes (field
// given, else null).
class TDataSource
{
public:
    explicit TDataSource(TDataSet *dataSet = nullptr);
    ~TDataSource();
    TDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }

    std::function<void(TDataSource &sender, TField *field)> OnDataChange;
    std::function<void(TDataSource &sender)> OnStateChange;

    // Called by the dataset.
    void notifyDataChange(TField *field);
    void notifyStateChange();

private:
    TDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
};
