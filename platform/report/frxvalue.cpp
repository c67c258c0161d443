/*
 * Turns a variant into report text according to its stored type. The null test has to come first,
 * because a null number or date would otherwise be formatted as if it held a value.
 */
#include "frxvalue.h"

#include "datetime.h"
#include "formatting.h"

#include <QDateTime>

bool frxIsNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

QString frxValueText(const QVariant &value)
{
    if (frxIsNull(value))
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    case QMetaType::QDateTime:
        return DateTimeToStr(fromQDateTime(value.toDateTime()));
    case QMetaType::QDate:
        return DateToStr(fromQDate(value.toDate()));
    case QMetaType::QTime:
        // 30 December 1899 is day zero of Delphi's date count, where 06:00 is 0.25.
        return TimeToStr(fromQDateTime(QDateTime(QDate(1899, 12, 30), value.toTime())));
    default:
        return value.toString();
    }
}
