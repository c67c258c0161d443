#pragma once

#include "sqldialect.h"

// ODBC: the data source is the host's own kind of database, so statements go as sent and the
// driver binds dates itself.
class TOdbcDialect : public TSqlDialect
{
public:
    QString name() const override { return QStringLiteral("ODBC"); }
    QVariant parameterValue(const QVariant &value,
                            QMetaType::Type declaredType = QMetaType::UnknownType) const override;
    QString currentTimestampSql() const override;
};
