/*
 * Keeps a table of records in memory and presents it as a cursor over a filtered, ordered view.
 * Opening has the subclass load m_records, creates the fields, and builds m_view, a list of record
 * indexes in which m_pos is the current row. Reads go through a field's slot to the stored record,
 * or to m_editBuffer while a row is edited or inserted; Post copies that buffer back and updates
 * the view. Moves recompute the calculated values first and then tell the data sources and
 * AfterScroll. Record indexes also sit in the m_keyIndex hash, so a change to m_records has to
 * drop that hash and keep the view in step.
 */
#include "dataset.h"

#include "datasource.h"
#include "exceptions.h"
#include "filterexpression.h"

#include <algorithm>
#include <cstring>

namespace {

// Index keys: texts and numbers never collide, numbers of any kind with the same value meet.
QString keyPart(const Variant &v)
{
    // A one-character marker keeps nulls apart from texts, which start with T, and from numbers,
    // which start with N.
    if (v.isEmptyOrNull())
        return QStringLiteral("\x01");
    if (v.isText())
        return QStringLiteral("T") + v.toString();
    double d = v.toDouble();
    if (d == 0)
        d = 0; // -0 and 0 meet
    // The value's bits, not its decimal text: building the index must stay cheap.
    char16_t raw[5] = {u'N'};
    // The eight bytes of the double fill four 16-bit characters after the marker, which makes the
    // fixed length of five. The result is a hash key, not readable text.
    std::memcpy(raw + 1, &d, sizeof d);
    return QString(reinterpret_cast<const QChar *>(raw), 5);
}

// Three-way comparison for the sort: negative, zero or positive. Two nulls are equal, and a null
// against a value gives 0 - 1 = -1, so it comes first.
int compareForOrder(const Variant &a, const Variant &b)
{
    if (a.isEmptyOrNull() || b.isEmptyOrNull())
        return int(!a.isEmptyOrNull()) - int(!b.isEmptyOrNull()); // nulls first
    if (a.isText() && b.isText()) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // A text against a number is compared as text, so a number 10 sorts before the text "9", while
    // two numbers go by value.
    if (a.isText() || b.isText()) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Tests one field against one search key. A null key finds null values and nothing else, and a
// null value matches no other key.
bool keyMatches(const Variant &value, const Variant &key, int options)
{
    if (key.isEmptyOrNull())
        return value.isEmptyOrNull();
    if (value.isEmptyOrNull())
        return false;
    if (value.isText() || key.isText()) {
        // The case and partial-key options apply between two texts; a text against a number falls
        // back to plain Variant equality.
        if (!(value.isText() && key.isText()))
            return value == key;
        const QString v = value.toString();
        const QString k = key.toString();
        const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options & loPartialKey)
            return v.startsWith(k, cs);
        return v.compare(k, cs) == 0;
    }
    return value == key;
}

} // namespace

TDataSet::TDataSet(QObject *owner) : QObject(owner) {}

TDataSet::~TDataSet()
{
    for (TDataSource *s : std::as_const(m_sources))
        s->setDataSet(nullptr);
}

// ---- fields ------------------------------------------------------------------------------

TField &TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EListError(QStringLiteral("Índice de lista fuera de los límites (%1)").arg(index));
    return *m_fields[size_t(index)];
}

// The name index is built on first use and holds raw pointers into m_fields. Code that adds or
// clears fields must therefore reset m_fieldIndexReady, or a later search could return a destroyed
// field.
TField *TDataSet::FindField(const QString &name) const
{
    if (!m_fieldIndexReady) {
        m_fieldIndex.clear();
        // Of two fields of one name (an answer's A.X and B.X) the first is found.
        for (const auto &f : m_fields)
            if (!m_fieldIndex.contains(f->FieldName()))
                m_fieldIndex.insert(f->FieldName(), f.get());
        m_fieldIndexReady = true;
    }
    return m_fieldIndex.value(name, nullptr);
}

TField &TDataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("%1: Campo '%2' no encontrado").arg(Name(), name));
}

