/*
 * Keeps a dataset's rows in memory and exchanges them as an XML data packet. Loading reads the
 * whole packet into local column definitions and rows, checks them, and only then closes the
 * dataset, hands the rows over through m_pending and opens it again. InternalOpen consumes those
 * rows once; an opening with none waiting starts empty, which is also how EmptyDataSet clears the
 * data. The file-local helpers come in pairs, one writing a type or value and the other reading it
 * back, so a change to one side needs the same change to the other.
 */
#include "clientdataset.h"

#include "exceptions.h"
#include "names.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <cstdint>

TClientDataSet::TClientDataSet(QObject *owner) : TDataSet(owner) {}

void TClientDataSet::InternalOpen()
{
    // Loaded rows are handed over a single time. Clearing the flag makes the next opening start
    // with no rows instead of bringing back the old packet, and clear() gives the moved-from
    // vector a known state.
    if (m_hasPending) {
        setRecords(std::move(m_pending));
        m_pending.clear();
        m_hasPending = false;
    } else {
        setRecords({});
    }
}

// Columns must come from persistent fields or from FieldDefs. The dataset is closed before that
// check, so it stays closed when the error is raised.
void TClientDataSet::CreateDataSet()
{
    Close();
    if (!hasPersistentFields() && FieldDefs().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no hay definiciones de campos").arg(Name()));
    Open();
}

// Closing and reopening keeps the structure and drops the rows, because InternalOpen finds nothing
// pending. A closed dataset is left closed.
void TClientDataSet::EmptyDataSet()
{
    if (!Active())
        return;
    Close();
    Open();
}

namespace {

// Specific types are tested before their families: ftSmallint and ftLargeint before the general
// integer test, and ftDate before the general date test. Otherwise they would be written with the
// wider family's name.
QString typeAttr(TFieldType t)
{
    if (isTextType(t)) return t == ftMemo || t == ftWideMemo ? QStringLiteral("bin.hex") : QStringLiteral("string");
    if (t == ftSmallint) return QStringLiteral("i2");
    if (t == ftLargeint) return QStringLiteral("i8");
    if (isIntegerType(t)) return QStringLiteral("i4");
    if (t == ftCurrency) return QStringLiteral("r8");
    if (isFloatType(t)) return QStringLiteral("r8");
    if (t == ftDate) return QStringLiteral("date");
    if (isDateType(t)) return QStringLiteral("dateTime");
    if (t == ftBoolean) return QStringLiteral("boolean");
    return QStringLiteral("string");
}

// The packet has fewer types than the fields, so a round trip can change the type: ftCurrency is
// written as r8 and read as ftFloat, and ftWideMemo returns as ftMemo. An unknown name gives
// ftUnknown, which LoadFromXml refuses.
TFieldType typeFromAttr(const QString &a, const QString &subtype)
{
    if (a == QLatin1String("string") || a == QLatin1String("string.uni"))
        return ftString;
    if (a == QLatin1String("bin.hex"))
        return subtype == QLatin1String("Binary") ? ftBlob : ftMemo;
    if (a == QLatin1String("i2")) return ftSmallint;
    if (a == QLatin1String("i4")) return ftInteger;
    if (a == QLatin1String("i8")) return ftLargeint;
    if (a == QLatin1String("r8")) return ftFloat;
    if (a == QLatin1String("date")) return ftDate;
    if (a == QLatin1String("dateTime")) return ftDateTime;
    if (a == QLatin1String("boolean")) return ftBoolean;
    return ftUnknown;
}

// Dates and floats are written in fixed forms that do not depend on the format settings, so a
// packet can be read under other settings. The milliseconds follow the seconds with no separator:
// 14:07:09.250 on 5 March 2024 becomes "20240305T14:07:09250".
QString valueText(const Variant &v, TFieldType t)
{
    if (isDateType(t)) {
        const QDateTime dt = toQDateTime(v.toDateTime());
        return t == ftDate ? dt.toString(QStringLiteral("yyyyMMdd"))
                           : dt.toString(QStringLiteral("yyyyMMdd'T'HH:mm:sszzz"));
    }
    // Seventeen significant digits are enough for any double to be read back unchanged; the 15
    // used for display could lose the last bits.
    if (isFloatType(t))
        return QString::number(v.toDouble(), 'g', 17);
    if (t == ftBoolean)
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return v.toString();
}

// An integer column's text, refused unless its value fits the column: a cast of a number
// out of range would give any value at all.
Variant parseInteger(const QString &s, TFieldType t, const QString &field)
{
    const int bits = t == ftSmallint ? 16 : (t == ftLargeint ? 64 : 32);
    const qint64 lowest = bits == 16 ? INT16_MIN : (bits == 32 ? INT32_MIN : INT64_MIN);
    const qint64 highest = bits == 16 ? INT16_MAX : (bits == 32 ? INT32_MAX : INT64_MAX);
    bool ok = false;
    qint64 n = s.toLongLong(&ok);
    bool fits = ok;
    // Integers too long for 64 bits also arrive here: "9223372036854775808" is read as 2^63 and
    // fails the range test. Fractions are cut towards zero, so "2.9" gives 2 and "-2.9" gives -2.
    if (!ok) {
        // "1.0E3" and the like: numbers written as decimals.
        const double d = std::trunc(s.toDouble(&ok));
        if (!ok)
            throw EDatabaseError(
                QStringLiteral("Paquete de datos no válido: número '%1'").arg(s));
        // 2^63 is the first double beyond the 64-bit range; NaN fits nowhere.
        fits = d >= -9223372036854775808.0 && d < 9223372036854775808.0;
        if (fits)
            n = static_cast<qint64>(d);
    }
    // The fits flag is needed besides the limits, because a failed toLongLong leaves n at 0, which
    // would pass for any column. For a 16-bit column, "40000" parses well but exceeds 32767 and is
    // refused.
    if (!fits || n < lowest || n > highest)
        throw EDatabaseError(QStringLiteral("Paquete de datos no válido: el número '%1' no cabe "
                                            "en el campo '%2' (entero de %3 bits)")
                                 .arg(s, field).arg(bits));
    // The cast selects the Variant constructor, so the value's kind matches the column's width.
    if (bits == 16)
        return Variant(int16_t(n));
    if (bits == 64)
        return Variant(int64_t(n));
    return Variant(int32_t(n));
}

// One column of the packet being read. Its position in the list is also the position of its value
// in each row.
struct Def { QString name; TFieldType type; int size; };

// A row keeps its values in attributes named after the fields: a name that is not an XML
// name, or one already taken, would give a packet that cannot be saved and read again.
void checkFieldName(const QString &name, const QVector<Def> &defs)
{
    // The first character has a stricter rule than the rest: "_id" and "a-1" pass, while "1a",
    // "-a" and an empty name are refused.
    bool valid = !name.isEmpty() && (name.at(0).isLetter() || name.at(0) == QLatin1Char('_'));
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-')
            && c != QLatin1Char('.'))
            valid = false;
    }
    if (!valid)
        throw EDatabaseError(QStringLiteral("Paquete de datos no válido: nombre de campo '%1'")
                                 .arg(name));
    // sameName is also what matches columns to persistent fields later, so refusing duplicates
    // here keeps two columns from competing for one field.
    for (const Def &d : defs) {
        if (sameName(d.name, name))
            throw EDatabaseError(QStringLiteral("Paquete de datos no válido: el campo '%1' "
                                                "está repetido").arg(name));
    }
}

