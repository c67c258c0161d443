/*
 * Checks which XML packets a TClientDataSet loads and refuses, and that what it saves loads again
 * with the same fields and values. Refused packets must throw EDatabaseError, and several tests
 * also fix the exact message and require the dataset to stay closed. Small helpers build packets
 * with one or two fields, so a table of cases varies only a name, a type or a value.
 */
#include "clientdataset.h"
#include "exceptions.h"

#include <gtest/gtest.h>

TEST(ClientDataSet, XmlPacketRoundTrip)
{
    TClientDataSet a;
    a.FieldDefs() = {{"COD", ftSmallint}, {"TXT", ftString, 40}, {"VAL", ftFloat},
                     {"FEC", ftDateTime}, {"MEMO", ftMemo}};
    a.CreateDataSet();
    a.Append();
    a.FieldByName("COD").setAsInteger(7);
    // Row values travel as XML attributes, so the markup characters, both kinds of quote, the
    // double space and the accented letters must all survive escaping and parsing.
    a.FieldByName("TXT").setAsString("<b>1234</b>  \"Ñandú\" & 'x'");
    a.FieldByName("VAL").setAsFloat(0.1);
    a.FieldByName("FEC").setAsDateTime(EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 0));
    a.Post();
    a.Append();
    // Only COD is set in this row; the other fields must come back null, not as empty text or a
    // zero date.
    a.FieldByName("COD").setAsInteger(8);
    a.Post();

    TClientDataSet b;
    b.LoadFromXml(a.SaveToXml());
    ASSERT_EQ(b.RecordCount(), 2);
    b.First();
    EXPECT_EQ(b.FieldByName("COD").Value().type(), VarType::Smallint);
    EXPECT_EQ(b.FieldByName("TXT").AsString(), "<b>1234</b>  \"Ñandú\" & 'x'");
    // The comparison is exact: 0.1 has no finite binary form, so the saved text needs enough
    // digits to give back the same double.
    EXPECT_EQ(b.FieldByName("VAL").AsFloat(), 0.1);
    EXPECT_DOUBLE_EQ(b.FieldByName("FEC").AsDateTime(),
                     EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 0));
    b.Next();
    EXPECT_TRUE(b.FieldByName("TXT").IsNull());
    EXPECT_TRUE(b.FieldByName("FEC").IsNull());
}

TEST(ClientDataSet, PacketsWithDtdOrEntitiesAreRefused)
{
    TClientDataSet ds;
    const char *hostile =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS>"
        "</METADATA><ROWDATA><ROW A=\"&e;\"/></ROWDATA></DATAPACKET>";
    // The field and row are ordinary here; the document type and its entity are the reason to
    // refuse. The next two packets are cut short and not XML at all.
    EXPECT_THROW(ds.LoadFromXml(hostile), EDatabaseError);
    EXPECT_THROW(ds.LoadFromXml("<DATAPACKET><ROWDATA>"), EDatabaseError);
    EXPECT_THROW(ds.LoadFromXml("not xml"), EDatabaseError);
    EXPECT_FALSE(ds.Active());
}

TEST(ClientDataSet, EmptyDataSetKeepsTheFields)
{
    TClientDataSet ds;
    ds.FieldDefs() = {{"A", ftInteger}};
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("A").setAsInteger(1);
    ds.Post();
    // Emptying removes the rows but neither closes the dataset nor drops its fields; with no rows
    // left, Eof is true at once.
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_NE(ds.FindField("A"), nullptr);
    EXPECT_TRUE(ds.Eof());
}

namespace {

// Builds a packet with one field N and one row. The value goes in unescaped, so callers must pass
// text without XML special characters. The two-argument arg() fills both markers in one pass, so a
// marker inside the value would not be replaced again.
QString packet(const char *type, const QString &value)
{
    return QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                          "<FIELD attrname=\"N\" fieldtype=\"%1\"/></FIELDS></METADATA>"
                          "<ROWDATA><ROW N=\"%2\"/></ROWDATA></DATAPACKET>")
        .arg(QLatin1String(type), value);
}

} // namespace

TEST(ClientDataSet, PacketNumbersMustFitTheirColumn)
{
    struct Caso { const char *type; const char *text; bool fits; qint64 value; };
    // The cases sit on or past the limits of each width: i2 takes 32767 and refuses 32768.
    // Exponents are accepted when the result fits, so 1.5E2 loads as 150. The largest i8 value
    // must be read as an integer: as a double, 9223372036854775807 rounds to 9223372036854775808,
    // which is refused. Where fits is false, value is not used.
    const Caso cases[] = {
        {"i2", "32767", true, 32767},
        {"i2", "-32768", true, -32768},
        {"i2", "1.5E2", true, 150},
        {"i2", "261226", false, 0},      // found by fuzzing
        {"i2", "32768", false, 0},
        {"i4", "2147483647", true, 2147483647},
        {"i4", "-2147483649", false, 0},
        {"i4", "1e20", false, 0},        // found by fuzzing
        {"i4", "nan", false, 0},
        {"i4", "inf", false, 0},
        {"i8", "9223372036854775807", true, INT64_MAX},
        {"i8", "9223372036854775808", false, 0},
        {"i8", "-9.3e18", false, 0},
        {"i8", "1e19", false, 0},
    };
    for (const Caso &c : cases) {
        TClientDataSet ds;
        const QString xml = packet(c.type, QString::fromUtf8(c.text));
        if (c.fits) {
            ds.LoadFromXml(xml);
            ds.First();
            EXPECT_EQ(ds.FieldByName("N").Value().toInt64(), c.value) << c.type << c.text;
            continue;
        }
        try {
            ds.LoadFromXml(xml);
            ADD_FAILURE() << c.type << " " << c.text << " was accepted";
        } catch (const EDatabaseError &e) {
            // The digit in the type is the width in bytes, so "i2" must report 16 bits, "i4" 32
            // and "i8" 64.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Paquete de datos no válido: el número '%1' no cabe en el "
                                     "campo 'N' (entero de %2 bits)")
                          .arg(QString::fromUtf8(c.text))
                          .arg(c.type[1] == '2' ? 16 : c.type[1] == '4' ? 32 : 64));
        }
        EXPECT_FALSE(ds.Active());
    }
    TClientDataSet ds;
    EXPECT_THROW(ds.LoadFromXml(packet("i4", QStringLiteral("doce"))), EDatabaseError);
}

