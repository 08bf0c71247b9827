// The split of the screen parameters, run by the load entry and read back from the framework's
// globals, as the framework and the screen read them.
#include "tests/plugin/PluginLibrary.h"

#include "suite/framework/Ugnnorma.h"

#include <gtest/gtest.h>

using namespace plugintest;

namespace {

void loadWithScreenParameters(const char16_t *screenParameters)
{
    PLUGIN_ENTRY(QOpLoadDllW)(0, u"sqlite", u"demo.db", u"", u"DEMO", u"", u"1", screenParameters,
                              u"20.0.1.1;15/03/2024");
    PLUGIN_ENTRY(QOpUnLoadDll)();
}

struct SplitCase {
    const char *name;
    const char16_t *text;
    QStringList params;
    QString condition;
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class ParameterSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ParameterSplit, FillsTheListAndTheCondition)
{
    const SplitCase &c = GetParam();
    gSlParams.reset();
    loadWithScreenParameters(c.text);
    ASSERT_NE(gSlParams, nullptr);
    EXPECT_EQ(*gSlParams, c.params);
    EXPECT_EQ(gStParHpv, c.condition);
}

const QString AND_A = QStringLiteral("AND A = 1");

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterSplit,
    ::testing::Values(
        SplitCase{"QuotedMiddleToken", u"12 \"NOMINA MENSUAL\" X",
                  {QStringLiteral("12"), QStringLiteral("NOMINA MENSUAL"), QStringLiteral("X")}, QString()},
        // Unquoted, a condition is cut at its blanks: only its first word is taken as condition.
        SplitCase{"UnquotedConditionCutAtBlanks", u"5 aNd COD_EMPR = 1",
                  {QStringLiteral("5"), QStringLiteral("COD_EMPR"), QStringLiteral("="), QStringLiteral("1")},
                  QStringLiteral("aNd")},
        // Both leave the list; the walk from the end writes the first one last.
        SplitCase{"TwoQuotedConditions", u"\"AND A = 1\" 7 \"and B = 2\"", {QStringLiteral("7")}, AND_A},
        SplitCase{"PairOfQuotesIsAnEmptyEntry", u"a \"\" b",
                  {QStringLiteral("a"), QString(), QStringLiteral("b")}, QString()},
        SplitCase{"RunOfBlanksIsOneSeparator", u"a     b", {QStringLiteral("a"), QStringLiteral("b")}, QString()},
        SplitCase{"TabDoesNotSeparate", u"a\tb c", {QStringLiteral("a\tb"), QStringLiteral("c")}, QString()},
        // The text is trimmed only after a token: the leading blank closes an empty one.
        SplitCase{"LeadingBlankGivesEmptyFirstEntry", u" a b",
                  {QString(), QStringLiteral("a"), QStringLiteral("b")}, QString()},
        // No closing quote: an empty entry, then the rest split as usual.
        SplitCase{"UnclosedQuote", u"a \"b c",
                  {QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c")}, QString()},
        SplitCase{"ClosingQuoteEndsTokenWithoutBlank", u"\"a b\"c",
                  {QStringLiteral("a b"), QStringLiteral("c")}, QString()},
        SplitCase{"QuotedTokenIsTrimmed", u"\"  a b  \"", {QStringLiteral("a b")}, QString()},
        // Trailing tabs and line ends are trimmed away, not kept in the last token.
        SplitCase{"TrailingControlsTrimmed", u"a b\t\r\n", {QStringLiteral("a"), QStringLiteral("b")}, QString()},
        // A longer word that begins with the three letters is a condition too.
        SplitCase{"WordBeginningWithAnd", u"ANDAMIO 3", {QStringLiteral("3")}, QStringLiteral("ANDAMIO")},
        SplitCase{"Example", u"123 \"AND COD_EMPR = 1\" X", {QStringLiteral("123"), QStringLiteral("X")},
                  QStringLiteral("AND COD_EMPR = 1")}),
    [](const auto &info) { return std::string(info.param.name); });

// A text far past the 32 K characters the host is expected to send splits as its parts would.
TEST(ParameterSplit, ALongTextSplitsAsItsPartsWould)
{
    const QString part = QStringLiteral("12 \"NOMINA MENSUAL\" X7 \"AND COD_EMPR = 1\" \"and otra\"\t ");
    QString text;
    QStringList params;
    for (int i = 0; i < 20000; ++i) {
        text += part;
        params << QStringLiteral("12") << QStringLiteral("NOMINA MENSUAL") << QStringLiteral("X7");
    }
    loadWithScreenParameters(reinterpret_cast<const char16_t *>(text.utf16()));
    ASSERT_NE(gSlParams, nullptr);
    EXPECT_EQ(*gSlParams, params);
    EXPECT_EQ(gStParHpv, QStringLiteral("AND COD_EMPR = 1"));
}

TEST(ParameterSplit, BlankOrEmptyTextLeavesTheListAndTheTextAlone)
{
    loadWithScreenParameters(u"uno dos");
    ASSERT_NE(gSlParams, nullptr);
    const QStringList *before = gSlParams.get();

    for (const char16_t *blank : {u"", u"   ", u" \t\r\n "}) {
        loadWithScreenParameters(blank);
        EXPECT_EQ(gSlParams.get(), before);
        EXPECT_EQ(*gSlParams, (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
        EXPECT_EQ(gStParHpv, QString::fromUtf16(blank));
    }
    loadWithScreenParameters(nullptr);
    EXPECT_EQ(gSlParams.get(), before);
    EXPECT_TRUE(gStParHpv.isEmpty());
}

} // namespace
