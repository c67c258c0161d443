/*
 * Exercises a dataset held in memory: navigation, ordering, searching, events, calculated fields,
 * editing and the texts of fields. Several tests start from the four rows of employees(), and
 * names() reads their current order back by walking the cursor. A rule that recurs is that looking
 * at another row, through Lookup(), valueAt() or displayTextAt(), leaves the current row in place;
 * for the last two this must hold even when a handler throws.
 */
#include "clientdataset.h"
#include "datasource.h"
#include "exceptions.h"
#include "formatsettings.h"

#include <gtest/gtest.h>

namespace {

// Code 30 appears twice, with contract "2" added before "1", so ordering or searching by code
// alone cannot tell Carla from Beto. The cursor is left wherever the last Post() puts it, so
// callers position it first.
std::unique_ptr<TClientDataSet> employees()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->setName("TblLocal");
    ds->addField("RMT_EMPL", ftInteger);
    ds->addField("COD_EMPL", ftFloat);
    ds->addField("NRO_CONT", ftString, 12);
    ds->addField("NOM_EMPL", ftString, 25);
    ds->CreateDataSet();
    const struct { int rmt; double empl; const char *cont; const char *nom; } rows[] = {
        {0, 30, "2", "Carla"}, {1, 10, "1", "Ana"}, {2, 30, "1", "Beto"}, {3, 20, "9", "Dora"},
    };
    for (const auto &r : rows) {
        ds->Append();
        ds->FieldByName("RMT_EMPL").setAsInteger(r.rmt);
        ds->FieldByName("COD_EMPL").setAsFloat(r.empl);
        ds->FieldByName("NRO_CONT").setAsString(r.cont);
        ds->FieldByName("NOM_EMPL").setAsString(r.nom);
        ds->Post();
    }
    return ds;
}

// Moves the cursor of ds and leaves it at Eof.
QStringList names(TDataSet &ds)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName("NOM_EMPL").AsString();
    return out;
}

} // namespace

TEST(DataSet, NavigationFlags)
{
    auto ds = employees();
    ds->First();
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Last();
    // Last() sets Eof while row 4 is still current, so Next() has nowhere to go and Prior() lands
    // on row 3, Beto.
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 4);
    ds->Next();
    EXPECT_EQ(ds->RecNo(), 4);
    ds->Prior();
    EXPECT_EQ(ds->FieldByName("nom_empl").AsString(), "Beto");
    EXPECT_THROW(ds->FieldByName("NO_EXISTE"), EDatabaseError);
}

TEST(DataSet, IndexFieldNamesOrdersByEmployeeAndContract)
{
    auto ds = employees();
    ds->setIndexFieldNames("COD_EMPL;NRO_CONT");
    // Code decides first, then contract: 10 Ana, 20 Dora, then 30 with "1" Beto before 30 with "2"
    // Carla. Clearing the index brings back the order of insertion.
    EXPECT_EQ(names(*ds), (QStringList{"Ana", "Dora", "Beto", "Carla"}));
    ds->setIndexFieldNames("");
    EXPECT_EQ(names(*ds), (QStringList{"Carla", "Ana", "Beto", "Dora"}));
}

TEST(DataSet, LocateAndLookup)
{
    auto ds = employees();
    EXPECT_TRUE(ds->Locate("cod_empl;nro_cont", TVariantArray{Variant(30.0), Variant("1")}));
    EXPECT_EQ(ds->FieldByName("NOM_EMPL").AsString(), "Beto");
    EXPECT_FALSE(ds->Locate("cod_empl;nro_cont", TVariantArray{Variant(30.0), Variant("3")}));
    EXPECT_EQ(ds->FieldByName("NOM_EMPL").AsString(), "Beto"); // a failed locate stays put
    EXPECT_TRUE(ds->Locate("NOM_EMPL", Variant("dora"), loCaseInsensitive));
    EXPECT_TRUE(ds->Lookup("RMT_EMPL", {Variant(1)}, "NOM_EMPL") == Variant("Ana"));
    // A key that is not found gives null, not an error, and neither Lookup() moves the cursor from
    // Dora.
    EXPECT_TRUE(ds->Lookup("RMT_EMPL", {Variant(9)}, "NOM_EMPL").isNull());
    EXPECT_EQ(ds->FieldByName("NOM_EMPL").AsString(), "Dora");
}

