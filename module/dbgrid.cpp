/*
 * Shows the records of a dataset in a table view and keeps the view's selected row and the
 * dataset's current record in step, in both directions. Change events from the data source end
 * either in refresh(), which reloads the model, or in followCursor(), which only moves the
 * selection; a row picked in the view travels back through currentRowChanged to setRecNo(). The
 * row count of the last reload decides between the two, and m_following keeps the grid's own moves
 * from being taken for the user's.
 */
#include "dbgrid.h"

#include "application.h"
#include "datasource.h"
#include "dataset.h"
#include "field.h"
#include "formatting.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>

// The dataset's visible rows as a table model. Rows are read on demand, so a large list
// costs only what is on screen.
class TDBGridModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Not owned; refresh() sets it, and it is null while the grid has no source.
    TDataSet *dataSet = nullptr;
    QStringList columns;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !dataSet || !dataSet->Active() ? 0 : dataSet->RecordCount();
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(columns.size());
    }

    TField *field(int column) const
    {
        // Looked up by name at each call, so no field pointer is held while the dataset closes and
        // reopens.
        return dataSet && column >= 0 && column < columns.size()
                   ? dataSet->FindField(columns.at(column))
                   : nullptr;
    }

    QString text(int row, int column) const
    {
        // rowCount() is 0 for a closed dataset, so the range test below also keeps a closed one
        // from being read.
        TField *f = field(column);
        if (!f || row < 0 || row >= rowCount())
            return QString();
        // A coded field shows what its get-text handler makes of the row's code.
        if (f->OnGetText)
            return dataSet->displayTextAt(row, *f);
        const Variant v = dataSet->valueAt(row, *f);
        if (v.isEmptyOrNull())
            return QString();
        if (v.isDate())
            return DateTimeToStr(v.toDateTime());
        if (v.isFloat())
            return FloatToStr(v.toDouble());
        return v.toString();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole) {
            // Painting must not throw: a cell whose text fails shows nothing.
            try {
                return text(index.row(), index.column());
            } catch (...) {
                return QString();
            }
        }
        if (role == Qt::TextAlignmentRole) {
            const TField *f = field(index.column());
            if (f && (isIntegerType(f->DataType()) || isFloatType(f->DataType())))
                return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        if (orientation == Qt::Vertical)
            return QVariant();
        const TField *f = field(section);
        // An unknown field is titled with its name; a section outside the columns gets an empty
        // title.
        return f ? f->DisplayLabel() : columns.value(section);
    }

    // A reset drops the view's current index and selection, so the caller has to restore them:
    // refresh() ends with followCursor() for this.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
};

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent), m_model(new TDBGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Bounds the rows resizeColumnToContents() reads, so opening a long list does not fetch all of
    // it.
    horizontalHeader()->setResizeContentsPrecision(kRowsMeasured);
    // setModel() gives the view a new selection model, so this connection must come after it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // A row the user picks becomes the dataset's current record.
                TDataSet *ds = m_model->dataSet;
                // Records count from 1 and rows from 0: picking row 4 asks for record 5, and
                // nothing happens if 5 is already current.
                if (m_following || !current.isValid() || !ds || !ds->Active()
                    || ds->RecNo() == current.row() + 1)
                    return;
                try {
                    // Moving the record may throw, and an exception must not leave a slot through
                    // Qt's signal code.
                    ds->setRecNo(current.row() + 1);
                } catch (...) {
                    Application()->HandleException();
                }
            });
}

TDBGrid::~TDBGrid()
{
    // The handlers capture this grid, so a source that outlives it must lose them. The source is
    // not owned and has to exist still at this point.
    if (m_source) {
        m_source->OnDataChange = nullptr;
        m_source->OnStateChange = nullptr;
    }
}

void TDBGrid::setDataSource(TDataSource *source)
{
    // The old source is let go first; passing null just detaches the grid.
    if (m_source) {
        m_source->OnDataChange = nullptr;
        m_source->OnStateChange = nullptr;
    }
    m_source = source;
    if (m_source) {
        m_source->OnStateChange = [this](TDataSource &) { refresh(); };
        m_source->OnDataChange = [this](TDataSource &, TField *) {
            // A move keeps the rows; a new count means new rows.
            if (m_model->dataSet != m_source->DataSet() || m_model->rowCount() != m_rows)
                refresh();
            else
                followCursor();
        };
    }
    // The handlers only report later changes, so what the source holds now is loaded here.
    refresh();
}

void TDBGrid::setColumns(const QStringList &fieldNames)
{
    m_model->columns = fieldNames;
    refresh();
}

QStringList TDBGrid::Columns() const
{
    return m_model->columns;
}

QString TDBGrid::cellText(int row, int column) const
{
    return m_model->text(row, column);
}

void TDBGrid::refresh()
{
    // The pointer is set before the reset, because the view reads the model again after it; the
    // count is taken last, for the next OnDataChange to compare with.
    m_model->dataSet = m_source ? m_source->DataSet() : nullptr;
    m_model->reset();
    m_rows = m_model->rowCount();
    m_sizePending = m_model->dataSet && m_model->dataSet->Active();
    if (m_sizePending && isVisible())
        sizeColumns();
    followCursor();
}

void TDBGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (m_sizePending)
        sizeColumns();
}

void TDBGrid::sizeColumns()
{
    // Cleared here so that hiding and showing the grid again leaves the user's widths alone.
    m_sizePending = false;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        resizeColumnToContents(column);
        if (columnWidth(column) > kMaxColumnWidth)
            setColumnWidth(column, kMaxColumnWidth);
    }
}

void TDBGrid::followCursor()
{
    TDataSet *ds = m_model->dataSet;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const int row = ds->RecNo() - 1;
    // A RecNo() of 0 gives row -1 and selects nothing.
    if (row < 0 || row >= m_model->rowCount() || currentIndex().row() == row)
        return;
    // setCurrentIndex() emits currentRowChanged before it returns; the flag makes that handler
    // ignore it.
    m_following = true;
    // The user's column is kept; with no current cell it is -1, which becomes 0.
    setCurrentIndex(m_model->index(row, qMax(0, currentIndex().column())));
    selectRow(row);
    m_following = false;
}
