/*
 * Maps a Qt driver name to the module's dialect and gives dates their stored text form.
 */
#include "dbdialect.h"

#include <QDateTime>

namespace vxdb {

DbDialect dialectOf(const QSqlDatabase &db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return DbDialect::SQLite;
    if (driver == QLatin1String("QPSQL"))
        return DbDialect::PostgreSQL;
    return DbDialect::Unsupported;
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString dateTimeText(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant dateValue(const QDate &date)
{
    // Without this check an invalid date would become the text " 00:00:00", since toString returns
    // an empty string for it.
    if (!date.isValid())
        return QVariant();
    return dateText(date);
}

} // namespace vxdb