// A date a date-time value cannot hold (Qt reads a signed year) is refused on loading, so
// that what loads is saved and loads again.
TEST(ClientDataSet, PacketDatesMustBeDatesOfTheYears1To9999)
{
    struct Caso { const char *type; const char *text; bool fits; };
    // The first and last days of the range must load. The refusals cover a signed year, year 0000
    // and a day the calendar lacks, 30 February.
    const Caso cases[] = {
        {"date", "20261226", true},
        {"date", "00010101", true},
        {"date", "99991231", true},
        {"date", "-20261226", false},   // found by fuzzing
        {"date", "00001226", false},
        {"dateTime", "-20150302T08:00:00000", false},
        {"date", "20260230", false},
    };
    for (const Caso &c : cases) {
        SCOPED_TRACE(c.text);
        TClientDataSet ds;
        const QString xml = packet(c.type, QString::fromUtf8(c.text));
        if (c.fits) {
            ds.LoadFromXml(xml);
            TClientDataSet again;
            // An accepted date must also survive saving, so it is loaded a second time and the two
            // texts compared.
            again.LoadFromXml(ds.SaveToXml());
            again.First();
            EXPECT_EQ(again.FieldByName("N").AsString(), ds.FieldByName("N").AsString());
            continue;
        }
        try {
            ds.LoadFromXml(xml);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Paquete de datos no válido: fecha '%1'")
                                       .arg(QString::fromUtf8(c.text)));
        }
        EXPECT_FALSE(ds.Active());
    }
}

TEST(ClientDataSet, PacketFieldsAreUniqueXmlNamesDeclaredBeforeTheRows)
{
    // Found by fuzzing: a repeated field loaded, and its saved packet did not load again.
    auto fields = [](const char *a, const char *b) {
        return QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                              "<FIELD attrname=\"%1\" fieldtype=\"i4\"/>"
                              "<FIELD attrname=\"%2\" fieldtype=\"string\"/>"
                              "</FIELDS></METADATA><ROWDATA><ROW/></ROWDATA></DATAPACKET>")
            .arg(QString::fromUtf8(a), QString::fromUtf8(b));
    };
    struct Caso { const char *a, *b, *message; };
    // Names are compared without regard to case, and the message quotes the second spelling. A
    // name also serves as an attribute name in each row, so an empty one, one with a space or one
    // starting with a digit is refused.
    const Caso refused[] = {
        {"FEC_INGR", "FEC_INGR", "el campo 'FEC_INGR' está repetido"},
        {"cod_empl", "COD_EMPL", "el campo 'COD_EMPL' está repetido"},
        {"", "B", "nombre de campo ''"},
        {"A B", "C", "nombre de campo 'A B'"},
        {"A", "1B", "nombre de campo '1B'"},
    };
    for (const Caso &c : refused) {
        TClientDataSet ds;
        try {
            ds.LoadFromXml(fields(c.a, c.b));
            ADD_FAILURE() << c.a << " " << c.b;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Paquete de datos no válido: ")
                                       + QString::fromUtf8(c.message));
        }
    }
    // Found by fuzzing: a field declared after a row was read past that row's values.
    const QString late = QStringLiteral(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
        "</FIELDS></METADATA><ROWDATA><ROW A=\"1\"/><FIELD attrname=\"B\" fieldtype=\"i4\"/>"
        "<ROW A=\"2\" B=\"3\"/></ROWDATA></DATAPACKET>");
    // In the second pass the dataset already has a field B before loading; the late declaration
    // must be refused all the same.
    for (const bool persistent : {false, true}) {
        TClientDataSet ds;
        if (persistent) {
            ds.addField(QStringLiteral("A"), ftInteger);
            ds.addField(QStringLiteral("B"), ftInteger);
        }
        try {
            ds.LoadFromXml(late);
            ADD_FAILURE() << "a late field was accepted";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Paquete de datos no válido: el campo 'B' "
                                                  "aparece después de las filas"));
        }
    }

    TClientDataSet ds;
    // Hyphens, dots, non-ASCII letters and digits after the first character are allowed in a name,
    // and must survive saving.
    ds.LoadFromXml(fields("COD_EMPL", "Nombre_del-Señor.2"));
    TClientDataSet again;
    again.LoadFromXml(ds.SaveToXml());
    EXPECT_NE(again.FindField(QStringLiteral("Nombre_del-Señor.2")), nullptr);
}
