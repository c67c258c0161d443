/*
 * Loads the master data into one JSON object and finds concept codes by searching its groups.
 */
#include "catalog.h"

#include "jsonresource.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace vxdb {

bool Catalog::load(QString *error)
{
    return readJsonResource(QStringLiteral(":/vxdb/data/catalog.json"),
                            QStringLiteral("No se encontró el catálogo de datos maestros."),
                            QStringLiteral("El catálogo de datos maestros no es válido: "),
                            m_root, error);
}

int Catalog::code(const QString &name) const
{
    // The groups are tried in this order, so a name present in two takes its code from the earlier
    // one; 0 means none has it.
    for (const char *group : {"parco", "padef", "extraConcepts"}) {
        const QJsonObject codes = m_root.value(QLatin1String(group)).toObject();
        if (codes.contains(name))
            return codes.value(name).toInt();
    }
    return 0;
}

} // namespace vxdb
