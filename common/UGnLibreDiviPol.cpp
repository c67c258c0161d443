/*
 * Turns country, department, municipality and locality codes into names along two separate paths.
 * LocalQuerys opens four lookup datasets through a remote provider, leaves them open in the module
 * and searches them there; a code it cannot find becomes a fixed text in the name. DiviPol sends
 * the whole list of codes to the application server in one call and writes the returned names into
 * fields of the caller's dataset, and it reports failure by throwing.
 */
#include "UGnLibre.h"

#include "appserver.h"
#include "exceptions.h"
#include "remoteserver.h"
#include "sclientdataset.h"

// Names of countries, departments, municipalities and localities by their codes.

namespace {

const QString kNoExiste = QStringLiteral("NO EXISTE");

// The name of the first row (among those the filter lets through) matching every key.
bool buscarNombre(SClientDataSet &qry, const QString &claves, const TVariantArray &valores,
                  const QString &campo, QString &nombre)
{
    // A key that is unassigned or null ends the search before Locate, and nombre keeps its old
    // value, so the caller has to fill it when the result is false.
    for (const Variant &v : valores)
        if (v.isEmptyOrNull())
            return false;
    if (!qry.Locate(claves, valores))
        return false;
    nombre = qry.FieldByName(campo).AsString();
    return true;
}

// Compared as the platform compares a variant with 0: unassigned and the text "0" are 0.
bool esCero(const Variant &v)
{
    if (v.isEmpty())
        return true;
    double numero = 0;
    if (v.isText())
        return tryTextToDouble(v.toString(), numero) && numero == 0;
    return (v.isNumeric() || v.isDate()) && v.toDouble() == 0;
}

} // namespace

void TDtmGnLibre::LocalQuerys(TCustomRemoteServer *DComConnection, const Variant &Pais,
                              const Variant &Dpto, const Variant &Mpio, const Variant &Loca,
                              QString &NomPais, QString &NomDpto, QString &NomMpio,
                              QString &NomLoca)
{
    // Loaded once: later calls, whatever their connection, search these rows.
    for (SClientDataSet *qry : {QryPais, QryDpto, QryMpio, QryLoca}) {
        if (qry->Active())
            continue;
        // Server and provider have to be in place before Open, which fetches the rows through
        // them.
        qry->setRemoteServer(DComConnection);
        qry->setProviderName(QStringLiteral("DtsPTemporal"));
        qry->Open();
    }
    if (!buscarNombre(*QryPais, QStringLiteral("cod_pais"), {Pais}, QStringLiteral("nom_pais"),
                      NomPais))
        NomPais = kNoExiste;
    // Each level is searched with the codes of the levels above it, because a department code
    // identifies a row only together with its country.
    if (!buscarNombre(*QryDpto, QStringLiteral("cod_pais;cod_dpto"), {Pais, Dpto},
                      QStringLiteral("nom_mpio"), NomDpto))
        NomDpto = kNoExiste;
    if (!buscarNombre(*QryMpio, QStringLiteral("cod_pais;cod_dpto;cod_mpio"), {Pais, Dpto, Mpio},
                      QStringLiteral("nom_mpio"), NomMpio))
        NomMpio = kNoExiste;
    // Cleared first because a null Loca skips the search, and the caller's earlier text would
    // otherwise remain.
    NomLoca.clear();
    if (!Loca.isNull()
        && !buscarNombre(*QryLoca, QStringLiteral("cod_pais;cod_dpto;cod_mpio;cod_loca"),
                         {Pais, Dpto, Mpio, Loca}, QStringLiteral("nom_mpio"), NomLoca)) {
        // A locality code 0 means "none": only other codes are reported missing.
        NomLoca = esCero(Loca) ? QString() : kNoExiste;
    }
}

void TDtmGnLibre::DiviPol(TCustomRemoteServer *pDComConnection, TDataSet &pDataSet,
                          const TVariantArray &pArCodigos, const QStringList &pSlCampos)
{
    TAppServer *servidor = pDComConnection ? pDComConnection->GetServer() : nullptr;
    if (!servidor)
        throw EServerError(QStringLiteral("DiviPol: no hay conexión con el servidor de "
                                          "aplicaciones."));
    QVariantList codigos;
    // A missing code travels as 0 so that positions hold: 5, null, 7 goes out as 5, 0, 7.
    for (const Variant &codigo : pArCodigos)
        codigos << (codigo.isEmptyOrNull() ? QVariant(0) : codigo.toQVariant());
    QVariant datos(codigos);
    QVariant nombres(QVariantList{});
    QVariant mensaje = QString();
    if (servidor->DiviPol(datos, nombres, mensaje) != 0)
        throw EServerError(mensaje.toString());
    const QVariantList lista = nombres.toList();
    for (int i = 0; i < pSlCampos.size(); ++i) {
        TField &campo = pDataSet.FieldByName(pSlCampos.at(i));
        // Names pair with fields by position. With three fields and two names, the first two
        // fields are already written when the third throws; surplus names are ignored.
        if (i >= lista.size())
            throw EListError(QStringLiteral("DiviPol: el servidor no devolvió el nombre %1 (para "
                                            "el campo %2).").arg(i + 1).arg(pSlCampos.at(i)));
        campo.setAsString(lista.at(i).toString());
    }
}