// Adding one field makes the whole set persistent: from then on the definitions no longer create
// fields, and Close keeps the ones declared here.
TField &TDataSet::addField(const QString &name, TFieldType type, int size, TFieldKind kind)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: no se pueden agregar campos a un conjunto de datos abierto").arg(Name()));
    if (FindField(name))
        throw EDatabaseError(QStringLiteral("%1: el campo '%2' ya existe").arg(Name(), name));
    m_persistent = true;
    auto field = std::make_unique<TField>(this, name, type, size, kind);
    // Data and calculated fields are numbered separately, since they live in different buffers.
    // Declaring data A, calculated B and data C gives slots 0, 0 and 1.
    field->setSlot(field->Calculated() ? m_calcSlots++ : m_dataSlots++);
    m_fields.push_back(std::move(field));
    m_fieldIndexReady = false;
    return *m_fields.back();
}

// Replaces the fields by one data field per definition, with slots in definition order. Pointers
// to the former fields die here. Persistent fields make it do nothing.
void TDataSet::createFieldsFromDefs()
{
    if (m_persistent)
        return;
    m_fields.clear();
    m_fieldIndexReady = false;
    m_dataSlots = 0;
    m_calcSlots = 0;
    for (const TFieldDef &def : std::as_const(m_fieldDefs)) {
        auto field = std::make_unique<TField>(this, def.name, def.dataType, def.size, fkData);
        field->setRequired(def.required);
        field->setSlot(m_dataSlots++);
        m_fields.push_back(std::move(field));
    }
    m_fieldIndexReady = false;
}

QStringList TDataSet::dataFieldNames() const
{
    // Sized by data slots and filled by slot, so calculated fields declared in between leave no
    // gap.
    QStringList names(m_dataSlots);
    for (const auto &f : m_fields)
        if (!f->Calculated())
            names[f->slot()] = f->FieldName();
    return names;
}

void TDataSet::setRecords(std::vector<QVector<Variant>> records)
{
    m_records = std::move(records);
    // The key index holds positions in the old records, so it goes with them. The view is not
    // rebuilt here; Open does that once the loading is over.
    m_keyIndexFields.clear();
    m_keyIndex.clear();
}

Variant TDataSet::storedValue(int recordIndex, int slot) const
{
    if (recordIndex < 0 || recordIndex >= int(m_records.size()) || slot < 0)
        return Variant::Null();
    const QVector<Variant> &r = m_records[size_t(recordIndex)];
    // A record may hold fewer values than there are slots; the missing ones read as null.
    return slot < r.size() ? r[slot] : Variant::Null();
}

Variant TDataSet::currentValue(const TField &field) const
{
    if (m_state == dsInactive)
        return Variant::Null();
    // Calculated values come from their own buffer in every open state, so this test stands before
    // the one for the edit buffer.
    if (field.Calculated())
        return field.slot() < m_calcBuffer.size() ? m_calcBuffer[field.slot()] : Variant::Null();
    if (m_state == dsEdit || m_state == dsInsert)
        return m_editBuffer.value(field.slot(), Variant::Null());
    return storedValue(currentRecordIndex(), field.slot());
}

