#pragma once

#include "dataset.h"
#include "exceptions.h"
#include "sdatabase.h"
#include "variant.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <cstdint>

class QFile;
class QTextStream;
class SClientDataSet;
class SQuery;
class TClientDataSet;
class TCustomRemoteServer;
class TfrxReport;
class TfrxDBDataSetAdapter;
struct TSqlConnectionSettings;

// A text file that cannot be written: not open, or the disk refused it.
VX_DECLARE_EXCEPTION(EInOutError, Exception)

// Rounding modes of RedondearValor.
enum TTipoRedondeo : uint8_t { trNormal, trPorArriba, trPorAbajo };

// A range as (lower, upper); both null when two ranges do not meet.
using TArrayVar = std::array<Variant, 2>;
using TArrayPalabras = QStringList;

// The library's numbers travel in extended (80-bit) precision.
using Extended = long double;

// Stopwatch start times, slot p at index p - 1; shared by every user of the library.
extern std::array<TDateTime, 5> gArCronometros;

// The suite's general library data module: the services every module of the suite shares.
// One instance, DtmGnLibre, lives while the module is loaded.
class TDtmGnLibre : public QObject
{
public:
    explicit TDtmGnLibre(QObject *owner = nullptr);
    ~TDtmGnLibre() override;

    // --- parameterised re-query ---------------------------------------------------------
    // Re-runs the dataset with the positional values only when it is closed, a value is
    // empty or null, no value is given, or a value differs from its parameter's current
    // value; always leaves it on its first row.
    void ReConsultar(SClientDataSet &pCdsDatos, const TVariantArray &pArValores);
    void ReConsultar(SQuery &pQryDatos, const TVariantArray &pArValores);
    void ReConsultar(SClientDataSet &pCdsDatos, const TVariantArray &pArValores, bool pBoForzar);
    void ReConsultar(SQuery &pQryDatos, const TVariantArray &pArValores, bool pBoForzar);

    // ---- further services are declared below by topic ----------------------------------

    // --- commercial calendar and dates ------------------------------------------------------
    // Days from start to end, both counted. Calendar "A": real days; "C": 30/360 commercial;
    // any other first letter (or none): 0. Signed 16-bit, wrapping as 16-bit arithmetic does.
    int16_t DiasEntre(TDateTime pDTFechaIni, TDateTime pDTFechaFin,
                      const QString &pStTipoDeCalentario);
    // The consolidation variant: start days by the start-day rule, signed real-day count.
    int16_t DiasEntreConsol(TDateTime pDTFechaIni, TDateTime pDTFechaFin,
                            const QString &pStTipoDeCalentario);
    // End-day rule: the last day of February and the 31st become 30.
    void ValidarLimFecCalCom(uint16_t &pWoYear, uint16_t &pWoMonth, uint16_t &pWoDay);
    // Start-day rule: the 31st becomes 30.
    void ValidarLimFecCalComInic(uint16_t &pWoYear, uint16_t &pWoMonth, uint16_t &pWoDay);
    // Divisible by four, centuries included.
    bool EsBisiesto(uint16_t Year);
    // Carries months outside 1..12 into the year and clips the day to the month; raises
    // EConvertError for a date that still does not exist.
    TDateTime EncodeDateC(int16_t pSmAno, int16_t pSmMes, int16_t pSmDia);
    // Adds years ("A"/"Y"), months ("M"), days ("D") or weeks ("S"), any letter case.
    TDateTime SumaAFecha(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDFecha,
                         bool pBoAjusteUnDia);
    // As SumaAFecha; days in calendar "C" skip the 31sts they pass.
    TDateTime SumaAFechaComerc(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDFecha,
                               bool pBoAjusteUnDia, QChar pChTipoCalen);
    uint16_t Year(TDateTime pTDFecha);
    uint16_t Month(TDateTime pTDFecha);
    uint16_t Day(TDateTime pTDFecha);
    TDateTime EneroPrimero(TDateTime pDTFecha);
    TDateTime DiciembreUltimo(TDateTime pDTFecha);
    TDateTime PrimerDiaDelMes(TDateTime pDTFecha);
    TDateTime UltimoDiaDelMes(TDateTime pDTFecha);
    // True when the value converts to a date-time (texts in the short date format).
    bool EsFecha(const Variant &pVrFecha);
    // Formats with the pattern's letters taken in lower case.
    QString FormatearFecha(TDateTime pTDFecha, const QString &pStFormato);
    // "ENERO" .. "DICIEMBRE" for type "C", else "ENE" .. "DIC"; empty outside 1..12.
    QString NombreMes(int16_t pSmMes, QChar pChTipo);

