/*
 * Keeps rows in memory and converts them to and from an XML packet. Loading parses the whole text
 * into column definitions and rows, closes the dataset, parks the rows in m_pending and calls
 * Open; the base class then calls InternalOpen, which hands them over as the record list. An Open
 * with nothing parked starts with no rows, and EmptyDataSet relies on that. Saving goes from
 * stored records to attributes, with typeAttr and valueText writing what typeFromAttr and
 * parseValue read.
 */
#include "clientdataset.h"

#include "exceptions.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

TClientDataSet::TClientDataSet(QObject *owner) : TDataSet(owner) {}

// The parked rows serve one Open only: once they are handed over the flag drops, so a later Close
// and Open, or a Refresh, yields an empty dataset.
void TClientDataSet::InternalOpen()
{
    if (m_hasPending) {
        setRecords(std::move(m_pending));
        m_pending.clear();
        m_hasPending = false;
    } else {
        setRecords({});
    }
}

void TClientDataSet::CreateDataSet()
{
    // Open returns at once on an active dataset, so it has to be closed first; missing definitions
    // then throw with the dataset already closed.
    Close();
    if (!hasPersistentFields() && FieldDefs().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no hay definiciones de campos").arg(Name()));
    Open();
}

void TClientDataSet::EmptyDataSet()
{
    if (!Active())
        return;
    // Reopening without parked rows gives an empty record list. An edit in progress is dropped,
    // not posted, and the open and close events fire.
    Close();
    Open();
}

namespace {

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

QString valueText(const Variant &v, TFieldType t)
{
    if (isDateType(t)) {
        // The milliseconds follow the seconds with no separator: 14:07:09.250 on 5 March 2024
        // becomes 20240305T14:07:09250.
        const QDateTime dt = toQDateTime(v.toDateTime());
        return t == ftDate ? dt.toString(QStringLiteral("yyyyMMdd"))
                           : dt.toString(QStringLiteral("yyyyMMdd'T'HH:mm:sszzz"));
    }
    // Seventeen significant digits are enough for a double to come back from text with the same
    // value.
    if (isFloatType(t))
        return QString::number(v.toDouble(), 'g', 17);
    if (t == ftBoolean)
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return v.toString();
}

Variant parseValue(const QString &s, TFieldType t)
{
    if (isDateType(t)) {
        // Three forms are tried from the longest to the shortest: with milliseconds, with seconds,
        // then the bare date, which becomes midnight.
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyyMMdd'T'HH:mm:sszzz"));
        if (!dt.isValid())
            dt = QDateTime::fromString(s, QStringLiteral("yyyyMMdd'T'HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyyMMdd")), QTime(0, 0));
        if (!dt.isValid())
            throw EDatabaseError(QStringLiteral("Paquete de datos no válido: fecha '%1'").arg(s));
        return Variant::fromDate(fromQDateTime(dt));
    }
    if (isFloatType(t) || isIntegerType(t)) {
        bool ok = false;
        const double d = s.toDouble(&ok);
        // Empty text fails here as well, so a numeric column without a value must leave its
        // attribute out.
        if (!ok)
            throw EDatabaseError(QStringLiteral("Paquete de datos no válido: número '%1'").arg(s));
        if (t == ftSmallint)
            return Variant(int16_t(d));
        if (t == ftLargeint)
            return Variant(int64_t(d));
        if (isIntegerType(t))
            return Variant(int32_t(d));
        return Variant(d);
    }
    // TRUE in any letter case is true; other text counts as false and raises no error.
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
    QVector<const TField *> data;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField &f = Fields(i);
        // Calculated fields have no stored value. Leaving them out of data keeps the row loop
        // below in step with the declared columns.
        if (f.Calculated())
            continue;
        data.push_back(&f);
        w.writeStartElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), f.FieldName());
        w.writeAttribute(QStringLiteral("fieldtype"), typeAttr(f.DataType()));
        if (f.DataType() == ftMemo || f.DataType() == ftWideMemo)
            w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Text"));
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
            // Rows are read by record index, not through the view, so filter and sort order do not
            // affect the packet, and an unposted edit is not in it.
            const Variant v = storedValue(r, f->slot());
            // No attribute is written for a null; the loader starts each cell as Null, so it comes
            // back as one.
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

void TClientDataSet::LoadFromXml(const QString &xml)
{
    QXmlStreamReader r(xml);
    struct Def { QString name; TFieldType type; int size; };
    QVector<Def> defs;
    std::vector<QVector<Variant>> rows;
    bool sawPacket = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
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
            defs.push_back({a.value(QLatin1String("attrname")).toString(), t,
                            a.value(QLatin1String("WIDTH")).toInt()});
        } else if (name == QLatin1String("ROW")) {
            // The row is as wide as the definitions read so far, so the FIELD elements must come
            // before the ROW elements. Values are found by attribute name, so their order within a
            // ROW is free.
            QVector<Variant> row(defs.size(), Variant::Null());
            for (int i = 0; i < defs.size(); ++i)
                if (a.hasAttribute(defs[i].name))
                    row[i] = parseValue(a.value(defs[i].name).toString(), defs[i].type);
            rows.push_back(std::move(row));
        }
    }
    if (r.hasError() || !sawPacket)
        throw EDatabaseError(QStringLiteral("Paquete de datos no válido: %1")
                                 .arg(r.hasError() ? r.errorString() : QStringLiteral("falta DATAPACKET")));
    // Up to here only locals were filled, so a packet refused during parsing leaves the dataset as
    // it was.
    Close();
    if (hasPersistentFields()) {
        // Persistent fields take the packet's columns by name.
        const QStringList names = dataFieldNames();
        std::vector<QVector<Variant>> mapped;
        for (auto &row : rows) {
            // Each row is rearranged into slot order. With slots ID, NAME and packet columns NAME,
            // ID, the row (Ana, 7) becomes (7, Ana). A field the packet lacks stays Null, and a
            // column without a field is dropped.
            QVector<Variant> m(names.size(), Variant::Null());
            for (int s = 0; s < names.size(); ++s)
                for (int i = 0; i < defs.size(); ++i)
                    if (defs[i].name.compare(names[s], Qt::CaseInsensitive) == 0)
                        m[s] = FieldByName(names[s]).coerce(row[i]);
            mapped.push_back(std::move(m));
        }
        rows = std::move(mapped);
    } else {
        // Definitions go in packet order because createFieldsFromDefs numbers slots in that order,
        // which makes row[i] the value of slot i.
        FieldDefs().clear();
        for (const Def &d : defs)
            FieldDefs().push_back({d.name, d.type, d.size, false});
    }
    m_pending = std::move(rows);
    m_hasPending = true;
    Open();
}
