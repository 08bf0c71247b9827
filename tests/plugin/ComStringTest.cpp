// COM wide strings and host reference-counted strings: layout, null handling, round trips.
#include "platform/com/Bstr.h"
#include "platform/com/HostString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Checks two string layouts by reading the raw bytes around the text pointer, and by converting to
// QString and back. For a BSTR that means the four bytes before the text, which hold a byte count,
// and the zero after it; for a HostString, a twelve-byte header. The tests free the BSTR they
// hold, while a HostString is left to its scope.
std::uint32_t bytePrefix(BSTR text)
{
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const char *>(text) - 4, 4);
    return bytes;
}

TEST(Bstr, CarriesByteLengthTextAndTerminatorInOneBlock)
{
    BSTR text = SysAllocString(u"Zemar");
    ASSERT_NE(text, nullptr);
    // Bytes, not characters: five UTF-16 units of two bytes make 10.
    EXPECT_EQ(bytePrefix(text), 10u);
    EXPECT_EQ(SysStringLen(text), 5u);
    EXPECT_EQ(std::u16string_view(text), u"Zemar");
    EXPECT_EQ(text[5], u'\0');
    SysFreeString(text);
}

TEST(Bstr, NullsAsTheSystemTreatsThem)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_TRUE(com::fromBstr(nullptr).isEmpty());
    EXPECT_TRUE(com::fromWide(nullptr).isEmpty());
}

TEST(Bstr, LengthWithoutTextGivesZeroedCharacters)
{
    BSTR text = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    // Runs to index 3 inclusive, so the terminator is checked along with the three characters.
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(text[i], u'\0') << i;
    SysFreeString(text);
}

TEST(Bstr, QStringRoundTripKeepsEmbeddedZerosAndEmptyIsNotNull)
{
    const QString withZero = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("ñ");
    BSTR text = com::toBstr(withZero);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(com::fromBstr(text), withZero);
    // A zero-terminated reading stops at the zero: the length prefix is what counts.
    EXPECT_EQ(com::fromWide(text), QStringLiteral("a"));
    SysFreeString(text);

    BSTR empty = com::toBstr(QString());
    // Even a null QString gives an allocated string, which must be freed.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

TEST(Bstr, ReplaceStoresNewTextInTheVariable)
{
    BSTR variable = nullptr;
    com::replaceBstr(&variable, QStringLiteral("uno"));
    com::replaceBstr(&variable, QStringLiteral("dos"));
    EXPECT_EQ(com::fromBstr(variable), QStringLiteral("dos"));
    SysFreeString(variable);
}

TEST(HostString, HeaderBeforeTheTextAsTheHostLaysItOut)
{
    const com::HostString host(QStringLiteral("120"));
    // Offsets in the header: code page 0, character size 2, reference count 4, length 8; the text
    // follows at 12.
    const char *header = reinterpret_cast<const char *>(host.text()) - 12;
    std::uint16_t codePage, charSize;
    std::int32_t refCount, length;
    std::memcpy(&codePage, header, 2);
    std::memcpy(&charSize, header + 2, 2);
    std::memcpy(&refCount, header + 4, 4);
    std::memcpy(&length, header + 8, 4);
    EXPECT_EQ(codePage, 1200);
    EXPECT_EQ(charSize, 2);
    EXPECT_EQ(refCount, 1);
    // Counted in characters, unlike the BSTR prefix: "120" gives 3, not 6.
    EXPECT_EQ(length, 3);
    EXPECT_EQ(host.text()[3], u'\0');
}

TEST(HostString, ReadByTheLengthInItsHeader)
{
    const QString withZero = QStringLiteral("1") + QChar(u'\0') + QStringLiteral("2");
    // The temporary HostString lives until the whole expression ends, so its text is still valid
    // while it is read.
    EXPECT_EQ(com::fromHostString(com::HostString(withZero).text()), withZero);
    EXPECT_EQ(com::fromHostString(com::HostString(QString()).text()), QString());
    EXPECT_TRUE(com::fromHostString(nullptr).isEmpty());
}

} // namespace
