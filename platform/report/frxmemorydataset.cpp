/*
 * Keeps rows of values in memory and walks a cursor over them. The cursor state is a row index
 * plus an end flag: the index is -1 with no rows, and after a walk past the last row it stays on
 * that row while the flag turns true. Reads by name go through a lower-case lookup to a column,
 * then to the current row.
 */
#include "frxmemorydataset.h"

#include "exceptions.h"
#include "frxvalue.h"

// Names that differ only in case share one key, and the later column takes it.
TfrxMemoryDataSet::TfrxMemoryDataSet(const QString &userName, const QStringList &fields)
    : m_userName(userName), m_fields(fields)
{
    for (int i = 0; i < fields.size(); ++i)
        m_fieldIndex.insert(fields.at(i).toLower(), i);
}

void TfrxMemoryDataSet::appendRow(const QVariantList &values)
{
    // Short rows are padded with invalid values, so value() can index each declared column without
    // a range check.
    QVariantList row = values;
    while (row.size() < m_fields.size())
        row.append(QVariant());
    m_rows.append(row);
    // The first row added to an empty set also becomes the current one.
    if (m_index < 0)
        First();
}

void TfrxMemoryDataSet::setRows(const QVector<QVariantList> &rows)
{
    m_rows.clear();
    m_index = -1;
    m_eof = true;
    for (const QVariantList &row : rows)
        appendRow(row);
    // With an empty list no append ran, so this call is what still runs onScroll.
    First();
}

void TfrxMemoryDataSet::clear()
{
    setRows({});
}

void TfrxMemoryDataSet::setDisplayFunction(const QString &field, DisplayFunction function)
{
    m_display.insert(fieldIndex(field), std::move(function));
}

void TfrxMemoryDataSet::First()
{
    m_index = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    if (onScroll)
        onScroll();
}

void TfrxMemoryDataSet::Next()
{
    if (m_eof)
        return;
    if (m_index + 1 < m_rows.size()) {
        ++m_index;
        if (onScroll)
            onScroll();
    } else {
        // The index stays on the last row, so value() keeps returning its data after Eof.
        m_eof = true;
    }
}

void TfrxMemoryDataSet::Prior()
{
    if (m_rows.isEmpty())
        return;
    // From the end of three rows (index 2, Eof) this clears the flag and moves to index 1, not
    // back to 2.
    m_eof = false;
    if (m_index > 0)
        --m_index;
    if (onScroll)
        onScroll();
}

bool TfrxMemoryDataSet::hasField(const QString &field) const
{
    return m_fieldIndex.contains(field.toLower());
}

int TfrxMemoryDataSet::fieldIndex(const QString &field) const
{
    const auto it = m_fieldIndex.constFind(field.toLower());
    if (it == m_fieldIndex.constEnd())
        throw EReportError(QStringLiteral("El campo \"%1\" no existe en el conjunto de datos "
                                          "\"%2\".").arg(field, m_userName));
    return it.value();
}

QVariant TfrxMemoryDataSet::value(const QString &field) const
{
    // Looked up before the empty test, so an unknown name throws even with no rows.
    const int column = fieldIndex(field);
    if (m_index < 0)
        return QVariant();
    return m_rows.at(m_index).at(column);
}

QString TfrxMemoryDataSet::displayText(const QString &field) const
{
    const int column = fieldIndex(field);
    // With no current row a display function is handed an invalid value and must cope with it.
    const QVariant v = m_index < 0 ? QVariant() : m_rows.at(m_index).at(column);
    const auto it = m_display.constFind(column);
    if (it != m_display.constEnd())
        return it.value()(v);
    return frxValueText(v);
}
