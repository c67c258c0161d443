/*
 * Runs a parameterised dataset again for new values, or leaves it open as it is when the values
 * already match. The ReConsultar overloads hand their dataset to one template, which compares,
 * closes, binds, checks for missing inputs and opens, in that order. Afterwards a dataset with
 * rows stands on the first one, whether or not it was run again.
 */
#include "UGnLibre.h"

#include "exceptions.h"
#include "sclientdataset.h"
#include "sdatabase.h"

namespace {

// Sets parameter i from a value: first by the parameter's declared type, then, for the
// types that table does not cover, by the kind of the value.
void bindParam(TParam &param, const Variant &value)
{
    switch (param.DataType()) {
    case ftString:
        param.setAsString(value.toString());
        return;
    case ftSmallint:
        // Keeps the low 16 bits instead of failing: 40000 is bound as -25536.
        param.setAsSmallInt(int16_t(uint16_t(uint32_t(value.toInt()) & 0xFFFFu)));
        return;
    case ftInteger: case ftWord: case ftLongWord: case ftShortint: case ftByte:
        param.setAsInteger(value.toInt());
        return;
    case ftFloat: case ftCurrency: case ftSingle:
        param.setAsFloat(value.toDouble());
        return;
    case ftDate:
        param.setAsDate(value.toDouble());
        return;
    case ftDateTime:
        param.setAsDateTime(value.toDouble());
        return;
    default:
        break;
    }
    switch (value.type()) {
    case VarType::Smallint:
        param.setAsSmallInt(int16_t(value.toInt()));
        return;
    case VarType::Integer: case VarType::ShortInt: case VarType::Byte: case VarType::Word:
    case VarType::LongWord: case VarType::UInt64:
        param.setAsInteger(value.toInt());
        return;
    case VarType::Single: case VarType::Double: case VarType::Currency:
        param.setAsFloat(value.toDouble());
        return;
    case VarType::Date:
        param.setAsDateTime(value.toDouble());
        return;
    case VarType::OleStr: case VarType::String: case VarType::UString:
        param.setAsString(value.toString());
        return;
    default:
        param.setValue(value);
        return;
    }
}

// Whether a re-run can be skipped: every value given, none empty or null, each equal to its
// parameter's current value.
bool MismosParametros(TParams &params, const TVariantArray &pArValores)
{
    // With no values there is nothing to compare, so a call with an empty list runs the query
    // again each time.
    if (pArValores.isEmpty())
        return false;
    for (int i = 0; i < pArValores.size(); ++i) {
        const Variant &v = pArValores[i];
        if (v.isEmptyOrNull())
            return false;
        // Values are matched to parameters by position, and a parameter never set counts as
        // different.
        const Variant &current = params.Items(i).Value();
        if (current.isEmptyOrNull() || !(current == v))
            return false;
    }
    return true;
}

template <class DataSet>
void reConsultar(DataSet &ds, const TVariantArray &pArValores, bool pBoForzar)
{
    TParams &params = ds.Params();
    if (pBoForzar || !ds.Active() || !MismosParametros(params, pArValores)) {
        ds.Close();
        for (int i = 0; i < pArValores.size(); ++i) {
            const Variant &v = pArValores[i];
            // An empty or null value means "keep what the parameter has": null, 5 changes only the
            // second. A parameter therefore cannot be set to null through this call.
            if (v.isEmptyOrNull())
                continue;
            bindParam(params.Items(i), v);
        }
        // Covers all parameters, including those beyond the given values. If an input one is still
        // null, the dataset stays closed, since it was closed above.
        for (int i = 0; i < params.Count(); ++i) {
            const TParam &p = params.Items(i);
            if (p.ParamType() == ptInput && p.IsNull())
                throw Exception(QStringLiteral("No se ha asignado el parámetro %1 de la consulta %2")
                                    .arg(i + 1).arg(ds.Name()));
        }
        ds.Open();
    }
    if (ds.Active() && !ds.IsEmpty())
        ds.First();
}

} // namespace

void TDtmGnLibre::ReConsultar(SClientDataSet &pCdsDatos, const TVariantArray &pArValores)
{
    reConsultar(pCdsDatos, pArValores, false);
}

void TDtmGnLibre::ReConsultar(SQuery &pQryDatos, const TVariantArray &pArValores)
{
    reConsultar(pQryDatos, pArValores, false);
}

void TDtmGnLibre::ReConsultar(SClientDataSet &pCdsDatos, const TVariantArray &pArValores,
                              bool pBoForzar)
{
    // Forcing runs the query even with equal values, which is how rows changed in the database
    // since the last run become visible.
    reConsultar(pCdsDatos, pArValores, pBoForzar);
}

void TDtmGnLibre::ReConsultar(SQuery &pQryDatos, const TVariantArray &pArValores, bool pBoForzar)
{
    reConsultar(pQryDatos, pArValores, pBoForzar);
}
