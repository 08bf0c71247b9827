// Creation of the two data modules: their module-wide references, the row-change handler
// attached at creation, nothing opened, and the server handed to every dataset.
#include "tests/store/StoreFixture.h"

namespace {

TEST(DataModuleCreation, AttachesTheRowChangeHandlerAndOpensNothing)
{
    // The module is never deleted by hand: as a child of this object it goes when the owner leaves
    // the scope.
    QObject owner;
    auto *module = new TDtmNmDiZem(&owner);
    EXPECT_EQ(module->parent(), &owner);
    EXPECT_EQ(module->objectName(), QStringLiteral("DtmNmDiZem"));
    EXPECT_TRUE(static_cast<bool>(module->QryNmDiZem.afterScroll));
    for (SClientDataSet *dataSet : module->dataSets()) {
        EXPECT_FALSE(dataSet->isActive()) << dataSet->name().toStdString();
        // Without a connection no server has been handed out yet; the test on the demo store below
        // checks the connected state.
        EXPECT_EQ(dataSet->remoteServer(), nullptr) << dataSet->name().toStdString();
    }
}

TEST(DataModuleCreation, ModuleWideReferencesLiveAsLongAsTheirInstances)
{
    {
        // The inner scope ends the owner, and with it both modules, before the references are read
        // again.
        QObject owner;
        auto *module = new TDtmNmDiZem(&owner);
        auto *libre = new TDtmGnLibre(&owner);
        EXPECT_EQ(DtmNmDiZem, module);
        EXPECT_EQ(DtmGnLibre, libre);
        EXPECT_EQ(libre->objectName(), QStringLiteral("DtmGnLibre"));
        EXPECT_EQ(libre->gSmCodEmpr, 0);
    }
    // The references must be null by now and not dangle, since code that reads them can only tell
    // by null that a module is gone.
    EXPECT_EQ(DtmNmDiZem, nullptr);
    EXPECT_EQ(DtmGnLibre, nullptr);
}

TEST(DataModuleCreation, ListsEveryDataSetOnce)
{
    TDtmNmDiZem module(nullptr);
    QStringList names;
    for (SClientDataSet *dataSet : module.dataSets())
        names << dataSet->name();
    // The comparison covers the order as well as the names, so a dataset added to the module, or
    // moved within its list, needs the same change here.
    EXPECT_EQ(names, QStringList({"QryNmDiZem", "QryIcArbSu", "QryIcArbPr", "QryIcArbAr", "QryIcArbolSucu",
                                  "QryArbolProy", "QryArbolArea", "QryBiEmple", "QryNmContr", "QryGnTerce",
                                  "QryGnCcost", "QryNmParic", "QryNmAcdis", "QryTemporal"}));
}

using ModuleOnServer = storetest::DemoStore;

TEST_F(ModuleOnServer, EveryDataSetReachesTheConnectionsServer)
{
    // Going through the module's own list means that a new dataset is covered without a change to
    // this test.
    for (SClientDataSet *dataSet : module->dataSets())
        EXPECT_EQ(dataSet->remoteServer(), server.get()) << dataSet->name().toStdString();
}

// The row-change handler runs on every move without disturbing the rows.
TEST_F(ModuleOnServer, DistributionRowsOpenAndScrollWithTheHandlerAttached)
{
    module->QryNmDiZem.open();
    module->QryNmDiZem.last();
    EXPECT_EQ(module->QryNmDiZem.recNo(), module->QryNmDiZem.recordCount());
    EXPECT_EQ(module->QryNmDiZem.state(), db::DataSetState::Browse);
}

} // namespace
