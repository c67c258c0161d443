/*
 * Records process flags in two places, a text file and numbered rows of GN_DLOGF, and finds record
 * numbers and file names that are free. InicBanderas has to run first: it opens the file and sets
 * up the scratch query and the counter key that GenerarBandera then uses, until CerrarBanderas
 * releases the file and the query. Each flag takes its number from GenerarRMT, which works on
 * DBGnLibre under TransaccionContador and raises when that connection is closed. The file name
 * methods are independent of the flags log and share abrirExclusivo as their test for a file in
 * use.
 */
#include "UGnLibre.h"

#include "UGnLibreTexto.h"
#include "exceptions.h"
#include "formatting.h"
#include "sdatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The flags log with its per-company record counter, and free numbered file names.

namespace {

// GenerarBandera binds these parameters by name, so a renamed one must change in both places.
const char *const kInsertarBandera =
    "INSERT INTO GN_DLOGF(ACT_USUA, ACT_HORA, ACT_ESTA,                      COD_EMPR, "
    "RMT_LOGP, COD_USUA, COD_PROG,                      FEC_PROC, RMT_FLAG, TXT_FLAG )      "
    "         VALUES(:PSTACT_USUA, :PDTACT_HORA,                      :PSTACT_ESTA, "
    ":PSMCOD_EMPR,                      :PINRMT_LOGP,                                    "
    ":PSTCOD_USUA, :PSTCOD_PROG,                      :PDTFEC_PROC, :PINRMT_FLAG,           "
    "           :PSTTXT_FLAG ) ";

// The counter is found by company and table, in any letter case. The number column is not part of
// the key, so two columns of one table would share a counter.
const char *const kBuscarContador =
    " SELECT RMT_MAXI  FROM GN_CORMT  WHERE (COD_EMPR = :P_COD_EMPR) AND  (UPPER (NOM_TABL) = "
    "UPPER (:P_NOM_TABL)) ";
const char *const kActualizarContador =
    " UPDATE GN_CORMT SET RMT_MAXI = :P_RMT_MAXI  WHERE (COD_EMPR = :P_COD_EMPR) AND  (UPPER "
    "(NOM_TABL) = UPPER (:P_NOM_TABL)) ";
// There is no column list: the values rely on GN_CORMT having exactly company, table and number,
// in that order.
const char *const kInsertarContador =
    " INSERT INTO GN_CORMT  VALUES (:P_COD_EMPR, UPPER (:P_NOM_TABL), :P_RMT_MAXI) ";

// Random draws can repeat. With a single free name among the hundred, 200 draws still miss it
// about 13% of the time (0.99 to the power 200), hence the ordered pass afterwards.
constexpr int kSorteosArchivo = 200;      // random draws before every name is tried in turn

// Stands in as the program code when none has been set: "Nomina.EXE" gives "Nomina".
QString nombreEjecutable()
{
    QString ejecutable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    ejecutable.remove(QStringLiteral(".exe"), Qt::CaseInsensitive);
    return ejecutable;
}

// Table and column reach the statement as names, so they must be plain names.
QString nombreSql(const Variant &valor, const char *que)
{
    // A letter or underscore, then up to 29 letters, digits or underscores. Names cannot be bound
    // as parameters, so this check is what keeps other SQL out of the MAX query. A qualified name
    // such as "dbo.TABLA" fails because of its dot, and a null value fails as an empty text.
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,29}$"));
    const QString texto = valor.isEmptyOrNull() ? QString() : valor.toString().trimmed();
    if (!nombre.match(texto).hasMatch())
        throw EArgumentError(QStringLiteral("GenerarRMT: el nombre de %1 \"%2\" no es válido.")
                                 .arg(QLatin1String(que), texto));
    return texto;
}