void TDataSet::setCurrentValue(const TField &field, const Variant &value)
{
    if (field.Calculated()) {
        // OnCalcFields runs while browsing, so m_inCalc opens the calculated fields for writing
        // there; data fields still need an edit or insert. Calculated writes return without
        // notifying the data sources.
        if (!(m_inCalc || m_state == dsEdit || m_state == dsInsert))
            throw EDatabaseError(QStringLiteral("%1: el conjunto de datos no está en modo de edición").arg(Name()));
        if (m_calcBuffer.size() < m_calcSlots)
            m_calcBuffer.resize(m_calcSlots);
        m_calcBuffer[field.slot()] = value;
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: el conjunto de datos no está en modo de edición").arg(Name()));
    // The buffer already has m_dataSlots entries, set by Edit or startInsert, so the slot is in
    // range. The stored record stays as it was until Post.
    m_editBuffer[field.slot()] = value;
    notifyData(const_cast<TField *>(&field));
}

// Puts the cursor of a dataset back where it was, however the code that moved it leaves.
struct TDataSet::TCursorPeek
{
    explicit TCursorPeek(TDataSet &dataSet)
        : ds(dataSet), pos(dataSet.m_pos), calc(dataSet.m_calcBuffer), eof(dataSet.m_eof),
          bof(dataSet.m_bof) {}
    ~TCursorPeek()
    {
        ds.m_pos = pos;
        ds.m_calcBuffer = calc;
        ds.m_eof = eof;
        ds.m_bof = bof;
    }
    TDataSet &ds;
    int pos;
    QVector<Variant> calc;
    bool eof, bof;
};

// Takes a position in the view, not a record index. Data fields come straight from the stored
// record, so a pending edit of that row does not show here.
Variant TDataSet::valueAt(int row, const TField &field)
{
    ensureView();
    if (row < 0 || row >= m_view.size())
        return Variant::Null();
    if (!field.Calculated())
        return storedValue(m_view[row], field.slot());
    if (row == m_pos && m_state == dsBrowse)
        return currentValue(field);
    // Calculated values of another row: computed with the cursor there for the moment,
    // with nobody told of the move.
    TCursorPeek peek(*this);
    m_pos = row;
    calcCurrent();
    // The returned value is built before peek is destroyed, so it is taken from the other row's
    // buffer and not from the restored one.
    return m_calcBuffer.value(field.slot(), Variant::Null());
}

QString TDataSet::displayTextAt(int row, const TField &field)
{
    ensureView();
    if (row < 0 || row >= m_view.size())
        return QString();
    if (row == m_pos)
        return field.DisplayText();
    // While a row is edited, fields read from the edit buffer wherever the cursor stands. Moving
    // the cursor would show the edited row's data, so other rows give their plain value without
    // the field's display formatting.
    if (m_state != dsBrowse)
        return valueAt(row, field).toString();
    TCursorPeek peek(*this);
    m_pos = row;
    if (field.Calculated())
        calcCurrent();
    return field.DisplayText();
}

// ---- open and close ----------------------------------------------------------------------

void TDataSet::checkActive() const
{
    if (m_state == dsInactive)
        throw EDatabaseError(QStringLiteral("%1: no se puede realizar esta operación en un conjunto de datos cerrado").arg(Name()));
}

void TDataSet::checkBrowse() const
{
    checkActive();
    if (m_state != dsBrowse)
        throw EDatabaseError(QStringLiteral("%1: el conjunto de datos está en modo de edición").arg(Name()));
}

// Does nothing when already open. The state turns to dsBrowse after loading has succeeded, so a
// failure drops the partly loaded records and leaves the dataset closed.
void TDataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    try {
        InternalOpen();
        // Follows InternalOpen because that call may be what sets the definitions. The filter is
        // bound after it, since binding turns names into indexes of these fields.
        createFieldsFromDefs();
        if (m_filtered && m_filter)
            m_filter->bind([this](const QString &n) { TField *f = FindField(n); return f ? f->Index() : -1; });
    } catch (...) {
        m_records.clear();
        m_view.clear();
        m_pos = -1;
        throw;
    }
    m_state = dsBrowse;
    m_calcBuffer = QVector<Variant>(m_calcSlots, Variant::Null());
    m_viewStale = false;
    rebuildView();
    m_pos = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    // An empty dataset is at both ends at once; one with rows starts at the beginning with Eof
    // false, so a loop that tests Eof first works for both.
    m_eof = m_view.isEmpty();
    // Calculated values are ready before AfterOpen, the data sources and AfterScroll see the first
    // row.
    calcCurrent();
    if (AfterOpen)
        AfterOpen(*this);
    notifyState();
    notifyData(nullptr);
    if (!m_view.isEmpty() && AfterScroll)
        AfterScroll(*this);
}

// Discards a pending edit without posting it. The filter text, its on/off state and the index
// field names survive, so the next Open applies them again.
void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    // Runs while the state, fields and records are still in place, so a subclass can read them.
    InternalClose();
    m_state = dsInactive;
    m_viewStale = false;
    m_records.clear();
    m_view.clear();
    m_keyIndexFields.clear();
    m_keyIndex.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    m_calcBuffer.clear();
    m_editBuffer.clear();
    // Fields made from definitions are destroyed here, so a TField pointer kept by a caller does
    // not outlive the close. Persistent fields remain valid.
    if (!m_persistent) {
        m_fields.clear();
        m_fieldIndexReady = false;
    }
    if (AfterClose)
        AfterClose(*this);
    notifyState();
    notifyData(nullptr);
}

void TDataSet::Refresh()
{
    Close();
    Open();
}