// Reads one attribute back into a value of the column's type. Numbers use a point as decimal
// separator whatever the format settings say, matching valueText.
Variant parseValue(const QString &s, TFieldType t, const QString &field)
{
    if (isDateType(t)) {
        // The forms are tried from the most to the least detailed: with milliseconds, with
        // seconds, then date only. "20240305" fails the first two and becomes midnight of that
        // day. If the date is unreadable too, dt stays invalid and the check below raises.
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyyMMdd'T'HH:mm:sszzz"));
        if (!dt.isValid())
            dt = QDateTime::fromString(s, QStringLiteral("yyyyMMdd'T'HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyyMMdd")), QTime(0, 0));
        // Qt reads a signed year too; a date-time value holds the years 1 to 9999 only.
        if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
            throw EDatabaseError(QStringLiteral("Paquete de datos no válido: fecha '%1'").arg(s));
        return Variant::fromDate(fromQDateTime(dt));
    }
    if (isIntegerType(t))
        return parseInteger(s, t, field);
    if (isFloatType(t)) {
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("Paquete de datos no válido: número '%1'").arg(s));
        return Variant(d);
    }
    // TRUE is accepted in any letter case, and any other text reads as false without an error.
    if (t == ftBoolean)
        return Variant(s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
    return Variant(s);
}

} // namespace

