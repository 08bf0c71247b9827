// Client datasets over the real application server and a real database of each engine: what the
// screen relies on when it reads, edits and saves distribution rows.
#include "tests/server/ServerFixture.h"
#include "platform/db/ClientDataSet.h"

namespace {

using servertest::ServerTest;

class ClientOverServer : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        storeRow(servertest::distributionRow(1, 60.0));
        rows.setName(QStringLiteral("QryNmDiZem"));
        rows.setProviderName(QStringLiteral("DtsPNmDiZem"));
        rows.setRemoteServer(server.get());
        rows.setSql({QStringLiteral("SELECT * FROM NM_DIZEM")});
    }

    double storedShare(int runningNumber)
    {
        const db::RowSet stored = database->query(
            QStringLiteral("SELECT DIS_PORC FROM NM_DIZEM WHERE RMT_DISE = ?1"), {runningNumber});
        return stored.rows.empty() ? -1.0 : stored.rows.front().front().toDouble();
    }

    // Fills a new row as the screen would, with the given running number.
    void fillNewRow(int runningNumber, double share)
    {
        rows.fieldByName(QStringLiteral("COD_EMPR")).setAsInteger(5);
        rows.fieldByName(QStringLiteral("COD_EMPL")).setAsFloat(1001);
        rows.fieldByName(QStringLiteral("NRO_CONT")).setAsString(QStringLiteral("C-1"));
        rows.fieldByName(QStringLiteral("ARB_CSUC")).setAsString(QStringLiteral("S11"));
        rows.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(share);
        rows.fieldByName(QStringLiteral("TIP_TERC")).setAsString(QStringLiteral("E"));
        rows.fieldByName(QStringLiteral("RMT_DISE")).setAsInteger(runningNumber);
    }

    db::ClientDataSet rows;
};

TEST_P(ClientOverServer, FixedTextComesPaddedAndMatchesWithoutItsBlanks)
{
    rows.open();
    db::Field &contract = rows.fieldByName(QStringLiteral("NRO_CONT"));
    EXPECT_EQ(contract.asString(), QStringLiteral("C-1         ")); // CHAR(12)
    EXPECT_EQ(contract.displayText(), QStringLiteral("C-1"));
    EXPECT_TRUE(rows.locate(QStringLiteral("NRO_CONT"), {QStringLiteral("C-1")}));

    // The padded value as a parameter still finds the contract stored without blanks, and
    // the parameters are found whatever their letter case in the command.
    db::ClientDataSet contracts;
    contracts.setProviderName(QStringLiteral("DtsPNmContr"));
    contracts.setRemoteServer(server.get());
    contracts.setSql({QStringLiteral("select cod_empl, nro_cont, cod_ccos "), QStringLiteral("from nm_contr "),
                      QStringLiteral("where cod_empr = :codempr"), QStringLiteral("  and cod_empl = :codempl"),
                      QStringLiteral("  and nro_cont = :nrocont")});
    contracts.paramByName(QStringLiteral("CODEMPR")).setAsSmallInt(5);
    contracts.paramByName(QStringLiteral("CodEmpl")).setAsFloat(1001);
    contracts.paramByName(QStringLiteral("NROCONT")).setAsString(contract.asString());
    contracts.open();
    EXPECT_EQ(contracts.recordCount(), 1);
    EXPECT_EQ(contracts.fieldByName(QStringLiteral("COD_CCOS")).asInteger(), 3);
}

TEST_P(ClientOverServer, AnEditPostedReachesTheDatabase)
{
    rows.setApplyOnPost(true);
    rows.open();
    rows.edit();
    rows.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(75);
    rows.post();
    EXPECT_EQ(rows.state(), db::DataSetState::Browse);
    EXPECT_EQ(rows.changeCount(), 0);
    EXPECT_EQ(storedShare(1), 75.0);
}

