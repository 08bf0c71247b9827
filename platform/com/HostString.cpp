/*
 * Reads and builds the host's strings through one 12-byte header that lies directly before the
 * characters. The constructor lays out header, text and closing zero in m_block, and text() points
 * past the header, so fromHostString can step back from that pointer and find the length.
 */
#include "platform/com/HostString.h"

#include <cstring>

namespace com {

namespace {

struct Header {
    std::uint16_t codePage;
    std::uint16_t characterSize;
    std::int32_t referenceCount;
    std::int32_t length;
};
static_assert(sizeof(Header) == 12, "the host's string header is 12 bytes");

constexpr std::uint16_t utf16CodePage = 1200;

} // namespace

QString fromHostString(const char16_t *text)
{
    if (!text)
        return {};
    Header header;
    // Copied out bytewise, so the address needs no particular alignment. The length decides where
    // the text ends, so zeros inside it are kept.
    std::memcpy(&header, reinterpret_cast<const char *>(text) - sizeof(Header), sizeof(Header));
    return QString::fromUtf16(text, header.length);
}

HostString::HostString(const QString &text)
{
    const Header header{utf16CodePage, sizeof(char16_t), 1, std::int32_t(text.size())};
    // One character more than the text leaves room for the closing zero: "abc" takes 12 + 4 * 2 =
    // 20 bytes.
    m_block.resize(qsizetype(sizeof(Header)) + (text.size() + 1) * qsizetype(sizeof(char16_t)));
    char *data = m_block.data();
    std::memcpy(data, &header, sizeof(Header));
    std::memcpy(data + sizeof(Header), text.constData(), std::size_t(text.size()) * sizeof(char16_t));
    std::memset(data + sizeof(Header) + std::size_t(text.size()) * sizeof(char16_t), 0, sizeof(char16_t));
}

const char16_t *HostString::text() const
{
    return reinterpret_cast<const char16_t *>(m_block.constData() + sizeof(Header));
}

} // namespace com
