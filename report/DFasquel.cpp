/*
 * Builds the report's data module from JSON definitions in the resources and ties its events to
 * C++ handlers by name. The constructor registers the handlers, then loads each definition file,
 * which creates datasets and data sources and looks those handlers up, and last binds the dataset
 * pointers used elsewhere in the module. The form arrives later through setForma, which hands its
 * connection to the queries; until then forma() throws. Two free functions write codes and texts
 * for use in SQL.
 */
#include "DFasquel.h"

#include "DFasquelForma.h"
#include "clientdataset.h"
#include "datasource.h"
#include "definitionloader.h"
#include "exceptions.h"
#include "sclientdataset.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

TDtmFasquel *DtmFasquel = nullptr;
QString gStDriverBD;
TDateTime gDtFecCesan = 0;
TDateTime gDtFecInic = 0;
TDateTime gDtFecFina = 0;
bool gBoSqlParam = false;

namespace {

// The module's stored definitions: DFasquel.json first, then any further DFasquel*.json
// that later parts of the module add to the resource.
const QString kCarpetaDefiniciones = QStringLiteral(":/report");

[[noreturn]] void definicionInvalida(const QString &componente, const QString &que)
{
    throw Exception(QStringLiteral("Definición no válida de %1: %2").arg(componente, que));
}

[[noreturn]] void manejadorDesconocido(const QString &componente, const QString &manejador)
{
    definicionInvalida(componente, QStringLiteral("manejador '%1' desconocido").arg(manejador));
}

// Gives the address of the event member inside ds, so the caller can assign a handler through it,
// or null for a name outside the table. Names match by exact letter case.
TDataSetNotifyEvent *eventoDataSet(TDataSet &ds, const QString &evento)
{
    static const QHash<QString, TDataSetNotifyEvent TDataSet::*> eventos = {
        {QStringLiteral("BeforeOpen"), &TDataSet::BeforeOpen},
        {QStringLiteral("AfterOpen"), &TDataSet::AfterOpen},
        {QStringLiteral("BeforeClose"), &TDataSet::BeforeClose},
        {QStringLiteral("AfterClose"), &TDataSet::AfterClose},
        {QStringLiteral("AfterScroll"), &TDataSet::AfterScroll},
        {QStringLiteral("OnCalcFields"), &TDataSet::OnCalcFields},
        {QStringLiteral("BeforePost"), &TDataSet::BeforePost},
        {QStringLiteral("AfterPost"), &TDataSet::AfterPost},
        {QStringLiteral("OnNewRecord"), &TDataSet::OnNewRecord},
    };
    const auto it = eventos.constFind(evento);
    return it == eventos.cend() ? nullptr : &(ds.*(it.value()));
}

} // namespace

// 1234567890123.0 gives 1234567890123. Fractions take 17 significant digits, enough to read back
// the same double, so 0.1 gives 0.10000000000000001. Infinity and NaN must miss the integer
// branch, since converting them to qint64 is undefined.
QString TextoCodigo(double pDoCodigo)
{
    // Whole values below 2^53 are exact as 64-bit integers.
    if (std::isfinite(pDoCodigo) && std::trunc(pDoCodigo) == pDoCodigo
        && std::fabs(pDoCodigo) < 9007199254740992.0)
        return QString::number(qint64(pDoCodigo));
    return QString::number(pDoCodigo, 'g', 17);
}

