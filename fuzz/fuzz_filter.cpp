// The dataset filter: parsing, binding to the fields, the key index and the evaluation on
// rows of every kind of value the module filters on.
#include "clientdataset.h"
#include "exceptions.h"
#include "filterexpression.h"
#include "fuzzsupport.h"

namespace {

// Builds the table on the first call and hands the same one to every input. Callers may change the
// filter but not the rows, or a result would depend on the inputs run before it.
TClientDataSet &rows()
{
    static TClientDataSet *ds = [] {
        auto *d = new TClientDataSet;
        d->FieldDefs() = {{"COD_EMPL", ftFloat},    {"NRO_CONT", ftString, 12},
                          {"VAL_ACUM", ftFloat},    {"COD_CONC", ftSmallint},
                          {"FEC_LIQU", ftDateTime}, {"RMT_CESA", ftInteger}};
        d->CreateDataSet();
        // Picked for the edges of comparison: a 13-digit code, a quote inside a text, an empty
        // text, a text that looks like a number, a negative, a zero and a huge value.
        const struct { double empl; const char *cont; double val; int conc; } data[] = {
            {1234567890123.0, "A-1", 100, 1}, {42, "O'NEIL", -7.5, 3}, {7, "", 1e300, 2},
            {0, "12", 0, 0},
        };
        for (const auto &r : data) {
            d->Append();
            d->FieldByName("COD_EMPL").setAsFloat(r.empl);
            d->FieldByName("NRO_CONT").setAsString(QString::fromUtf8(r.cont));
            d->FieldByName("VAL_ACUM").setAsFloat(r.val);
            d->FieldByName("COD_CONC").setAsInteger(r.conc);
            // Gives each row its own day: codes 0 to 3 become 46017 to 46020.
            d->FieldByName("FEC_LIQU").setAsDateTime(46017 + r.conc);
            d->Post();
        }
        d->Append(); // a row of nulls
        d->Post();
        return d;
    }();
    return *ds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::quietQt();
    fuzz::Input in(data, size);
    const QString text = in.rest();
    TClientDataSet &ds = rows();
    try {
        // The expression is first exercised on its own. Its errors are caught apart, so a text
        // refused here still goes on to the dataset below.
        auto e = TFilterExpression::parse(text);
        e->bind([&](const QString &name) {
            // An unknown field name is reported to bind as -1.
            const TField *f = ds.FindField(name);
            return f ? f->Index() : -1;
        });
        (void)e->keyTerms();
    } catch (const Exception &) {
    }
    try {
        // The dataset still carries the previous input's filter; switching it off first keeps the
        // new text from being applied before the walk is set up.
        ds.setFiltered(false);
        ds.setFilter(text);
        ds.setFiltered(true);
        int walked = 0;
        for (ds.First(); !ds.Eof(); ds.Next())
            ++walked;
        // Both sides are taken with the filter on, so First/Next and RecordCount must agree on
        // which rows pass. A filter that throws never gets here.
        if (walked != ds.RecordCount())
            fuzz::broken("the rows walked are the rows counted", text);
    } catch (const Exception &) {
    }
    return 0;
}