// ---- view: filter and order --------------------------------------------------------------

bool TDataSet::passesFilter(int recordIndex) const
{
    if (!m_filtered || !m_filter)
        return true;
    const QVector<Variant> &r = m_records[size_t(recordIndex)];
    return m_filter->evaluate([&](int fieldIndex) {
        const TField &f = *m_fields[size_t(fieldIndex)];
        // A calculated field counts as null in a filter, because its value exists for the current
        // row and not for each record tested.
        return f.Calculated() ? Variant::Null() : r.value(f.slot(), Variant::Null());
    });
}

// Narrows the filter to the records that share its equality values. When used stays false the
// caller must scan everything; when it is true, an empty list means that no record matches.
QVector<int> TDataSet::keyIndexCandidates(bool &used) const
{
    used = false;
    const QVector<TFilterExpression::KeyTerm> terms = m_filter->keyTerms();
    if (terms.isEmpty() || m_records.empty())
        return {};
    QVector<TFilterExpression::KeyTerm> usable;
    for (const auto &t : terms) {
        const TField &f = *m_fields[size_t(t.fieldIndex)];
        if (f.Calculated())
            continue;
        // Only terms whose literal is of the field's own class meet in the index.
        const bool textField = isTextType(f.DataType());
        if (textField == t.value.isText())
            usable.push_back(t);
    }
    if (usable.isEmpty())
        return {};
    // Sorting by field index lets the same conditions written in another order share one index:
    // terms on fields 2 and 0 give the signature "0,2," either way.
    std::sort(usable.begin(), usable.end(), [](const auto &a, const auto &b) { return a.fieldIndex < b.fieldIndex; });
    QString signature;
    for (const auto &t : usable)
        signature += QString::number(t.fieldIndex) + QLatin1Char(',');
    // The hash is rebuilt when other fields are asked for. Locate shares it, so both must build
    // the signature and the keys in the same way.
    if (signature != m_keyIndexFields) {
        m_keyIndex.clear();
        QVector<int> keySlots;
        for (const auto &t : usable)
            keySlots.push_back(m_fields[size_t(t.fieldIndex)]->slot());
        const Variant null = Variant::Null();
        m_keyIndex.reserve(int(m_records.size()));
        for (int r = 0; r < int(m_records.size()); ++r) {
            const QVector<Variant> &record = m_records[size_t(r)];
            QString key;
            for (int slot : std::as_const(keySlots))
                key += keyPart(slot < record.size() ? record[slot] : null) + QChar(0x1F);
            // Records are added in ascending order, so the rows of one key come out in the order a
            // full scan would give.
            m_keyIndex[key].push_back(r);
        }
        m_keyIndexFields = signature;
    }
    QString key;
    for (const auto &t : usable)
        key += keyPart(t.value) + QChar(0x1F);
    used = true;
    return m_keyIndex.value(key);
}

void TDataSet::compareAndSort(QVector<int> &rows) const
{
    if (m_indexFieldNames.trimmed().isEmpty())
        return;
    const QVector<TField *> fields = fieldList(m_indexFieldNames);
    // The first field that differs decides. Rows equal in all fields keep their record order,
    // because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (TField *f : fields) {
            const int c = compareForOrder(m_records[size_t(a)].value(f->slot()), m_records[size_t(b)].value(f->slot()));
            if (c != 0)
                return c < 0;
        }
        return false;
    });
}

// Recomputes the view from the records. With keepRecord the cursor follows that record, or goes to
// the first row when the filter hides it; without it the cursor keeps its position as far as the
// new size allows. Nobody is notified here.
void TDataSet::rebuildView(int keepRecord)
{
    m_view.clear();
    bool indexed = false;
    if (m_filtered && m_filter) {
        const QVector<int> candidates = keyIndexCandidates(indexed);
        if (indexed) {
            for (int r : candidates)
                if (passesFilter(r))
                    m_view.push_back(r);
        }
    }
    if (!indexed) {
        m_view.reserve(int(m_records.size()));
        for (int r = 0; r < int(m_records.size()); ++r)
            if (passesFilter(r))
                m_view.push_back(r);
    }
    compareAndSort(m_view);
    if (keepRecord >= 0) {
        const int p = m_view.indexOf(keepRecord);
        m_pos = p >= 0 ? p : (m_view.isEmpty() ? -1 : 0);
    } else if (m_pos >= m_view.size()) {
        // With the cursor at position 4 and three rows left it becomes 2; with no rows it becomes
        // -1.
        m_pos = m_view.size() - 1;
    }
    if (m_pos < 0 && !m_view.isEmpty())
        m_pos = 0;
}