TEST(DataSet, EventsAndDataSourceNotifications)
{
    auto ds = employees();
    // Declared after ds, so it is destroyed first and does not outlive the dataset it points to.
    // The handlers are attached once the rows exist, so filling them is not counted.
    TDataSource src(ds.get());
    int changes = 0, scrolls = 0;
    src.OnDataChange = [&](TDataSource &, TField *) { ++changes; };
    ds->AfterScroll = [&](TDataSet &) { ++scrolls; };
    ds->First();
    ds->Next();
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(changes, 2);
    ds->DisableControls();
    ds->Next();
    ds->Next();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(scrolls, 4); // scroll events still fire
    // The two moves made while controls were disabled reach the data source as a single notice,
    // taking changes from 2 to 3.
    ds->EnableControls();
    EXPECT_EQ(changes, 3);
}

TEST(DataSet, CalculatedFieldsComputeAsRowsBecomeCurrent)
{
    TClientDataSet ds;
    ds.addField("A", ftInteger);
    TField &twice = ds.addField("DOBLE", ftInteger, 0, fkCalculated);
    int calls = 0;
    ds.OnCalcFields = [&](TDataSet &d) {
        ++calls;
        d.FieldByName("DOBLE").setAsInteger(d.FieldByName("A").AsInteger() * 2);
    };
    ds.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        ds.Append();
        ds.FieldByName("A").setAsInteger(i);
        ds.Post();
    }
    ds.First();
    EXPECT_EQ(twice.AsInteger(), 2);
    ds.Next();
    EXPECT_EQ(twice.AsInteger(), 4);
    // valueAt() counts rows from 0, unlike RecNo(), which starts at 1: index 2 is the third row,
    // where A is 3 and the result 6.
    EXPECT_TRUE(ds.valueAt(2, twice) == Variant(6));
    EXPECT_EQ(twice.AsInteger(), 4); // looking at another row leaves the current one alone
    // Outside OnCalcFields a calculated field refuses to be written, though the handler above sets
    // it by the same call.
    EXPECT_THROW(twice.setAsInteger(1), EDatabaseError);
    EXPECT_GT(calls, 3);
}

TEST(DataSet, CancelDropsAnUnpostedRowAndRequiredFieldsBlockPost)
{
    auto ds = employees();
    ds->FieldByName("NOM_EMPL").setRequired(true);
    ds->Append();
    ds->FieldByName("RMT_EMPL").setAsInteger(9);
    // NOM_EMPL was left null, so Post() throws and the new row stays pending until Cancel() drops
    // it.
    EXPECT_THROW(ds->Post(), EDatabaseError);
    ds->Cancel();
    EXPECT_EQ(ds->RecordCount(), 4);
    ds->Last();
    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST(DataSet, OwnTextOfFields)
{
    FormatSettings() = colombianFormatSettings();
    TClientDataSet ds;
    ds.FieldDefs() = {{"F", ftFloat}, {"D", ftDateTime}, {"S", ftSmallint}, {"T", ftString, 5}};
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("F").setAsFloat(1234567.125);
    ds.FieldByName("D").setAsDateTime(EncodeDate(2026, 12, 26) + EncodeTime(8, 5, 0, 0));
    ds.FieldByName("S").setAsInteger(-3);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("F").AsString(), "1234567,125");
    EXPECT_EQ(ds.FieldByName("D").AsString(), "26/12/2026 08:05:00");
    EXPECT_EQ(ds.FieldByName("S").AsString(), "-3");
    EXPECT_EQ(ds.FieldByName("T").AsString(), "");
    EXPECT_TRUE(ds.FieldByName("T").IsNull());
    // The format affects DisplayText() only. Its comma and point mark grouping and decimals, and
    // come out as the separators in the settings. The fraction .125 is exact in binary, so this is
    // a true half and shows rounding away from zero, to 13, where halves to even would give 12.
    ds.FieldByName("F").setDisplayFormat("$ #,##0.00");
    EXPECT_EQ(ds.FieldByName("F").DisplayText(), "$ 1.234.567,13");
    ds.FieldByName("T").OnGetText = [](TField &, QString &text, bool) { text = "x"; };
    EXPECT_EQ(ds.FieldByName("T").DisplayText(), "x");
}

