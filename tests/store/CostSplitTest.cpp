// The split of a cost over the shares of one contract: the parts always add up to what is
// spread, the missing cents go to the largest fractions (ties to the lower running number),
// and shares short of 100 % leave the rest unassigned.
#include "store/CostSplit.h"
#include "platform/core/Error.h"

#include <gmock/gmock.h>
#include <numeric>

namespace {

using store::CostShare;

struct SplitCase {
    const char *name;
    qint64 amount;
    std::vector<CostShare> shares;
    std::vector<qint64> parts;
    qint64 unassigned;
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class CostSplitCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CostSplitCases, PartsAsTheLargestRemainderGivesThem)
{
    const SplitCase &c = GetParam();
    const store::CostSplit split = store::splitCost(c.amount, c.shares);
    EXPECT_THAT(split.parts, ::testing::ElementsAreArray(c.parts));
    EXPECT_EQ(split.unassigned, c.unassigned);
    EXPECT_EQ(std::accumulate(split.parts.begin(), split.parts.end(), qint64(0)) + split.unassigned, c.amount);
}

std::vector<CostShare> manyEqualRows(int rows, double share)
{
    std::vector<CostShare> shares;
    for (int i = 0; i < rows; ++i)
        shares.push_back({i + 1, share});
    return shares;
}

std::vector<qint64> cents(int rows, qint64 each, int withOneMore)
{
    std::vector<qint64> parts(rows, each);
    for (int i = 0; i < withOneMore; ++i)
        ++parts[i];
    return parts;
}

INSTANTIATE_TEST_SUITE_P(
    Awkward, CostSplitCases,
    ::testing::Values(
        // 33.333 × 3 is 99.999 %: of 1000.00 one cent stays unassigned; of 100.00 a tenth of a
        // cent, which rounds to none, and the cent spread goes to the lowest running number.
        SplitCase{"ThreeThirdsShortOfHundred", 100000, {{1, 33.333}, {2, 33.333}, {3, 33.333}}, {33333, 33333, 33333}, 1},
        SplitCase{"ThreeThirdsShortByLessThanACent", 10000, {{3, 33.333}, {1, 33.333}, {2, 33.333}}, {3333, 3334, 3333}, 0},
        // 33.334 + 33.333 × 2 is 100 %: the cent goes to the largest fraction.
        SplitCase{"ThreeThirdsWhole", 10000, {{1, 33.333}, {2, 33.334}, {3, 33.333}}, {3333, 3334, 3333}, 0},
        // Equal fractions: the lower running numbers first, whatever the rows' order.
        SplitCase{"TiesByRunningNumber", 100, {{9, 33.3333}, {2, 33.3333}, {5, 33.3334}}, {33, 34, 33}, 0},
        SplitCase{"ShareOfZero", 1001, {{1, 0}, {2, 50}, {3, 50}}, {0, 501, 500}, 0},
        SplitCase{"OneCentOverThree", 1, {{1, 33.333}, {2, 33.334}, {3, 33.333}}, {0, 1, 0}, 0},
        SplitCase{"OneCentHalfShare", 1, {{1, 50}}, {1}, 0},
        SplitCase{"OneCentUnderHalf", 1, {{1, 49.999}}, {0}, 1},
        SplitCase{"AboveHundredWithinTheCeiling", 300, {{1, 50.0005}, {2, 50.0005}}, {150, 150}, 0},
        SplitCase{"NoRows", 500, {}, {}, 500},
        SplitCase{"Zero", 0, {{1, 60}, {2, 40}}, {0, 0}, 0},
        SplitCase{"Credit", -10000, {{1, 33.333}, {2, 33.334}, {3, 33.333}}, {-3333, -3334, -3333}, 0},
        SplitCase{"ManyRows", 100000, manyEqualRows(7, 100.0 / 7), cents(7, 14285, 5), 0},
        SplitCase{"ManyRowsBigAmount", 999999999999, manyEqualRows(3, 33.334), cents(3, 333333333333, 0), 0},
        SplitCase{"HundredRowsOneCentEach", 99, manyEqualRows(100, 1), cents(100, 0, 99), 0}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

TEST(CostSplit, RefusesANegativeOrNonNumberShare)
{
    EXPECT_THROW(store::splitCost(100, {{1, -1}}), core::Error);
    EXPECT_THROW(store::splitCost(100, {{1, std::nan("")}}), core::Error);
}

TEST(CostSplit, AmountsReadAsTypedAndWrittenInCents)
{
    for (const auto &[typed, cents, shown] : {std::tuple{"1234,5", 123450, "1234.50"}, std::tuple{" 0.05 ", 5, "0.05"},
                                              std::tuple{"-7", -700, "-7.00"}, std::tuple{"100.01", 10001, "100.01"}})
    {
        EXPECT_EQ(store::centsOfText(QString::fromLatin1(typed)), cents) << typed;
        EXPECT_EQ(store::textOfCents(cents), QString::fromLatin1(shown)) << typed;
    }
    for (const char *refused : {"", "1.234", "1e5", "1,2,3", "--1", "12345678901234", "nan", "١٢"})
        EXPECT_THROW(store::centsOfText(QString::fromUtf8(refused)), core::Error) << refused;
}

} // namespace