QString TClientDataSet::SaveToXml() const
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    // Collects the fields declared in the metadata. The row loop walks this same list, so a row
    // never carries an attribute for an undeclared column; calculated fields are left out of both.
    QVector<const TField *> data;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField &f = Fields(i);
        if (f.Calculated())
            continue;
        data.push_back(&f);
        w.writeStartElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), f.FieldName());
        w.writeAttribute(QStringLiteral("fieldtype"), typeAttr(f.DataType()));
        // The reader takes bin.hex as a memo unless the subtype is Binary, so this mark keeps text
        // columns apart from blobs.
        if (f.DataType() == ftMemo || f.DataType() == ftWideMemo)
            w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Text"));
        // A size of zero is simply not written; on loading, the missing attribute converts to 0
        // again.
        if (f.Size() > 0)
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.Size()));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (int r = 0; r < recordCountAll(); ++r) {
        w.writeStartElement(QStringLiteral("ROW"));
        for (const TField *f : data) {
            // Empty and null values are shown by the absence of the attribute, and both come back
            // as Null. An empty text is still written, as an attribute with no characters, so it
            // stays distinct from Null.
            const Variant v = storedValue(r, f->slot());
            if (!v.isEmptyOrNull())
                w.writeAttribute(f->FieldName(), valueText(v, f->DataType()));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Until the whole packet has been read, everything stays in local variables. An error in the XML,
// a column or a value therefore leaves the current rows and definitions as they were.
void TClientDataSet::LoadFromXml(const QString &xml)
{
    QXmlStreamReader r(xml);
    QVector<Def> defs;
    std::vector<QVector<Variant>> rows;
    bool sawPacket = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        // A DTD comes before the root element, so the load stops before any entity it declares
        // could be used in the data.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            throw EDatabaseError(QStringLiteral("Paquete de datos no válido: no se admiten DTD ni entidades"));
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = r.name().toString();
        const QXmlStreamAttributes a = r.attributes();
        if (name == QLatin1String("DATAPACKET")) {
            sawPacket = true;
        } else if (name == QLatin1String("FIELD")) {
            const TFieldType t = typeFromAttr(a.value(QLatin1String("fieldtype")).toString(),
                                              a.value(QLatin1String("SUBTYPE")).toString());
            if (t == ftUnknown)
                throw EDatabaseError(QStringLiteral("Paquete de datos no válido: tipo de campo '%1'")
                                         .arg(a.value(QLatin1String("fieldtype"))));
            const QString field = a.value(QLatin1String("attrname")).toString();
            // Each row holds the fields declared before it.
            if (!rows.empty())
                throw EDatabaseError(QStringLiteral("Paquete de datos no válido: el campo '%1' "
                                                    "aparece después de las filas").arg(field));
            checkFieldName(field, defs);
            defs.push_back({field, t, a.value(QLatin1String("WIDTH")).toInt()});
        } else if (name == QLatin1String("ROW")) {
            // The row gets one slot per declared column, all Null, so a missing attribute needs no
            // further step. Columns declared after a row would leave it shorter than defs, and the
            // mapping below, which indexes rows by column position, would read past its end.
            QVector<Variant> row(defs.size(), Variant::Null());
            for (int i = 0; i < defs.size(); ++i)
                if (a.hasAttribute(defs[i].name))
                    row[i] = parseValue(a.value(defs[i].name).toString(), defs[i].type,
                                        defs[i].name);
            rows.push_back(std::move(row));
        }
    }
    // The reader also stops at a syntax error or at a truncated text, so rows gathered so far
    // count only once this check passes. Well-formed XML without a DATAPACKET element is refused
    // too.
    if (r.hasError() || !sawPacket)
        throw EDatabaseError(QStringLiteral("Paquete de datos no válido: %1")
                                 .arg(r.hasError() ? r.errorString() : QStringLiteral("falta DATAPACKET")));
    Close();
    if (hasPersistentFields()) {
        // Persistent fields take the packet's columns by name.
        const QStringList names = dataFieldNames();
        std::vector<QVector<Variant>> mapped;
        for (auto &row : rows) {
            // Values are rearranged into the order of names. With fields B and A and packet
            // columns A and C, a row holding 1 and 2 becomes Null and 1: B has no column, and C
            // has no field and is dropped. coerce adapts each value to its field.
            QVector<Variant> m(names.size(), Variant::Null());
            for (int s = 0; s < names.size(); ++s)
                for (int i = 0; i < defs.size(); ++i)
                    if (sameName(defs[i].name, names[s]))
                        m[s] = FieldByName(names[s]).coerce(row[i]);
            mapped.push_back(std::move(m));
        }
        rows = std::move(mapped);
    } else {
        // Without persistent fields the packet defines the structure. The definitions are added in
        // packet order, which is the order of the values in each row, so the rows need no mapping.
        FieldDefs().clear();
        for (const Def &d : defs)
            FieldDefs().push_back({d.name, d.type, d.size, false});
    }
    // The rows must be in place before Open, since InternalOpen looks for them there and would
    // otherwise start the dataset empty.
    m_pending = std::move(rows);
    m_hasPending = true;
    Open();
}