void TDataSet::setFilter(const QString &text)
{
    std::unique_ptr<TFilterExpression> parsed;
    if (!text.trimmed().isEmpty()) {
        // Parsed and bound into a local first, so a text that fails leaves the present filter in
        // force. A blank text gives no filter, which lets all records pass.
        parsed = TFilterExpression::parse(text);
        if (Active())
            parsed->bind([this](const QString &n) { TField *f = FindField(n); return f ? f->Index() : -1; });
    }
    m_filterText = text;
    m_filter = std::move(parsed);
    if (Active() && m_filtered)
        viewChanged();
}

void TDataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    // A filter set before opening is left unbound by Open while filtering is off, so it is bound
    // here, before the view uses it.
    if (on && m_filter && Active())
        m_filter->bind([this](const QString &n) { TField *f = FindField(n); return f ? f->Index() : -1; });
    m_filtered = on;
    if (Active())
        viewChanged();
}

void TDataSet::setIndexFieldNames(const QString &names)
{
    if (Active())
        fieldList(names); // unknown names fail before anything changes
    m_indexFieldNames = names;
    if (Active())
        viewChanged();
}

// Applies a new filter or order. With someone watching, the view is rebuilt now and the cursor
// goes to the first row; otherwise it is marked stale and the next read does the work.
void TDataSet::viewChanged()
{
    if (!hasObservers()) {
        checkBrowse();
        m_viewStale = true;
        return;
    }
    rebuildView();
    First();
}

bool TDataSet::hasObservers() const
{
    if (AfterScroll || OnCalcFields)
        return true;
    // An attached data source counts once it has a handler for data or state changes.
    for (const TDataSource *s : m_sources)
        if (s->OnDataChange || s->OnStateChange)
            return true;
    return false;
}

// Applies a postponed filter or order. Methods that use m_view or m_pos call it first, const ones
// included, hence the cast.
void TDataSet::ensureView() const
{
    if (!m_viewStale)
        return;
    auto *self = const_cast<TDataSet *>(this);
    self->m_viewStale = false;
    // Forgetting the position makes rebuildView choose row 0, which is where First would have put
    // the cursor.
    self->m_pos = -1;
    self->rebuildView();
    self->m_bof = true;
    self->m_eof = m_view.isEmpty();
}

QVector<TField *> TDataSet::fieldList(const QString &names) const
{
    QVector<TField *> fields;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.push_back(&FieldByName(n.trimmed()));
    return fields;
}

// ---- navigation --------------------------------------------------------------------------

int TDataSet::RecordCount() const
{
    ensureView();
    return Active() ? m_view.size() : 0;
}

bool TDataSet::Eof() const
{
    ensureView();
    return m_eof;
}

bool TDataSet::Bof() const
{
    ensureView();
    return m_bof;
}

bool TDataSet::IsEmpty() const
{
    ensureView();
    return m_view.isEmpty();
}

int TDataSet::RecNo() const
{
    ensureView();
    return (Active() && m_pos >= 0) ? m_pos + 1 : -1;
}

int TDataSet::currentRecordIndex() const
{
    ensureView();
    return (m_pos >= 0 && m_pos < m_view.size()) ? m_view[m_pos] : -1;
}

void TDataSet::setCursor(int pos)
{
    // The empty view is handled apart because clamping needs a lower bound no greater than the
    // upper one, and here they would be 0 and -1.
    m_pos = m_view.isEmpty() ? -1 : std::clamp(pos, 0, int(m_view.size()) - 1);
}

// Fills the calculated fields of the row under the cursor by running OnCalcFields.
void TDataSet::calcCurrent()
{
    if (m_calcSlots == 0)
        return;
    // Starts from nulls, so a field the handler leaves unset does not show the previous row's
    // value.
    m_calcBuffer = QVector<Variant>(m_calcSlots, Variant::Null());
    if (!OnCalcFields || currentRecordIndex() < 0)
        return;
    const TDataSetState saved = m_state;
    m_inCalc = true;
    try {
        OnCalcFields(*this);
    } catch (...) {
        // The flag must be cleared on failure too, or calculated fields would stay writable while
        // browsing.
        m_inCalc = false;
        m_state = saved;
        throw;
    }
    m_inCalc = false;
    m_state = saved;
}

