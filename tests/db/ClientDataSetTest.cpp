/*
 * Checks ClientDataSet, which fetches rows from a server by command and parameters, lets them be
 * edited locally and sends the changes back. Posts and deletes go into a change log; delta() shows
 * it, applyUpdates sends it, and applyOnPost sends each change as it is made. A FakeServer stands
 * at the other end: it records what was opened and applied, can refuse with a given text, and can
 * store a value other than the one sent. The tests follow rows, log and state through success,
 * refusal and retry.
 */
#include "DbTestSupport.h"
#include "platform/db/ClientDataSet.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using db::ChangeKind;
using db::ClientDataSet;
using db::FieldType;
using dbtest::errorOf;

TEST(ClientDataSetCommand, SqlLinesMakeTheCommandText)
{
    ClientDataSet ds;
    ds.setSql({QStringLiteral("SELECT * FROM IC_ARBOL"), QStringLiteral("WHERE EMP_CODI = :CODEMPR")});
    ds.addSqlLine(QStringLiteral("  AND TAR_CODI = 2"));
    // Every line ends in CR LF, the last one too, yet sql() below gives back three lines and no
    // empty fourth.
    EXPECT_EQ(ds.commandText(),
              QStringLiteral("SELECT * FROM IC_ARBOL\r\nWHERE EMP_CODI = :CODEMPR\r\n  AND TAR_CODI = 2\r\n"));
    EXPECT_EQ(ds.sql(), (QStringList{QStringLiteral("SELECT * FROM IC_ARBOL"), QStringLiteral("WHERE EMP_CODI = :CODEMPR"),
                                     QStringLiteral("  AND TAR_CODI = 2")}));
    // The parameter was not declared: setting the command text finds :CODEMPR in it and creates
    // it.
    ASSERT_EQ(ds.params().count(), 1);
    ds.clearSql();
    EXPECT_TRUE(ds.sql().isEmpty());
    EXPECT_TRUE(ds.params().isEmpty());
}

TEST(ClientDataSetCommand, ParamsAreFoundInAnyCaseAndKeepTheirTypes)
{
    ClientDataSet ds;
    ds.setCommandText(QStringLiteral("select * from nm_contr where cod_empr = :codempr and nro_cont = :nrocont"));
    // The type is set before the value because the value is converted as it is assigned: the text
    // "12" becomes the integer 12.
    ds.paramByName(QStringLiteral("CODEMPR")).setType(FieldType::SmallInt);
    ds.paramByName(QStringLiteral("CodEmpr")).setValue(QStringLiteral("12"));
    EXPECT_EQ(ds.params()[0].value(), QVariant(12)); // converted to its type
    EXPECT_EQ(errorOf([&] { ds.paramByName(QStringLiteral("nope")); }), QStringLiteral(u"No existe el parámetro 'nope'"));

    // The same name in another case keeps its type and value; a new name comes in its place.
    ds.setCommandText(QStringLiteral("select 1 where :x = 1 and :CODEMPR = 2"));
    ASSERT_EQ(ds.params().count(), 2);
    // Parameters stand in the order of the new command, so :x comes first and the kept one moves
    // to second place.
    EXPECT_EQ(ds.params()[0].name(), QStringLiteral("x"));
    EXPECT_EQ(ds.params()[1].type(), FieldType::SmallInt);
    EXPECT_EQ(ds.params()[1].value(), QVariant(12));
}

