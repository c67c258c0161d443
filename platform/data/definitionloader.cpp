/*
 * Turns a JSON text into live datasets. The loader walks the components in order, creates the
 * dataset class each one asks for, sets its query properties when it is an SClientDataSet, then
 * declares fields and filter the same way for both classes. An absent JSON key mostly reads as an
 * empty or zero value, so optional settings need no checks, and the few whose default differs are
 * tested with contains(). Errors leave as exceptions, and findDataSet later finds the results
 * among the owner's children.
 */
#include "definitionloader.h"

#include "clientdataset.h"
#include "exceptions.h"
#include "sclientdataset.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

[[noreturn]] void bad(const QString &component, const QString &what)
{
    throw Exception(QStringLiteral("Definición no válida de %1: %2").arg(component, what));
}

// Fields are added in array order. An empty name or an unknown type name stops the load here,
// before addField sees it.
void declareFields(TDataSet &ds, const QJsonArray &fields)
{
    for (const QJsonValue &v : fields) {
        const QJsonObject f = v.toObject();
        const QString name = f.value(QLatin1String("name")).toString();
        const TFieldType type = fieldTypeFromName(f.value(QLatin1String("type")).toString());
        if (name.isEmpty() || type == ftUnknown)
            bad(ds.Name(), QStringLiteral("campo '%1' de tipo '%2'")
                               .arg(name, f.value(QLatin1String("type")).toString()));
        const bool calculated = f.value(QLatin1String("calculated")).toBool();
        TField &field = ds.addField(name, type, f.value(QLatin1String("size")).toInt(),
                                    calculated ? fkCalculated : fkData);
        field.setDisplayLabel(f.value(QLatin1String("label")).toString());
        field.setRequired(f.value(QLatin1String("required")).toBool());
        // A key field keeps the two default flags and gains pfInKey. setProviderFlags replaces the
        // whole mask, so all three must be given.
        if (f.value(QLatin1String("key")).toBool())
            field.setProviderFlags(pfInUpdate | pfInWhere | pfInKey);
        // TField's constructor already derives this flag from the type, true for ftFixedChar for
        // instance. Setting it without the key present would reset that to false.
        if (f.contains(QLatin1String("fixed")))
            field.setFixedChar(f.value(QLatin1String("fixed")).toBool());
        field.setDisplayFormat(f.value(QLatin1String("displayFormat")).toString());
        // Fields start visible, and an absent key would read as false and hide them, hence the
        // test.
        if (f.contains(QLatin1String("visible")))
            field.setVisible(f.value(QLatin1String("visible")).toBool());
    }
}

QStringList lines(const QJsonArray &a)
{
    QStringList out;
    for (const QJsonValue &v : a)
        out << v.toString();
    return out;
}

} // namespace

void loadDataSetDefinitions(const QString &json, QObject *owner, TCustomRemoteServer *server)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    // The offset counts bytes of the UTF-8 text, so it runs ahead of the character position after
    // any accented letter.
    if (err.error != QJsonParseError::NoError)
        throw Exception(QStringLiteral("Definición de componentes no válida: %1 (posición %2)")
                            .arg(err.errorString()).arg(err.offset));
    const QJsonArray components = doc.object().value(QLatin1String("components")).toArray();
    // Datasets are built one by one, so those before a bad component already belong to the owner
    // when the exception leaves.
    for (const QJsonValue &cv : components) {
        const QJsonObject c = cv.toObject();
        const QString name = c.value(QLatin1String("name")).toString();
        const QString cls = c.value(QLatin1String("class")).toString();
        if (name.isEmpty())
            bad(QStringLiteral("(sin nombre)"), QStringLiteral("falta el nombre"));
        TDataSet *ds = nullptr;
        if (cls == QLatin1String("SClientDataSet")) {
            auto *cds = new SClientDataSet(owner);
            cds->setName(name);
            cds->setRemoteServer(server);
            cds->setProviderName(c.value(QLatin1String("provider")).toString());
            cds->setSQL(lines(c.value(QLatin1String("sql")).toArray()));
            cds->setOrderBy(c.value(QLatin1String("orderBy")).toString());
            // Declared parameters replace what the text gave: their order is the definition's.
            const QJsonArray params = c.value(QLatin1String("params")).toArray();
            // With no declared parameters, those that came from the SQL text stay. This must run
            // after setSQL for the replacement to hold.
            if (!params.isEmpty()) {
                cds->Params().Clear();
                for (const QJsonValue &pv : params) {
                    const QJsonObject p = pv.toObject();
                    // A parameter without a kind counts as input.
                    const QString kind = p.value(QLatin1String("kind")).toString(QStringLiteral("input"));
                    cds->Params().CreateParam(fieldTypeFromName(p.value(QLatin1String("type")).toString()),
                                              p.value(QLatin1String("name")).toString(),
                                              paramTypeFromName(kind));
                }
            }
            ds = cds;
        } else if (cls == QLatin1String("TClientDataSet")) {
            auto *cds = new TClientDataSet(owner);
            cds->setName(name);
            ds = cds;
        } else {
            // bad() does not return, so ds is set whenever the lines below run.
            bad(name, QStringLiteral("clase '%1' desconocida").arg(cls));
        }
        // Fields come before the filter that names them, and the filter text is in place before
        // filtering is switched on.
        declareFields(*ds, c.value(QLatin1String("fields")).toArray());
        ds->setFilter(c.value(QLatin1String("filter")).toString());
        ds->setFiltered(c.value(QLatin1String("filtered")).toBool(false));
    }
}

void loadDataSetDefinitionsFromFile(const QString &path, QObject *owner, TCustomRemoteServer *server)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("No se puede leer la definición %1").arg(path));
    loadDataSetDefinitions(QString::fromUtf8(f.readAll()), owner, server);
}

// Looks at direct children, not deeper ones, and skips those that are not datasets. Case is
// ignored, and the first match wins.
TDataSet &findDataSet(QObject *owner, const QString &name)
{
    for (QObject *child : owner->children())
        if (auto *ds = dynamic_cast<TDataSet *>(child))
            if (ds->Name().compare(name, Qt::CaseInsensitive) == 0)
                return *ds;
    throw EDatabaseError(QStringLiteral("No existe el conjunto de datos %1").arg(name));
}
