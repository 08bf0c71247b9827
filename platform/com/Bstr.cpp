/*
 * Converts between QString and COM's BSTR, and outside Windows also supplies the four Sys
 * functions this rests on. Their block holds a 4-byte length, the characters and a closing null;
 * the BSTR points at the characters, just past the length. The caller of toBstr frees the result
 * with SysFreeString, while fromBstr and fromWide copy and free nothing.
 */
#include "platform/com/Bstr.h"
#include "platform/com/Texts.h"

#include "platform/core/Error.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#if !defined(_WIN32)

namespace {

using ByteLength = std::uint32_t;
constexpr std::size_t prefixSize = sizeof(ByteLength);

ByteLength *prefixOf(BSTR text)
{
    return reinterpret_cast<ByteLength *>(reinterpret_cast<char *>(text) - prefixSize);
}

std::size_t wideLength(const char16_t *text)
{
    std::size_t length = 0;
    while (text[length] != u'\0')
        ++length;
    return length;
}

} // namespace

extern "C" {

BSTR SysAllocString(const char16_t *text)
{
    if (!text)
        return nullptr;
    const std::size_t length = wideLength(text);
    if (length > std::numeric_limits<unsigned int>::max())
        return nullptr;
    return SysAllocStringLen(text, static_cast<unsigned int>(length));
}

BSTR SysAllocStringLen(const char16_t *text, unsigned int length)
{
    // The byte length must fit its 4-byte prefix; the system allocator answers null as well.
    if (length > (std::numeric_limits<ByteLength>::max() - prefixSize) / sizeof(char16_t) - 1)
        return nullptr;
    const std::size_t bytes = std::size_t(length) * sizeof(char16_t);
    // Three characters take 4 + 6 + 2 = 12 bytes; the prefix then holds 6, without the closing
    // null.
    char *block = static_cast<char *>(std::malloc(prefixSize + bytes + sizeof(char16_t)));
    if (!block)
        return nullptr;
    const auto byteLength = static_cast<ByteLength>(bytes);
    std::memcpy(block, &byteLength, prefixSize);
    auto *result = reinterpret_cast<char16_t *>(block + prefixSize);
    // Without a source the caller gets a zeroed string of the length asked for, to fill in.
    if (text)
        std::memcpy(result, text, bytes);
    else
        std::memset(result, 0, bytes);
    result[length] = u'\0';
    return result;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(prefixOf(text));
}

unsigned int SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    ByteLength bytes;
    std::memcpy(&bytes, prefixOf(text), prefixSize);
    return bytes / sizeof(char16_t);
}

} // extern "C"

#endif

namespace com {

QString fromBstr(BSTR text)
{
    if (!text)
        return {};
    // The length comes from the prefix, so null characters inside the text are kept; fromWide
    // stops at the first one.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), qsizetype(SysStringLen(text)));
}

BSTR toBstr(const QString &text)
{
    // Checked before the cast below, which would cut a longer size to its low 32 bits.
    if (std::size_t(text.size()) > std::numeric_limits<unsigned int>::max())
        throw core::Error(texts::textTooLong());
    using ComChar = std::remove_pointer_t<BSTR>;
    BSTR result = SysAllocStringLen(reinterpret_cast<const ComChar *>(text.constData()),
                                    static_cast<unsigned int>(text.size()));
    if (!result)
        throw core::Error(texts::outOfMemory(text.size()));
    return result;
}

void replaceBstr(BSTR *variable, const QString &text)
{
    if (!variable)
        throw core::Error(texts::noVariable());
    // Made before the old string is freed: if toBstr raises, the variable still holds its old
    // value.
    BSTR fresh = toBstr(text);
    SysFreeString(*variable);
    *variable = fresh;
}

QString fromWide(const char16_t *text)
{
    if (!text)
        return {};
    return QString::fromUtf16(text);
}

} // namespace com
