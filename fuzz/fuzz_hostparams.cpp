// The host's parameter string: blank-separated items, double-quoted phrases, the condition
// that begins with "AND".
#include "CFasquel.h"
#include "fuzzsupport.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::quietQt();
    fuzz::Input in(data, size);
    const QString text = in.rest();
    QString condicion;
    const QStringList items = PartirParametros(text, condicion);
    for (const QString &item : items) {
        if (item.toUpper().startsWith(QLatin1String("AND")))
            fuzz::broken("the condition is not left among the items", text);
    }
    if (!condicion.isEmpty() && !condicion.toUpper().startsWith(QLatin1String("AND")))
        fuzz::broken("the condition begins with AND", text);
    return 0;
}