// O'Neil becomes 'O''Neil'. The inner quotes are doubled before the outer ones are added, or those
// would be doubled as well.
QString TextoLiteral(const QString &pStTexto)
{
    QString texto = pStTexto;
    texto.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

// Loading throws on a handler name it does not find, so registration comes first; the pointers can
// be bound only once loading has created the datasets. No form exists yet, so the loader is given
// a null connection.
TDtmFasquel::TDtmFasquel(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DtmFasquel"));
    registrarManejadores();
    cargarDefiniciones();

    // findDataSetAs gives a reference, so these pointers need no null test, unlike the data
    // sources below, where value() answers null for an undeclared name.
    auto cds = [this](const char *name) {
        return &findDataSetAs<SClientDataSet>(this, QString::fromLatin1(name));
    };
    QryEmpleado = cds("QryEmpleado");
    QryBiCargo = cds("QryBiCargo");
    QryNmMdeja = cds("QryNmMdeja");
    QryNmParco = cds("QryNmParco");
    QryNmParam = cds("QryNmParam");
    QryNmPadef = cds("QryNmPadef");
    QryConcParco1 = cds("QryConcParco1");
    QryConcParco2 = cds("QryConcParco2");
    QryConcParco3 = cds("QryConcParco3");
    QryBiEntpr = cds("QryBiEntpr");
    QryNmEscar = cds("QryNmEscar");
    QryEmpresa = cds("QryEmpresa");
    QryDiaNoTrab = cds("QryDiaNoTrab");
    QryTemporal = cds("QryTemporal");
    QrySumPreno = cds("QrySumPreno");
    QrySumCesanParc = cds("QrySumCesanParc");
    QryNmBases = cds("QryNmBases");
    QryBaseVaca = cds("QryBaseVaca");
    QryXPrima = cds("QryXPrima");
    QryPrenoIngYEgr = cds("QryPrenoIngYEgr");
    QryRegLiqu = cds("QryRegLiqu");
    TblLocal = &findDataSetAs<TClientDataSet>(this, QStringLiteral("TblLocal"));
    DtsEmpleado = m_fuentes.value(QStringLiteral("DtsEmpleado"));
    DtsBiEntPr = m_fuentes.value(QStringLiteral("DtsBiEntPr"));
    DtsPrenoIngYEgr = m_fuentes.value(QStringLiteral("DtsPrenoIngYEgr"));
    if (!DtsEmpleado || !DtsBiEntPr || !DtsPrenoIngYEgr)
        definicionInvalida(objectName(), QStringLiteral("faltan fuentes de datos"));

    // The list of employees to print belongs to the employee list it was filled from: a new
    // company or a new selection must not print the old contracts against the new rows.
    const TDataSetNotifyEvent antes = QryEmpleado->BeforeOpen;
    // A handler set by the definition is kept and runs first. This wrapper must be installed after
    // loading, because cargarDefinicion assigns the event outright and would discard it.
    QryEmpleado->BeforeOpen = [this, antes](TDataSet &ds) {
        if (antes)
            antes(ds);
        VaciarTblLocal();
    };

    EnlazarLecturasIlegibles();
    // The local table is created from its declared fields, so the definitions must be loaded by
    // now.
    TblLocal->CreateDataSet();
}

// The global is cleared only when it points at this instance, so destroying another one leaves it
// as it was. The child datasets outlive this body, because QObject deletes them afterwards.
TDtmFasquel::~TDtmFasquel()
{
    if (DtmFasquel == this)
        DtmFasquel = nullptr;
    // Data sources go before the datasets they watch.
    qDeleteAll(m_fuentes);
    m_fuentes.clear();
}

// Queries are found by type among the module's children, so one added to a definition gets the
// connection without a change here. A null form sets a null connection.
void TDtmFasquel::setForma(IFrmFasquel *forma)
{
    m_forma = forma;
    TCustomRemoteServer *servidor = forma ? forma->DCOMCnction() : nullptr;
    for (QObject *child : children())
        if (auto *cds = dynamic_cast<SClientDataSet *>(child))
            cds->setRemoteServer(servidor);
}

void TDtmFasquel::DoCreate()
{
    // The module's creation event; the report wiring runs from here.
    DataModuleCreate(this);
}

// For code that cannot work without the form. cargarDefinicion and DtsEmpleadoDataChange read
// m_forma directly because they must also run while it is null.
IFrmFasquel &TDtmFasquel::forma() const
{
    if (!m_forma)
        throw Exception(QStringLiteral(
            "El módulo de datos del reporte no tiene asignada la forma del proceso."));
    return *m_forma;
}

int TDtmFasquel::codigoEmpresa() const
{
    return forma().ApplicationTag();
}

// --- handlers bound by name ------------------------------------------------------------------

void TDtmFasquel::RegistrarManejador(const QString &name, TManejadorDataSet handler)
{
    // Registering a name again replaces its handler, but events already bound keep the old one,
    // since loading copies the function.
    m_manejadoresDataSet.insert(name, std::move(handler));
}

void TDtmFasquel::RegistrarManejador(const QString &name, TManejadorTexto handler)
{
    m_manejadoresTexto.insert(name, std::move(handler));
}

void TDtmFasquel::RegistrarManejador(const QString &name, TManejadorDatos handler)
{
    m_manejadoresDatos.insert(name, std::move(handler));
}

// These strings must equal the names written in the definitions, letter case included. The lambdas
// capture this, so they must not be called once the module is gone.
void TDtmFasquel::registrarManejadores()
{
    RegistrarManejador(QStringLiteral("QryEmpleadoCalcFields"), TManejadorDataSet(
        [this](TDataSet &ds) { QryEmpleadoCalcFields(ds); }));
    RegistrarManejador(QStringLiteral("TblLocalAfterScroll"), TManejadorDataSet(
        [this](TDataSet &ds) { TblLocalAfterScroll(ds); }));
    RegistrarManejador(QStringLiteral("QryEmpleadotip_contGetText"), TManejadorTexto(
        [this](TField &f, QString &t, bool d) { QryEmpleadotip_contGetText(f, t, d); }));
    RegistrarManejador(QStringLiteral("QryEmpleadotip_docuGetText"), TManejadorTexto(
        [this](TField &f, QString &t, bool d) { QryEmpleadotip_docuGetText(f, t, d); }));
    RegistrarManejador(QStringLiteral("QryRegLiqutip_cesaGetText"), TManejadorTexto(
        [this](TField &f, QString &t, bool d) { QryRegLiqutip_cesaGetText(f, t, d); }));
    RegistrarManejador(QStringLiteral("DtsEmpleadoDataChange"), TManejadorDatos(
        [this](TDataSource &s, TField *f) { DtsEmpleadoDataChange(s, f); }));
}

// The base definition goes first and the others follow by name, since a data source may watch a
// dataset from a file loaded earlier. The base name is put in front even if the listing lacks it,
// so its absence ends in the read exception.
void TDtmFasquel::cargarDefiniciones()
{
    QStringList archivos = QDir(kCarpetaDefiniciones)
                               .entryList({QStringLiteral("DFasquel*.json")}, QDir::Files,
                                          QDir::Name);
    archivos.removeAll(QStringLiteral("DFasquel.json"));
    archivos.prepend(QStringLiteral("DFasquel.json"));
    for (const QString &archivo : archivos) {
        QFile f(kCarpetaDefiniciones + QLatin1Char('/') + archivo);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("No se puede leer la definición %1").arg(archivo));
        cargarDefinicion(QString::fromUtf8(f.readAll()));
    }
}