// A re-run query sets its parameters again: each holds the last value and type it was given,
// and a copy taken before (reQuery converts on one) keeps what it held.
TEST(ClientDataSetCommand, ParamsSetAgainHoldTheLastValueAndCopiesKeepTheirs)
{
    ClientDataSet ds;
    ds.setCommandText(QStringLiteral("select * from ic_arbol where emp_codi = :codempr and arb_codi = :arbcodi"));
    db::Param &code = ds.paramByName(QStringLiteral("ARBCODI"));
    code.setAsString(QStringLiteral("01"));
    // Taken by value while the code is "01". It is read at index 1 because :arbcodi is the second
    // parameter in the command.
    const db::Params before = ds.params();
    code.setAsString(QStringLiteral("02"));
    EXPECT_EQ(code.value(), QVariant(QStringLiteral("02")));
    EXPECT_EQ(before[1].value(), QVariant(QStringLiteral("01")));

    code.setAsSmallInt(3); // another type: the value held is replaced whole
    EXPECT_EQ(code.type(), FieldType::SmallInt);
    EXPECT_EQ(code.value(), QVariant(3));
    code.setAsSmallInt(4);
    EXPECT_EQ(code.value(), QVariant(4));
    code.clear();
    EXPECT_TRUE(code.isNull());
    code.setAsString(QString()); // a null text is a text, not a null
    EXPECT_EQ(code.value().typeId(), QMetaType::QString);
    EXPECT_FALSE(code.isNull());
    EXPECT_EQ(before[1].value(), QVariant(QStringLiteral("01")));
}

// A named client dataset joined to a fake server but not yet open, so a test can still change the
// command, the provider or the fields. Errors raised by this dataset begin with its name.
class ClientDataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.setName(QStringLiteral("QryNmDiZem"));
        ds.setRemoteServer(&server);
        ds.setProviderName(QStringLiteral("DtsPNmDiZem"));
        ds.setSql({QStringLiteral("SELECT * FROM NM_DIZEM")});
    }
    // No fields were added by hand, so they come into being with the packet and can be marked as
    // keys only after the open.
    void openWithKeys()
    {
        ds.open();
        ds.fieldByName(QStringLiteral("COD_EMPR")).setProviderKey(true);
        ds.fieldByName(QStringLiteral("NRO_CONT")).setProviderKey(true);
    }
    db::Field &f(const char *name) { return ds.fieldByName(QString::fromLatin1(name)); }

    // Declared before ds so that it is destroyed after it.
    dbtest::FakeServer server;
    ClientDataSet ds;
};

TEST_F(ClientDataSetTest, OpenAsksTheProviderWithTheCommandAndParams)
{
    ds.addSqlLine(QStringLiteral("WHERE COD_EMPR = :CODEMPR"));
    ds.paramByName(QStringLiteral("codempr")).setAsSmallInt(1);
    ds.open();
    // The fake server logs an open as the provider name, a bar and the command text.
    EXPECT_EQ(server.opened, QStringList{QStringLiteral("DtsPNmDiZem|SELECT * FROM NM_DIZEM\r\nWHERE COD_EMPR = :CODEMPR\r\n")});
    EXPECT_EQ(server.paramValues.back(), QVariantList{1});
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(f("NOMBRE").asString(), QStringLiteral("Ana"));
}

TEST_F(ClientDataSetTest, OpenNeedsAServerAndAProvider)
{
    ds.setProviderName(QString());
    EXPECT_EQ(errorOf([&] { ds.open(); }), QStringLiteral("QryNmDiZem: No tiene nombre de proveedor"));
    // The provider is still empty here, yet the message is about the server: the server is checked
    // first.
    ds.setRemoteServer(nullptr);
    EXPECT_EQ(errorOf([&] { ds.open(); }), QStringLiteral(u"QryNmDiZem: No tiene servidor de aplicación"));
    EXPECT_FALSE(ds.isActive());
}

// A server that goes first leaves its datasets without one; a dataset that goes first is no
// longer known to the server.
TEST(ClientDataSetServer, EitherSideMayGoFirst)
{
    auto server = std::make_unique<dbtest::FakeServer>();
    ClientDataSet kept;
    kept.setProviderName(QStringLiteral("DtsPNmDiZem"));
    kept.setRemoteServer(server.get());
    {
        // Goes out of scope while the server lives; the server must forget it, or its own end
        // would reach into a destroyed dataset.
        ClientDataSet gone;
        gone.setRemoteServer(server.get());
    }
    ClientDataSet moved;
    moved.setRemoteServer(server.get());
    dbtest::FakeServer other;
    // Changing servers must also take the dataset off the first one's list. Otherwise the reset
    // below would clear a link that now points to the other server.
    moved.setRemoteServer(&other);
    kept.open();

    server.reset();
    EXPECT_EQ(kept.remoteServer(), nullptr);
    EXPECT_EQ(moved.remoteServer(), &other);
    kept.close();
    // This dataset was given no name, so the message has no prefix.
    EXPECT_EQ(errorOf([&] { kept.open(); }), QStringLiteral(u"No tiene servidor de aplicación"));
}