// Opens the file for reading and writing and takes an exclusive lock: the nearest this
// platform has to opening it without sharing. True when that succeeded (and was undone).
bool abrirExclusivo(const QString &archivo)
{
    const QByteArray ruta = QFile::encodeName(archivo);
    // Without O_CREAT an absent file gives false, just like one without read and write permission,
    // so callers test for existence first.
    const int fd = ::open(ruta.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB answers at once instead of waiting for the holder. The lock is advisory: it
    // conflicts with programs that also use flock, not with every program that has the file open.
    // The answer describes this moment, since the lock is given back before returning.
    const bool libre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (libre)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return libre;
}

// A transaction around the counter's read and store, so that two callers never take the
// same number; PostgreSQL also locks the counter table until the commit.
class TransaccionContador
{
public:
    explicit TransaccionContador(QSqlDatabase &db) : m_db(db)
    {
        const QString driver = db.driverName();
        if (driver == QLatin1String("QSQLITE")) {
            // IMMEDIATE takes SQLite's write lock before the counter is read. A plain BEGIN would
            // let two callers read the same number first and compete only when writing.
            m_propia = QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
            // A transaction begun with SQL text is also ended with SQL text in terminar.
            m_manual = m_propia;
        } else {
            m_propia = db.transaction();
            // The lock mode conflicts with itself and with writers, while plain reads still pass.
            // A second caller waits here until the first commits, then reads the updated number.
            // PostgreSQL accepts LOCK TABLE only inside a transaction, so it follows a successful
            // start.
            if (m_propia && driver == QLatin1String("QPSQL")) {
                QSqlQuery bloqueo(db);
                if (!bloqueo.exec(QStringLiteral("LOCK TABLE GN_CORMT IN SHARE ROW EXCLUSIVE "
                                                 "MODE"))) {
                    const QString razon = bloqueo.lastError().text();
                    // Rolled back by hand because the destructor does not run for an object whose
                    // constructor throws.
                    db.rollback();
                    throw EDatabaseError(QStringLiteral("GenerarRMT: no se pudo reservar el "
                                                        "contador: %1").arg(razon));
                }
            }
        }
    }
    // Rolls back when an exception leaves GenerarRMT before confirmar. It is fit for a destructor
    // because terminar throws only when asked to commit.
    ~TransaccionContador()
    {
        if (m_propia && !m_terminada)
            terminar(false);
    }
    void confirmar() { terminar(true); }

private:
    void terminar(bool confirmar)
    {
        m_terminada = true;
        bool ok;
        if (m_manual)
            ok = QSqlQuery(m_db).exec(confirmar ? QStringLiteral("COMMIT")
                                                : QStringLiteral("ROLLBACK"));
        else
            ok = confirmar ? m_db.commit() : m_db.rollback();
        if (confirmar && !ok)
            throw EDatabaseError(QStringLiteral("GenerarRMT: no se pudo guardar el contador: %1")
                                     .arg(m_db.lastError().text()));
    }

    // Held by reference: the connection must outlive this object.
    QSqlDatabase &m_db;
    bool m_propia = false;   // false when the caller's transaction is already open
    bool m_manual = false;
    bool m_terminada = false;
};

} // namespace

void TDtmGnLibre::InicBanderas(const QString &pStArchivoBanderas, SDatabase *pDataBase,
                               const QString &pStCodUsua, TDateTime pDtFecProc)
{
    // Both arguments are checked before anything changes, so a rejected call leaves an earlier
    // flags log working.
    if (gnlibre::TrimBlancos(pStArchivoBanderas).isEmpty())
        throw EInOutError(QStringLiteral("No se indicó el archivo de banderas."));
    if (!pDataBase)
        throw EArgumentError(QStringLiteral("Iniciar banderas: no hay conexión con la base de "
                                            "datos."));
    QDir().mkpath(QFileInfo(pStArchivoBanderas).absolutePath());
    // Deleting the QFile closes it. If the new file then fails to open, the module is left with no
    // flags file instead of a pointer to the old one.
    delete gTxArcBand;
    gTxArcBand = nullptr;
    gBoBanderasAbierto = false;
    // An earlier flags file is kept: the new flags go after it.
    auto *archivo = new QFile(pStArchivoBanderas, this);
    // Unbuffered hands each line to the system as it is written, so lines already written survive
    // if the process dies.
    if (!archivo->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        const QString razon = archivo->errorString();
        delete archivo;
        throw EInOutError(QStringLiteral("No se pudo abrir el archivo de banderas \"%1\": %2")
                              .arg(pStArchivoBanderas, razon));
    }
    gTxArcBand = archivo;
    gBoBanderasAbierto = true;

    // Moves the module's existing queries to the caller's database; a query created later is not
    // touched by this loop. compare() answers 0 for equal names, so the batched log's insert query
    // keeps its own connection, as does the scratch query.
    for (QObject *hijo : children()) {
        auto *qry = dynamic_cast<SQuery *>(hijo);
        if (qry && qry != gQrTemporalB
            && qry->Name().compare(QLatin1String("QryInsGnDlogeCache"), Qt::CaseInsensitive))
            qry->Connection = pDataBase;
    }

    delete gQrTemporalB;
    gQrTemporalB = new SQuery(this);
    gQrTemporalB->setName(QStringLiteral("gQrTemporalB"));
    // Flags are inserted through DBGnLibre, not pDataBase, because GenerarRMT looks for the
    // highest RMT_FLAG on that same connection.
    gQrTemporalB->Connection = &DBGnLibre;

    // A program or user already set, for instance by the error log, wins over the values found
    // here; the process date is always replaced.
    if (gStCodProg.isEmpty())
        gStCodProg = nombreEjecutable();
    if (gStCodUsua.isEmpty())
        gStCodUsua = pStCodUsua;
    gDtFecProc = pDtFecProc;
    // The company is copied at this point. If gSmCodigoEmpresa changes later, numbering stays with
    // the old company until InicBanderas runs again.
    gDataIB = {Variant(gSmCodigoEmpresa), Variant(QStringLiteral("GN_DLOGF")),
               Variant(QStringLiteral("RMT_FLAG"))};
}

