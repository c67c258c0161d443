/*
 * Checks how a TClientDataSet filters its rows: which texts the filter grammar takes, which rows
 * pass and when a change takes effect. Each test builds its own dataset with conceptRows, sets the
 * filter text and the Filtered switch, and reads the outcome from RecordCount, the cursor or a
 * field. Text and switch are independent, so either may be set first. A refused text must raise
 * EDatabaseError and leave the earlier state working.
 */
#include "clientdataset.h"
#include "exceptions.h"
#include "formatsettings.h"

#include <gtest/gtest.h>

namespace {

// Concept rows of three employees: COD_EMPL (13 digits), NRO_CONT (one with a quote),
// VAL_ACUM, COD_CONC.
std::unique_ptr<TClientDataSet> conceptRows()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->setName("Conceptos");
    ds->FieldDefs() = {{"COD_EMPL", ftFloat}, {"NRO_CONT", ftString, 12},
                       {"VAL_ACUM", ftFloat}, {"COD_CONC", ftSmallint}};
    ds->CreateDataSet();
    // The expected counts below come from these six rows. A double holds whole numbers exactly up
    // to 2^53, about 9.007e15, so the 13-digit code can be compared with =.
    const struct { double empl; const char *cont; double val; int conc; } rows[] = {
        {1234567890123.0, "A-1", 100, 1}, {1234567890123.0, "A-1", -50, 2},
        {1234567890123.0, "A-2", 10, 1}, {42, "O'NEIL", 7.5, 3}, {42, "B", 0, 1},
        {7, "C", 1e6, 2},
    };
    for (const auto &r : rows) {
        ds->Append();
        ds->FieldByName("COD_EMPL").setAsFloat(r.empl);
        ds->FieldByName("NRO_CONT").setAsString(r.cont);
        ds->FieldByName("VAL_ACUM").setAsFloat(r.val);
        ds->FieldByName("COD_CONC").setAsInteger(r.conc);
        ds->Post();
    }
    return ds;
}

struct FilterCase
{
    const char *filter;
    int expected;
};

class FilterTable : public ::testing::TestWithParam<FilterCase>
{
};

} // namespace

// The count and the walk reach the same number in two ways; a filter that counted right but let
// Next stop on a rejected row would show only in the walk.
TEST_P(FilterTable, CountsTheRowsThatPass)
{
    auto ds = conceptRows();
    ds->setFilter(GetParam().filter);
    ds->setFiltered(true);
    EXPECT_EQ(ds->RecordCount(), GetParam().expected) << GetParam().filter;
    // Every row the cursor visits really passes: walk them.
    int walked = 0;
    for (ds->First(); !ds->Eof(); ds->Next())
        ++walked;
    EXPECT_EQ(walked, GetParam().expected);
}

// Worked against the rows: COD_CONC <= 2 holds for five of them, and NOT takes just the comparison
// after it, so leaving out contract B gives 4. VAL_ACUM < 0 OR VAL_ACUM >= 1000000 keeps -50 and
// 1e6, the second because the bound is included.
INSTANTIATE_TEST_SUITE_P(
    Grammar, FilterTable,
    ::testing::Values(
        FilterCase{"COD_EMPL = 1234567890123", 3},
        FilterCase{"cod_empl = 1234567890123 AND nro_cont = 'A-1'", 2},
        FilterCase{"((cod_empl = 1234567890123) AND (nro_cont = 'A-1'))", 2},
        FilterCase{"COD_EMPL = 42 AND NRO_CONT = 'O''NEIL'", 1},
        FilterCase{"NRO_CONT = 'o''neil'", 0},                 // texts compare exactly
        FilterCase{"COD_EMPL > 0", 6},
        FilterCase{"COD_EMPL <> 42", 4},
        FilterCase{"VAL_ACUM < 0 OR VAL_ACUM >= 1000000", 2},
        FilterCase{"NOT (COD_CONC = 1)", 3},
        FilterCase{"COD_CONC <= 2 AND NOT NRO_CONT = 'B'", 4},
        FilterCase{"VAL_ACUM = 7.5", 1},
        FilterCase{"COD_EMPL = 1234567890124", 0},
        FilterCase{"nro_cont = 'A-1' or nro_cont = 'C'", 3},
        FilterCase{"NRO_CONT IS NOT NULL", 6}));

TEST(Filter, InvalidTextsSayWhatIsWrong)
{
    auto ds = conceptRows();
    const char *bad[] = {"COD_EMPL =", "COD_EMPL = 'abc", "(COD_EMPL = 1", "COD_EMPL 5",
                         "= 5", "COD_EMPL = 1 AND", "COD_EMPL # 3"};
    // Filtered is still off in this loop, so the syntax has to be checked when the text is set,
    // not when the rows are next read.
    for (const char *text : bad) {
        try {
            ds->setFilter(text);
            FAIL() << text;
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().startsWith("Filtro no válido")) << e.Message().toStdString();
        }
    }
    ds->setFiltered(true);
    EXPECT_THROW(ds->setFilter("NO_EXISTE = 1"), EDatabaseError);
    EXPECT_EQ(ds->RecordCount(), 6); // the last good state stays
}

