#pragma once

#include <QString>

// Field and parameter data types, named as the platform's dataset definitions name them.
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftFixedChar, ftWideString, ftLargeint, ftTimeStamp, ftFMTBcd, ftFixedWideChar,
    ftWideMemo, ftLongWord, ftShortint, ftByte, ftExtended, ftSingle,
};

// Parses "ftSmallint", "smallint", "Smallint" ... ; ftUnknown when the name is not a type.
TFieldType fieldTypeFromName(const QString &name);
QString fieldTypeName(TFieldType type);

bool isTextType(TFieldType type);      // ftString, ftFixedChar, ftWideString, ftFixedWideChar, memos
bool isIntegerType(TFieldType type);   // every integer width
bool isFloatType(TFieldType type);     // ftFloat, ftCurrency, ftBCD, ftFMTBcd, ftExtended, ftSingle
bool isDateType(TFieldType type);      // ftDate, ftTime, ftDateTime, ftTimeStamp

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
TParamType paramTypeFromName(const QString &name);
