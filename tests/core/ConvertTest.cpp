#include "platform/core/Convert.h"
#include "platform/core/Error.h"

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
    EXPECT_EQ(core::textToInteger(QStringLiteral(" 42 ")), 42);
    for (const char *bad : {"", "12a", "1.5"}) {
        try {
            core::textToInteger(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const core::ConversionError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(bad)));
        }
    }
}

TEST(TrimRight, DropsTrailingBlanksOnly)
{
    EXPECT_EQ(core::trimRight(QStringLiteral(" AB  ")), QStringLiteral(" AB"));
    EXPECT_EQ(core::trimRight(QStringLiteral("   ")), QString());
}

} // namespace