void TDataSet::afterMove()
{
    calcCurrent();
    notifyData(nullptr);
    if (AfterScroll)
        AfterScroll(*this);
}

void TDataSet::First()
{
    ensureView();
    checkBrowse();
    setCursor(0);
    m_bof = true;
    m_eof = m_view.isEmpty();
    if (!m_view.isEmpty())
        afterMove();
}

void TDataSet::Last()
{
    ensureView();
    checkBrowse();
    setCursor(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
    if (!m_view.isEmpty())
        afterMove();
}

void TDataSet::Next()
{
    ensureView();
    checkBrowse();
    if (m_pos + 1 < m_view.size()) {
        ++m_pos;
        m_bof = false;
        m_eof = false;
        afterMove();
    } else {
        // On the last row the cursor stays and Eof turns true, with no scroll event. With three
        // rows the third Next does this, so a loop until Eof visits the last row once.
        m_eof = true;
        m_bof = m_view.isEmpty();
    }
}

void TDataSet::Prior()
{
    ensureView();
    checkBrowse();
    if (m_pos > 0) {
        --m_pos;
        m_bof = false;
        m_eof = false;
        afterMove();
    } else {
        m_bof = true;
        m_eof = m_view.isEmpty();
    }
}

// Returns the signed number of rows really moved. From the second of four rows, MoveBy(5) moves
// twice, the third Next sets Eof, and the result is 2.
int TDataSet::MoveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !Eof()) {
        const int p = m_pos;
        Next();
        if (m_pos != p)
            ++moved;
        --distance;
    }
    while (distance < 0 && !Bof()) {
        const int p = m_pos;
        Prior();
        if (m_pos != p)
            --moved;
        ++distance;
    }
    return moved;
}

void TDataSet::setRecNo(int recNo)
{
    ensureView();
    checkBrowse();
    // A number outside 1 to RecordCount is ignored and the cursor stays.
    if (recNo < 1 || recNo > m_view.size())
        return;
    m_pos = recNo - 1;
    m_bof = m_eof = false;
    afterMove();
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    ensureView();
    checkBrowse();
    // A bookmark is a record index, so it holds across a new filter or order, but deleting or
    // inserting an earlier record shifts it. A record hidden by the filter raises the error.
    const int p = m_view.indexOf(bookmark);
    if (p < 0)
        throw EDatabaseError(QStringLiteral("%1: registro no encontrado").arg(Name()));
    m_pos = p;
    m_bof = m_eof = false;
    afterMove();
}

bool TDataSet::matches(int recordIndex, const QVector<TField *> &fields, const TVariantArray &values,
                       int options) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (!keyMatches(storedValue(recordIndex, fields[i]->slot()), values.value(i), options))
            return false;
    return true;
}

bool TDataSet::Locate(const QString &keyFields, const Variant &keyValues, int options)
{
    return Locate(keyFields, TVariantArray{keyValues}, options);
}