void TDtmGnLibre::GenerarBandera(const QString &pStMenBand)
{
    // The file line goes first, so it remains even when the database part below raises.
    escribirLinea(gTxArcBand, gBoBanderasAbierto, pStMenBand);
    if (!gQrTemporalB)
        throw EDatabaseError(QStringLiteral("Las banderas no han sido iniciadas."));
    SQuery &insertar = *gQrTemporalB;
    insertar.Close();
    insertar.setSQL({QString::fromLatin1(kInsertarBandera)});
    TParams &p = insertar.Params();
    p.ParamByName(QStringLiteral("PSTACT_USUA")).setAsString(gStCodUsua);
    p.ParamByName(QStringLiteral("PDTACT_HORA")).setAsDateTime(Now());
    p.ParamByName(QStringLiteral("PSTACT_ESTA")).setAsString(QStringLiteral("A"));
    p.ParamByName(QStringLiteral("PSMCOD_EMPR")).setAsSmallInt(gSmCodigoEmpresa);
    p.ParamByName(QStringLiteral("PINRMT_LOGP")).setAsInteger(gInRmtLogP);
    p.ParamByName(QStringLiteral("PSTCOD_USUA")).setAsString(gStCodUsua);
    p.ParamByName(QStringLiteral("PSTCOD_PROG")).setAsString(gStCodProg);
    p.ParamByName(QStringLiteral("PDTFEC_PROC")).setAsDateTime(gDtFecProc);
    // GenerarRMT commits the number before the row is inserted. If the insert then fails, that
    // number stays unused: after a failed 8, the next flag gets 9.
    p.ParamByName(QStringLiteral("PINRMT_FLAG")).setAsInteger(GenerarRMT(gDataIB));
    p.ParamByName(QStringLiteral("PSTTXT_FLAG")).setAsString(pStMenBand);
    insertar.ExecSQL();
}

// May be called twice or without a start, since deleting a null pointer does nothing.
// GenerarBandera raises afterwards until InicBanderas runs again.
void TDtmGnLibre::CerrarBanderas(TDateTime pDtHorInic, TDateTime pDtHorFina)
{
    Q_UNUSED(pDtHorInic);
    Q_UNUSED(pDtHorFina);
    if (gBoBanderasAbierto) {
        delete gTxArcBand;
        gTxArcBand = nullptr;
    }
    gBoBanderasAbierto = false;
    delete gQrTemporalB;
    gQrTemporalB = nullptr;
}

// Takes the larger of the stored counter and the highest number in the table, adds one and stores
// the result, so rows numbered by other means are not repeated. Arguments and connection are
// checked before the transaction opens.
int32_t TDtmGnLibre::GenerarRMT(const TVariantArray &pDataIn)
{
    if (pDataIn.size() < 3)
        throw EArgumentError(QStringLiteral("GenerarRMT recibe la empresa, la tabla y su columna "
                                            "de número."));
    const int16_t empresa = int16_t(pDataIn.at(0).toInt());
    const QString tabla = nombreSql(pDataIn.at(1), "tabla");
    const QString columna = nombreSql(pDataIn.at(2), "columna");
    if (!DBGnLibre.Connected())
        throw EDatabaseError(QStringLiteral("GenerarRMT: la conexión de la librería general no "
                                            "está abierta."));

    // Opened before the first read so that both reads and the store form one unit. The query is
    // declared after it and is therefore destroyed before any rollback.
    TransaccionContador transaccion(DBGnLibre.connection());
    SQuery qry;
    qry.setName(QStringLiteral("QryGenerarRMT"));
    qry.Connection = &DBGnLibre;

    qry.setSQL({QString::fromLatin1(kBuscarContador)});
    qry.Params().ParamByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(empresa);
    qry.Params().ParamByName(QStringLiteral("P_NOM_TABL")).setAsString(tabla);
    qry.Open();
    const bool hayFila = !qry.IsEmpty();
    // A missing row and a row with a null number both leave the maximum at 0, but they are kept
    // apart because they need different statements to store the result.
    const bool hayContador = hayFila && !qry.FieldByName(QStringLiteral("RMT_MAXI")).IsNull();
    const int32_t maximo = hayContador ? qry.FieldByName(QStringLiteral("RMT_MAXI")).AsInteger()
                                       : 0;
    qry.Close();

    // The table's own highest number for the company. MAX over no rows still returns one row,
    // holding null.
    qry.setSQL({QStringLiteral(" SELECT MAX (") + columna + QStringLiteral(") AS SECUENCIAL ")
                + QStringLiteral(" FROM ") + tabla
                + QStringLiteral(" WHERE (COD_EMPR = :P_COD_EMPR) ")});
    qry.Params().ParamByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(empresa);
    qry.Open();
    const int32_t secuencial = qry.IsEmpty()
                                   ? 0 : qry.FieldByName(QStringLiteral("SECUENCIAL")).AsInteger();
    qry.Close();

    // Counter 12 and table 9 give 13; counter 5 and table 9 give 10; no counter and an empty table
    // give 1.
    const int32_t nuevo = hayContador && maximo >= secuencial ? maximo + 1 : secuencial + 1;
    // A counter row whose number is null is updated too: inserting it again would break the
    // table's key.
    qry.setSQL({QString::fromLatin1(hayFila ? kActualizarContador : kInsertarContador)});
    qry.Params().ParamByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(empresa);
    qry.Params().ParamByName(QStringLiteral("P_NOM_TABL")).setAsString(tabla);
    qry.Params().ParamByName(QStringLiteral("P_RMT_MAXI")).setAsInteger(nuevo);
    qry.ExecSQL();
    // A failed commit raises here, so a number is returned only once it has been stored.
    transaccion.confirmar();
    return nuevo;
}

