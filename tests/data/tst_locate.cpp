// Locate on exact keys goes through the key index when the list is whole and unordered; it
// must find what the scan finds, in the same place.
#include "clientdataset.h"

#include <gtest/gtest.h>

namespace {

// Two rows share the key 30 and "1", Beto in third place and Beto bis in fifth, so a search that
// returned any match instead of the first would show up.
std::unique_ptr<TClientDataSet> contracts()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->addField("COD_EMPL", ftFloat);
    ds->addField("NRO_CONT", ftString, 12);
    ds->addField("NOM_EMPL", ftString, 25);
    ds->CreateDataSet();
    const struct { double empl; const char *cont; const char *nom; } rows[] = {
        {30, "2", "Carla"}, {10, "1", "Ana"}, {30, "1", "Beto"}, {20, "9", "Dora"},
        {30, "1", "Beto bis"},
    };
    for (const auto &r : rows) {
        ds->Append();
        ds->FieldByName("COD_EMPL").setAsFloat(r.empl);
        ds->FieldByName("NRO_CONT").setAsString(r.cont);
        ds->FieldByName("NOM_EMPL").setAsString(r.nom);
        ds->Post();
    }
    return ds;
}

// Name on the current row, used to tell which record a search stopped on.
QString at(const TDataSet &ds)
{
    return ds.FieldByName("NOM_EMPL").AsString();
}

const QString kKeys = QStringLiteral("COD_EMPL;NRO_CONT");

} // namespace

TEST(Locate, ExactKeysFindTheFirstMatchInListOrder)
{
    auto ds = contracts();
    struct Case { Variant empl; Variant cont; bool found; const char *name; int recNo; };
    // The cases run in order on one dataset, and a miss depends on the case before it: the third
    // expects Ana on row 2 because the second stopped there.
    const Case cases[] = {
        {Variant(30.0), Variant("1"), true, "Beto", 3},          // not "Beto bis"
        {Variant(int32_t(10)), Variant("1"), true, "Ana", 2},     // any number kind meets
        {Variant(30.0), Variant("3"), false, "Ana", 2},           // stays where it was
        {Variant(QStringLiteral("20")), Variant("9"), true, "Dora", 4},   // text for a number
        {Variant(30.0), Variant(1), true, "Beto", 3},             // number for a text
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ds->Locate(kKeys, TVariantArray{c.empl, c.cont}), c.found) << c.name;
        EXPECT_EQ(at(*ds), QString::fromLatin1(c.name));
        // The position is checked as well as the name, so a hit must also leave the cursor's row
        // number right.
        EXPECT_EQ(ds->RecNo(), c.recNo) << c.name;
    }
}

TEST(Locate, FollowsRecordsAddedAndChanged)
{
    auto ds = contracts();
    // Searching before the edit means any lookup structure already holds the old key "9" and has
    // to follow the change to "8".
    ASSERT_TRUE(ds->Locate(kKeys, TVariantArray{Variant(20.0), Variant("9")}));
    ds->Edit();
    ds->FieldByName("NRO_CONT").setAsString("8");
    ds->Post();
    EXPECT_FALSE(ds->Locate(kKeys, TVariantArray{Variant(20.0), Variant("9")}));
    EXPECT_TRUE(ds->Locate(kKeys, TVariantArray{Variant(20.0), Variant("8")}));
    EXPECT_EQ(at(*ds), "Dora");

    ds->Append();
    ds->FieldByName("COD_EMPL").setAsFloat(40);
    ds->FieldByName("NRO_CONT").setAsString("1");
    ds->FieldByName("NOM_EMPL").setAsString("Elsa");
    ds->Post();
    EXPECT_TRUE(ds->Locate(kKeys, TVariantArray{Variant(40.0), Variant("1")}));
    EXPECT_EQ(at(*ds), "Elsa");

    ds->First();
    // Elsa was added as the sixth row. Removing the first row moves the rest up by one, so she
    // must now be found at 5.
    ds->Delete();   // Carla
    EXPECT_TRUE(ds->Locate(kKeys, TVariantArray{Variant(40.0), Variant("1")}));
    EXPECT_EQ(ds->RecNo(), 5);
}

TEST(Locate, FilteredOrOrderedListsAnswerByTheirOwnOrder)
{
    auto ds = contracts();
    ds->setIndexFieldNames("NOM_EMPL");
    // Both matches are still present, but the first is now decided by name order, where Beto comes
    // just before Beto bis.
    ASSERT_TRUE(ds->Locate(kKeys, TVariantArray{Variant(30.0), Variant("1")}));
    EXPECT_EQ(at(*ds), "Beto");
    EXPECT_EQ(ds->RecNo(), 2);   // Ana, Beto, Beto bis, Carla, Dora
    ds->setIndexFieldNames("");

    ds->setFilter("COD_EMPL = 30");
    ds->setFiltered(true);
    // Ana's row exists in the table but does not pass the filter, so the search must not reach it.
    EXPECT_FALSE(ds->Locate(kKeys, TVariantArray{Variant(10.0), Variant("1")}));
    ASSERT_TRUE(ds->Locate(kKeys, TVariantArray{Variant(30.0), Variant("1")}));
    // RecNo counts visible rows: Beto is third in the whole list but second among the rows with
    // code 30.
    EXPECT_EQ(ds->RecNo(), 2);   // Carla, Beto, Beto bis
    ds->setFiltered(false);

    // Options still scan: case and partial keys.
    EXPECT_TRUE(ds->Locate("NOM_EMPL", Variant("BETO BIS"), loCaseInsensitive));
    // With the filter off the number refers to the whole list again, where Beto bis is fifth.
    EXPECT_EQ(ds->RecNo(), 5);
    // "Dor" matches as the beginning of "Dora"; without loPartialKey the whole text would have to
    // be equal.
    EXPECT_TRUE(ds->Locate("NOM_EMPL", Variant("Dor"), loPartialKey));
    EXPECT_EQ(at(*ds), "Dora");
}