TEST_F(ClientDataSetTest, ReQueryFillsParamsInCommandOrderAndReopens)
{
    ds.setSql({QStringLiteral("select * from t"), QStringLiteral("where b = :B"), QStringLiteral("  and a = :a")});
    // The type given here survives until reQuery, which converts the value for :a to it.
    ds.paramByName(QStringLiteral("a")).setType(FieldType::Float);
    ds.open();
    int opens = 0;
    // Set after the first open, so only the reopening done by reQuery is counted.
    ds.afterOpen = [&](db::DataSet &) { ++opens; };
    // Values go by position in the command, where :B comes before :a, so "x" goes to :B and 7 to
    // :a.
    ds.reQuery({QStringLiteral("x"), 7});
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(server.paramValues.back(), (QVariantList{QStringLiteral("x"), 7.0}));
    // QVariant compares numbers by value, so an integer 7 would pass the line above; the type has
    // to be checked by itself.
    EXPECT_EQ(server.paramValues.back()[1].typeId(), QMetaType::Double);
    EXPECT_EQ(errorOf([&] { ds.reQuery({1, 2, 3}); }), QStringLiteral(u"QryNmDiZem: Se dieron 3 valores para 2 parámetros"));
    // A value that does not convert leaves the dataset open as it was.
    EXPECT_EQ(errorOf([&] { ds.reQuery({QStringLiteral("y"), QStringLiteral("z")}); }),
              QStringLiteral(u"El valor 'z' no es un número válido!!!"));
    EXPECT_TRUE(ds.isActive());
    // The "y" was valid by itself but is not kept either: the parameters change only when all the
    // values convert.
    EXPECT_EQ(ds.params()[0].value(), QVariant(QStringLiteral("x")));
}

// Each case edits the sample rows and states the change log it must leave.
struct LogCase {
    const char *name;
    // Runs on the freshly opened dataset with the cursor on the first row, whose share is 60.
    std::function<void(ClientDataSet &)> work;
    std::vector<ChangeKind> kinds;
    QVariant originalShare; // DIS_PORC in the first change's original values (invalid: none)
    QVariant currentShare;  // DIS_PORC in its current values (invalid: none)
};

class ChangeLog : public ClientDataSetTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(ChangeLog, RecordsWhatWasPostedAndDeleted)
{
    const LogCase &c = GetParam();
    // Opened before the case's work so that the edits start from fetched rows and an empty log.
    openWithKeys();
    c.work(ds);
    const db::Delta delta = ds.delta();
    std::vector<ChangeKind> kinds;
    for (const db::Change &change : delta.changes)
        kinds.push_back(change.kind);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(ds.changeCount(), static_cast<int>(c.kinds.size()));
    // Without changes there is no first one to look into.
    if (delta.changes.empty())
        return;
    const db::Change &first = delta.changes.front();
    // The sample packet's columns are company, contract, name and share, so the share is at index
    // 3.
    const size_t share = 3; // DIS_PORC among the stored fields
    // An insert has no original row and a delete no current one; those come as empty rows and must
    // not be indexed.
    EXPECT_EQ(first.original.empty() ? QVariant() : first.original[share], c.originalShare);
    EXPECT_EQ(first.current.empty() ? QVariant() : first.current[share], c.currentShare);
}

// The dataset must already be in edit or insert, since a stored field cannot be written while
// browsing.
void setShare(ClientDataSet &ds, double v)
{
    ds.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(v);
}

