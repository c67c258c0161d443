/*
 * Builds the library's data module from one JSON definition held in the program's Qt resources.
 * The constructor reads the text once and passes it first to the shared loader of data set
 * definitions, then to crearConsultas, which adds one SQuery for each entry of "queries". Both
 * steps receive the module as owner, and the member pointers and consulta then look the objects up
 * in it by name, so the lookups must come after the step that creates them.
 */
#include "UGnLibre.h"

#include "clientdataset.h"
#include "definitionloader.h"
#include "exceptions.h"
#include "sclientdataset.h"
#include "sdatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The constructor does not set this pointer, so the code that creates the module has to; the
// destructor clears it.
TDtmGnLibre *DtmGnLibre = nullptr;

std::array<TDateTime, 5> gArCronometros = {0, 0, 0, 0, 0};

namespace {

QString definicionGuardada()
{
    QFile archivo(QStringLiteral(":/gnlibre/UGnLibre.json"));
    if (!archivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("No se encuentra la definición del módulo de datos "
                                       "DtmGnLibre"));
    return QString::fromUtf8(archivo.readAll());
}

// The library's own queries on its direct connection, with their stored statements.
void crearConsultas(const QString &json, QObject *owner)
{
    const QJsonArray consultas =
        QJsonDocument::fromJson(json.toUtf8()).object().value(QLatin1String("queries")).toArray();
    // Qt reads a missing or malformed "queries" list as an empty array, so in that case no query
    // is created and nothing is raised here.
    for (const QJsonValue &valor : consultas) {
        const QJsonObject c = valor.toObject();
        auto *qry = new SQuery(owner);
        qry->setName(c.value(QLatin1String("name")).toString());
        QStringList lineas;
        for (const QJsonValue &l : c.value(QLatin1String("sql")).toArray())
            lineas << l.toString();
        qry->setSQL(lineas);
        for (const QJsonValue &p : c.value(QLatin1String("params")).toArray()) {
            const QJsonObject param = p.toObject();
            const QString nombre = param.value(QLatin1String("name")).toString();
            // The statement has to be set before this lookup, which only gives a type to
            // parameters the query already has; a definition for another name is skipped.
            if (TParam *existente = qry->Params().FindParam(nombre))
                existente->setDataType(
                    fieldTypeFromName(param.value(QLatin1String("type")).toString()));
        }
        // Declared fields fix the column types a query without rows could not tell.
        for (const QJsonValue &f : c.value(QLatin1String("fields")).toArray()) {
            const QJsonObject campo = f.toObject();
            TField &field = qry->addField(
                campo.value(QLatin1String("name")).toString(),
                fieldTypeFromName(campo.value(QLatin1String("type")).toString()),
                campo.value(QLatin1String("size")).toInt());
            field.setRequired(campo.value(QLatin1String("required")).toBool());
        }
    }
}

} // namespace

TDtmGnLibre::TDtmGnLibre(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DtmGnLibre"));
    const QString json = definicionGuardada();
    // The error lists are created in memory at the first InicLog, from these definitions.
    loadDataSetDefinitions(json, this, nullptr);
    CdsRptErrores = &findDataSetAs<TClientDataSet>(this, QStringLiteral("CdsRptErrores"));
    CdsRptErrorAux = &findDataSetAs<TClientDataSet>(this, QStringLiteral("CdsRptErrorAux"));
    crearConsultas(json, this);
    QryGnDloge = &findDataSetAs<SClientDataSet>(this, QStringLiteral("QryGnDloge"));
    QryPais = &findDataSetAs<SClientDataSet>(this, QStringLiteral("QryPais"));
    QryDpto = &findDataSetAs<SClientDataSet>(this, QStringLiteral("QryDpto"));
    QryMpio = &findDataSetAs<SClientDataSet>(this, QStringLiteral("QryMpio"));
    QryLoca = &findDataSetAs<SClientDataSet>(this, QStringLiteral("QryLoca"));
}

TDtmGnLibre::~TDtmGnLibre()
{
    // The global may point to another instance, and destroying this one must not clear it.
    if (DtmGnLibre == this)
        DtmGnLibre = nullptr;
}

SQuery &TDtmGnLibre::consulta(const QString &pStNombre)
{
    return findDataSetAs<SQuery>(this, pStNombre);
}
