#include "variant.h"

#include "exceptions.h"
#include "formatsettings.h"
#include "formatting.h"

#include <cmath>
#include <limits>

namespace {

// Since this never returns, the Null cases below can call it without a break or return and still
// not run into the next case.
[[noreturn]] void castError(const Variant &from, const QString &to)
{
    // The value is quoted only when there is one. An empty or null source leaves the parentheses
    // blank, as its type name already says everything.
    throw EVariantTypeCastError(
        QStringLiteral("No se puede convertir un valor de tipo %1 (%2) a %3")
            .arg(varTypeName(from.type()), from.isEmptyOrNull() ? QString() : from.debugText(), to));
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 gives "0.3".
QString floatText(double v)
{
    QString text = QString::number(v, 'g', 15);
    // Qt writes a lower-case exponent with a plus sign. With a comma as separator, 1.5e20 goes
    // from "1.5e+20" to "1.5E20" here and to "1,5E20" below; a negative exponent keeps its minus.
    if (text.contains(QLatin1Char('e'))) {
        text.replace(QLatin1String("e+"), QLatin1String("E"));
        text.replace(QLatin1String("e-"), QLatin1String("E-"));
    }
    const QChar sep = FormatSettings().DecimalSeparator;
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    return text;
}

} // namespace

// The switch has no default, so a compiler can warn when a new kind lacks a name. A value outside
// the enumeration gives a null string.
QString varTypeName(VarType type)
{
    switch (type) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Smallint: return QStringLiteral("Smallint");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::OleStr: return QStringLiteral("OleStr");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::ShortInt: return QStringLiteral("ShortInt");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::Word: return QStringLiteral("Word");
    case VarType::LongWord: return QStringLiteral("LongWord");
    case VarType::Int64: return QStringLiteral("Int64");
    case VarType::UInt64: return QStringLiteral("UInt64");
    case VarType::String: return QStringLiteral("String");
    case VarType::UString: return QStringLiteral("UString");
    }
    return QString();
}

// Reports failure through the return value and writes result only on success, so a caller's
// variable keeps its old value when the text is refused. Blanks around the number are dropped, but
// blanks inside it are refused.
bool tryTextToDouble(const QString &text, double &result)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Only the settings' decimal separator reads as one: with "," a "1.5" is not a number.
    const QChar sep = FormatSettings().DecimalSeparator;
    if (sep != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(sep, QLatin1Char('.'));
    }
    // Only digits, one point, sign and exponent: no hexadecimal, infinities or NaN.
    for (QChar c : t) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')
              || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    result = v;
    return true;
}

Variant Variant::Null()
{
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

Variant Variant::fromCurrency(double value)
{
    Variant v(std::round(value * 10000.0) / 10000.0);
    v.m_type = VarType::Currency;
    return v;
}

// Built as a floating value and then retagged, which is valid because Date and Double share
// m_double. Retagging to a kind that uses another union member would misread the stored bits.
Variant Variant::fromDate(TDateTime value)
{
    Variant v(value);
    v.m_type = VarType::Date;
    return v;
}

// Only the tag differs from a Unicode text: the characters are kept as given, with no conversion
// to a single-byte encoding.
Variant Variant::fromAnsi(const QString &text)
{
    Variant v(text);
    v.m_type = VarType::String;
    return v;
}

bool Variant::isOrdinal() const
{
    switch (m_type) {
    case VarType::Smallint: case VarType::Integer: case VarType::ShortInt: case VarType::Byte:
    case VarType::Word: case VarType::LongWord: case VarType::Int64: case VarType::UInt64:
    case VarType::Boolean:
        return true;
    default:
        return false;
    }
}

bool Variant::isFloat() const
{
    return m_type == VarType::Single || m_type == VarType::Double || m_type == VarType::Currency;
}

bool Variant::isNumeric() const { return isOrdinal() || isFloat(); }

// Null and unreadable texts raise; every other kind has a numeric form. The default branch serves
// the integer kinds kept in m_int, which include the unsigned ones up to 32 bits.
double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty: return 0;
    case VarType::Null: castError(*this, QStringLiteral("Double"));
    // True is stored as 1 but counts as -1 in arithmetic, as in the platform's variants. toInt64
    // applies the same rule, and equality inherits it from here.
    case VarType::Boolean: return (m_int != 0) ? -1 : 0;
    case VarType::UInt64: return double(m_uint);
    case VarType::Single: case VarType::Double: case VarType::Currency: case VarType::Date:
        return m_double;
    case VarType::OleStr: case VarType::String: case VarType::UString: {
        double v = 0;
        if (!tryTextToDouble(text(), v))
            throw EVariantTypeCastError(
                QStringLiteral("El texto '%1' no es un número válido").arg(text()));
        return v;
    }
    default:
        return double(m_int);
    }
}