void TDtmFasquel::cargarDefinicion(const QString &json)
{
    loadDataSetDefinitions(json, this, m_forma ? m_forma->DCOMCnction() : nullptr);

    // The loader builds the datasets; events, get-text handlers and data sources are wired
    // here, by the handler names the definition gives.
    const QJsonObject doc = QJsonDocument::fromJson(json.toUtf8()).object();
    for (const QJsonValue &cv : doc.value(QLatin1String("components")).toArray()) {
        const QJsonObject c = cv.toObject();
        const QString nombre = c.value(QLatin1String("name")).toString();
        TDataSet &ds = findDataSet(this, nombre);
        const QJsonObject eventos = c.value(QLatin1String("events")).toObject();
        for (auto it = eventos.begin(); it != eventos.end(); ++it) {
            TDataSetNotifyEvent *evento = eventoDataSet(ds, it.key());
            if (!evento)
                definicionInvalida(nombre,
                                   QStringLiteral("evento '%1' desconocido").arg(it.key()));
            const QString manejador = it.value().toString();
            // value() on a missing name would give an empty function and leave the event silently
            // unhandled; this test turns a misspelt name into an exception while loading.
            if (!m_manejadoresDataSet.contains(manejador))
                manejadorDesconocido(nombre, manejador);
            *evento = m_manejadoresDataSet.value(manejador);
        }
        for (const QJsonValue &fv : c.value(QLatin1String("fields")).toArray()) {
            const QJsonObject f = fv.toObject();
            const QString manejador = f.value(QLatin1String("onGetText")).toString();
            if (manejador.isEmpty())
                continue;
            if (!m_manejadoresTexto.contains(manejador))
                manejadorDesconocido(nombre, manejador);
            ds.FieldByName(f.value(QLatin1String("name")).toString()).OnGetText =
                m_manejadoresTexto.value(manejador);
        }
    }
    // Sources come after the components, so they can watch datasets of this same file.
    for (const QJsonValue &sv : doc.value(QLatin1String("dataSources")).toArray()) {
        const QJsonObject s = sv.toObject();
        const QString nombre = s.value(QLatin1String("name")).toString();
        // m_fuentes spans all the definition files, so a name repeated in a later file is refused
        // too. Inserting it twice would lose the pointer to the first source, which the destructor
        // has to delete.
        if (nombre.isEmpty() || m_fuentes.contains(nombre))
            definicionInvalida(nombre, QStringLiteral("fuente de datos sin nombre o repetida"));
        auto *fuente = new TDataSource(
            &findDataSet(this, s.value(QLatin1String("dataSet")).toString()));
        m_fuentes.insert(nombre, fuente);
        const QString manejador = s.value(QLatin1String("onDataChange")).toString();
        if (manejador.isEmpty())
            continue;
        if (!m_manejadoresDatos.contains(manejador))
            manejadorDesconocido(nombre, manejador);
        fuente->OnDataChange = m_manejadoresDatos.value(manejador);
    }
}
