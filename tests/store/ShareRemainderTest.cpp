// The remainder's sum of the other rows on both engines: the save's sum, read once per row,
// read again once the stored rows may have changed.
#include "tests/store/StoreFixture.h"

#include <gmock/gmock.h>

namespace {

class ShareRemainderOn : public storetest::DemoStoreOn<enginetest::Engine> {
protected:
    bool gotoFirstRowOf(double person, bool employee)
    {
        for (rows().first(); !rows().eof(); rows().next())
            if (field("COD_EMPL").asFloat() == person && (field("TIP_TERC").asString() == QLatin1String("E")) == employee)
                return true;
        return false;
    }
};

TEST_P(ShareRemainderOn, TheOtherRowsOfTheSameKindReadOncePerRow)
{
    openCompany(5, 5);
    ASSERT_TRUE(gotoFirstRowOf(79456123, true)); // 5-0001: 60 here, 40 in its other row
    const int reads = module->Restante.reads();
    const store::ShareBalance typed = module->RestanteProporcion(QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(typed.others, 40);
    EXPECT_EQ(typed.level, store::ShareLevel::Short);
    EXPECT_EQ(module->RestanteProporcion(QStringLiteral("61")).level, store::ShareLevel::Over);
    EXPECT_EQ(module->RestanteProporcion(QStringLiteral("60,001")).level, store::ShareLevel::Complete);
    EXPECT_EQ(module->Restante.reads(), reads + 1);

    // Another program adds 10 to the contract: the same row shows it once the rows are read again.
    database->execute(QStringLiteral("UPDATE NM_DIZEM SET DIS_PORC = 30 WHERE COD_EMPR = 5 AND NRO_CONT = '5-0001' "
                                     "AND DIS_PORC = 40"));
    EXPECT_DOUBLE_EQ(module->RestanteProporcion(QStringLiteral("60")).others, 40) << "read once for the row";
    rows().close();
    rows().open();
    ASSERT_TRUE(gotoFirstRowOf(79456123, true));
    EXPECT_DOUBLE_EQ(module->RestanteProporcion(QStringLiteral("60")).others, 30);

    ASSERT_TRUE(gotoFirstRowOf(800123456, false)); // a third party's 30 and 70
    EXPECT_DOUBLE_EQ(module->RestanteProporcion(QStringLiteral("30")).others, 70);
}

INSTANTIATE_STORE_ON_BOTH_ENGINES(ShareRemainderOn);

} // namespace