    // --- stopwatch and elapsed time ---------------------------------------------------------
    // "<d>D:<h>H:<m>M:<s>S." from start to end. Needs no instance: the status display
    // shows it too.
    static QString TimeEllapsed(TDateTime pDtHorInic, TDateTime pDtHorFina);
    // Action "I" starts stopwatch 1..5 and answers the time; "R" answers the days since.
    TDateTime Cronometro(uint8_t pByCronometro, QChar pChAccion);
    void IniciarCronometro(uint8_t pByCronometro);
    TDateTime GetTiempoCronometro(uint8_t pByCronometro);
    // Adds hours ("H"), minutes ("M"), seconds ("S") or milliseconds ("L") to a time of day.
    TDateTime SumaATiempo(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDTiempo);

    // --- rounding and number formatting -----------------------------------------------------
    // To a multiple of 10^pSmPotenciaDiez (the power in single precision), halves up.
    Extended RedondearFloat(Extended pExNumero, int16_t pSmPotenciaDiez);
    // To a multiple of pNumeroDeRedondeo in the given mode.
    Extended RedondearValor(Extended pNumeroARedondear, int32_t pNumeroDeRedondeo,
                            TTipoRedondeo pTipoRedondeo);
    // To two decimals after pre-rounding the third.
    Extended RedondearVenez(Extended pExNumero);
    // The number as the pattern rounds it (formatted, then read back).
    Extended FormatearFloat(const QString &pStFormato, Extended pExNumero);
    // The value formatted when it is a number, else the default formatted.
    QString FormatFloatDef(const QString &Format, const Variant &Value, Extended Default);
    // The general number text with a decimal point.
    QString FStFormatearFlotante(Extended PExValFlot);
    // Whole digits, separator, exactly pSmDecimales decimal digits.
    QString FormatearNumero(Extended pExNumero, const QString &pStSeparador,
                            int16_t pSmDecimales);
    // Cuts ("D" keeps the left, "I" the right) or fills ("D" on the left, "I" on the right)
    // a text to exactly pSmLongitud characters.
    QString CorregirLongitud(int16_t pSmLongitud, const QString &pStCadena,
                             QChar pChTruncamiento, QChar pChRelleno, QChar pChJustificacion);
    // True when the value converts to a number (unassigned counts as 0).
    bool EsNumero(const Variant &pVrNumero);
    // The overlap of two ranges, or two nulls.
    TArrayVar IntersecRangNum(const Variant &pVrRango1Izq, const Variant &pVrRango1Der,
                              const Variant &pVrRango2Izq, const Variant &pVrRango2Der);
    // The blank-separated words of a phrase.
    TArrayPalabras SepararPalabras(const QString &pStFrase);

    // --- run error list ---------------------------------------------------------------------
    // Starts a new, empty list; clears the error flag and the batched mode.
    void InicLog();
    // Appends "<b>code</b>  message" and sets the error flag.
    void GrabarLogCli(const Variant &pVaCodigo, const QString &pStMenErro);
    // Appends the message alone and sets the error flag.
    void GrabarLogQ2Cli(const QString &pStMenErro);
    // Deletes the server-side log rows of the company, session, user and program.
    void LimpiarLogErrores(TCustomRemoteServer *pDcomCnction, int16_t pSmCodEmpr,
                           int32_t pInSessionID, const QString &pStCodUsua,
                           const QString &pStCodProg);
    // Appends the texts of an error list handed over as an XML data packet.
    void CopiarErrores(const QString &pStErrores);

    TClientDataSet *CdsRptErrores = nullptr;    // TXT_ERRO, one line per error
    TClientDataSet *CdsRptErrorAux = nullptr;   // TEX_EROR, a packet being taken over
    bool gBoIndErro = false;                    // an error was recorded since InicLog
    bool gBoCacheLogErrores = false;            // batched server-side log

    // --- server-side error log ---------------------------------------------------------------
    // Starts the direct-mode log on pDataBase: fixes company, session, user (the first one
    // given stays), program (as the program master writes it), process date and thread,
    // writes the append and insert statements, and starts a new in-memory list. Raises when
    // the program is not in the program master.
    void InicLog(const QString &pStNomProg, int16_t pSmCodigoEmpresa, int32_t pInSessionID,
                 SDatabase *pDataBase, const QString &pStCodUsua, TDateTime pDtFecProc,
                 const QString &pStSqlQbe, int32_t pInThreadID);

