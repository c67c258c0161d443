/*
 * Allocates, measures, frees and converts two kinds of UTF-16 string, each a pointer to characters
 * with the length stored just before them. A BSTR carries a 4-byte count of bytes, while the other
 * kind has a UStrHeader with a reference count and a count of 16-bit units. Each kind must be
 * released by its own function, since the start of the block lies at a different distance from the
 * pointer.
 */
#include "widestring.h"

#include <cstdlib>
#include <cstring>

namespace {

struct UStrHeader
{
    int32_t refCount;
    int32_t length;
};

// Const is dropped because UnicodeStringRelease changes the count.
UStrHeader *headerOf(const char16_t *value)
{
    return reinterpret_cast<UStrHeader *>(
        const_cast<char *>(reinterpret_cast<const char *>(value)) - sizeof(UStrHeader));
}

size_t lengthZ(const char16_t *text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

} // namespace

BSTR SysAllocString(const char16_t *text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, uint32_t(lengthZ(text)));
}

BSTR SysAllocStringLen(const char16_t *text, uint32_t length)
{
    // The prefix counts bytes without the terminator: "ab" takes 4 + 4 + 2 bytes and stores 4.
    const size_t bytes = size_t(length) * sizeof(char16_t);
    auto *block = static_cast<char *>(std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t)));
    if (!block)
        return nullptr;
    const uint32_t byteLength = uint32_t(bytes);
    std::memcpy(block, &byteLength, sizeof byteLength);
    auto *chars = reinterpret_cast<char16_t *>(block + sizeof(uint32_t));
    // Without text the buffer is zero-filled, ready for the caller to write into.
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

void SysFreeString(BSTR value)
{
    if (value)
        std::free(reinterpret_cast<char *>(value) - sizeof(uint32_t));
}

uint32_t SysStringLen(const char16_t *value)
{
    if (!value)
        return 0;
    uint32_t byteLength = 0;
    std::memcpy(&byteLength, reinterpret_cast<const char *>(value) - sizeof(uint32_t),
                sizeof byteLength);
    return byteLength / sizeof(char16_t);
}

BSTR toBSTR(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const char16_t *>(text.utf16()),
                             uint32_t(text.size()));
}

QString fromBSTR(const char16_t *value)
{
    if (!value)
        return QString();
    // The stored length keeps zeros inside the text, whereas fromWideZ stops at the first.
    return QString::fromUtf16(value, qsizetype(SysStringLen(value)));
}

QString fromWideZ(const char16_t *value)
{
    if (!value)
        return QString();
    return QString::fromUtf16(value);
}

// An empty string is represented by null, unlike in toBSTR, which allocates one of length 0. A new
// block starts with one reference.
char16_t *UnicodeStringNew(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    const size_t bytes = size_t(text.size()) * sizeof(char16_t);
    auto *block = static_cast<char *>(std::malloc(sizeof(UStrHeader) + bytes + sizeof(char16_t)));
    if (!block)
        return nullptr;
    auto *header = reinterpret_cast<UStrHeader *>(block);
    header->refCount = 1;
    header->length = int32_t(text.size());
    auto *chars = reinterpret_cast<char16_t *>(block + sizeof(UStrHeader));
    std::memcpy(chars, text.utf16(), bytes);
    chars[text.size()] = 0;
    return chars;
}

void UnicodeStringRelease(char16_t *value)
{
    if (!value)
        return;
    UStrHeader *header = headerOf(value);
    // A negative count marks a constant string, which is never freed.
    if (header->refCount < 0)
        return;
    if (--header->refCount == 0)
        std::free(header);
}

int32_t UnicodeStringLength(const char16_t *value)
{
    return value ? headerOf(value)->length : 0;
}

QString fromUnicodeString(const char16_t *value)
{
    if (!value)
        return QString();
    return QString::fromUtf16(value, UnicodeStringLength(value));
}
