#pragma once

#include <QJsonObject>
#include <QString>

namespace vxdb {

// Reads a JSON object compiled in as a resource. On failure writes `missing` (the resource
// cannot be opened) or `invalid` followed by the parser's message into *error.
bool readJsonResource(const QString &path, const QString &missing, const QString &invalid,
                      QJsonObject &root, QString *error);

} // namespace vxdb
