// The report definition reader: JSON of pages, bands, objects, styles and links.
#include "exceptions.h"
#include "frxdefinitionreader.h"
#include "frxreport.h"
#include "fuzzsupport.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startApplication();
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    TfrxReport report;
    try {
        TfrxDefinitionReader(report, QStringLiteral("fuzz.json")).read(text);
    } catch (const Exception &) {
    }
    return 0;
}
