#pragma once

#include "field.h"
#include "namekey.h"
#include "param.h"
#include "variant.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class TFilterExpression;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

// A field definition, from which a dataset without persistent fields creates its fields.
struct TFieldDef
{
    QString name;
    TFieldType dataType = ftUnknown;
    int size = 0;
    bool required = false;
};

using TDataSetNotifyEvent = std::function<void(TDataSet &dataSet)>;

// The platform's dataset: records held in memory, a cursor over the records that pass the
// filter (in index order when one is set), fields over the current record, calculated fields
// computed as a record becomes current, and the data sources that watch it.
// Subclasses fill the records when the dataset opens (InternalOpen).
class TDataSet : public QObject
{
public:
    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    void setName(const QString &name) { setObjectName(name); }
    int Tag = 0;

    // --- fields -------------------------------------------------------------------------
    int FieldCount() const { return int(m_fields.size()); }
    TField &Fields(int index) const;            // EListError outside the range
    TField *FindField(const QString &name) const;   // case-insensitive; null when absent
    TField &FieldByName(const QString &name) const; // EDatabaseError when absent
    // Declares a persistent field (before opening). Persistent fields stay across opens; a
    // dataset with none creates its fields from the field definitions at each open.
    TField &addField(const QString &name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    QVector<TFieldDef> &FieldDefs() { return m_fieldDefs; }
    bool hasPersistentFields() const { return m_persistent; }

    // --- state --------------------------------------------------------------------------
    bool Active() const { return m_state != dsInactive; }
    void setActive(bool on) { on ? Open() : Close(); }
    TDataSetState State() const { return m_state; }
    void Open();
    void Close();
    void Refresh();                             // close and open again, cursor to the first row

    // --- navigation ---------------------------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;                    // records passing the filter
    int RecNo() const;                          // 1-based position, -1 when empty or closed
    void setRecNo(int recNo);
    int currentRecordIndex() const;             // index into the records, -1 when none
    using TBookmark = int;
    TBookmark GetBookmark() const { return currentRecordIndex(); }
    void GotoBookmark(TBookmark bookmark);

    bool Locate(const QString &keyFields, const Variant &keyValues, int options = 0);
    bool Locate(const QString &keyFields, const TVariantArray &keyValues, int options = 0);
    // The result fields' value (an array for several) of the first record matching the keys;
    // null when none matches. The cursor does not move.
    Variant Lookup(const QString &keyFields, const TVariantArray &keyValues,
                   const QString &resultFields);

    // --- filter and order ---------------------------------------------------------------
    const QString &Filter() const { return m_filterText; }
    void setFilter(const QString &text);        // EDatabaseError for a text that does not parse
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool on);
    const QString &IndexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString &names);  // "COD_EMPL;NRO_CONT"

    // --- editing ------------------------------------------------------------------------
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    // --- notification -------------------------------------------------------------------
    void DisableControls() { ++m_disableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent AfterScroll, OnCalcFields, BeforePost, AfterPost;
    TDataSetNotifyEvent OnNewRecord;

    // --- access for fields, views and subclasses -----------------------------------------
    int recordCountAll() const { return int(m_records.size()); }
    Variant storedValue(int recordIndex, int slot) const;
    // A value of a visible row, for list views; calculated fields are computed for it.
    Variant valueAt(int row, const TField &field);
    // The field's DisplayText (its get-text handler included) for a visible row, with the
    // cursor there for the moment and nobody told of the move.
    QString displayTextAt(int row, const TField &field);
    void attachSource(TDataSource *source);
    void detachSource(TDataSource *source);

protected:
    // Fills the records: set m_fieldDefs (when there are no persistent fields) and return
    // each record's values in the order of the data fields (see dataFieldNames()).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}

    // For InternalOpen: the names of the data fields in slot order, and a way to add records.
    QStringList dataFieldNames() const;
    void setRecords(std::vector<QVector<Variant>> records);
    void createFieldsFromDefs();

private:
    friend class TField;
    Variant currentValue(const TField &field) const;
    void setCurrentValue(const TField &field, const Variant &value);
    void rebuildView(int keepRecord = -1);
    void viewChanged();
    struct TCursorPeek;
    void ensureView() const;
    bool hasObservers() const;
    bool passesFilter(int recordIndex) const;
    void compareAndSort(QVector<int> &rows) const;
    void setCursor(int pos);
    void calcCurrent();
    void afterMove();
    void notifyData(TField *field);
    void notifyState();
    void checkActive() const;
    void startInsert(int beforeRecord);
    void checkBrowse() const;
    QVector<int> keyIndexCandidates(bool &used) const;
    bool matches(int recordIndex, const QVector<TField *> &fields, const TVariantArray &values,
                 int options) const;
    QVector<TField *> fieldList(const QString &names) const;

    std::vector<std::unique_ptr<TField>> m_fields;
    // The fields by name, built when first asked for after the fields change: reports and
    // calculations ask for fields by name thousands of times a run.
    mutable QHash<TNameKey, TField *> m_fieldIndex;
    mutable bool m_fieldIndexReady = false;
    QVector<TFieldDef> m_fieldDefs;
    bool m_persistent = false;
    int m_dataSlots = 0;
    int m_calcSlots = 0;

    std::vector<QVector<Variant>> m_records;
    QVector<int> m_view;       // record indexes in cursor order
    int m_pos = -1;            // position in m_view
    // A new filter or order with nobody watching the cursor is applied when the dataset is
    // next read: a filter replaced before anyone reads it then costs nothing.
    bool m_viewStale = false;
    bool m_eof = true;
    bool m_bof = true;
    QVector<Variant> m_calcBuffer;
    bool m_inCalc = false;

    TDataSetState m_state = dsInactive;
    QVector<Variant> m_editBuffer;
    int m_editRecord = -1;     // record being edited; -1 for an insert
    int m_insertPos = -1;

    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<TFilterExpression> m_filter;
    QString m_indexFieldNames;
    // Equality filters on the same fields reuse one hash index of the records, built on first
    // use and dropped when the records change.
    mutable QString m_keyIndexFields;
    mutable QHash<QString, QVector<int>> m_keyIndex;

    int m_disableCount = 0;
    bool m_pendingNotify = false;
    QVector<TDataSource *> m_sources;
};