int64_t Variant::toInt64() const
{
    switch (m_type) {
    case VarType::Empty: return 0;
    case VarType::Null: castError(*this, QStringLiteral("Int64"));
    case VarType::Boolean: return (m_int != 0) ? -1 : 0;
    case VarType::UInt64: return int64_t(m_uint);
    case VarType::Single: case VarType::Double: case VarType::Currency: case VarType::Date:
    case VarType::OleStr: case VarType::String: case VarType::UString: {
        const double d = toDouble();
        // The platform rounds floats to the nearest integer, halves to even.
        const double r = std::nearbyint(d);
        // The upper bound is exclusive because 2^63 is itself a double but does not fit in
        // int64_t. Writing the test as a negated range also catches NaN, for which both
        // comparisons are false; casting such values would be undefined.
        if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
            castError(*this, QStringLiteral("Int64"));
        return int64_t(r);
    }
    default:
        return m_int;
    }
}

// Narrows the result of toInt64, so rounding and the Null error happen there. A LongWord of
// 4294967295 exceeds the signed range and comes back as -1; an Int64 with that same value raises.
int32_t Variant::toInt() const
{
    const int64_t v = toInt64();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        // Unsigned 32-bit values keep their bits, as the platform's conversion does.
        if (m_type == VarType::LongWord)
            return int32_t(uint32_t(v));
        throw EVariantTypeCastError(
            QStringLiteral("El valor %1 no cabe en un entero de 32 bits").arg(v));
    }
    return int32_t(v);
}

TDateTime Variant::toDateTime() const
{
    if (isText()) {
        // Texts read as dates in the short date order, as StrToDate reads them.
        TDateTime result = 0;
        if (TryStrToDate(text(), result))
            return result;
        throw EVariantTypeCastError(
            QStringLiteral("El texto '%1' no es una fecha válida").arg(text().trimmed()));
    }
    return toDouble();
}

// The words true and false are tried before numbers, in any letter case. Other texts must read as
// a number: "0" is false, "-1" is true, and "abc" or an empty text raises.
bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Empty: return false;
    case VarType::Null: castError(*this, QStringLiteral("Boolean"));
    case VarType::Boolean: return (m_int != 0);
    case VarType::OleStr: case VarType::String: case VarType::UString: {
        const QString t = text().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return toDouble() != 0;
    }
    default:
        return toDouble() != 0;
    }
}

QString Variant::toString() const
{
    switch (m_type) {
    case VarType::Empty: return QString();
    case VarType::Null: castError(*this, QStringLiteral("String"));
    case VarType::Boolean: return (m_int != 0) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::UInt64: return QString::number(m_uint);
    case VarType::Single: case VarType::Double: case VarType::Currency:
        return floatText(m_double);
    case VarType::Date: {
        const double v = m_double;
        const QDateTime dt = toQDateTime(v);
        const QString sep = FormatSettings().DateSeparator;
        // The separator goes inside quotes in the pattern so that Qt copies it literally instead
        // of reading it as a format letter. With "/" the pattern becomes dd'/'MM'/'yyyy; the
        // day-month-year order is fixed.
        QString text = dt.date().toString(QStringLiteral("dd'%1'MM'%1'yyyy").arg(sep));
        // A date at midnight shows no time, so a pure date and a date-time of 00:00:00 give the
        // same text.
        if (TimeOf(v) != 0)
            text += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return text;
    }
    case VarType::OleStr: case VarType::String: case VarType::UString:
        return text();
    default:
        return QString::number(m_int);
    }
}