// An absent file is not in use, while an existing one that cannot be opened for lack of permission
// counts as in use.
bool TDtmGnLibre::ArchivoenUso(const QString &pStFileName)
{
    if (!QFileInfo::exists(pStFileName))
        return false;
    return !abrirExclusivo(pStFileName);
}

QString TDtmGnLibre::GenerarSecuenciaArchivo(const QString &pStFileName, bool pBoUseExist)
{
    // Either kind of slash ends the folder. With neither, barra is -1, the folder is empty and the
    // whole text is the file name. The dot is sought after the slash, so "a.b/informe" has no
    // extension and gives "a.b/informe_001".
    const qsizetype barra = qMax(pStFileName.lastIndexOf(QLatin1Char('/')),
                                 pStFileName.lastIndexOf(QLatin1Char('\\')));
    const QString carpeta = pStFileName.left(barra + 1);
    const QString archivo = pStFileName.mid(barra + 1);
    const qsizetype punto = archivo.lastIndexOf(QLatin1Char('.'));
    const QString base = punto < 0 ? archivo : archivo.left(punto);
    const QString extension = punto < 0 ? QString() : archivo.mid(punto);
    auto candidato = [&](int numero) {
        // Three digits are a minimum: 7 gives "_007" and 1000 gives "_1000".
        return QString::asprintf("%s%s_%s%s", qUtf8Printable(carpeta), qUtf8Printable(base),
                                 qUtf8Printable(QString::asprintf("%.3d", numero)),
                                 qUtf8Printable(extension));
    };
    // The counter is a 16-bit number.
    for (int numero = 1; numero <= 32767; ++numero) {
        const QString nombre = candidato(numero);
        // Gaps are filled: with _001 and _003 present, _002 is returned. The file is not created
        // here, so asking again before the caller creates it gives the same name.
        if (!QFileInfo::exists(nombre))
            return nombre;
        if (pBoUseExist && !ArchivoenUso(nombre))
            return nombre;
    }
    throw EInOutError(QStringLiteral("No hay un número libre para el archivo \"%1\".")
                          .arg(pStFileName));
}

void TDtmGnLibre::GenerarSecuenciaArchivo(const QString &pStFileName, const QString &pStFileExt,
                                          QString &pStArchivoError)
{
    // No underscore is added and the extension comes without its dot: "log", "txt" and 7 give
    // "log007.txt".
    auto nombre = [&](int numero) {
        return pStFileName + FormatFloat(QStringLiteral("00#"), numero) + QLatin1Char('.')
               + pStFileExt;
    };
    auto libre = [](const QString &archivo) {
        return !QFileInfo::exists(archivo) || abrirExclusivo(archivo);
    };
    const auto semilla = quint32(QDateTime::currentMSecsSinceEpoch());
    QRandomGenerator azar(semilla);
    for (int sorteo = 0; sorteo < kSorteosArchivo; ++sorteo) {
        // The output parameter also holds the candidate being tested, so after the exception below
        // it contains the last name tried, not a usable one.
        pStArchivoError = nombre(int(azar.bounded(100)));
        if (libre(pStArchivoError))
            return;
    }
    // There are only a hundred names: try each before giving up.
    for (int numero = 0; numero < 100; ++numero) {
        pStArchivoError = nombre(numero);
        if (libre(pStArchivoError))
            return;
    }
    throw EInOutError(QStringLiteral("No hay un nombre libre para el archivo \"%1\": los cien "
                                     "números están en uso.").arg(pStFileName));
}
