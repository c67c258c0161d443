/*
 * Passes a report's cursor moves and field reads on to a TDataSet that other code binds through
 * the public DataSet pointer. Moves, counts and value reads first go through abierto(), which
 * gives null unless a dataset is bound and active; each caller then does nothing or returns an
 * empty result. The field list needs only a bound dataset. Nothing here deletes the dataset, and a
 * move shifts its own cursor, so other users of that dataset see the change.
 */
#include "TfrxGnLibreDataSet.h"

#include "dataset.h"
#include "exceptions.h"

TfrxGnLibreDataSet::TfrxGnLibreDataSet(const QString &userName, QObject *owner)
    : QObject(owner), m_userName(userName)
{
}

TDataSet *TfrxGnLibreDataSet::abierto() const
{
    return DataSet && DataSet->Active() ? DataSet : nullptr;
}

void TfrxGnLibreDataSet::First()
{
    if (TDataSet *ds = abierto())
        ds->First();
}

void TfrxGnLibreDataSet::Next()
{
    if (TDataSet *ds = abierto())
        ds->Next();
}

void TfrxGnLibreDataSet::Prior()
{
    if (TDataSet *ds = abierto())
        ds->Prior();
}

bool TfrxGnLibreDataSet::Eof() const
{
    const TDataSet *ds = abierto();
    // No usable dataset and no rows both count as the end, so a loop that runs until Eof stops at
    // once.
    return !ds || ds->IsEmpty() || ds->Eof();
}

int TfrxGnLibreDataSet::RecordCount() const
{
    const TDataSet *ds = abierto();
    return ds ? ds->RecordCount() : 0;
}

QStringList TfrxGnLibreDataSet::fieldNames() const
{
    QStringList names;
    // Activity is not required here or in hasField, unlike in the reads of values.
    if (DataSet)
        for (int i = 0; i < DataSet->FieldCount(); ++i)
            names << DataSet->Fields(i).FieldName();
    return names;
}

bool TfrxGnLibreDataSet::hasField(const QString &field) const
{
    return DataSet && DataSet->FindField(field);
}

QVariant TfrxGnLibreDataSet::value(const QString &field) const
{
    const TDataSet *ds = abierto();
    if (!ds || ds->IsEmpty())
        return QVariant();
    const TField *f = ds->FindField(field);
    // An unknown field name is an error only when there is a row to read; on a closed or empty
    // dataset the method has already returned.
    if (!f)
        throw EReportError(QStringLiteral("El campo \"%1\" no existe en el conjunto de datos "
                                          "\"%2\".").arg(field, m_userName));
    // A null field becomes an invalid QVariant, so the report can tell it from zero or an empty
    // text.
    if (f->IsNull())
        return QVariant();
    // Pictures travel as the platform's byte text; the report wants the bytes.
    if (f->DataType() == ftBlob || f->DataType() == ftGraphic || f->DataType() == ftBytes
        || f->DataType() == ftVarBytes)
        return f->AsBytes();
    return f->Value().toQVariant();
}

QString TfrxGnLibreDataSet::displayText(const QString &field) const
{
    const TDataSet *ds = abierto();
    if (!ds || ds->IsEmpty())
        return QString();
    const TField *f = ds->FindField(field);
    if (!f)
        throw EReportError(QStringLiteral("El campo \"%1\" no existe en el conjunto de datos "
                                          "\"%2\".").arg(field, m_userName));
    return f->DisplayText();
}