bool Variant::operator==(const Variant &other) const
{
    if (isEmpty() || other.isEmpty())
        return isEmpty() && other.isEmpty();
    if (isNull() || other.isNull())
        return isNull() && other.isNull();
    if (isText() && other.isText())
        return text() == other.text();
    // Exactly one side is a text here. With a comma as separator, "1,50" equals 1.5, while "abc"
    // equals no number and raises nothing.
    if (isText() || other.isText()) {
        const Variant &text = isText() ? *this : other;
        const Variant &num = isText() ? other : *this;
        double v = 0;
        if (!tryTextToDouble(text.text(), v))
            return false;
        return v == num.toDouble();
    }
    // Signed and smaller unsigned integers compare exactly as 64-bit values. Booleans are left out
    // because they are stored as 1 but count as -1: True equals -1 and differs from 1. UInt64 is
    // left out because its value lives in m_uint.
    if (isOrdinal() && other.isOrdinal() && m_type != VarType::UInt64 && other.m_type != VarType::UInt64
        && m_type != VarType::Boolean && other.m_type != VarType::Boolean)
        return m_int == other.m_int;
    return toDouble() == other.toDouble();
}

// Null becomes a valid QVariant of string type with no value, which fromQVariant can tell from the
// invalid one used for Empty. The exact kind is not kept: a Smallint returns as Integer and a
// Currency as Double.
QVariant Variant::toQVariant() const
{
    switch (m_type) {
    case VarType::Empty: return QVariant();
    case VarType::Null: return QVariant(QMetaType(QMetaType::QString));
    case VarType::Boolean: return QVariant((m_int != 0));
    case VarType::UInt64: return QVariant(qulonglong(m_uint));
    case VarType::Single: case VarType::Double: case VarType::Currency:
        return QVariant(m_double);
    case VarType::Date: return QVariant(toQDateTime(m_double));
    case VarType::OleStr: case VarType::String: case VarType::UString:
        return QVariant(text());
    case VarType::Smallint: case VarType::Integer: case VarType::ShortInt: case VarType::Byte:
    case VarType::Word: case VarType::LongWord:
        return QVariant(int(m_int));
    case VarType::Int64:
        return QVariant(qlonglong(m_int));
    }
    return QVariant();
}

Variant Variant::fromQVariant(const QVariant &value)
{
    // This test has to come first, because an invalid QVariant also answers true to isNull and
    // would otherwise turn Empty into Null.
    if (!value.isValid())
        return Variant();
    if (value.isNull())
        return Variant::Null();
    // The casts pick the constructor, and so the kind: the same number becomes a Smallint through
    // int16_t and an Integer through int32_t. Types without a case of their own fall back to their
    // text.
    switch (value.typeId()) {
    case QMetaType::Bool: return Variant(value.toBool());
    case QMetaType::Short: return Variant(int16_t(value.toInt()));
    case QMetaType::UShort: return Variant(uint16_t(value.toUInt()));
    case QMetaType::Char: case QMetaType::SChar: return Variant(int8_t(value.toInt()));
    case QMetaType::UChar: return Variant(uint8_t(value.toUInt()));
    case QMetaType::Int: return Variant(int32_t(value.toInt()));
    case QMetaType::UInt: return Variant(uint32_t(value.toUInt()));
    case QMetaType::Long: case QMetaType::LongLong: return Variant(int64_t(value.toLongLong()));
    case QMetaType::ULong: case QMetaType::ULongLong: return Variant(uint64_t(value.toULongLong()));
    case QMetaType::Float: return Variant(value.toFloat());
    case QMetaType::Double: return Variant(value.toDouble());
    case QMetaType::QDate: return Variant::fromDate(fromQDate(value.toDate()));
    case QMetaType::QDateTime: return Variant::fromDate(fromQDateTime(value.toDateTime()));
    case QMetaType::QByteArray: return Variant::fromAnsi(QString::fromLatin1(value.toByteArray()));
    default: return Variant(value.toString());
    }
}

// Null must be caught before toString, which raises for it. castError relies on this method while
// building its own message.
QString Variant::debugText() const
{
    if (isEmptyOrNull())
        return varTypeName(m_type);
    return varTypeName(m_type) + QLatin1Char(':') + toString();
}
