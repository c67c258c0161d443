#pragma once

#include <QStringList>
#include <QTableView>

class TDataSource;
class TDBGridModel;

// A read-only grid over a data source: one row per record of its dataset, the given fields
// as columns titled with their display labels, the dataset's current record selected.
class TDBGrid : public QTableView
{
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const { return m_source; }
    // Takes over the source's change events.
    void setDataSource(TDataSource *source);
    // Field names, in column order.
    void setColumns(const QStringList &fieldNames);
    QStringList Columns() const;

    // The text shown in a cell; empty outside the rows or for an unknown field.
    QString cellText(int row, int column) const;
    // Re-reads the dataset (after it was opened, closed or changed behind the grid's back);
    // a dataset that is open gets its columns sized anew.
    void refresh();

    // Column widths when the list opens: title and contents (the first rows), at most
    // kMaxColumnWidth, so one long value does not make a column a screen wide. The user
    // resizes them at will afterwards.
    static constexpr int kMaxColumnWidth = 260;
    static constexpr int kRowsMeasured = 200;
    void sizeColumns();

protected:
    // A list opened while the grid is hidden (the batch road never shows it) is measured
    // when the grid shows.
    void showEvent(QShowEvent *event) override;

private:
    void followCursor();

    TDataSource *m_source = nullptr;
    TDBGridModel *m_model = nullptr;
    int m_rows = 0;              // rows the view was last given
    bool m_following = false;    // the selection is following the dataset, not the user
    bool m_sizePending = false;  // opened while hidden: columns not measured yet
};
