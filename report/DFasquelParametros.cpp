// Company parameter look-ups and the unbound creation handler.
#include "DFasquel.h"

#include "DFasquelForma.h"
#include "UGnLibreTexto.h"
#include "formatsettings.h"
#include "sclientdataset.h"

// Runs on the form's shared general query, so whatever that query held before is lost. Both codes
// are integers and are joined as text. A missing row or a null name gives an empty string.
QString TDtmFasquel::NombreCcost(int16_t pSmCodCcos)
{
    SClientDataSet &qry = forma().QryGeneral();
    qry.Close();
    qry.clearSQL();
    qry.addSQL(QStringLiteral("SELECT NOM_CCOS FROM GN_CCOST"));
    qry.addSQL(QStringLiteral("WHERE COD_EMPR = ") + QString::number(codigoEmpresa()));
    qry.addSQL(QStringLiteral("  AND COD_CCOS = ") + QString::number(pSmCodCcos));
    qry.Open();
    if (qry.IsEmpty())
        return QString();
    const TField &nombre = qry.FieldByName(QStringLiteral("NOM_CCOS"));
    return nombre.IsNull() ? QString() : gnlibre::TrimBlancos(nombre.AsString());
}

QString TDtmFasquel::NombreTercero(long double pExCodTerc)
{
    SClientDataSet &qry = forma().QryGeneral();
    qry.Close();
    qry.clearSQL();
    qry.addSQL(QStringLiteral("SELECT NOM_TERC, APE_TERC FROM GN_TERCE"));
    qry.addSQL(QStringLiteral("WHERE COD_EMPR = ") + QString::number(codigoEmpresa()));
    qry.addSQL(QStringLiteral("  AND COD_TERC = ") + TextoCodigo(double(pExCodTerc)));
    qry.Open();
    if (qry.IsEmpty())
        return QString();
    const TField &nombre = qry.FieldByName(QStringLiteral("NOM_TERC"));
    const TField &apellido = qry.FieldByName(QStringLiteral("APE_TERC"));
    // Only null decides the case: both parts are joined with a space, a single part is returned
    // alone, and none gives an empty text. Unlike the cost centre name, the result is not trimmed.
    if (!nombre.IsNull() && !apellido.IsNull())
        return nombre.AsString() + QLatin1Char(' ') + apellido.AsString();
    if (!nombre.IsNull())
        return nombre.AsString();
    if (!apellido.IsNull())
        return apellido.AsString();
    return QString();
}

// Searches the rows already loaded instead of running a statement, which moves the cursor of
// QryNmEscar. A closed query or an unknown code gives an empty name.
QString TDtmFasquel::NombreEstadoCargo(const QString &pStCodigoEstadoCargo)
{
    if (!QryNmEscar->Active())
        return QString();
    if (!QryNmEscar->Locate(QStringLiteral("COD_ESCA"), Variant(pStCodigoEstadoCargo)))
        return QString();
    return QryNmEscar->FieldByName(QStringLiteral("NOM_ESCA")).AsString();
}

void TDtmFasquel::DtmFasquelCreate(QObject *)
{
    // The currency symbol is read once, here; a later change of the format settings does not reach
    // this field.
    QryBiEntpr->FieldByName(QStringLiteral("VAL_PREN"))
        .setDisplayFormat(FormatSettings().CurrencyString + QStringLiteral(" #,##0.00"));
    gStDriverBD = forma().Driver();
}
