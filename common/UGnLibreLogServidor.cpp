#include "UGnLibre.h"

#include "UGnLibreTexto.h"
#include "exceptions.h"
#include "sdatabase.h"

#include <QCoreApplication>
#include <QFileInfo>

// The start of the server-side error log on the library's own connection.

void TDtmGnLibre::InicLog(const QString &pStNomProg, int16_t pSmCodigoEmpresa,
                          int32_t pInSessionID, SDatabase *pDataBase, const QString &pStCodUsua,
                          TDateTime pDtFecProc, const QString &pStSqlQbe, int32_t pInThreadID)
{
    Q_UNUSED(pStSqlQbe);
    gBoCacheLogErrores = false;
    if (gnlibre::TrimBlancos(gStCodUsua).isEmpty())
        gStCodUsua = pStCodUsua;
    gStCodProg = pStNomProg;
    gSmCodigoEmpresa = pSmCodigoEmpresa;
    gBoIndErro = false;
    iniciarLista();

    if (!pDataBase)
        throw EArgumentError(QStringLiteral("Error al iniciar Log de Errores: no hay conexión "
                                            "con la base de datos."));
    for (QObject *hijo : children()) {
        if (auto *qry = dynamic_cast<SQuery *>(hijo))
            qry->Connection = pDataBase;
    }

    if (gnlibre::TrimBlancos(gStCodProg).isEmpty()) {
        QString ejecutable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        ejecutable.remove(QStringLiteral(".exe"), Qt::CaseInsensitive);
        gStCodProg = ejecutable;
    }

    SQuery &programa = consulta(QStringLiteral("QryGnProgr"));
    programa.Close();
    bool encontrado = false;
    try {
        programa.Params().ParamByName(QStringLiteral("PSTCODPROG")).setAsString(gStCodProg);
        if (!gnlibre::TrimBlancos(gStCodProg).isEmpty()) {
            programa.Open();
            if (!programa.IsEmpty()) {
                encontrado = true;
                gStCodProg = gnlibre::TrimBlancos(
                    programa.FieldByName(QStringLiteral("COD_PROG")).AsString());
            }
        }
    } catch (...) {
        programa.Close();
        throw;
    }
    programa.Close();
    if (!encontrado)
        throw Exception(QStringLiteral("Error al iniciar Log de Errores: El código de programa "
                                       "no ha sido encontrado en el maestro de programas."));

    gDtFecProc = pDtFecProc;
    gInRmtLogP = pInSessionID;
    gInRmtThrd = pInThreadID;

    // The append statement: the dialects join texts differently.
    SQuery &agregar = consulta(QStringLiteral("QryUpdGnDloge"));
    agregar.Close();
    const bool mssql = pDataBase->DriverName == QLatin1String("MSSQL");
    agregar.setSQL({
        QStringLiteral(" UPDATE GN_DLOGE SET "),
        mssql ? QStringLiteral(" TXT_ERRO = CAST(TXT_ERRO AS NVARCHAR(MAX)) + CHAR(13) + "
                               "CHAR(10) + :PST_TXT_ERRO ")
              : QStringLiteral(" TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO "),
        QStringLiteral(" WHERE COD_EMPR = :PSM_COD_EMPR "),
        QStringLiteral("   AND RMT_LOGP = :PIN_RMT_LOGP "),
        QStringLiteral("   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) "),
        QStringLiteral("   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) "),
        QStringLiteral("   AND RMT_THRD = :PIN_RMT_THRD "),
    });

    // The insert statement: only "ORA" writes RMT_ERRO itself; elsewhere the database does.
    SQuery &insertar = consulta(QStringLiteral("QryGnDlogeIns"));
    insertar.Close();
    const bool ora =
        insertar.Connection && insertar.Connection->DriverName == QLatin1String("ORA");
    QStringList lineas{
        QStringLiteral(" INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, "),
        QStringLiteral("                       COD_EMPR, RMT_LOGP, COD_USUA, "),
        QStringLiteral("                       COD_PROG, FEC_PROC, "),
        QStringLiteral("                       RMT_THRD, TXT_ERRO  "),
    };
    if (ora)
        lineas << QStringLiteral(", RMT_ERRO ");
    lineas << QStringLiteral(") ")
           << QStringLiteral(" VALUES (:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA, ")
           << QStringLiteral("         :PSM_COD_EMPR, :PIN_RMT_LOGP, :PST_COD_USUA, ")
           << QStringLiteral("         :PST_COD_PROG, :PDT_FEC_PROC, ")
           << QStringLiteral("         :PIN_RMT_THRD, :PST_TXT_ERRO  ");
    if (ora)
        lineas << QStringLiteral(", :PIN_RMT_ERRO ");
    lineas << QStringLiteral(") ");
    insertar.setSQL(lineas);
}
