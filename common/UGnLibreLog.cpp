/*
 * Keeps the run's error list in an in-memory dataset and deletes the run's log rows through the
 * application server. Messages lose their driver texts, may get a bold code in front, and become
 * lines cut to a fixed length; gBoIndErro records that an error was reported. The list has to be
 * open before a line is appended, which InicLog sees to through iniciarLista. CopiarErrores adds
 * the lines of an XML text to the same list.
 */
#include "UGnLibre.h"

#include "UGnLibreTexto.h"
#include "appserver.h"
#include "clientdataset.h"
#include "exceptions.h"
#include "formatting.h"
#include "remoteserver.h"

// The run's error list in memory and the clearing of the run's server-side log.

namespace {

constexpr qsizetype kLargoLinea = 1024;   // TXT_ERRO holds 1024 characters

// Texts the database drivers put in front of their messages, removed in this order.
const char *const kPrefijosDriver[] = {
    "[Phys]",
    "[ODBC]",
    "[Microsoft]",
    "[SQL Server Native Client 10.0]",
    "[SQL Server Native Client 11.0]",
    "[SQL Server Native Client 12.0]",
    "[SQL Server]",
    "dbo.",
    "[Firedac]",
};

// LimpiarLogErrores sends its values in the order these parameters appear: company, log number,
// user, program. A change of order here has to be made there too.
const char *const kBorrarDetalleLog =
    " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)"
    "    AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))"
    "    AND (UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) ";

const char *const kBorrarLog =
    " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)"
    "    AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))"
    "    AND (UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) ";

} // namespace

QString TDtmGnLibre::LimpiarMensajeError(const QString &pStMensaje)
{
    QString mensaje = pStMensaje;
    // Removal takes every occurrence, wherever it stands and in whatever case: "[ODBC]Tabla DBO.X"
    // becomes "Tabla X".
    for (const char *prefijo : kPrefijosDriver)
        mensaje.remove(QString::fromLatin1(prefijo), Qt::CaseInsensitive);
    return mensaje;
}

QString TDtmGnLibre::codigoTexto(const Variant &pVaCodigo)
{
    // The pattern "0" writes no decimals, so 12.0 becomes "12". The null test below is reached
    // only when the conversion to a number throws.
    if (EsNumero(pVaCodigo))
        return FormatFloat(QStringLiteral("0"), pVaCodigo.toDouble());
    if (pVaCodigo.isEmptyOrNull())
        return QString();
    return pVaCodigo.toString();
}

void TDtmGnLibre::agregarError(const QString &pStLinea)
{
    CdsRptErrores->Append();
    try {
        CdsRptErrores->FieldByName(QStringLiteral("TXT_ERRO"))
            .setAsString(gnlibre::CortarTexto(pStLinea, kLargoLinea));
        CdsRptErrores->Post();
    } catch (...) {
        // Drops the half-filled row, so the dataset does not stay in insert state for the next
        // line.
        CdsRptErrores->Cancel();
        throw;
    }
}

void TDtmGnLibre::iniciarLista()
{
    if (!CdsRptErrores->Active())
        CdsRptErrores->CreateDataSet();
    CdsRptErrores->EmptyDataSet();
}

void TDtmGnLibre::InicLog()
{
    gBoCacheLogErrores = false;
    gBoIndErro = false;
    iniciarLista();
}

void TDtmGnLibre::GrabarLogCli(const Variant &pVaCodigo, const QString &pStMenErro)
{
    // Set before the append, so the flag stands even if adding the line throws.
    gBoIndErro = true;
    const QString mensaje = LimpiarMensajeError(pStMenErro);
    agregarError(QStringLiteral("<b>") + codigoTexto(pVaCodigo) + QStringLiteral("</b>  ")
                 + gnlibre::TrimBlancos(mensaje));
}

void TDtmGnLibre::GrabarLogQ2Cli(const QString &pStMenErro)
{
    const QString mensaje = LimpiarMensajeError(pStMenErro);
    gBoIndErro = true;
    agregarError(gnlibre::TrimBlancos(mensaje));
}

void TDtmGnLibre::LimpiarLogErrores(TCustomRemoteServer *pDcomCnction, int16_t pSmCodEmpr,
                                    int32_t pInSessionID, const QString &pStCodUsua,
                                    const QString &pStCodProg)
{
    TAppServer *servidor = pDcomCnction ? pDcomCnction->GetServer() : nullptr;
    if (!servidor)
        throw EServerError(QStringLiteral("Error al Borrar el Log de Errores: no hay conexión "
                                          "con el servidor de aplicaciones"));
    const struct {
        const char *sentencia;
        const char *prefijo;
    } pasos[] = {
        {kBorrarDetalleLog, "Error al Borrar el Detalle del Log de Errores: "},
        {kBorrarLog, "Error al Borrar el Log de Errores: "},
    };
    // Detail rows go before the log rows. A failure throws at once, so a failed detail delete
    // leaves GN_LOGPR untouched.
    for (const auto &paso : pasos) {
        // The values go in the order of the statement's parameters, bound by the server.
        QVariant datos(QVariantList{
            QString::fromLatin1(paso.sentencia),
            QVariant::fromValue<qint16>(pSmCodEmpr),
            QVariant::fromValue<qint32>(pInSessionID),
            gnlibre::TrimBlancos(pStCodUsua).toUpper(),
            gnlibre::TrimBlancos(pStCodProg).toUpper(),
        });
        QVariant aux;
        QVariant mensaje = QString();
        // Here the value 1 means failure, while DiviPol takes anything but 0 as one.
        if (servidor->EjecutarSQL(datos, aux, mensaje) == 1)
            throw EServerError(QString::fromUtf8(paso.prefijo) + mensaje.toString());
    }
}

void TDtmGnLibre::CopiarErrores(const QString &pStErrores)
{
    // An empty text is an empty list.
    if (gnlibre::TrimBlancos(pStErrores).isEmpty())
        return;
    CdsRptErrorAux->EmptyDataSet();
    CdsRptErrorAux->LoadFromXml(pStErrores);
    if (CdsRptErrorAux->IsEmpty())
        return;
    // The field is looked up once and read again on each row as the cursor moves. These lines are
    // copied without removing driver texts, and gBoIndErro is left as it was.
    const TField &texto = CdsRptErrorAux->FieldByName(QStringLiteral("TEX_EROR"));
    for (CdsRptErrorAux->First(); !CdsRptErrorAux->Eof(); CdsRptErrorAux->Next())
        agregarError(texto.AsString());
}