    // InicLog, then batched mode: entries become rows of their own, written fifty at a time.
    void InicLogCache(const QString &pStNomProg, int16_t pSmCodigoEmpresa, int32_t pInSessionID,
                      SDatabase *pDataBase, const QString &pStCodUsua, TDateTime pDtFecProc,
                      const QString &pStSqlQbe, int32_t pInThreadID);
    // Records "<b>code</b>  message" in GN_DLOGE; sets the error flag. Direct mode appends
    // to the key's row (inserting it the first time); batched mode buffers a new row.
    void GrabarLog(const Variant &pVaCodigo, const QString &pStMenErro);
    // As GrabarLog, with the message alone and never cut.
    void GrabarLogQ2(const QString &pStMenErro);
    // Writes the buffered rows. The rows that the database refused stay buffered and the
    // call raises saying how many failed.
    void AplicarLogCache();
    // Buffered rows not yet written.
    int PendientesLogCache() const;
    // Writes "text " as one line of the error text file (see AbrirArchivoErrores).
    void GrabarTitulo(const QString &pStMenErro);
    // Sets pDtHorFina to now; nothing else.
    void CerrarLog(TDateTime pDtHorInic, TDateTime &pDtHorFina);
    // The error text file of GrabarTitulo: opened for appending, folders created.
    void AbrirArchivoErrores(const QString &pStArchivo);
    void CerrarArchivoErrores();

    int16_t gSmCodigoEmpresa = 0;
    int32_t gInRmtLogP = 0;
    int32_t gInRmtThrd = 0;
    QString gStCodUsua;
    QString gStCodProg;
    TDateTime gDtFecProc = 0;
    QFile *gTxArcErro = nullptr;                // the error text file, while open
    bool gBoArchivoAbierto = false;

    // --- error report ---------------------------------------------------------------------
    // Binds the report to the caller's company row, fetches the session's server-side rows
    // through "DtsPGnDloge" and shows the preview (modal unless the report says otherwise).
    void GenerarRptError(int32_t pInSessionID, SClientDataSet *pQryGnEmpre, bool pBoCliente);
    // The same, up to the prepared pages: nothing is shown.
    void PrepararRptError(int32_t pInSessionID, SClientDataSet *pQryGnEmpre);
    // The report's value handler: answers gStCodUsua, gStNomProg, gStTituloReporte and
    // gStRptDefinicion (exact letter case); leaves Value alone for any other name.
    void RptErroresGetValue(const QString &VarName, QVariant &Value);
    // The error report, loaded from its stored definition on first use.
    TfrxReport &RptErrores();
    SClientDataSet *QryGnDloge = nullptr;       // the session's server-side rows
    QString gStTituloRpt;                       // one blank: "Reporte Errores"
    QString gStRptDefinicion;

    // --- flags log, record counter and numbered files -------------------------------------
    // Starts the flags log: the flags file (appended to), the queries on pDataBase, the
    // scratch query on DBGnLibre, and the counter key of GN_DLOGF.
    void InicBanderas(const QString &pStArchivoBanderas, SDatabase *pDataBase,
                      const QString &pStCodUsua, TDateTime pDtFecProc);
    // One line in the flags file and one GN_DLOGF row numbered by GenerarRMT.
    void GenerarBandera(const QString &pStMenBand);
    void CerrarBanderas(TDateTime pDtHorInic, TDateTime pDtHorFina);
    // The next number of (company, table, number column), kept in GN_CORMT on DBGnLibre.
    // Table and column must be plain names.
    int32_t GenerarRMT(const TVariantArray &pDataIn);
    // folder/base_001.ext, _002, ...: the first that does not exist, or with pBoUseExist
    // the first existing one that is not in use.
    QString GenerarSecuenciaArchivo(const QString &pStFileName, bool pBoUseExist);
    // name + random 000..099 + "." + ext: a file that is absent or free to write.
    void GenerarSecuenciaArchivo(const QString &pStFileName, const QString &pStFileExt,
                                 QString &pStArchivoError);
    // True when the file exists and cannot be opened exclusively for reading and writing.
    bool ArchivoenUso(const QString &pStFileName);

