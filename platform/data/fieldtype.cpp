/*
 * Converts field and parameter types to and from their text names and sorts field types into
 * families. One lookup table, keyed by lower-case names without the "ft" prefix, serves both
 * directions, so a type missing from it would read as ftUnknown and be written as "ftUnknown". The
 * family tests don't use that table, so a new enum value has to be added both there and to its
 * family. ftBoolean and the binary types belong to no family.
 */
#include "fieldtype.h"

#include <QHash>

namespace {
const QHash<QString, TFieldType> &typeNames()
{
    static const QHash<QString, TFieldType> names = {
        {"unknown", ftUnknown}, {"string", ftString}, {"smallint", ftSmallint},
        {"integer", ftInteger}, {"word", ftWord}, {"boolean", ftBoolean}, {"float", ftFloat},
        {"currency", ftCurrency}, {"bcd", ftBCD}, {"date", ftDate}, {"time", ftTime},
        {"datetime", ftDateTime}, {"bytes", ftBytes}, {"varbytes", ftVarBytes},
        {"autoinc", ftAutoInc}, {"blob", ftBlob}, {"memo", ftMemo}, {"graphic", ftGraphic},
        {"fmtmemo", ftFmtMemo}, {"fixedchar", ftFixedChar}, {"widestring", ftWideString},
        {"largeint", ftLargeint}, {"timestamp", ftTimeStamp}, {"fmtbcd", ftFMTBcd},
        {"fixedwidechar", ftFixedWideChar}, {"widememo", ftWideMemo}, {"longword", ftLongWord},
        {"shortint", ftShortint}, {"byte", ftByte}, {"extended", ftExtended}, {"single", ftSingle},
    };
    return names;
}
} // namespace

TFieldType fieldTypeFromName(const QString &name)
{
    // "  ftSmallint " becomes "ftsmallint" and then "smallint". No key in the table begins with
    // "ft", so cutting the prefix can't damage a bare name.
    QString key = name.trimmed().toLower();
    if (key.startsWith(QLatin1String("ft")))
        key = key.mid(2);
    return typeNames().value(key, ftUnknown);
}

QString fieldTypeName(TFieldType type)
{
    // Each type has one entry, so the unordered walk gives a stable answer. Names come back in
    // lower case, "ftsmallint" for ftSmallint, which fieldTypeFromName reads back.
    for (auto it = typeNames().cbegin(); it != typeNames().cend(); ++it)
        if (it.value() == type)
            return QStringLiteral("ft") + it.key();
    return QStringLiteral("ftUnknown");
}

bool isTextType(TFieldType t)
{
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar
           || t == ftMemo || t == ftWideMemo || t == ftFmtMemo;
}

bool isIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint
           || t == ftLongWord || t == ftShortint || t == ftByte;
}

bool isFloatType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended
           || t == ftSingle;
}

bool isDateType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

TParamType paramTypeFromName(const QString &name)
{
    // Both spellings are accepted, with and without "pt"; other text, including an empty name,
    // gives ptUnknown.
    const QString k = name.trimmed().toLower();
    if (k == QLatin1String("input") || k == QLatin1String("ptinput"))
        return ptInput;
    if (k == QLatin1String("output") || k == QLatin1String("ptoutput"))
        return ptOutput;
    if (k == QLatin1String("inputoutput") || k == QLatin1String("ptinputoutput"))
        return ptInputOutput;
    if (k == QLatin1String("result") || k == QLatin1String("ptresult"))
        return ptResult;
    return ptUnknown;
}
