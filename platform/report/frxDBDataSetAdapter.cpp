/*
 * Lets the report walk one of the program's datasets by forwarding each call to whatever dataset
 * the getter returns at that moment. Navigation and reads go through abierto(), so with a missing
 * or closed dataset moves do nothing and reads come back empty. The row position is the dataset's
 * own, so moving here moves it for its other users too.
 */
#include "frxDBDataSetAdapter.h"

#include "dataset.h"
#include "exceptions.h"

TfrxDBDataSetAdapter::TfrxDBDataSetAdapter(const QString &userName, TObtenerDataSet dataSet,
                                           QObject *owner)
    : QObject(owner), m_userName(userName), m_dataSet(std::move(dataSet))
{
    setObjectName(QStringLiteral("frxDB") + userName);
}

TDataSet *TfrxDBDataSetAdapter::abierto() const
{
    TDataSet *ds = dataSet();
    return ds && ds->Active() ? ds : nullptr;
}

void TfrxDBDataSetAdapter::First()
{
    if (TDataSet *ds = abierto())
        ds->First();
}

void TfrxDBDataSetAdapter::Next()
{
    if (TDataSet *ds = abierto())
        ds->Next();
}

void TfrxDBDataSetAdapter::Prior()
{
    if (TDataSet *ds = abierto())
        ds->Prior();
}

bool TfrxDBDataSetAdapter::Eof() const
{
    const TDataSet *ds = abierto();
    // True without an open dataset, so a loop that runs until Eof ends at once.
    return !ds || ds->IsEmpty() || ds->Eof();
}

int TfrxDBDataSetAdapter::RecordCount() const
{
    const TDataSet *ds = abierto();
    return ds ? ds->RecordCount() : 0;
}

QStringList TfrxDBDataSetAdapter::fieldNames() const
{
    // Asks dataSet() and not abierto(), so a closed dataset still lists the fields it already has.
    QStringList names;
    if (const TDataSet *ds = dataSet())
        for (int i = 0; i < ds->FieldCount(); ++i)
            names << ds->Fields(i).FieldName();
    return names;
}

bool TfrxDBDataSetAdapter::hasField(const QString &field) const
{
    // A closed dataset may not know its fields yet; it reads as empty in all of them.
    const TDataSet *ds = abierto();
    return !ds || ds->FindField(field);
}

QVariant TfrxDBDataSetAdapter::value(const QString &field) const
{
    const TDataSet *ds = abierto();
    // Tested before the field lookup, so an unknown field raises EReportError only when there is a
    // row to read.
    if (!ds || ds->IsEmpty())
        return QVariant();
    const TField *f = ds->FindField(field);
    if (!f)
        throw EReportError(QStringLiteral("El campo \"%1\" no existe en el conjunto de datos "
                                          "\"%2\".").arg(field, m_userName));
    const Variant v = f->Value();
    if (v.isEmptyOrNull())
        return QVariant();
    // Pictures travel as their bytes, not as text.
    if (f->DataType() == ftBlob || f->DataType() == ftGraphic || f->DataType() == ftBytes
        || f->DataType() == ftVarBytes)
        return QVariant(f->AsBytes());
    return v.toQVariant();
}

QString TfrxDBDataSetAdapter::displayText(const QString &field) const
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