TEST(DataSet, DisplayTextOfAnotherRowRunsTheGetTextThereAndLeavesTheCursor)
{
    auto ds = employees();
    TField &nombre = ds->FieldByName("NOM_EMPL");
    // The handler reads the field itself, so it returns the right text only if the requested row
    // is current while it runs.
    nombre.OnGetText = [](TField &f, QString &text, bool) { text = "<" + f.AsString() + ">"; };
    int movimientos = 0;
    ds->AfterScroll = [&](TDataSet &) { ++movimientos; };
    ds->setRecNo(2);
    // Positioning may itself fire AfterScroll; the reset leaves only moves made by displayTextAt()
    // to be counted.
    movimientos = 0;

    EXPECT_EQ(ds->displayTextAt(0, nombre), "<Carla>");
    EXPECT_EQ(ds->displayTextAt(1, nombre), "<Ana>");
    EXPECT_EQ(ds->displayTextAt(3, nombre), "<Dora>");
    // Index 4 is one past the last of the four rows and yields an empty text instead of an error.
    EXPECT_EQ(ds->displayTextAt(4, nombre), "");
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(nombre.AsString(), "Ana");
    EXPECT_EQ(movimientos, 0);

    // A handler that fails leaves the cursor where it was.
    nombre.OnGetText = [](TField &, QString &, bool) { throw EConvertError("falla"); };
    EXPECT_THROW(ds->displayTextAt(3, nombre), EConvertError);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_FALSE(ds->Eof());
    nombre.OnGetText = nullptr;
    EXPECT_EQ(nombre.AsString(), "Ana");
}

TEST(DataSet, LookingAtAnotherRowPutsTheCursorBackWhenTheCalculationFails)
{
    TClientDataSet ds;
    ds.addField("A", ftInteger);
    TField &calc = ds.addField("C", ftInteger, 0, fkCalculated);
    // Off until the rows are built, so that a calculation during Append() or Post() cannot throw.
    bool failOnTwo = false;
    ds.OnCalcFields = [&failOnTwo](TDataSet &d) {
        if (failOnTwo && d.FieldByName("A").AsInteger() == 2)
            throw EDatabaseError("falla");
        d.FieldByName("C").setAsInteger(d.FieldByName("A").AsInteger());
    };
    ds.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        ds.Append();
        ds.FieldByName("A").setAsInteger(i);
        ds.Post();
    }
    ds.First();
    failOnTwo = true;
    EXPECT_THROW(ds.valueAt(1, calc), EDatabaseError);
    EXPECT_EQ(ds.RecNo(), 1);
    // The calculated value must return with the cursor: 1 for the first row, with nothing left
    // over from the failed second one.
    EXPECT_EQ(calc.AsInteger(), 1);
    EXPECT_TRUE(ds.valueAt(2, calc) == Variant(3));
}

TEST(DataSet, DateTextsOfTheStoresReadAsTheirDigitsSay)
{
    TClientDataSet ds;
    ds.FieldDefs() = {{"D", ftDateTime}, {"F", ftDate}};
    ds.CreateDataSet();
    const TDateTime day = EncodeDate(2026, 12, 26);
    // A space or a T may separate date and time, outer spaces are ignored and the .250 is dropped.
    // An hour of 24 is treated like an incomplete time, leaving only the day.
    const struct
    {
        const char *text;
        TDateTime dateTime;
    } cases[] = {
        {"2026-12-26 08:30:15", day + EncodeTime(8, 30, 15, 0)},
        {"2026-12-26T08:30:15.250", day + EncodeTime(8, 30, 15, 0)},
        {" 2026-12-26 ", day},
        // The time counts only in full: "HH:mm" alone is the day.
        {"2026-12-26 08:30", day},
        {"2026-12-26 24:00:00", day},
        // A skipped daylight-saving hour in many zones keeps its digits.
        {"2026-03-08 02:30:00", EncodeDate(2026, 3, 8) + EncodeTime(2, 30, 0, 0)},
    };
    for (const auto &c : cases) {
        ds.Append();
        ds.FieldByName("D").setValue(Variant(QString::fromUtf8(c.text)));
        ds.FieldByName("F").setValue(Variant(QString::fromUtf8(c.text)));
        EXPECT_DOUBLE_EQ(ds.FieldByName("D").AsDateTime(), c.dateTime) << c.text;
        // The date field gets the same text but keeps only the day, hence DateOf().
        EXPECT_DOUBLE_EQ(ds.FieldByName("F").AsDateTime(), DateOf(c.dateTime)) << c.text;
        ds.Cancel();
    }
    ds.Append();
    // An impossible day throws, whereas an unusable time is merely ignored.
    EXPECT_THROW(ds.FieldByName("D").setValue(Variant(QStringLiteral("2026-02-30"))),
                 EConvertError);
    ds.Cancel();
}
