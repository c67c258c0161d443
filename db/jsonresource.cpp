/*
 * Loads the whole resource, parses it and hands back its top-level object, leaving root untouched
 * on either failure.
 */
#include "jsonresource.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace vxdb {

bool readJsonResource(const QString &path, const QString &missing, const QString &invalid,
                      QJsonObject &root, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = missing;
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Text that parses but holds an array at the top is refused here too.
    if (!doc.isObject()) {
        if (error)
            *error = invalid + parseError.errorString();
        return false;
    }
    root = doc.object();
    return true;
}

} // namespace vxdb
