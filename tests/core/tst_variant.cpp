/*
 * Pins how Variant compares, converts, copies and crosses to QVariant and back. Number and date
 * texts follow the shared FormatSettings(), so the fixture sets them before each test; the comma
 * decimals and day-first dates expected here rest on that. Errors are checked by type, and in one
 * case also by the text they quote.
 */
#include "exceptions.h"
#include "formatsettings.h"
#include "variant.h"

#include <gtest/gtest.h>

class VariantTest : public ::testing::Test
{
protected:
    void SetUp() override { FormatSettings() = colombianFormatSettings(); }
};

TEST_F(VariantTest, EmptyAndNullAreDistinct)
{
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_TRUE(Variant::Null().isNull());
    EXPECT_FALSE(Variant() == Variant::Null());
    EXPECT_TRUE(Variant::Null() == Variant::Null());
    EXPECT_FALSE(Variant::Null() == Variant(0));
    // Empty converts to 0 but null refuses to convert, so code that may meet a null must test
    // isNull() first.
    EXPECT_EQ(Variant().toInt(), 0);
    EXPECT_THROW(Variant::Null().toInt(), EVariantTypeCastError);
}

TEST_F(VariantTest, EqualityAcrossKinds)
{
    EXPECT_TRUE(Variant(int16_t(5)) == Variant(int32_t(5)));
    EXPECT_TRUE(Variant(5.0) == Variant(int32_t(5)));
    EXPECT_TRUE(Variant("7") == Variant(7));
    EXPECT_FALSE(Variant("abc") == Variant(7));
    EXPECT_FALSE(Variant("A") == Variant("a"));
    EXPECT_TRUE(Variant::fromDate(45000) == Variant(45000.0));
}

TEST_F(VariantTest, Conversions)
{
    EXPECT_EQ(Variant(7).toString(), "7");
    EXPECT_EQ(Variant(2.5).toString(), "2,5");
    EXPECT_EQ(Variant("2,5").toDouble(), 2.5);
    EXPECT_THROW(Variant("1.5").toDouble(), EVariantTypeCastError); // "." is not the separator
    EXPECT_DOUBLE_EQ(Variant("05/03/21").toDateTime(), EncodeDate(2021, 3, 5));
    EXPECT_EQ(Variant(" 12 ").toInt(), 12);
    EXPECT_EQ(Variant(2.5).toInt(), 2);   // halves to even
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    EXPECT_EQ(Variant(70000).toInt(), 70000);
    EXPECT_EQ(Variant(1234567890123.0).toString(), "1234567890123");
    try {
        Variant("doce").toDouble();
        FAIL();
    } catch (const EVariantTypeCastError &e) {
        EXPECT_TRUE(e.Message().contains("doce"));
    }
    EXPECT_EQ(Variant::fromDate(EncodeDate(2026, 1, 31)).toString(), "31/01/2026");
}

TEST_F(VariantTest, QtBridge)
{
    EXPECT_TRUE(Variant::fromQVariant(QVariant()).isEmpty());
    // An invalid QVariant becomes empty, while one that has a type but no value becomes null.
    EXPECT_TRUE(Variant::fromQVariant(QVariant(QMetaType(QMetaType::Int))).isNull());
    EXPECT_EQ(Variant::fromQVariant(QVariant::fromValue<short>(3)).type(), VarType::Smallint);
    const Variant d = Variant::fromDate(EncodeDate(2026, 6, 30));
    EXPECT_TRUE(Variant::fromQVariant(d.toQVariant()) == d);
}

// Copies of a text share it; each copy lives and dies on its own, whatever the order.
TEST_F(VariantTest, CopiesOfTextsAreIndependentValues)
{
    Variant a(QStringLiteral("Cesantías"));
    Variant b = a;
    {
        Variant c = b;
        c = Variant(7);
        EXPECT_EQ(c.toInt(), 7);
    }
    a = Variant::fromAnsi(QStringLiteral("Prima"));
    EXPECT_EQ(b.toString(), QStringLiteral("Cesantías"));
    EXPECT_EQ(a.type(), VarType::String);
    EXPECT_EQ(a.toString(), QStringLiteral("Prima"));

    // The alias makes this a self-assignment: b would lose its text if the old content were
    // released before the new was taken.
    Variant &self = b;
    b = self;
    EXPECT_EQ(b.toString(), QStringLiteral("Cesantías"));

    Variant moved = std::move(b);
    EXPECT_EQ(moved.toString(), QStringLiteral("Cesantías"));
    EXPECT_TRUE(b.isEmpty());   // NOLINT(bugprone-use-after-move): moved-from is empty
    b = moved;
    EXPECT_TRUE(b == moved);

    QVector<Variant> row{Variant(true), Variant(QStringLiteral("x")), Variant::Null()};
    QVector<Variant> other = row;
    // QVector shares its storage until a write, so this line separates the two vectors and row
    // must keep its "x".
    other[1] = Variant(2.5);
    EXPECT_EQ(row[1].toString(), QStringLiteral("x"));
    EXPECT_TRUE(row[0].toBool());
    EXPECT_TRUE(row[2].isNull());
}