TEST(Filter, KeyIndexFollowsChangesOfTheRows)
{
    auto ds = conceptRows();
    ds->setFilter("COD_EMPL = 42");
    ds->setFiltered(true);
    EXPECT_EQ(ds->RecordCount(), 2);
    ds->setFiltered(false);
    // This row arrives while the filter is off, so whatever the dataset remembers from the first
    // count must take it in before the switch goes on again: 2 rows become 3.
    ds->Append();
    ds->FieldByName("COD_EMPL").setAsFloat(42);
    ds->FieldByName("NRO_CONT").setAsString("Z");
    ds->Post();
    ds->setFiltered(true);
    EXPECT_EQ(ds->RecordCount(), 3);
    // Edit a filtered row away from the key: it leaves the view.
    ds->First();
    ds->Edit();
    ds->FieldByName("COD_EMPL").setAsFloat(43);
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 2);
    ds->setFilter("COD_EMPL = 43");
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST(Filter, FilteringOffShowsEveryRowAndStoredTextDoesNotCountUntilOn)
{
    auto ds = conceptRows();
    ds->setFilter("COD_EMPL = 7");
    EXPECT_EQ(ds->RecordCount(), 6);
    ds->setFiltered(true);
    EXPECT_EQ(ds->RecordCount(), 1);
    ds->setFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 6);
}

TEST(Filter, AFilterNobodyWatchesIsAppliedWhenTheDataSetIsNextRead)
{
    auto ds = conceptRows();
    ds->setFiltered(true);
    ds->setFilter("COD_EMPL > 0");           // replaced before anyone reads it
    ds->setFilter("COD_EMPL = 42");
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("NRO_CONT").AsString(), "O'NEIL");
    // The first read after this change is a field, not RecordCount, so reading a field must also
    // apply the pending filter; with no row left it is null.
    ds->setFilter("COD_EMPL = 999");
    EXPECT_TRUE(ds->FieldByName("NRO_CONT").IsNull());
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->Eof());

    // With someone watching the cursor, the change is applied at once and announced.
    int scrolls = 0;
    // The handler is attached this late so that the counter covers a single setFilter call.
    ds->AfterScroll = [&](TDataSet &) { ++scrolls; };
    ds->setFilter("COD_EMPL = 7");
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(ds->FieldByName("NRO_CONT").AsString(), "C");
}

TEST(Filter, NestingHasALimitAndLongChainsDoNot)
{
    auto ds = conceptRows();
    ds->setFiltered(true);
    // nested(2, "NOT (", ")") gives NOT (NOT (COD_CONC = 1)). The accepted texts below have an
    // even number of NOTs or none, so they all mean COD_CONC = 1 and keep 3 rows.
    auto nested = [](int levels, const char *open, const char *close) {
        return QString::fromLatin1(open).repeated(levels) + QStringLiteral("COD_CONC = 1")
               + QString::fromLatin1(close).repeated(levels);
    };
    ds->setFilter(nested(200, "(", ")"));
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->setFilter(nested(200, "NOT ", ""));
    EXPECT_EQ(ds->RecordCount(), 3);
    // A NOT and a parenthesis use one level each, so 100 pairs reach exactly 200.
    ds->setFilter(nested(100, "NOT (", ")"));
    EXPECT_EQ(ds->RecordCount(), 3);

    // 4,065 parentheses overflowed the stack when found by fuzzing.
    const QString refused[] = {nested(201, "(", ")"), nested(4065, "(", ")"),
                               nested(201, "NOT ", ""), nested(100000, "(NOT ", ")")};
    for (const QString &text : refused) {
        try {
            ds->setFilter(text);
            ADD_FAILURE() << text.size();
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Filtro no válido")));
            EXPECT_TRUE(e.Message().contains(
                QStringLiteral("la condición anida más de 200 niveles de paréntesis o NOT")))
                << e.Message().right(120).toStdString();
        }
    }
    EXPECT_EQ(ds->RecordCount(), 3); // the last good filter stays

    // A long chain is one level, however many terms it has.
    QStringList terms;
    // The terms run from COD_CONC = 3 to COD_CONC = 50002. Joined with OR, only the row with 3
    // passes; joined with AND, no value can equal them all, so nothing is left.
    for (int i = 0; i < 50000; ++i)
        terms << QStringLiteral("COD_CONC = %1").arg(i + 3);
    ds->setFilter(terms.join(QStringLiteral(" OR ")));
    EXPECT_EQ(ds->RecordCount(), 1);
    ds->setFilter(QStringLiteral("COD_EMPL = 42 AND ") + terms.join(QStringLiteral(" AND ")));
    EXPECT_EQ(ds->RecordCount(), 0);
    ds->setFilter(QStringLiteral("COD_EMPL = 42 AND (COD_CONC = 1 OR COD_CONC = 3) AND "
                                 "NRO_CONT <> 'X'"));
    EXPECT_EQ(ds->RecordCount(), 2);
}