// The log keeps the net effect for each row, not the history of its posts. A row edited to 70 and
// then 80 is one modify from 60 to 80, and an insert edited from 5 to 6 is one insert of 6. In the
// last case the deleted row is the one without a share, so its original is present but null there,
// which also compares equal to an invalid QVariant.
INSTANTIATE_TEST_SUITE_P(Cases, ChangeLog,
    ::testing::Values(
        LogCase{"editIsAModifyWithItsOriginal", [](ClientDataSet &ds) { ds.edit(); setShare(ds, 70); ds.post(); },
                {ChangeKind::Modify}, 60.0, 70.0},
        LogCase{"insertIsAnInsert", [](ClientDataSet &ds) { ds.append(); setShare(ds, 5); ds.post(); },
                {ChangeKind::Insert}, QVariant(), 5.0},
        LogCase{"insertEditedAgainStaysOneInsert",
                [](ClientDataSet &ds) { ds.append(); setShare(ds, 5); ds.post(); ds.edit(); setShare(ds, 6); ds.post(); },
                {ChangeKind::Insert}, QVariant(), 6.0},
        LogCase{"editedTwiceKeepsTheFirstOriginal",
                [](ClientDataSet &ds) { ds.edit(); setShare(ds, 70); ds.post(); ds.edit(); setShare(ds, 80); ds.post(); },
                {ChangeKind::Modify}, 60.0, 80.0},
        // An edit that puts the stored values back has nothing to send.
        LogCase{"editBackToTheOriginalLeavesNothing",
                [](ClientDataSet &ds) { ds.edit(); setShare(ds, 70); ds.post(); ds.edit(); setShare(ds, 60); ds.post(); }, {},
                QVariant(), QVariant()},
        LogCase{"deleteIsADelete", [](ClientDataSet &ds) { ds.next(); ds.deleteRecord(); },
                {ChangeKind::Delete}, 40.0, QVariant()},
        LogCase{"insertThenDeleteLeavesNothing",
                [](ClientDataSet &ds) { ds.append(); setShare(ds, 5); ds.post(); ds.deleteRecord(); }, {}, QVariant(), QVariant()},
        LogCase{"editThenDeleteDeletesTheStoredRow",
                [](ClientDataSet &ds) { ds.edit(); setShare(ds, 70); ds.post(); ds.deleteRecord(); },
                {ChangeKind::Delete}, 60.0, QVariant()},
        LogCase{"deleteWhileEditingDeletesTheStoredRow",
                [](ClientDataSet &ds) { ds.edit(); setShare(ds, 70); ds.deleteRecord(); },
                {ChangeKind::Delete}, 60.0, QVariant()},
        LogCase{"cancelledEditLeavesNothing", [](ClientDataSet &ds) { ds.edit(); setShare(ds, 70); ds.cancel(); }, {},
                QVariant(), QVariant()},
        // A new row left by a move before anything was set in it is no row at all.
        LogCase{"untouchedInsertLeftByAMoveLeavesNothing",
                [](ClientDataSet &ds) {
                    // The company code is a default set by the handler and does not count as a
                    // change, so the move drops the row instead of posting it.
                    ds.onNewRecord = [](db::DataSet &d) { d.fieldByName(QStringLiteral("COD_EMPR")).setAsInteger(1); };
                    ds.append();
                    ds.first();
                },
                {}, QVariant(), QVariant()},
        LogCase{"changedInsertLeftByAMoveIsAnInsert",
                [](ClientDataSet &ds) { ds.append(); setShare(ds, 5); ds.first(); },
                {ChangeKind::Insert}, QVariant(), 5.0},
        LogCase{"untouchedInsertLeftByApplyUpdatesSendsNothing",
                [](ClientDataSet &ds) { ds.append(); ds.applyUpdates(); },
                {}, QVariant(), QVariant()},
        LogCase{"changesKeepTheirOrder",
                [](ClientDataSet &ds) { ds.last(); ds.deleteRecord(); ds.first(); ds.edit(); setShare(ds, 1); ds.post(); },
                {ChangeKind::Delete, ChangeKind::Modify}, QVariant(), QVariant()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ClientDataSetTest, ApplyUpdatesSendsTheStoredFieldsWithTheirKeys)
{
    // Fields added by hand before the open fix what the dataset holds, so here the keys can be
    // marked at once.
    ds.addField(QStringLiteral("COD_EMPR"), FieldType::SmallInt).setProviderKey(true);
    ds.addField(QStringLiteral("NRO_CONT"), FieldType::FixedChar, 12).setProviderKey(true);
    ds.addField(QStringLiteral("DIS_PORC"), FieldType::Float);
    ds.addField(QStringLiteral("DtfNombre"), FieldType::String, 10, db::FieldKind::Calculated);
    ds.open();
    ds.edit();
    f("DIS_PORC").setAsFloat(61);
    ds.post();
    ds.applyUpdates();
    ASSERT_EQ(server.applied.size(), 1u);
    const db::Delta &sent = server.applied[0];
    // Only the stored fields travel: not the calculated one, not the packet's extra columns.
    ASSERT_EQ(sent.columns.size(), 3u);
    EXPECT_EQ(sent.columns[1].name, QStringLiteral("NRO_CONT"));
    EXPECT_EQ(sent.columns[1].type, FieldType::FixedChar);
    // One flag for each column sent, in the same order: the company and the contract are keys, the
    // share is not.
    EXPECT_EQ(sent.key, (std::vector<bool>{true, true, false}));
    // The original travels whole, including the values that did not change, and the current row
    // differs from it only in the share.
    EXPECT_EQ(sent.changes[0].original, (db::Row{1, QStringLiteral("C1"), 60.0}));
    EXPECT_EQ(sent.changes[0].current, (db::Row{1, QStringLiteral("C1"), 61.0}));
    // An accepted apply empties the log; the next edit starts from the values just sent.
    EXPECT_EQ(ds.changeCount(), 0);
    ds.applyUpdates(); // nothing left to send
    EXPECT_EQ(server.applied.size(), 1u);
}

TEST_F(ClientDataSetTest, AFailedApplyLosesNothingAndHalfAppliesNothing)
{
    openWithKeys();
    ds.edit();
    setShare(ds, 70);
    ds.post();
    ds.append();
    f("NOMBRE").setAsString(QStringLiteral("nueva"));
    ds.post();
    // Taken before the refusal, to compare with what the retry sends.
    const db::Delta before = ds.delta();
    ds.edit(); // the apply posts a pending edit first; the log still holds one insert
    // From here the server raises this text instead of storing, until it is cleared below.
    server.refuse = QStringLiteral("Row changed by another user");
    EXPECT_EQ(errorOf([&] { ds.applyUpdates(); }), QStringLiteral("Row changed by another user"));
    // One modify and one insert, both still in the log after the refusal.
    EXPECT_EQ(ds.changeCount(), 2);
    // The four sample rows and the appended one.
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(f("NOMBRE").asString(), QStringLiteral("nueva"));
    ds.first();
    EXPECT_EQ(f("DIS_PORC").asFloat(), 70.0);

    server.refuse.clear();
    ds.applyUpdates();
    // A refused delta is not recorded, so the single entry is the retry.
    ASSERT_EQ(server.applied.size(), 1u);
    EXPECT_EQ(server.applied[0].changes.size(), before.changes.size());
    // The retry must carry the same changes in the same order, with the same original and current
    // rows as before the refusal.
    for (size_t i = 0; i < before.changes.size(); ++i) {
        EXPECT_EQ(server.applied[0].changes[i].kind, before.changes[i].kind);
        EXPECT_EQ(server.applied[0].changes[i].original, before.changes[i].original);
        EXPECT_EQ(server.applied[0].changes[i].current, before.changes[i].current);
    }
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(ClientDataSetTest, ApplyOnPostRefusedKeepsTheRowInInsertWithItsValues)
{
    // With this on, a post goes to the server at once, and the row leaves insert only if the
    // server accepts it.
    ds.setApplyOnPost(true);
    openWithKeys();
    ds.append();
    f("NOMBRE").setAsString(QStringLiteral("nueva"));
    setShare(ds, 15);
    bool afterPost = false;
    ds.afterPost = [&](db::DataSet &) { afterPost = true; };
    server.refuse = QStringLiteral("Duplicate key");
    EXPECT_EQ(errorOf([&] { ds.post(); }), QStringLiteral("Duplicate key"));
    // Staying in insert lets the user correct the row and post it again; the values typed are
    // still there.
    EXPECT_EQ(ds.state(), db::DataSetState::Insert);
    EXPECT_EQ(f("NOMBRE").asString(), QStringLiteral("nueva"));
    EXPECT_EQ(f("DIS_PORC").asFloat(), 15.0);
    // The refused insert is taken out of the log again. If it stayed, the second post would send
    // the row twice.
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_FALSE(afterPost);

    server.refuse.clear();
    ds.post();
    EXPECT_TRUE(afterPost);
    ASSERT_EQ(server.applied.size(), 1u);
    EXPECT_EQ(server.applied[0].changes.size(), 1u);
    EXPECT_EQ(server.applied[0].changes[0].kind, ChangeKind::Insert);
    EXPECT_EQ(ds.changeCount(), 0);

    // Edited later, the saved row is a modify of what the server now holds.
    ds.edit();
    setShare(ds, 16);
    ds.post();
    ASSERT_EQ(server.applied.size(), 2u);
    EXPECT_EQ(server.applied[1].changes[0].kind, ChangeKind::Modify);
    // The original share is the 15 the server accepted, so the saved insert has become the base
    // for the next change.
    EXPECT_EQ(server.applied[1].changes[0].original[3], QVariant(15.0));
}

// The server may store a value in place of the one sent (a new row's running number): the row
// then holds that value, its calculated fields follow it, and a later edit matches by it.
class ClientDataSetStoredValues : public ClientDataSetTest {
protected:
    void SetUp() override
    {
        ClientDataSetTest::SetUp();
        ds.addField(QStringLiteral("COD_EMPR"), FieldType::SmallInt).setProviderKey(true);
        ds.addField(QStringLiteral("NRO_CONT"), FieldType::FixedChar, 12).setProviderKey(true);
        ds.addField(QStringLiteral("DIS_PORC"), FieldType::Float);
        ds.addField(QStringLiteral("DtfContrato"), FieldType::String, 20, db::FieldKind::Calculated);
        ds.onCalcFields = [](db::DataSet &d) {
            d.fieldByName(QStringLiteral("DtfContrato"))
                .setAsString(QStringLiteral("Nro. ") + d.fieldByName(QStringLiteral("NRO_CONT")).displayText());
        };
        // The number is an index into the stored fields: 1 is NRO_CONT, so the server stores C9
        // whatever contract it is sent.
        server.gives = std::pair<size_t, QVariant>{1, QStringLiteral("C9")};
        ds.open();
    }

    // Appends and posts a row of company 1 with a share of 5. Whether the post also reaches the
    // server depends on applyOnPost, which a test must set beforehand.
    void appendRow(const char *contract)
    {
        ds.append();
        f("COD_EMPR").setAsInteger(1);
        f("NRO_CONT").setAsString(QString::fromLatin1(contract));
        f("DIS_PORC").setAsFloat(5);
        // Before the post, the calculated text follows the contract typed and not yet the one the
        // server will store.
        EXPECT_EQ(f("DtfContrato").asString(), QStringLiteral("Nro. ") + QString::fromLatin1(contract));
        ds.post();
    }
};

TEST_F(ClientDataSetStoredValues, APostedRowHoldsWhatTheServerStored)
{
    ds.setApplyOnPost(true);
    appendRow("C5");
    // C5 was sent and C9 came back, so the row takes the answer without being fetched again.
    EXPECT_EQ(f("NRO_CONT").displayText(), QStringLiteral("C9"));
    EXPECT_EQ(f("DtfContrato").asString(), QStringLiteral("Nro. C9"));

    // Stops the replacement, so the second apply stores the row as it is sent.
    server.gives.reset();
    ds.edit();
    f("DIS_PORC").setAsFloat(6);
    ds.post();
    ASSERT_EQ(server.applied.size(), 2u);
    // The original holds C9 and not the C5 that was typed. With C5, the server would look for a
    // contract it does not hold.
    EXPECT_EQ(server.applied[1].changes[0].original, (db::Row{1, QStringLiteral("C9"), 5.0}));
}

TEST_F(ClientDataSetStoredValues, AppliedRowsHoldWhatTheServerStored)
{
    // Index 2 is the share, because this fixture defines only three stored fields.
    server.gives = std::pair<size_t, QVariant>{2, 7.5}; // the share, this time
    appendRow("C5");
    ds.first();
    ds.edit();
    f("DIS_PORC").setAsFloat(61);
    ds.post();
    // Sends two changes together, an insert and a modify, and each row that comes back must reach
    // the row it belongs to.
    ds.applyUpdates();
    // The edited row and the new one, each with the share stored; the untouched rows as read.
    EXPECT_EQ(f("DIS_PORC").asFloat(), 7.5);
    ds.last();
    EXPECT_EQ(f("DIS_PORC").asFloat(), 7.5);
    EXPECT_EQ(f("NRO_CONT").displayText(), QStringLiteral("C5"));
    ds.prior();
    // The fourth of five rows came without a share and was not in the delta, so the 7.5 must not
    // reach it.
    EXPECT_TRUE(f("DIS_PORC").isNull());
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(ClientDataSetStoredValues, AStoredRowOfTheWrongWidthIsAnError)
{
    ds.setApplyOnPost(true);
    ds.append();
    f("COD_EMPR").setAsInteger(1);
    // Gives back the sent row with one value too many: four for three stored fields. Taking it in
    // would leave a row that no longer lines up with its fields.
    struct Wider : dbtest::FakeServer {
        db::StoredRows applyUpdates(const QString &, const db::Delta &delta) override
        {
            db::Row row = delta.changes.front().current;
            row.push_back(1);
            return {row};
        }
    } wider;
    // Replaces the fixture's server and goes out of scope before ds does, which is allowed because
    // a server that goes first is unlinked from its datasets.
    ds.setRemoteServer(&wider);
    EXPECT_EQ(errorOf([&] { ds.post(); }), QStringLiteral("QryNmDiZem: La fila guardada por el servidor no tiene un valor por campo"));
}

TEST_F(ClientDataSetTest, ApplyOnPostRefusedDeleteKeepsTheRow)
{
    ds.setApplyOnPost(true);
    openWithKeys();
    server.refuse = QStringLiteral("Row in use");
    EXPECT_EQ(errorOf([&] { ds.deleteRecord(); }), QStringLiteral("Row in use"));
    // The refused delete puts the row back in its place, still current and with nothing left in
    // the log.
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(f("NOMBRE").asString(), QStringLiteral("Ana"));
    EXPECT_EQ(ds.changeCount(), 0);
    server.refuse.clear();
    // The same call succeeds once the server accepts, and only this delete is recorded as applied.
    ds.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 3);
    ASSERT_EQ(server.applied.size(), 1u);
    EXPECT_EQ(server.applied[0].changes[0].kind, ChangeKind::Delete);
}

TEST_F(ClientDataSetTest, RefreshFetchesAgainOnlyWithoutPendingChanges)
{
    ds.open();
    ds.next();
    // Changes what the server will send next time, in the second row's name. The open dataset has
    // its own rows and shows the new name only after the refresh.
    server.packet.rows[1][2] = QStringLiteral("cambiado");
    ds.refresh();
    EXPECT_EQ(server.opened.size(), 2);
    // The refresh keeps the cursor on the second row and does not go back to the first.
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(f("NOMBRE").asString(), QStringLiteral("cambiado"));
    ds.edit();
    setShare(ds, 1);
    // The edit has not even been posted, yet it blocks the refresh, since fetching again would
    // lose it.
    EXPECT_EQ(errorOf([&] { ds.refresh(); }), QStringLiteral(u"QryNmDiZem: Hay cambios sin enviar al servidor: guárdelos antes de actualizar los datos!!!"));
    // Posts the pending edit and sends it, which leaves the log empty and the refresh free to run.
    ds.applyUpdates();
    ds.refresh();
    EXPECT_EQ(server.opened.size(), 3);
}

TEST_F(ClientDataSetTest, CloseDropsTheChangeLog)
{
    ds.open();
    // Without applyOnPost the delete stays local: it is in the log, but the server has not been
    // told.
    ds.deleteRecord();
    ds.close();
    EXPECT_EQ(ds.changeCount(), 0);
    ds.open();
    // The deleted row is back because the close dropped the unsent delete and the server still had
    // all four rows.
    EXPECT_EQ(ds.recordCount(), 4);
}

} // namespace