bool TDataSet::Locate(const QString &keyFields, const TVariantArray &keyValues, int options)
{
    ensureView();
    checkActive();
    // A pending edit is posted first, so its checks and events run here and an exception from them
    // ends the search.
    if (m_state != dsBrowse)
        Post();
    const QVector<TField *> fields = fieldList(keyFields);
    if (fields.size() != keyValues.size())
        throw EDatabaseError(QStringLiteral("%1: Locate recibe %2 campos y %3 valores")
                                 .arg(Name()).arg(fields.size()).arg(keyValues.size()));
    const auto moveTo = [this](int p) {
        m_pos = p;
        m_bof = m_eof = false;
        afterMove();
        return true;
    };
    // Exact keys over the whole, unordered list meet in the key index (a report that follows
    // another list locates once per row: a scan each time would make it quadratic). Only keys
    // of the field's own class use it, and what it finds is checked as the scan checks it.
    const bool plainView = !(m_filtered && m_filter) && m_indexFieldNames.trimmed().isEmpty()
                           && m_view.size() == int(m_records.size());
    bool indexable = plainView && options == 0 && !fields.isEmpty() && !m_records.empty();
    QVector<QPair<int, int>> order;   // field index, key position
    for (int i = 0; indexable && i < fields.size(); ++i) {
        const TField &f = *fields[i];
        const Variant &v = keyValues.at(i);
        indexable = !f.Calculated() && !v.isEmptyOrNull()
                    && isTextType(f.DataType()) == v.isText();
        // Pairs each field index with its key's position, so sorting keeps them together: fields 3
        // and 1 give (1,1) and (3,0), and the signature "1,3,".
        order.append({f.Index(), i});
    }
    if (indexable) {
        std::sort(order.begin(), order.end());
        QString signature;
        for (const auto &o : std::as_const(order))
            signature += QString::number(o.first) + QLatin1Char(',');
        if (signature != m_keyIndexFields) {
            m_keyIndex.clear();
            const Variant null = Variant::Null();
            m_keyIndex.reserve(int(m_records.size()));
            for (int r = 0; r < int(m_records.size()); ++r) {
                const QVector<Variant> &record = m_records[size_t(r)];
                QString key;
                for (const auto &o : std::as_const(order)) {
                    const int slot = fields[o.second]->slot();
                    key += keyPart(slot < record.size() ? record[slot] : null) + QChar(0x1F);
                }
                m_keyIndex[key].push_back(r);
            }
            m_keyIndexFields = signature;
        }
        QString key;
        for (const auto &o : std::as_const(order))
            key += keyPart(keyValues.at(o.second)) + QChar(0x1F);
        for (int r : m_keyIndex.value(key))
            if (matches(r, fields, keyValues, options))
                return moveTo(r);
    }
    // Also reached when the key index finds nothing, so a miss there is confirmed by a full scan.
    // If this fails too, the cursor has not moved.
    for (int p = 0; p < m_view.size(); ++p)
        if (matches(m_view[p], fields, keyValues, options))
            return moveTo(p);
    return false;
}

// Returns the value from the first matching row in view order. It reads stored records, so changes
// not yet posted are not seen. Exactly one result field is accepted.
Variant TDataSet::Lookup(const QString &keyFields, const TVariantArray &keyValues,
                         const QString &resultFields)
{
    ensureView();
    checkActive();
    const QVector<TField *> fields = fieldList(keyFields);
    const QVector<TField *> results = fieldList(resultFields);
    if (results.size() != 1)
        throw EDatabaseError(QStringLiteral("%1: Lookup devuelve un solo campo").arg(Name()));
    for (int p = 0; p < m_view.size(); ++p)
        if (matches(m_view[p], fields, keyValues, 0))
            return storedValue(m_view[p], results[0]->slot());
    return Variant::Null();
}

// ---- editing -----------------------------------------------------------------------------

void TDataSet::Edit()
{
    ensureView();
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // With no row to edit, Edit turns into an append, so the caller can assign fields either way.
    if (m_view.isEmpty()) {
        Append();
        return;
    }
    m_editRecord = currentRecordIndex();
    m_editBuffer = m_records[size_t(m_editRecord)];
    // A record shorter than the data slots is extended, so that writing to any data field stays
    // inside the buffer.
    m_editBuffer.resize(m_dataSlots);
    m_state = dsEdit;
    notifyState();
}

// The new record goes before the current one in the records; with no current row the index is -1
// and it is appended.
void TDataSet::Insert() { startInsert(currentRecordIndex()); }

void TDataSet::Append() { startInsert(-1); }

void TDataSet::startInsert(int beforeRecord)
{
    ensureView();
    checkBrowse();
    m_editRecord = -1;
    m_insertPos = beforeRecord;
    m_editBuffer = QVector<Variant>(m_dataSlots, Variant::Null());
    // Set before OnNewRecord so that its handler can assign default values. The cursor is not
    // moved, which lets Cancel return to the same row.
    m_state = dsInsert;
    m_calcBuffer = QVector<Variant>(m_calcSlots, Variant::Null());
    if (OnNewRecord)
        OnNewRecord(*this);
    notifyState();
}

