/*
 * Deletes one process registration from GN_RGPRO through the application server behind the given
 * connection, raising EServerError when there is no server or the deletion is reported as failed.
 */
#include "UGnLibre.h"

#include "appserver.h"
#include "exceptions.h"
#include "remoteserver.h"

void TDtmGnLibre::LimpiarRegistroProc(TCustomRemoteServer *pDcomCnction, int16_t pSmCodEmpr,
                                      int32_t pInSessionID, const QString &pStCodUsua,
                                      const QString &pStCodProg)
{
    // UPPER on both sides makes the user and program codes match whatever their case.
    static const char *const kBorrarRegistro =
        " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND"
        "        (RMT_IPRO = :PIN_RMT_IPRO) AND"
        "        (UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND"
        "        (UPPER (COD_PROG) = UPPER (:PST_COD_PROG)) ";
    TAppServer *servidor = pDcomCnction ? pDcomCnction->GetServer() : nullptr;
    if (!servidor)
        throw EServerError(QStringLiteral("Error al Borrar el Registro del Proceso: no hay "
                                          "conexión con el servidor de aplicaciones"));
    // The statement goes first and its values follow in the order of the markers; the list carries
    // no parameter names, so the two must change together.
    QVariant datos(QVariantList{
        QString::fromLatin1(kBorrarRegistro),
        QVariant::fromValue<qint16>(pSmCodEmpr),
        QVariant::fromValue<qint32>(pInSessionID),
        pStCodUsua,
        pStCodProg,
    });
    QVariant aux;
    QVariant mensaje = QString();
    // Only a result of 1 counts as failure.
    if (servidor->EjecutarSQL(datos, aux, mensaje) == 1)
        throw EServerError(QStringLiteral("Error al Borrar el Registro del Proceso: ")
                           + mensaje.toString());
}
