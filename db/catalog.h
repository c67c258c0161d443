#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace vxdb {

// The company-independent master data of a generated database (concepts, positions,
// entities, names...), read from the catalog data file compiled into the library.
class Catalog
{
public:
    // Reads the compiled-in catalog; false with a Spanish reason when it is unreadable.
    bool load(QString *error);

    // A concept code by its parameter name: "COD_SUEL", "COD_BOXI", "variable"...
    int code(const QString &name) const;
    QJsonArray list(const QString &name) const { return m_root.value(name).toArray(); }
    double number(const QString &name) const { return m_root.value(name).toDouble(); }
    QString text(const QString &name) const { return m_root.value(name).toString(); }

private:
    QJsonObject m_root;
};

} // namespace vxdb
