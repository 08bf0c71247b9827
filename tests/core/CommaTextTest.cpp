// The suite's comma text as the server writes it and the screen reads it.
#include "platform/core/CommaText.h"

#include <gtest/gtest.h>

namespace {

struct CommaTextCase {
    const char *name;
    const char *text;
    QStringList entries;
};

class CommaTextReads : public ::testing::TestWithParam<CommaTextCase> {};

TEST_P(CommaTextReads, AsTheSuiteWritesIt)
{
    EXPECT_EQ(core::readCommaText(QString::fromUtf8(GetParam().text)), GetParam().entries);
}

const CommaTextCase kCommaTexts[] = {
    {"ProgramList", "\"QGnTerce\", \"QGnCCost\",\"QBiEmple\",\"QNmContr\"",
     {"QGnTerce", "QGnCCost", "QBiEmple", "QNmContr"}},
    // Outside quotes a blank separates entries as a comma does.
    {"BlanksSeparate", "a b,c", {"a", "b", "c"}},
    {"EmptyBetweenCommas", "a,,b", {"a", "", "b"}},
    {"QuotesDoubledInside", "\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
    {"Empty", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommaTextReads, ::testing::ValuesIn(kCommaTexts),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