// Writes the edit buffer into the records. An exception from BeforePost or from a required field
// leaves the edit state and the buffer in place, so the user can correct and post again.
void TDataSet::Post()
{
    ensureView();
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforePost)
        BeforePost(*this);
    for (const auto &f : m_fields)
        if (!f->Calculated() && f->Required() && m_editBuffer.value(f->slot()).isEmptyOrNull())
            throw EDatabaseError(QStringLiteral("El campo '%1' debe tener un valor").arg(f->FieldName()));
    int record = m_editRecord;
    const bool plainView = !(m_filtered && m_filter) && m_indexFieldNames.trimmed().isEmpty();
    if (m_state == dsInsert) {
        if (m_insertPos < 0) {
            m_records.push_back(m_editBuffer);
            record = int(m_records.size()) - 1;
            m_state = dsBrowse;
            m_keyIndexFields.clear();
            m_keyIndex.clear();
            // Without filter or order an appended record is simply the last row, which spares a
            // rebuild for each record of a long load.
            if (plainView) {
                m_view.push_back(record);
                m_pos = m_view.size() - 1;
            } else {
                rebuildView(record);
            }
        } else {
            m_records.insert(m_records.begin() + m_insertPos, m_editBuffer);
            record = m_insertPos;
            m_state = dsBrowse;
            m_keyIndexFields.clear();
            m_keyIndex.clear();
            // Inserting shifts the index of the records behind it, so the view is rebuilt even
            // without filter or order.
            rebuildView(record);
        }
    } else {
        m_records[size_t(record)] = m_editBuffer;
        m_state = dsBrowse;
        m_keyIndexFields.clear();
        m_keyIndex.clear();
        // An edited record may now fail the filter or sort elsewhere; in a plain view its row
        // cannot change.
        if (!plainView)
            rebuildView(record);
    }
    m_editBuffer.clear();
    m_eof = m_bof = false;
    calcCurrent();
    if (AfterPost)
        AfterPost(*this);
    notifyState();
    notifyData(nullptr);
}

void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    m_state = dsBrowse;
    m_editBuffer.clear();
    // Calculated values may have been changed during the edit, so they are computed again from the
    // stored record.
    calcCurrent();
    notifyState();
    notifyData(nullptr);
}

void TDataSet::Delete()
{
    ensureView();
    checkActive();
    // A new record not yet posted is only discarded; no stored record is removed.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_state == dsEdit)
        Cancel();
    const int record = currentRecordIndex();
    if (record < 0)
        throw EDatabaseError(QStringLiteral("%1: no se puede borrar en un conjunto de datos vacío").arg(Name()));
    const int pos = m_pos;
    m_records.erase(m_records.begin() + record);
    m_keyIndexFields.clear();
    m_keyIndex.clear();
    rebuildView();
    // The same position now shows the row that followed. Deleting the last of three rows, at
    // position 2, leaves the cursor at 1.
    setCursor(pos);
    m_eof = m_view.isEmpty();
    m_bof = m_view.isEmpty();
    if (!m_view.isEmpty())
        afterMove();
    else
        notifyData(nullptr);
}

// ---- notification ------------------------------------------------------------------------

void TDataSet::EnableControls()
{
    if (m_disableCount > 0)
        --m_disableCount;
    // Calls may be nested: the last one sends a single data notification for all that were held
    // back. A null field stands for the whole record.
    if (m_disableCount == 0 && m_pendingNotify) {
        m_pendingNotify = false;
        notifyData(nullptr);
    }
}

void TDataSet::notifyData(TField *field)
{
    if (ControlsDisabled()) {
        m_pendingNotify = true;
        return;
    }
    // Loops over a copy, because a handler may attach or detach sources and so change m_sources.
    const QVector<TDataSource *> sources = m_sources;
    for (TDataSource *s : sources)
        s->notifyDataChange(field);
}

void TDataSet::notifyState()
{
    // Unlike data changes, a state change leaves no pending mark while controls are disabled.
    if (ControlsDisabled())
        return;
    const QVector<TDataSource *> sources = m_sources;
    for (TDataSource *s : sources)
        s->notifyStateChange();
}

void TDataSet::attachSource(TDataSource *source)
{
    // Attaching a source twice keeps one entry, so it is notified once per change.
    if (!m_sources.contains(source))
        m_sources.push_back(source);
}

void TDataSet::detachSource(TDataSource *source) { m_sources.removeAll(source); }
