/*
 * Gives typed access to one column of a dataset. A TField holds no value itself: reads go through
 * Value() to the dataset's current record, and writes pass through coerce() before the dataset
 * stores them. The As... readers convert that value and substitute an empty or zero result for
 * null, while textFor() builds the text for AsString, DisplayText and Text. Date texts are tried
 * in ISO form first, by a fast digit reader with Qt's parser behind it.
 */
#include "field.h"

#include "dataset.h"
#include "datetext.h"
#include "exceptions.h"
#include "formatting.h"

#include <QDateTime>
#include <cmath>

namespace {

// Dates reach the datasets as QDateTime or, from stores that keep them as text, in ISO form.
bool isoTextToDate(const QString &text, TDateTime &result)
{
    const QStringView view = QStringView(text).trimmed();
    const QDate day = datetext::readDate(view);
    if (day.isValid()) {
        // The time counts only when all of "HH:mm:ss" is there.
        QTime time(0, 0);
        // "2024-03-05 14:30" has 16 characters and so gives midnight. An impossible time such as
        // 25:00:00 also leaves midnight and does not reject the date.
        if (view.size() >= 19 && (view[10] == u' ' || view[10] == u'T')) {
            const QTime read = datetext::readTime(view.mid(11, 8));
            if (read.isValid())
                time = read;
        }
        // UTC spares the time-zone lookup that a local QDateTime would cost for each value.
        result = fromQDateTime(QDateTime(day, time, Qt::UTC));
        return true;
    }
    // Reached when readDate refused the first ten characters. The cut at 19 drops a fraction of a
    // second, which the format has no place for.
    const QString t = text.trimmed();
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return false;
    QDateTime dt = QDateTime::fromString(t.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
                                         QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return false;
        dt = QDateTime(d, QTime(0, 0));
    }
    result = fromQDateTime(dt);
    return true;
}

} // namespace

TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size,
               TFieldKind kind)
    : m_dataSet(dataSet), m_fieldName(fieldName), m_dataType(dataType), m_size(size), m_kind(kind)
{
    // The initial value follows the type; setFixedChar can still override it.
    m_fixedChar = dataType == ftFixedChar || dataType == ftFixedWideChar;
}

// Compares addresses, not names, and scans the fields each time. The result is the position among
// the fields, which is not the same thing as slot().
int TField::Index() const
{
    for (int i = 0; i < m_dataSet->FieldCount(); ++i)
        if (&m_dataSet->Fields(i) == this)
            return i;
    return -1;
}

Variant TField::Value() const { return m_dataSet->currentValue(*this); }

// coerce() runs first, so a value that does not convert raises before the dataset is touched.
void TField::setValue(const Variant &value) { m_dataSet->setCurrentValue(*this, coerce(value)); }

Variant TField::valueOfRecord(int recordIndex) const
{
    // A calculated field's slot points into the calc buffer, not the record. Using it on a stored
    // record would read another field's place.
    if (Calculated())
        return Variant::Null();
    return m_dataSet->storedValue(recordIndex, m_slot);
}

Variant TField::coerce(const Variant &value) const
{
    // Null is settled before the type switch, so clearing a number or a date stores null and not
    // zero.
    if (value.isEmptyOrNull())
        return Variant::Null();
    switch (m_dataType) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftMemo:
    case ftWideMemo: case ftFmtMemo:
        if (value.isText())
            return value;
        return Variant(value.toString());
    case ftSmallint:
        return Variant(int16_t(value.toInt()));
    case ftShortint:
        return Variant(int8_t(value.toInt()));
    case ftByte:
        return Variant(uint8_t(value.toInt()));
    case ftWord:
        return Variant(uint16_t(value.toInt()));
    case ftInteger: case ftAutoInc:
        return Variant(int32_t(value.toInt()));
    // Goes through 64 bits because the upper half of the range, such as 3000000000, does not fit a
    // signed 32-bit integer.
    case ftLongWord:
        return Variant(uint32_t(value.toInt64()));
    case ftLargeint:
        return Variant(int64_t(value.toInt64()));
    case ftFloat: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle:
        return Variant(value.toDouble());
    case ftCurrency:
        return Variant::fromCurrency(value.toDouble());
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: {
        if (value.isText()) {
            TDateTime d = 0;
            // The ISO form is tried before the form TryStrToDate reads. For "2024-03-05 14:30:00"
            // an ftDate field keeps the day alone, while ftDateTime keeps 14:30 too.
            if (isoTextToDate(value.toString(), d) || TryStrToDate(value.toString(), d))
                return Variant::fromDate(m_dataType == ftDate ? DateOf(d) : d);
            throw EConvertError(QStringLiteral("'%1' no es una fecha válida para el campo %2")
                                    .arg(value.toString(), m_fieldName));
        }
        const TDateTime d = value.toDateTime();
        return Variant::fromDate(m_dataType == ftDate ? DateOf(d) : d);
    }
    case ftBoolean:
        return Variant(value.toBool());
    // Blob, byte and unknown types pass through unchanged.
    default:
        return value;
    }
}

QString TField::textFor(const Variant &v, bool display) const
{
    if (v.isEmptyOrNull())
        return QString();
    // The format applies to dates and numbers. Text and other values fall through to their own
    // text even when a format is set.
    if (display && !m_displayFormat.isEmpty()) {
        if (v.isDate())
            return FormatDateTime(m_displayFormat, v.toDateTime());
        if (v.isNumeric())
            return FormatFloat(m_displayFormat, v.toDouble());
    }
    if (v.isDate())
        return DateTimeToStr(v.toDateTime());
    if (v.isFloat())
        return FloatToStr(v.toDouble());
    return v.toString();
}

QString TField::AsString() const { return textFor(Value(), false); }

int32_t TField::AsInteger() const
{
    const Variant v = Value();
    return v.isEmptyOrNull() ? 0 : v.toInt();
}

int64_t TField::AsLargeInt() const
{
    const Variant v = Value();
    return v.isEmptyOrNull() ? 0 : v.toInt64();
}

double TField::AsFloat() const
{
    const Variant v = Value();
    return v.isEmptyOrNull() ? 0 : v.toDouble();
}

TDateTime TField::AsDateTime() const
{
    const Variant v = Value();
    return v.isEmptyOrNull() ? 0 : v.toDateTime();
}

bool TField::AsBoolean() const
{
    const Variant v = Value();
    return v.isEmptyOrNull() ? false : v.toBool();
}

QByteArray TField::AsBytes() const
{
    const Variant v = Value();
    // Latin-1 maps U+0000 to U+00FF one to one onto bytes, so contents held as one character per
    // byte come back exactly.
    return v.isEmptyOrNull() ? QByteArray() : v.toString().toLatin1();
}

QString TField::DisplayText() const
{
    // An assigned handler replaces the default text entirely: it starts from an empty string, and
    // leaving that untouched shows nothing. The const_cast is there because the event takes a
    // non-const field.
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField &>(*this), text, true);
        return text;
    }
    return textFor(Value(), true);
}

QString TField::Text() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField &>(*this), text, false);
        return text;
    }
    // The editing text ignores the display format, so a number shown as "$ 1,250.00" is edited as
    // plain 1250.
    return AsString();
}
