/*
 * Checks that a report adapter, which gets its dataset through a callback, hands a blob back as
 * the very bytes stored, and that a dataset not yet created reads as ended, with invalid values.
 */
#include "clientdataset.h"
#include "frxDBDataSetAdapter.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

TEST(FrxDBDataSetAdapter, PicturesTravelAsTheirBytesAndClosedDataSetsReadEmpty)
{
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logo.save(&buffer, "PNG"));

    TClientDataSet empresa;
    empresa.FieldDefs() = {{"NOM_EMPR", ftString, 40}, {"BMP_REPO", ftBlob}};
    TfrxDBDataSetAdapter adapter("QryGnEmpresa", [&] { return &empresa; });
    EXPECT_FALSE(adapter.value("BMP_REPO").isValid()); // closed: empty in every field
    EXPECT_TRUE(adapter.Eof());

    empresa.CreateDataSet();
    empresa.Append();
    empresa.FieldByName("NOM_EMPR").setAsString("Industrias");
    // Latin-1 maps every byte value to the character of the same code, so the PNG bytes pass
    // through a string unchanged.
    empresa.FieldByName("BMP_REPO").setValue(Variant::fromAnsi(QString::fromLatin1(png)));
    empresa.Post();
    const QVariant v = adapter.value("bmp_repo");
    ASSERT_EQ(v.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(v.toByteArray(), png);
    EXPECT_FALSE(QImage::fromData(v.toByteArray()).isNull());
    EXPECT_EQ(adapter.value("NOM_EMPR").toString(), "Industrias");
}
