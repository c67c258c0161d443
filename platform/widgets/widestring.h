#pragma once

#include <QString>
#include <cstdint>

// The string kinds that cross the module's C boundary. Both are allocated on the C heap of
// the process, so whichever side frees a string may be the other one's build.

// A COM wide string: the pointer names the first UTF-16 unit; a 32-bit byte length sits just
// before it and a null unit after the text. A null BSTR is the empty string.
using BSTR = char16_t *;

BSTR SysAllocString(const char16_t *text);              // null for a null text
BSTR SysAllocStringLen(const char16_t *text, uint32_t length);
void SysFreeString(BSTR value);                          // null is allowed
uint32_t SysStringLen(const char16_t *value);            // in UTF-16 units; 0 for null

BSTR toBSTR(const QString &text);                        // a new BSTR the caller owns
QString fromBSTR(const char16_t *value);                 // null reads as empty

// A null-terminated UTF-16 string (the W exports); null reads as empty.
QString fromWideZ(const char16_t *value);

// The host run-time's counted string: the pointer names the first UTF-16 unit, with a 32-bit
// reference count and a 32-bit length (in units) before it, and a null unit after the text.
// The empty string is a null pointer.
char16_t *UnicodeStringNew(const QString &text);
void UnicodeStringRelease(char16_t *value);              // drops one reference
int32_t UnicodeStringLength(const char16_t *value);
QString fromUnicodeString(const char16_t *value);
