/*
 * Checks the core text helpers: numbers written as plain digits, text read as integers and floats,
 * long input shortened for a message, trimming, padding and two ways of comparing strings. The
 * conversions are checked both for their result and for the exact text of the ConversionError they
 * raise. Padding and case-insensitive comparison are held against Qt's own leftJustified and
 * compare, so their expected values come from Qt and not from a written list.
 */
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/core/Texts.h"

#include <gtest/gtest.h>

namespace {

struct DigitsCase {
    const char *name;
    double value;
    const char *text;
};

class PlainDigits : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(PlainDigits, WritesDecimalDigitsOnly)
{
    EXPECT_EQ(core::plainDigits(GetParam().value), QString::fromLatin1(GetParam().text));
}

// Negative zero equals zero but carries a sign bit that a plain formatter may print, so both zeros
// must read "0". The fractions must come back with the digits they were given, neither rounded nor
// padded with zeros.
INSTANTIATE_TEST_SUITE_P(Values, PlainDigits,
    ::testing::Values(
        DigitsCase{"zero", 0.0, "0"},
        DigitsCase{"negativeZero", -0.0, "0"},
        // 12-digit identifications must never come out as 1.23456789012e+11.
        DigitsCase{"twelveDigits", 123456789012.0, "123456789012"},
        DigitsCase{"tenPowerTen", 1e10, "10000000000"},
        DigitsCase{"fraction", 99.9999, "99.9999"},
        DigitsCase{"smallFraction", 100.0005, "100.0005"},
        DigitsCase{"negative", -2.5, "-2.5"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextToInteger, RefusesWithThePlatformText)
{
    // Blanks around the number are accepted; the refusals below are for what is left after them.
    EXPECT_EQ(core::textToInteger(QStringLiteral(" 42 ")), 42);
    // Empty text is refused and not read as 0, and 1.5 is refused and not cut to 1.
    for (const char *bad : {"", "12a", "1.5"}) {
        try {
            core::textToInteger(QString::fromLatin1(bad));
            // Reached only if nothing was thrown; it prints the input because the loop shares one
            // line among three.
            ADD_FAILURE() << bad;
        } catch (const core::ConversionError &e) {
            EXPECT_EQ(e.message(), QStringLiteral(u"El valor '%1' no es un número entero válido!!!").arg(QString::fromLatin1(bad)));
        }
    }
}

TEST(TextToFloat, RefusesWithThePlatformText)
{
    // The comma is read as the decimal separator, so "2,5" gives 2.5.
    EXPECT_EQ(core::textToFloat(QStringLiteral("2,5")), 2.5);
    try {
        core::textToFloat(QStringLiteral("4a0b"));
        ADD_FAILURE();
    } catch (const core::ConversionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral(u"El valor '4a0b' no es un número válido!!!"));
    }
}

// A pasted megabyte is quoted by its first characters only, in every conversion's message.
TEST(TextToInteger, QuotesALongInputShortened)
{
    // Two characters repeated 524,288 times make 1,048,576 UTF-16 units, far over the quoting
    // limit.
    const QString huge = QStringLiteral("9x").repeated(512 * 1024);
    try {
        core::textToInteger(huge);
        ADD_FAILURE();
    } catch (const core::ConversionError &e) {
        // The ellipsis stands inside the quotes, right after the first kQuotedInputLimit units.
        EXPECT_EQ(e.message(), QStringLiteral(u"El valor '%1\u2026' no es un número entero válido!!!")
                                   .arg(huge.left(core::kQuotedInputLimit)));
    }
}

struct QuotedCase {
    const char *name;
    QString input;
    QString quoted;
};

class QuotedInput : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedInput, KeepsAtMostTheLimitThenAnEllipsis)
{
    EXPECT_EQ(core::quotedInput(GetParam().input), GetParam().quoted);
}

const QString kAtLimit = QString(core::kQuotedInputLimit, u'a');
// U+1F600 is two UTF-16 units: cut between them, the quote would end in half a character.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// With a limit of L, L-1 letters and the emoji make L+1 units. Cutting at L would keep half the
// pair, so the quote stops at L-1. In the last case L-2 letters and the emoji fill exactly L, so
// the pair stays and only the b is dropped.
INSTANTIATE_TEST_SUITE_P(Inputs, QuotedInput,
    ::testing::Values(
        QuotedCase{"empty", QString(), QString()},
        QuotedCase{"atTheLimit", kAtLimit, kAtLimit},
        QuotedCase{"oneOver", kAtLimit + u'b', kAtLimit + u'\u2026'},
        QuotedCase{"surrogatePairAcrossTheLimit", kAtLimit.left(core::kQuotedInputLimit - 1) + kEmoji,
                   kAtLimit.left(core::kQuotedInputLimit - 1) + u'\u2026'},
        QuotedCase{"surrogatePairBeforeTheLimit", kAtLimit.left(core::kQuotedInputLimit - 2) + kEmoji + u'b',
                   kAtLimit.left(core::kQuotedInputLimit - 2) + kEmoji + u'\u2026'}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TrimRight, DropsTrailingBlanksOnly)
{
    EXPECT_EQ(core::trimRight(QStringLiteral(" AB  ")), QStringLiteral(" AB"));
    EXPECT_EQ(core::trimRight(QStringLiteral("   ")), QString());
}

// Widths on both sides of the blocks the blanks are copied in; a longer text stays whole.
TEST(PadRight, FillsWithBlanksToTheWidth)
{
    // The clef lies outside the basic plane and takes two UTF-16 units, so this text has size 8.
    // Width counts units: at 63 it gets 55 blanks.
    const QString accented = QString::fromUtf8("Núñez 𝄞");
    for (const int width : {0, 1, 63, 64, 65, 255, 256, 257, 600}) {
        for (const QString &text : {QString(), QStringLiteral("a"), accented, QString(70, u'x'), QString(300, u'y')}) {
            const QString padded = core::padRight(text, width);
            EXPECT_EQ(padded, text.leftJustified(width, u' ')) << width << " " << text.size();
        }
    }
}

// Whatever the pair, the answer of Qt's case-insensitive comparison.
TEST(SameNameIgnoringCase, AnswersAsQtCompares)
{
    // '[' and '{' differ by the same single bit as 'A' and 'a', so folding by that bit alone would
    // wrongly match them. U+212A, the Kelvin sign, folds to a plain k, so an ASCII letter can
    // equal a character outside ASCII.
    const char16_t *const pairs[][2] = {
        {u"CODEMPR", u"codempr"}, {u"CODEMPR", u"ARBCODI"}, {u"Cod_Empr", u"COD_EMPR"}, {u"A[", u"a{"},
        {u"", u""}, {u"A", u"AB"}, {u"NRO", u"NR0"}, {u"K1", u"\u212A1"}, {u"\u212A", u"k"},
        {u"NI\u00D1O", u"ni\u00F1o"}, {u"\u00DF", u"ss"}, {u"\u03C3\u03C2", u"\u03A3\u03A3"},
        {u"X\U0001D11E", u"x\U0001D11E"}, {u"\u00C9A", u"\u00E9b"},
        // the last characters, which the blocks of four overlap
        {u"CODEMPR", u"CODEMPr"}, {u"CODEMPR", u"CODEMPX"}, {u"ARB_NOMBRE", u"arb_nombrf"},
        {u"ARB_NOMB", u"ARB_NOMb"}, {u"ARB_NOMB", u"ARB_NOMC"}, {u"ABCDE", u"ABCD\u212A"}};
    for (const auto &pair : pairs) {
        const QString a = QString::fromUtf16(pair[0]);
        const QString b = QString::fromUtf16(pair[1]);
        EXPECT_EQ(core::sameNameIgnoringCase(a, b), a.compare(b, Qt::CaseInsensitive) == 0)
            << a.toStdString() << " / " << b.toStdString();
    }
}

TEST(SameCharacters, ComparesUnitForUnit)
{
    // A null string and an empty one count as the same characters.
    EXPECT_TRUE(core::sameCharacters(QString(), QStringLiteral("")));
    EXPECT_TRUE(core::sameCharacters(QStringLiteral("CODEMPR"), QStringLiteral("CODEMPR")));
    EXPECT_FALSE(core::sameCharacters(QStringLiteral("CODEMPR"), QStringLiteral("codempr")));
    EXPECT_FALSE(core::sameCharacters(QStringLiteral("AB"), QStringLiteral("ABC")));
    // Both sides look alike on screen, but the first is one unit and the second two: no
    // normalization is done.
    EXPECT_FALSE(core::sameCharacters(QString::fromUtf8("é"), QString::fromUtf8("e\u0301")));
    // a difference in the last characters, which the blocks of four overlap
    for (const char16_t *other : {u"CODEMPX", u"XODEMPR", u"CODXMPR", u"CODEXPR"})
        EXPECT_FALSE(core::sameCharacters(QStringLiteral("CODEMPR"), QString::fromUtf16(other)));
    EXPECT_FALSE(core::sameCharacters(QStringLiteral("DtsPIcArbSu"), QStringLiteral("DtsPIcArbSv")));
    // The second string has its own buffer, so equality has to come from the characters and not
    // from a shared address.
    EXPECT_TRUE(core::sameCharacters(QStringLiteral("DtsPIcArbSu"), QString::fromLatin1("DtsPIcArbSu")));
}

} // namespace
