/*
 * Checks the in-memory dataset without a server: saving to XML and loading into a second dataset,
 * refusing bad packets, and emptying a table. Tables are defined, created and then filled between
 * Append and Post.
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
    a.FieldByName("TXT").setAsString("<b>1234</b>  \"Ñandú\" & 'x'");
    a.FieldByName("VAL").setAsFloat(0.1);
    a.FieldByName("FEC").setAsDateTime(EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 0));
    a.Post();
    a.Append();
    // TXT and FEC are left unset here and must come back as null, not as empty text or a zero
    // date.
    a.FieldByName("COD").setAsInteger(8);
    a.Post();

    TClientDataSet b;
    b.LoadFromXml(a.SaveToXml());
    ASSERT_EQ(b.RecordCount(), 2);
    b.First();
    EXPECT_EQ(b.FieldByName("COD").Value().type(), VarType::Smallint);
    EXPECT_EQ(b.FieldByName("TXT").AsString(), "<b>1234</b>  \"Ñandú\" & 'x'");
    // 0.1 has no exact binary form, so this equality holds only if the packet carries enough
    // digits to read back the same double.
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
    // The syntax is complete, so the refusal has to come from the document type and its entity,
    // unlike the two broken texts below.
    const char *hostile =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS>"
        "</METADATA><ROWDATA><ROW A=\"&e;\"/></ROWDATA></DATAPACKET>";
    EXPECT_THROW(ds.LoadFromXml(hostile), EDatabaseError);
    EXPECT_THROW(ds.LoadFromXml("<DATAPACKET><ROWDATA>"), EDatabaseError);
    EXPECT_THROW(ds.LoadFromXml("not xml"), EDatabaseError);
    // A refused packet must not leave the dataset half open.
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
    // Removes the rows but neither closes the dataset nor drops its fields.
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_NE(ds.FindField("A"), nullptr);
    EXPECT_TRUE(ds.Eof());
}