    QFile *gTxArcBand = nullptr;                // the flags file, while open
    bool gBoBanderasAbierto = false;
    SQuery *gQrTemporalB = nullptr;
    TVariantArray gDataIB;

    // --- political divisions --------------------------------------------------------------
    // Names of a country, department, municipality and locality, searched in the four place
    // lists, loaded once through DComConnection; "NO EXISTE" for a code not found.
    void LocalQuerys(TCustomRemoteServer *DComConnection, const Variant &Pais,
                     const Variant &Dpto, const Variant &Mpio, const Variant &Loca,
                     QString &NomPais, QString &NomDpto, QString &NomMpio, QString &NomLoca);
    // Asks the server's "DiviPol" for the codes' names and writes name i into field i.
    void DiviPol(TCustomRemoteServer *pDComConnection, TDataSet &pDataSet,
                 const TVariantArray &pArCodigos, const QStringList &pSlCampos);
    SClientDataSet *QryPais = nullptr;
    SClientDataSet *QryDpto = nullptr;
    SClientDataSet *QryMpio = nullptr;
    SClientDataSet *QryLoca = nullptr;

    // --- connection, configuration file and SQL texts -------------------------------------
    // The library's own connection. A deployment connects it (ConectarDBGnLibre); nothing
    // in the module does.
    SDatabase DBGnLibre;
    // Opens DBGnLibre with the installation's settings, statements in pStDriver's dialect,
    // and runs DBGnLibreAfterConnect. Raises EDatabaseError without showing the password.
    void ConectarDBGnLibre(const TSqlConnectionSettings &pConfig, const QString &pStDriver);
    // Shares a connection already open.
    void ConectarDBGnLibre(const QSqlDatabase &pDataBase, const QString &pStDriver);
    // Session settings of the dialect: MSSQL NOCOUNT and DATEFORMAT, ORA NLS_DATE_FORMAT.
    void DBGnLibreAfterConnect(SDatabase *Sender);
    // The date in the server's date pattern of Textos.ini.
    QString FechaServidor(TDateTime pDTFecha);
    // The SQL Server version of Textos.ini; 65 without one.
    int16_t VersionMSSQL();
    // From the command text's WHERE up to its GROUP BY or ORDER BY; empty without WHERE.
    QString SentenciaWhere(SClientDataSet &pQry);
    // Replaces the query's ORDER BY by the given column list (none for blanks), reopens it.
    void VerOrden(SQuery &pQuery, const QString &pStFiltro);
    // The dataset of the same name in the copy of its form that the application owns, when
    // its owner's name holds "_"; else the dataset itself.
    TDataSet *BuscarDataset(TDataSet *pDataset);
    // Position from 0 of the grid column of that field (exact letter case).
    int32_t NumeroColumna(const QStringList &Grilla, const QString &NomCampo);
    // Textos.ini: "C:\Vorbax\Version\Textos.ini" on Windows, else the suite's settings
    // folder (vorbax/Textos.ini under the user's configuration folder); VORBAX_TEXTOS_INI
    // overrides both. The file name is matched in any letter case.
    static QString RutaTextosIniPredeterminada();
    QString gStArchivoTextos = RutaTextosIniPredeterminada();

    // --- process registry -------------------------------------------------------------------
    // Deletes the process's registry rows on the server.
    void LimpiarRegistroProc(TCustomRemoteServer *pDcomCnction, int16_t pSmCodEmpr,
                             int32_t pInSessionID, const QString &pStCodUsua,
                             const QString &pStCodProg);

private:
    SQuery &consulta(const QString &pStNombre);
    void grabarEntrada(const QString &pStEntrada, bool pBoCortar);
    void escribirLinea(QFile *pTxArchivo, bool pBoAbierto, const QString &pStLinea);
    TfrxReport *m_rptErrores = nullptr;
    TfrxDBDataSetAdapter *m_frxDtsErrores = nullptr;
    TfrxDBDataSetAdapter *m_frxDtsGnDloge = nullptr;
    TfrxDBDataSetAdapter *m_frxDtsGnEmpre = nullptr;
    QObject *m_conexionPropia = nullptr;        // removes the connection ConectarDBGnLibre made
    void iniciarLista();
    // Removes the database drivers' prefixes from a message.
    QString LimpiarMensajeError(const QString &pStMensaje);
    QString codigoTexto(const Variant &pVaCodigo);
    void agregarError(const QString &pStLinea);
};

extern TDtmGnLibre *DtmGnLibre;
