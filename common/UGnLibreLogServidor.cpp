/*
 * Collects error entries in table GN_DLOGE for a run identified by company, session, user, program
 * and thread. InicLog or InicLogCache comes first: it points the module's queries at the
 * connection, resolves the program code and builds the append and insert SQL that direct mode
 * reuses. GrabarLog and GrabarLogQ2 raise gBoIndErro and pass the entry to grabarEntrada, which
 * either writes it at once or buffers a row of its own for AplicarLogCache. A partly filled batch
 * stays in memory until AplicarLogCache is called. The error text file is independent of the table
 * and has its own open, write and close calls.
 */
#include "UGnLibre.h"

#include "UGnLibreTexto.h"
#include "exceptions.h"
#include "sdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <sqlite3.h>

// The server-side error log on the connection its caller passes: the start, the writers of
// direct and batched mode, and the error text file.

namespace {

constexpr qsizetype kLargoEntrada = 1024;   // the first entry of a row and batched rows
constexpr int kLoteCache = 50;              // batched rows are written this many at a time

// CHR(n) for SQLite, which has char() instead: the append statement joins its entries with
// CHR(13)||CHR(10) on every dialect but MSSQL.
void chrSqlite(sqlite3_context *contexto, int, sqlite3_value **argumentos)
{
    // A NULL argument gives NULL, as SQL functions customarily do, instead of being read as the
    // number 0.
    if (sqlite3_value_type(argumentos[0]) == SQLITE_NULL) {
        sqlite3_result_null(contexto);
        return;
    }
    // The number is taken as one UTF-16 unit and then encoded: 13 gives the single byte 0D, while
    // 233 gives the two bytes C3 A9.
    const QByteArray texto = QString(QChar(char16_t(sqlite3_value_int(argumentos[0]))))
                                 .toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is required because the byte array
    // dies when this function returns.
    sqlite3_result_text(contexto, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
}

// Registers CHR on the open SQLite connection and does nothing for any other driver or a closed
// connection. SQLite keeps such functions per connection, so a new or reopened one needs this
// again; repeating it on the same connection merely replaces the registration.
void prepararConexion(SDatabase &base)
{
    QSqlDatabase &db = base.connection();
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
        return;
    // The type name is compared before the cast because the variant holds whatever handle type the
    // driver uses. Its data is the address of the stored pointer, hence the extra dereference to
    // reach the sqlite3 object.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    if (sqlite)
        sqlite3_create_function_v2(sqlite, "CHR", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   chrSqlite, nullptr, nullptr, nullptr);
}

} // namespace

// Prepares direct mode and throws if there is no connection or the program code is not found. It
// can be called again for another connection, since the queries are relinked and both statements
// rebuilt each time.
void TDtmGnLibre::InicLog(const QString &pStNomProg, int16_t pSmCodigoEmpresa,
                          int32_t pInSessionID, SDatabase *pDataBase, const QString &pStCodUsua,
                          TDateTime pDtFecProc, const QString &pStSqlQbe, int32_t pInThreadID)
{
    Q_UNUSED(pStSqlQbe);
    // Batched mode is off while the start runs; InicLogCache turns it on only after this method
    // returns, so a failed start leaves direct mode set.
    gBoCacheLogErrores = false;
    // A user code already held takes precedence: with "ANA" stored, a start that passes "LUIS"
    // keeps "ANA". The parameter counts only while the stored code is blank.
    if (gnlibre::TrimBlancos(gStCodUsua).isEmpty())
        gStCodUsua = pStCodUsua;
    gStCodProg = pStNomProg;
    gSmCodigoEmpresa = pSmCodigoEmpresa;
    gBoIndErro = false;
    iniciarLista();

    if (!pDataBase)
        throw EArgumentError(QStringLiteral("Error al iniciar Log de Errores: no hay conexión "
                                            "con la base de datos."));
    // Only direct children that are queries are relinked. This must precede the program lookup and
    // the building of the insert, which both use the connection set here.
    for (QObject *hijo : children()) {
        if (auto *qry = dynamic_cast<SQuery *>(hijo))
            qry->Connection = pDataBase;
    }
    prepararConexion(*pDataBase);

    // With no program name given, the executable's file name without ".exe" stands in: "Carga.exe"
    // is looked up as "Carga".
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
                // The code as stored in the program table, trimmed, replaces the one passed in, so
                // the log rows carry that form.
                gStCodProg = gnlibre::TrimBlancos(
                    programa.FieldByName(QStringLiteral("COD_PROG")).AsString());
            }
        }
    } catch (...) {
        // The lookup query is closed before the error goes on, so a failure doesn't leave it open
        // for the next start.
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
    // On MSSQL the cast makes the joined text NVARCHAR(MAX), so that a long accumulated text isn't
    // held to the limit of the shorter type. Elsewhere CHR is used, which on SQLite exists only
    // thanks to prepararConexion. The WHERE clause ignores case and trailing blanks in the user
    // and program codes.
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
    // The column and its parameter must be added under the same condition, here and below, or the
    // column and value lists would differ in length.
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

// Same start as InicLog, but later entries are buffered and written in groups instead of one by
// one.
void TDtmGnLibre::InicLogCache(const QString &pStNomProg, int16_t pSmCodigoEmpresa,
                               int32_t pInSessionID, SDatabase *pDataBase,
                               const QString &pStCodUsua, TDateTime pDtFecProc,
                               const QString &pStSqlQbe, int32_t pInThreadID)
{
    InicLog(pStNomProg, pSmCodigoEmpresa, pInSessionID, pDataBase, pStCodUsua, pDtFecProc,
            pStSqlQbe, pInThreadID);
    // On "ORA" the module writes RMT_ERRO itself (as 0): AplicarLogCache then lists it.
    gBoCacheLogErrores = true;
}

// The entry is the code in bold, two blanks and the cleaned message: code 12 with "Sin saldo"
// becomes "<b>12</b>  Sin saldo". The flag is raised before writing, so it stays true even if the
// write throws. The length limit applies to the whole entry, tags included.
void TDtmGnLibre::GrabarLog(const Variant &pVaCodigo, const QString &pStMenErro)
{
    const QString mensaje = LimpiarMensajeError(pStMenErro);
    gBoIndErro = true;
    grabarEntrada(QStringLiteral("<b>") + codigoTexto(pVaCodigo) + QStringLiteral("</b>  ")
                      + mensaje,
                  true);
}

// Writes the cleaned message without a code and without the length limit, even as the first entry
// of a row.
void TDtmGnLibre::GrabarLogQ2(const QString &pStMenErro)
{
    const QString mensaje = LimpiarMensajeError(pStMenErro);
    gBoIndErro = true;
    grabarEntrada(mensaje, false);
}

// Direct mode keeps one growing text per run: the first entry inserts the row and later ones are
// appended to it after a line break. Batched mode adds a separate row per entry. The connection is
// taken from the count query, so a null one means the log was never started.
void TDtmGnLibre::grabarEntrada(const QString &pStEntrada, bool pBoCortar)
{
    SQuery &conteo = consulta(QStringLiteral("QryGnDlogeCount"));
    SDatabase *base = conteo.Connection;
    if (!base)
        throw EDatabaseError(QStringLiteral("Error GrabarLog: el Log de Errores no ha sido "
                                            "iniciado."));
    const bool mssql = base->DriverName.toUpper() == QLatin1String("MSSQL");
    const bool ora = base->DriverName == QLatin1String("ORA");
    try {
        if (gBoCacheLogErrores) {
            SQuery &lote = consulta(QStringLiteral("QryInsGnDlogeCache"));
            // The buffer query is opened once and stays open between entries, because its unsent
            // rows live in it.
            if (!lote.Active())
                lote.Open();
            lote.Append();
            try {
                lote.FieldByName(QStringLiteral("ACT_USUA")).setAsString(gStCodUsua);
                lote.FieldByName(QStringLiteral("ACT_HORA")).setAsDateTime(Now());
                lote.FieldByName(QStringLiteral("ACT_ESTA")).setAsString(QStringLiteral("A"));
                lote.FieldByName(QStringLiteral("COD_EMPR")).setValue(Variant(gSmCodigoEmpresa));
                lote.FieldByName(QStringLiteral("RMT_LOGP")).setAsInteger(gInRmtLogP);
                lote.FieldByName(QStringLiteral("COD_USUA")).setAsString(gStCodUsua);
                lote.FieldByName(QStringLiteral("COD_PROG")).setAsString(gStCodProg);
                lote.FieldByName(QStringLiteral("FEC_PROC")).setAsDateTime(gDtFecProc);
                if (ora)
                    lote.FieldByName(QStringLiteral("RMT_ERRO")).setAsInteger(0);
                lote.FieldByName(QStringLiteral("RMT_THRD")).setAsInteger(gInRmtThrd);
                lote.FieldByName(QStringLiteral("TXT_ERRO"))
                    .setAsString(pBoCortar ? gnlibre::CortarTexto(pStEntrada, kLargoEntrada)
                                           : pStEntrada);
                lote.Post();
            } catch (...) {
                // Cancelling drops the half-filled row, so the buffer isn't left in insert state
                // and the row can't be posted by a later flush.
                lote.Cancel();
                throw;
            }
            // The new entry is already posted when the flush runs, so if the flush throws, refused
            // rows remain buffered. With 50 rows of which 3 are refused, 3 stay and the next
            // automatic flush comes after 47 more entries.
            if (PendientesLogCache() >= kLoteCache)
                AplicarLogCache();
        } else {
            // Direct mode lets MSSQL report affected row counts while its statements run; the ON
            // below restores the suppressed state on success and on failure.
            if (mssql)
                base->Execute(QStringLiteral("SET NOCOUNT OFF"));
            try {
                // The count decides between append and insert. Its user and program values are
                // trimmed and uppercased, while the insert stores the codes as held.
                conteo.Close();
                TParams &p = conteo.Params();
                p.ParamByName(QStringLiteral("PSM_COD_EMPR")).setAsSmallInt(gSmCodigoEmpresa);
                p.ParamByName(QStringLiteral("PIN_RMT_LOGP")).setAsInteger(gInRmtLogP);
                p.ParamByName(QStringLiteral("PST_COD_USUA"))
                    .setAsString(gnlibre::TrimBlancos(gStCodUsua).toUpper());
                p.ParamByName(QStringLiteral("PST_COD_PROG"))
                    .setAsString(gnlibre::TrimBlancos(gStCodProg).toUpper());
                p.ParamByName(QStringLiteral("PIN_RMT_THRD")).setAsInteger(gInRmtThrd);
                conteo.Open();
                const int filas = conteo.FieldByName(QStringLiteral("CONTEO")).AsInteger();
                conteo.Close();
                if (filas > 0) {
                    SQuery &agregar = consulta(QStringLiteral("QryUpdGnDloge"));
                    agregar.Close();
                    TParams &a = agregar.Params();
                    a.ParamByName(QStringLiteral("PST_TXT_ERRO")).setAsString(pStEntrada);
                    // The key values are copied from the count's parameters, so the update is
                    // given exactly the key that was just counted.
                    for (const char *nombre : {"PSM_COD_EMPR", "PIN_RMT_LOGP", "PST_COD_USUA",
                                               "PST_COD_PROG", "PIN_RMT_THRD"})
                        a.ParamByName(QLatin1String(nombre))
                            .setValue(p.ParamByName(QLatin1String(nombre)).Value());
                    agregar.ExecSQL();
                } else {
                    SQuery &insertar = consulta(QStringLiteral("QryGnDlogeIns"));
                    insertar.Close();
                    TParams &i = insertar.Params();
                    i.ParamByName(QStringLiteral("PST_ACT_USUA")).setAsString(gStCodUsua);
                    i.ParamByName(QStringLiteral("PDT_ACT_HORA")).setAsDateTime(Now());
                    i.ParamByName(QStringLiteral("PST_ACT_ESTA")).setAsString(QStringLiteral("A"));
                    i.ParamByName(QStringLiteral("PSM_COD_EMPR")).setAsSmallInt(gSmCodigoEmpresa);
                    i.ParamByName(QStringLiteral("PIN_RMT_LOGP")).setAsInteger(gInRmtLogP);
                    i.ParamByName(QStringLiteral("PST_COD_USUA")).setAsString(gStCodUsua);
                    i.ParamByName(QStringLiteral("PST_COD_PROG")).setAsString(gStCodProg);
                    i.ParamByName(QStringLiteral("PDT_FEC_PROC")).setAsDateTime(gDtFecProc);
                    // The parameter exists only when InicLog built the statement for "ORA"; on
                    // other dialects FindParam yields null and the value is skipped.
                    if (TParam *rmt = i.FindParam(QStringLiteral("PIN_RMT_ERRO")))
                        rmt->setAsInteger(0);
                    i.ParamByName(QStringLiteral("PIN_RMT_THRD")).setAsInteger(gInRmtThrd);
                    // Only the row's first entry is cut; the ones appended later go whole.
                    i.ParamByName(QStringLiteral("PST_TXT_ERRO"))
                        .setAsString(pBoCortar ? gnlibre::CortarTexto(pStEntrada, kLargoEntrada)
                                               : pStEntrada);
                    insertar.ExecSQL();
                }
            } catch (const Exception &e) {
                // The count query is closed in case it failed while open, and the error is
                // rethrown as EDatabaseError with the original message after the prefix.
                conteo.Close();
                throw EDatabaseError(QStringLiteral("Error GrabarLog: ") + e.Message());
            }
        }
    } catch (...) {
        if (mssql) {
            try {
                base->Execute(QStringLiteral("SET NOCOUNT ON"));
            } catch (const Exception &) {
                // The first failure is the one the caller must see.
            }
        }
        throw;
    }
    if (mssql)
        base->Execute(QStringLiteral("SET NOCOUNT ON"));
}

// Gives 0 when the buffer query doesn't exist or isn't open, so it can be asked before any entry
// has been batched.
int TDtmGnLibre::PendientesLogCache() const
{
    const auto *lote = findChild<SQuery *>(QStringLiteral("QryInsGnDlogeCache"),
                                           Qt::FindDirectChildrenOnly);
    return lote && lote->Active() ? lote->recordCountAll() : 0;
}

// Writes the buffered rows one by one and returns quietly if there are none. Callers must be ready
// for EDatabaseError, which is thrown only after the remaining rows have had their turn.
void TDtmGnLibre::AplicarLogCache()
{
    SQuery &lote = consulta(QStringLiteral("QryInsGnDlogeCache"));
    if (!lote.Active() || lote.IsEmpty())
        return;
    // A row still being edited is posted first, so that it takes part in this flush.
    if (lote.State() != dsBrowse)
        lote.Post();
    // RMT_ERRO is the database's, except on "ORA", where the module writes it.
    const bool ora = lote.Connection && lote.Connection->DriverName == QLatin1String("ORA");
    QStringList columnas;
    for (int c = 0; c < lote.FieldCount(); ++c) {
        const QString nombre = lote.Fields(c).FieldName();
        if (ora || nombre.compare(QLatin1String("RMT_ERRO"), Qt::CaseInsensitive) != 0)
            columnas << nombre;
    }
    // The statement is built from the buffer's own fields, each parameter named after its column,
    // so the copy loop below can use one name for both sides.
    SQuery insertar;
    insertar.setName(QStringLiteral("QryInsGnDloge"));
    insertar.Connection = lote.Connection;
    insertar.setSQL({QStringLiteral("INSERT INTO GN_DLOGE (") + columnas.join(QStringLiteral(", "))
                         + QStringLiteral(")"),
                     QStringLiteral("VALUES (:") + columnas.join(QStringLiteral(", :"))
                         + QStringLiteral(")")});

    // Every row is tried. A written row leaves the buffer at once, so a later call never
    // writes it twice; a refused row stays for the next call.
    const int total = lote.RecordCount();
    int fallidas = 0;
    QString primerError;
    int posicion = 1;
    // Deleting a written row moves the next one into its position, so the position advances only
    // on a refusal. With rows A, B, C and B refused: A goes from position 1, B is refused there, C
    // goes from position 2, and the loop ends with B left.
    while (posicion <= lote.RecordCount()) {
        lote.setRecNo(posicion);
        try {
            for (const QString &columna : columnas)
                insertar.Params().ParamByName(columna).setValue(lote.FieldByName(columna).Value());
            insertar.ExecSQL();
            lote.Delete();
        } catch (const Exception &e) {
            // Only the first refusal's text is kept; the final message pairs it with the count,
            // such as 1 of 3, using the total taken before any row was deleted.
            if (fallidas++ == 0)
                primerError = e.Message();
            ++posicion;
        }
    }
    if (fallidas > 0)
        throw EDatabaseError(QStringLiteral("No se pudieron grabar %1 de %2 registros del Log de "
                                            "Errores: %3")
                                 .arg(fallidas).arg(total).arg(primerError));
}

// Writes one line as UTF-8 and flushes it, or throws EInOutError. The length check is in bytes, so
// accented letters count as encoded.
void TDtmGnLibre::escribirLinea(QFile *pTxArchivo, bool pBoAbierto, const QString &pStLinea)
{
    if (!pBoAbierto || !pTxArchivo || !pTxArchivo->isOpen())
        throw EInOutError(QStringLiteral("El archivo no está abierto para escribir."));
    const QByteArray linea = (pStLinea + QLatin1Char('\n')).toUtf8();
    const qint64 antes = pTxArchivo->size();
    if (pTxArchivo->write(linea) != linea.size() || !pTxArchivo->flush()) {
        // The reason is read before unsetError clears it, and the error must be cleared before the
        // file is used again. If the file held 100 bytes and 7 of a 20-byte line went in, it is
        // cut from 107 back to 100.
        const QString razon = pTxArchivo->errorString();
        // The lines already there stay whole: a line that went in part is taken out again
        // (the files are unbuffered, so nothing of it is left to go in later).
        pTxArchivo->unsetError();
        if (pTxArchivo->size() > antes)
            pTxArchivo->resize(antes);
        throw EInOutError(QStringLiteral("No se pudo escribir en el archivo \"%1\": %2")
                              .arg(pTxArchivo->fileName(), razon));
    }
}

// Adds the text plus one trailing blank as a line of the error file; AbrirArchivoErrores must have
// succeeded before.
void TDtmGnLibre::GrabarTitulo(const QString &pStMenErro)
{
    escribirLinea(gTxArcErro, gBoArchivoAbierto, QStringLiteral("%1 ").arg(pStMenErro));
}

// Only hands back the current time as the end time. Buffered rows and the text file are left as
// they are; AplicarLogCache and CerrarArchivoErrores deal with those.
void TDtmGnLibre::CerrarLog(TDateTime pDtHorInic, TDateTime &pDtHorFina)
{
    Q_UNUSED(pDtHorInic);
    pDtHorFina = Now();
}

// Creates missing folders and opens the file for appending, so existing lines are kept. The
// previous file is closed first, which means that after a failure, even for a blank name, no error
// file is open.
void TDtmGnLibre::AbrirArchivoErrores(const QString &pStArchivo)
{
    CerrarArchivoErrores();
    if (gnlibre::TrimBlancos(pStArchivo).isEmpty())
        throw EInOutError(QStringLiteral("No se indicó el archivo de errores."));
    QDir().mkpath(QFileInfo(pStArchivo).absolutePath());
    // The module is the file's parent and frees it at the latest on its own destruction. The
    // member is set only once the open succeeds, so the failed object is deleted here.
    auto *archivo = new QFile(pStArchivo, this);
    if (!archivo->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        const QString razon = archivo->errorString();
        delete archivo;
        throw EInOutError(QStringLiteral("No se pudo abrir el archivo de errores \"%1\": %2")
                              .arg(pStArchivo, razon));
    }
    gTxArcErro = archivo;
    gBoArchivoAbierto = true;
}

// Deleting the QFile also closes it. Deleting null does nothing, so repeated calls are harmless,
// and AbrirArchivoErrores relies on that for its first use.
void TDtmGnLibre::CerrarArchivoErrores()
{
    delete gTxArcErro;
    gTxArcErro = nullptr;
    gBoArchivoAbierto = false;
}
