// The XML data packet: loaded as it comes (its own fields), loaded into persistent fields,
// and what loads saves into a packet that loads again.
#include "clientdataset.h"
#include "exceptions.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::quietQt();
    fuzz::Input in(data, size);
    const QString xml = in.rest();

    TClientDataSet own;
    bool loaded = false;
    try {
        own.LoadFromXml(xml);
        // Set before the rows are walked, so a packet whose values fail to read still goes through
        // the save and reload check.
        loaded = true;
        for (own.First(); !own.Eof(); own.Next()) {
            for (int i = 0; i < own.FieldCount(); ++i)
                (void)own.Fields(i).Value().debugText();
        }
    } catch (const Exception &) {
    }
    if (loaded) {
        const QString saved = own.SaveToXml();
        TClientDataSet again;
        try {
            again.LoadFromXml(saved);
        } catch (const Exception &e) {
            // A packet our own SaveToXml wrote has no excuse to be refused, unlike the raw input;
            // the message carries both texts so the two can be compared.
            fuzz::broken("a saved packet loads again", xml + QLatin1String("\n=>\n") + saved
                                                           + QLatin1String("\n") + e.Message());
        }
        // Only the number of rows is compared, not their values.
        if (again.RecordCount() != own.RecordCount())
            fuzz::broken("a saved packet keeps its rows", xml);
    }

    // Here the fields exist before the load, so the packet's texts meet types they may not fit,
    // such as letters for a ftSmallint. A refusal by Exception is a valid outcome; another kind of
    // exception would escape and end the run.
    TClientDataSet typed;
    typed.addField(QStringLiteral("COD_EMPR"), ftSmallint);
    typed.addField(QStringLiteral("COD_EMPL"), ftFloat);
    typed.addField(QStringLiteral("NRO_CONT"), ftString, 12);
    typed.addField(QStringLiteral("FEC_INGR"), ftDateTime);
    typed.addField(QStringLiteral("VAL_BASE"), ftCurrency);
    typed.addField(QStringLiteral("IND_ACTI"), ftBoolean);
    typed.addField(QStringLiteral("CAN_DIAS"), ftInteger);
    try {
        typed.LoadFromXml(xml);
    } catch (const Exception &) {
    }
    return 0;
}