TEST_P(ClientOverServer, AConflictOnPostLeavesTheRowInEditWithTheUsersValues)
{
    rows.setApplyOnPost(true);
    rows.open();
    database->execute(QStringLiteral("UPDATE NM_DIZEM SET DIS_PORC = 55 WHERE RMT_DISE = 1"));

    rows.edit();
    rows.fieldByName(QStringLiteral("NRO_PRES")).setAsString(QStringLiteral("PRES-9"));
    const QString message = servertest::serverErrorOf([&] { rows.post(); });
    EXPECT_TRUE(message.contains(QStringLiteral(u"Otro usuario modificó o eliminó el registro"))) << message.toStdString();

    EXPECT_EQ(rows.state(), db::DataSetState::Edit);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("NRO_PRES")).displayText(), QStringLiteral("PRES-9"));
    EXPECT_EQ(rows.changeCount(), 0);
    EXPECT_EQ(storedShare(1), 55.0); // the other user's save stands
}

TEST_P(ClientOverServer, ARefusedInsertStaysInInsertStateAndSavesOnceCorrected)
{
    rows.setApplyOnPost(true);
    rows.open();
    rows.append();
    fillNewRow(2, 50.0); // beside the stored 60: refused by the share rule
    EXPECT_FALSE(servertest::serverErrorOf([&] { rows.post(); }).isEmpty());
    EXPECT_EQ(rows.state(), db::DataSetState::Insert);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("DIS_PORC")).asFloat(), 50.0);
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 1);

    rows.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(40);
    rows.post();
    EXPECT_EQ(rows.state(), db::DataSetState::Browse);
    EXPECT_EQ(storedShare(2), 40.0);
}

// The number a new row was sent with may be taken by the time the server holds the lock: the
// server gives the next one, and the row holds that one, for the screen and for later edits.
TEST_P(ClientOverServer, ANewRowHoldsTheRunningNumberTheServerGaveIt)
{
    rows.setApplyOnPost(true);
    rows.open();
    rows.append();
    fillNewRow(1, 40.0); // 1 is stored already
    rows.post();
    EXPECT_EQ(rows.fieldByName(QStringLiteral("RMT_DISE")).asInteger(), 2);
    EXPECT_EQ(storedShare(2), 40.0);

    rows.edit();
    rows.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(35);
    rows.post(); // matched by the number stored, not the one sent
    EXPECT_EQ(storedShare(2), 35.0);
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 2);
}

TEST_P(ClientOverServer, RowsAppliedTogetherHoldTheRunningNumbersTheServerGaveThem)
{
    rows.open();
    for (double share : {30.0, 10.0}) {
        rows.append();
        fillNewRow(1, share); // both sent with the stored row's number
        rows.post();
    }
    rows.applyUpdates();
    ASSERT_TRUE(rows.locate(QStringLiteral("DIS_PORC"), {30.0}));
    EXPECT_EQ(rows.fieldByName(QStringLiteral("RMT_DISE")).asInteger(), 2);
    ASSERT_TRUE(rows.locate(QStringLiteral("DIS_PORC"), {10.0}));
    EXPECT_EQ(rows.fieldByName(QStringLiteral("RMT_DISE")).asInteger(), 3);

    rows.edit();
    rows.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(5);
    rows.post();
    rows.applyUpdates();
    EXPECT_EQ(storedShare(2), 30.0);
    EXPECT_EQ(storedShare(3), 5.0);
}

TEST_P(ClientOverServer, AFailedApplyKeepsTheLogTheRowsAndTheirValues)
{
    rows.open();
    rows.edit();
    rows.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(65);
    rows.post();
    rows.append();
    fillNewRow(2, 35.0);
    rows.post();
    ASSERT_EQ(rows.changeCount(), 2);

    // Another user deletes the row being changed: nothing of the two changes is stored.
    database->execute(QStringLiteral("DELETE FROM NM_DIZEM WHERE RMT_DISE = 1"));
    EXPECT_FALSE(servertest::serverErrorOf([&] { rows.applyUpdates(); }).isEmpty());
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 0);

    EXPECT_EQ(rows.changeCount(), 2);
    EXPECT_EQ(rows.recordCount(), 2);
    ASSERT_TRUE(rows.locate(QStringLiteral("RMT_DISE"), {1}));
    EXPECT_EQ(rows.fieldByName(QStringLiteral("DIS_PORC")).asFloat(), 65.0);
    ASSERT_TRUE(rows.locate(QStringLiteral("RMT_DISE"), {2}));
    EXPECT_EQ(rows.fieldByName(QStringLiteral("DIS_PORC")).asFloat(), 35.0);
}

INSTANTIATE_ON_BOTH_ENGINES(ClientOverServer);

} // namespace
