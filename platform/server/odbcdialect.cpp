#include "odbcdialect.h"

QVariant TOdbcDialect::parameterValue(const QVariant &value, QMetaType::Type declaredType) const
{
    if (value.isValid() && !value.isNull() && value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    if (value.isValid() && value.typeId() == QMetaType::QDateTime)
        return value;
    return TSqlDialect::parameterValue(value, declaredType);
}

QString TOdbcDialect::currentTimestampSql() const
{
    // The ODBC escape that every driver maps to its own function.
    return QStringLiteral("SELECT {fn NOW()}");
}
