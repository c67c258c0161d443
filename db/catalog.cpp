#include "catalog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace vxdb {

bool Catalog::load(QString *error)
{
    QFile file(QStringLiteral(":/vxdb/data/catalog.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("No se encontró el catálogo de datos maestros.");
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("El catálogo de datos maestros no es válido: %1")
                         .arg(parseError.errorString());
        return false;
    }
    m_root = doc.object();
    return true;
}

int Catalog::code(const QString &name) const
{
    for (const char *group : {"parco", "padef", "extraConcepts"}) {
        const QJsonObject codes = m_root.value(QLatin1String(group)).toObject();
        if (codes.contains(name))
            return codes.value(name).toInt();
    }
    return 0;
}

} // namespace vxdb
