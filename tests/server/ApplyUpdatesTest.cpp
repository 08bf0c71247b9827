// Saving through the provider of the distribution rows: one transaction per delta, every
// stored column in the row-matching condition, all or nothing.
#include "tests/server/ServerFixture.h"

#include <limits>
#include <map>

namespace servertest {
namespace {

db::Delta delta() { return db::Delta{distributionColumns(), {}, {}}; }

void set(db::Row &row, const char *column, const QVariant &value)
{
    row[columnIndex(distributionColumns(), QString::fromLatin1(column))] = value;
}

QVariant get(const db::Row &row, const char *column)
{
    return row[columnIndex(distributionColumns(), QString::fromLatin1(column))];
}

class ApplyUpdates : public ServerTest {
protected:
    std::vector<int> storedRunningNumbers()
    {
        std::vector<int> numbers;
        for (const db::Row &row : database->query(QStringLiteral("SELECT RMT_DISE FROM NM_DIZEM ORDER BY RMT_DISE")).rows)
            numbers.push_back(row[0].toInt());
        return numbers;
    }

    void apply(const db::Delta &changes) { server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes); }
};

TEST_P(ApplyUpdates, InsertUpdateAndDeleteOfOneDeltaAreAllStored)
{
    storeRow(distributionRow(1, 60));
    storeRow(distributionRow(2, 40));
    const db::Row first = readRow(1), second = readRow(2);
    db::Row edited = first;
    set(edited, "DIS_PORC", 50.0);
    set(edited, "ACT_ESTA", QStringLiteral("M"));
    db::Row inserted = distributionRow(3, 50);
    set(inserted, "NRO_PRES", QStringLiteral("PRES-9"));
    set(inserted, "ACT_HORA", QDateTime(QDate(2026, 2, 1), QTime(8, 30, 15, 5)));

    db::Delta changes = delta();
    changes.changes = {{db::ChangeKind::Insert, {}, inserted},
                       {db::ChangeKind::Modify, first, edited},
                       {db::ChangeKind::Delete, second, {}}};
    apply(changes);

    EXPECT_EQ(storedRunningNumbers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(readRow(1), edited);
    EXPECT_EQ(readRow(3), inserted);
}

TEST_P(ApplyUpdates, RowsStoredWithNullsAndOtherMomentTextsStillMatch)
{
    // Another program wrote the moment in ISO form with a 'T'; the row read from it is the
    // same moment and must match (PostgreSQL stores the moment itself either way).
    storeRow(distributionRow(1, 60));
    database->execute(QStringLiteral("UPDATE NM_DIZEM SET ACT_HORA = '2026-01-05T10:00:00.250'"));
    const db::Row stored = readRow(1);
    ASSERT_TRUE(get(stored, "COD_CCOS").isNull());
    db::Row edited = stored;
    set(edited, "COD_CCOS", 3);

    db::Delta changes = delta();
    changes.changes = {{db::ChangeKind::Modify, stored, edited}};
    apply(changes);

    EXPECT_EQ(get(readRow(1), "COD_CCOS"), QVariant(3));
}

struct ConflictCase {
    const char *name;
    const char *otherUsersStatement;
    db::ChangeKind kind;
    qint64 rowsLeft; // what the other user left
};

void PrintTo(const ConflictCase &c, std::ostream *out) { *out << c.name; }

class ApplyConflict : public ServerCaseTest<ConflictCase> {
protected:
    void apply(const db::Delta &changes) { server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes); }
};

TEST_P(ApplyConflict, StoresNothingOfTheDelta)
{
    storeRow(distributionRow(1, 60));
    const db::Row read = readRow(1);
    database->execute(QString::fromUtf8(testCase().otherUsersStatement));
    db::Row edited = read;
    set(edited, "DIS_PORC", 70.0);

    db::Delta changes = delta();
    changes.changes = {{db::ChangeKind::Insert, {}, distributionRow(2, 30)},
                       {testCase().kind, read, testCase().kind == db::ChangeKind::Delete ? db::Row() : edited}};
    const QString message = serverErrorOf([&] { apply(changes); });

    EXPECT_EQ(message, QStringLiteral(u"NM_DIZEM: Otro usuario modificó o eliminó el registro: consulte de nuevo los datos!!!"));
    // The insert before the conflict went back with the rest.
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), testCase().rowsLeft);
    EXPECT_EQ(database->query(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE RMT_DISE = 2")).rows[0][0].toInt(), 0);
}

const ConflictCase kConflicts[] = {
    {"UpdateAfterOtherChangedTheShare", "UPDATE NM_DIZEM SET DIS_PORC = 65", db::ChangeKind::Modify, 1},
    // A column the edit does not touch takes part in the match too.
    {"UpdateAfterOtherChangedTheBudget", "UPDATE NM_DIZEM SET NRO_PRES = 'X'", db::ChangeKind::Modify, 1},
    {"UpdateAfterOtherDeleted", "DELETE FROM NM_DIZEM", db::ChangeKind::Modify, 0},
    {"DeleteAfterOtherChanged", "UPDATE NM_DIZEM SET ACT_ESTA = 'M'", db::ChangeKind::Delete, 1},
    {"DeleteAfterOtherDeleted", "DELETE FROM NM_DIZEM", db::ChangeKind::Delete, 0},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(ApplyConflict, kConflicts);

// A new row's running number is worked out again by the server after the write lock: one more
// than the highest stored for the row's company, whatever number the desktop sent.
struct NumberCase {
    const char *name;
    std::vector<std::pair<int, int>> stored; // company and running number, stored beforehand
    std::vector<int> sent;                   // the numbers of the inserts of one delta, company 5
    std::vector<int> given;                  // the numbers they are stored under
};

void PrintTo(const NumberCase &c, std::ostream *out) { *out << c.name; }

class ServerRunningNumber : public ServerCaseTest<NumberCase> {};

TEST_P(ServerRunningNumber, InsertsAreStoredUnderTheNextNumbersOfTheirCompany)
{
    const NumberCase &c = testCase();
    for (const auto &[company, number] : c.stored) {
        db::Row row = distributionRow(number, 1);
        set(row, "COD_EMPR", company);
        storeRow(row);
    }
    db::Delta changes = delta();
    for (int number : c.sent)
        changes.changes.push_back({db::ChangeKind::Insert, {}, distributionRow(number, 10)});

    const db::StoredRows stored = server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes);

    // What comes back is each row as stored: as sent, but for the number.
    ASSERT_EQ(stored.size(), c.given.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        db::Row expected = changes.changes[i].current;
        set(expected, "RMT_DISE", c.given[i]);
        EXPECT_EQ(stored[i], expected) << "insert " << i;
        EXPECT_EQ(readRow(c.given[i]), expected) << "insert " << i;
    }
}

const NumberCase kNumberCases[] = {
    {"TakenMeanwhileTakesTheNext", {{5, 1}, {5, 2}}, {2}, {3}},
    {"SeveralDesktopsSentTheSameNumber", {{5, 1}}, {2, 2, 2}, {2, 3, 4}},
    {"ACompanysFirstRowIsOne", {}, {7}, {1}},
    {"ANumberAboveTheHighestIsNotKept", {{5, 1}}, {40}, {2}},
    {"AGapBelowTheHighestIsNotFilled", {{5, 1}, {5, 3}}, {2}, {4}},
    {"OtherCompaniesDoNotCount", {{5, 1}, {6, 8}}, {2}, {2}},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(ServerRunningNumber, kNumberCases);

TEST_P(ApplyUpdates, ChangesComeBackAsStoredAndADeleteEmpty)
{
    storeRow(distributionRow(1, 60));
    storeRow(distributionRow(2, 20));
    const db::Row first = readRow(1);
    db::Row edited = first;
    set(edited, "DIS_PORC", 30.0);
    db::Delta changes = delta();
    changes.changes = {{db::ChangeKind::Modify, first, edited}, {db::ChangeKind::Delete, readRow(2), {}}};

    EXPECT_EQ(server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes), (db::StoredRows{edited, db::Row()}));
}

TEST_P(ApplyUpdates, ACompanyWithoutFreeRunningNumbersRefusesItsNewRows)
{
    storeRow(distributionRow(2147483647, 10));
    db::Delta changes = delta();
    changes.changes = {{db::ChangeKind::Insert, {}, distributionRow(1, 10)}};

    EXPECT_EQ(serverErrorOf([&] { apply(changes); }), QStringLiteral(u"No Quedan Consecutivos para la Empresa 5 !!!"));
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 1);
}

// The share rule held again by the server inside the save, against every stored row.
struct ShareCase {
    const char *name;
    std::vector<std::pair<int, double>> stored; // running number and share, of contract C-1
    db::ChangeKind kind;                       // Insert of running number 9, or Modify of number 2
    double share;                              // the share saved
    const char *type = "E";
    const char *contract = "C-1";
    bool refused = false;
    // The stored rows' kind and contract: a person may be both an employee and a third party.
    const char *storedType = "E";
    const char *storedContract = "C-1";
};

void PrintTo(const ShareCase &c, std::ostream *out) { *out << c.name; }

class ServerShareRule : public ServerCaseTest<ShareCase> {
protected:
    void apply(const db::Delta &changes) { server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes); }
};

TEST_P(ServerShareRule, TotalAboveTheCeilingIsRefused)
{
    const ShareCase &c = testCase();
    for (const auto &[number, share] : c.stored) {
        db::Row row = distributionRow(number, share);
        set(row, "TIP_TERC", QString::fromLatin1(c.storedType));
        set(row, "NRO_CONT", QString::fromLatin1(c.storedContract));
        storeRow(row);
    }
    const qint64 before = database->rowCount(QStringLiteral("NM_DIZEM"));

    db::Delta changes = delta();
    if (c.kind == db::ChangeKind::Insert) {
        db::Row row = distributionRow(9, c.share);
        set(row, "TIP_TERC", c.type ? QVariant(QString::fromLatin1(c.type)) : QVariant());
        set(row, "NRO_CONT", QString::fromLatin1(c.contract));
        changes.changes = {{db::ChangeKind::Insert, {}, row}};
    } else {
        const db::Row stored = readRow(2);
        db::Row edited = stored;
        set(edited, "DIS_PORC", c.share);
        changes.changes = {{db::ChangeKind::Modify, stored, edited}};
    }

    if (c.refused) {
        EXPECT_EQ(serverErrorOf([&] { apply(changes); }),
                  QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero"));
        EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), before);
        if (c.kind == db::ChangeKind::Modify) {
            EXPECT_EQ(get(readRow(2), "DIS_PORC"), get(distributionRow(2, c.stored[1].second), "DIS_PORC"));
        }
    } else {
        apply(changes);
        EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), before + (c.kind == db::ChangeKind::Insert));
    }
}

const ShareCase kShareCases[] = {
    {"AnotherDesktopStoredSixtyFirst", {{1, 60}}, db::ChangeKind::Insert, 60, "E", "C-1", true},
    {"JustAboveTheCeiling", {{1, 60}}, db::ChangeKind::Insert, 40.0011, "E", "C-1", true},
    {"WithinTheCeiling", {{1, 60}}, db::ChangeKind::Insert, 40.0005},
    // The ceiling itself, in one row so that no sum rounds it: "above" is strict.
    {"ExactlyAtTheCeiling", {}, db::ChangeKind::Insert, 100.001},
    {"BelowOneHundredIsStored", {{1, 60}}, db::ChangeKind::Insert, 39.9999},
    {"AnotherContractIsSummedApart", {{1, 60}}, db::ChangeKind::Insert, 60, "E", "C-2"},
    // A third party's shares are summed over every third-party row of its identification,
    // whatever NRO_CONT says.
    {"ThirdPartyOverAllItsRows", {{1, 60}}, db::ChangeKind::Insert, 60, "T", " ", true, "T", "C-7"},
    // A person who is both: each kind's shares are summed apart.
    {"ThirdPartyBesideItsEmployeeRows", {{1, 50}}, db::ChangeKind::Insert, 60, "T", " ", false, "E", "C-1"},
    {"EmployeeBesideItsThirdPartyRowsOfTheSameContractText", {{1, 50}}, db::ChangeKind::Insert, 60, "E", "C-1", false,
     "T", "C-1"},
    // A row sent without a kind is a third party's, as the desktop takes it: its sum cannot be
    // dodged by leaving the kind out.
    {"RowWithoutAKindIsSummedAsAThirdPartys", {{1, 60}}, db::ChangeKind::Insert, 60, nullptr, " ", true, "T", " "},
    {"RowOfAnotherKindIsSummedAsAThirdPartys", {{1, 60}}, db::ChangeKind::Insert, 60, "X", " ", true, "T", " "},
    // The edited row's own old share is left out: 60 + 50 refused, 60 + 40 kept.
    {"EditFromFortyToFiftyBesideSixty", {{1, 60}, {2, 40}}, db::ChangeKind::Modify, 50, "E", "C-1", true},
    {"EditKeepingTheTotal", {{1, 60}, {2, 40}}, db::ChangeKind::Modify, 40},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(ServerShareRule, kShareCases);

// A share that is no finite number from 0 up, sent by a client that skipped the desktop's
// checks: refused before anything of the delta is stored, whatever else the delta holds.
struct ShareValueCase {
    const char *name;
    db::ChangeKind kind; // Insert of running number 9, or Modify of number 2
    QVariant share;
    const char *message;
};

void PrintTo(const ShareValueCase &c, std::ostream *out) { *out << c.name; }

class ServerShareValue : public ServerCaseTest<ShareValueCase> {
protected:
    void apply(const db::Delta &changes) { server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes); }
};

TEST_P(ServerShareValue, IsRefusedAndNothingIsStored)
{
    const ShareValueCase &c = testCase();
    storeRow(distributionRow(1, 60));
    storeRow(distributionRow(2, 30));
    const db::Row second = readRow(2);

    db::Delta changes = delta();
    db::Row sent = c.kind == db::ChangeKind::Insert ? distributionRow(9, 0) : second;
    set(sent, "DIS_PORC", c.share);
    changes.changes = {{db::ChangeKind::Insert, {}, distributionRow(8, 5)},
                       {c.kind, c.kind == db::ChangeKind::Insert ? db::Row() : second, sent}};

    EXPECT_EQ(serverErrorOf([&] { apply(changes); }), QString::fromUtf8(c.message));
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 2); // not even the good insert
    EXPECT_EQ(readRow(2), second);
}

#define NOT_A_SHARE "El valor de Proporción debe ser un número mayor o igual a cero !!!"

const ShareValueCase kShareValues[] = {
    // NaN passes every comparison of the sum rule; SQLite would store it as null.
    {"NaN", db::ChangeKind::Insert, std::numeric_limits<double>::quiet_NaN(), NOT_A_SHARE},
    {"NaNOnAnEdit", db::ChangeKind::Modify, std::numeric_limits<double>::quiet_NaN(), NOT_A_SHARE},
    {"Infinity", db::ChangeKind::Insert, std::numeric_limits<double>::infinity(), NOT_A_SHARE},
    // Below every other share: no sum would pass the ceiling again.
    {"MinusInfinityOnAnEdit", db::ChangeKind::Modify, -std::numeric_limits<double>::infinity(), NOT_A_SHARE},
    {"Negative", db::ChangeKind::Insert, -50.0, NOT_A_SHARE},
    {"TextThatReadsAsNaN", db::ChangeKind::Insert, QStringLiteral("nan"), NOT_A_SHARE},
    {"TextThatIsNoNumber", db::ChangeKind::Insert, QStringLiteral("doce"), NOT_A_SHARE},
    {"Null", db::ChangeKind::Insert, QVariant(), "El valor de Proporción NO puede ser Nulo !!!"},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(ServerShareValue, kShareValues);

// The share rule over the rows of a whole save, contract by contract: what a check of the
// contracts as one set could get wrong.
struct SetRow {
    int company;
    const char *contract;
    int number; // stored: its running number; changed: the stored row's (0 for an insert)
    double share;
    db::ChangeKind kind = db::ChangeKind::Insert; // of a change
};

struct SetCase {
    const char *name;
    std::vector<SetRow> stored, changes;
    bool refused = false;
};

void PrintTo(const SetCase &c, std::ostream *out) { *out << c.name; }

class ServerShareSet : public ServerCaseTest<SetCase> {
protected:
    void SetUp() override
    {
        ServerCaseTest::SetUp();
        if (IsSkipped())
            return;
        database->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('DEMO', 6)"));
    }

    static db::Row rowOf(const SetRow &r)
    {
        db::Row row = distributionRow(r.number, r.share);
        set(row, "COD_EMPR", r.company);
        set(row, "NRO_CONT", QString::fromLatin1(r.contract));
        return row;
    }

    std::vector<double> storedShares()
    {
        std::vector<double> shares;
        for (const db::Row &row :
             database->query(QStringLiteral("SELECT DIS_PORC FROM NM_DIZEM ORDER BY COD_EMPR, RMT_DISE")).rows)
            shares.push_back(row[0].toDouble());
        return shares;
    }
};

TEST_P(ServerShareSet, EveryContractIsSummedAsTheSaveLeavesIt)
{
    const SetCase &c = testCase();
    for (const SetRow &r : c.stored)
        storeRow(rowOf(r));
    db::Delta changes = delta();
    std::map<int, db::Row> edited; // a row as an earlier change of the save left it
    for (const SetRow &r : c.changes) {
        if (r.kind == db::ChangeKind::Insert) {
            changes.changes.push_back({r.kind, {}, rowOf(r)});
            continue;
        }
        const db::Row stored = edited.count(r.number) ? edited[r.number] : readRow(r.number);
        db::Row current = stored;
        set(current, "DIS_PORC", r.share);
        if (r.kind == db::ChangeKind::Modify)
            edited[r.number] = current;
        changes.changes.push_back({r.kind, stored, r.kind == db::ChangeKind::Delete ? db::Row() : current});
    }
    const std::vector<double> before = storedShares();

    if (c.refused) {
        EXPECT_EQ(serverErrorOf([&] { server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes); }),
                  QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero"));
        EXPECT_EQ(storedShares(), before);
    } else {
        server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes);
        qsizetype expected = qsizetype(before.size());
        for (const SetRow &r : c.changes)
            expected += r.kind == db::ChangeKind::Insert ? 1 : r.kind == db::ChangeKind::Delete ? -1 : 0;
        EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), expected);
    }
}

constexpr auto kModify = db::ChangeKind::Modify;
constexpr auto kDelete = db::ChangeKind::Delete;

const SetCase kSetCases[] = {
    // C-1 was stored over the ceiling (before the rule); deleting all its rows leaves nothing to sum.
    {"AContractWhoseRowsAreAllDeletedIsNotSummed",
     {{5, "C-1", 1, 70}, {5, "C-1", 2, 50}, {5, "C-2", 3, 40}},
     {{5, "C-1", 1, 0, kDelete}, {5, "C-1", 2, 0, kDelete}, {5, "C-2", 0, 60}}},
    // The deleted 60 is no longer there for the new 60 to be added to.
    {"ADeletedRowLeavesItsContractsTotal",
     {{5, "C-1", 1, 60}, {5, "C-1", 2, 40}},
     {{5, "C-1", 1, 0, kDelete}, {5, "C-1", 0, 60}}},
    // Person 1001's contract C-1 in two companies: 100 in each, 200 if summed together.
    {"OneContractInTwoCompaniesIsSummedInEach",
     {{5, "C-1", 1, 60}, {6, "C-1", 2, 60}},
     {{5, "C-1", 0, 40}, {6, "C-1", 0, 40}}},
    {"OneContractOverTheCeilingInItsSecondCompanyOnly",
     {{5, "C-1", 1, 60}, {6, "C-1", 2, 60}},
     {{5, "C-1", 0, 40}, {6, "C-1", 0, 41}},
     true},
    // 60/40 to 70/30: 110 after the first edit alone, 100 once both are stored.
    {"AReplaceThatPassesOnlyAsASet",
     {{5, "C-1", 1, 60}, {5, "C-1", 2, 40}},
     {{5, "C-1", 1, 70, kModify}, {5, "C-1", 2, 30, kModify}}},
    // Row 1 is edited, then deleted by the same save: what stays of C-1 is 60 + 50.
    {"ARowTheSaveEditsAndThenDeletesStandsForNoTotal",
     {{5, "C-1", 1, 30}, {5, "C-1", 2, 60}},
     {{5, "C-1", 1, 20, kModify}, {5, "C-1", 0, 50}, {5, "C-1", 1, 0, kDelete}},
     true},
    // The contract's rows far apart in the save: its third row takes it over.
    {"ARowFarFromTheOthersOfItsContractCounts",
     {},
     {{5, "C-1", 0, 30}, {5, "C-2", 0, 50}, {5, "C-1", 0, 30}, {5, "C-2", 0, 50}, {5, "C-1", 0, 41}},
     true},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(ServerShareSet, kSetCases);

// A database written before the share's constraint may hold a share that is no number; the
// sum over it is none either, and no save for that contract may then pass unchecked.
TEST_P(ApplyUpdates, ASumThatIsNoNumberIsRefused)
{
    if (onPostgres()) {
        database->execute(QStringLiteral("ALTER TABLE NM_DIZEM DROP CONSTRAINT NM_DIZEM_DIS_PORC"));
        storeRow(distributionRow(1, std::numeric_limits<double>::quiet_NaN()));
    } else {
        // SQLite would store a NaN as null, which the sum leaves out; minus infinity it keeps.
        database->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        storeRow(distributionRow(1, -std::numeric_limits<double>::infinity()));
    }
    db::Delta changes = delta();
    changes.changes = {{db::ChangeKind::Insert, {}, distributionRow(9, 10)}};

    EXPECT_EQ(serverErrorOf([&] { apply(changes); }),
              QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero"));
    EXPECT_EQ(storedRunningNumbers(), (std::vector<int>{1}));
}

TEST_P(ApplyUpdates, AfterAFailedSaveTheNextOneSucceeds)
{
    // The insert goes back with the edit of a row that is not there.
    db::Row missing = distributionRow(5, 20);
    db::Delta failing = delta();
    failing.changes = {{db::ChangeKind::Insert, {}, distributionRow(1, 60)}, {db::ChangeKind::Modify, missing, missing}};
    set(failing.changes[1].current, "DIS_PORC", 30.0);
    serverErrorOf([&] { apply(failing); });

    db::Delta good = delta();
    good.changes = {{db::ChangeKind::Insert, {}, distributionRow(1, 60)}};
    apply(good);

    EXPECT_EQ(storedRunningNumbers(), (std::vector<int>{1}));
}

TEST_P(ApplyUpdates, AProviderThatOnlyReadsRefuses)
{
    db::Delta changes = delta();
    changes.changes = {{db::ChangeKind::Insert, {}, distributionRow(1, 60)}};

    const QString message =
        serverErrorOf([&] { server->applyUpdates(QStringLiteral("DtsPTemporal"), changes); });

    EXPECT_EQ(message, QStringLiteral("DtsPTemporal: este proveedor no guarda cambios"));
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 0);
}

TEST_P(ApplyUpdates, AColumnNameThatIsNoPlainIdentifierIsRefused)
{
    db::Delta changes = delta();
    changes.columns[0].name = QStringLiteral("ACT_USUA) VALUES (1); DROP TABLE NM_DIZEM; --");
    changes.changes = {{db::ChangeKind::Insert, {}, distributionRow(1, 60)}};

    const QString message = serverErrorOf([&] { apply(changes); });

    EXPECT_TRUE(message.startsWith(QStringLiteral("DtsPNmDiZem: 'ACT_USUA) VALUES"))) << message.toStdString();
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 0);
}

TEST_P(ApplyUpdates, ASaveOfTwoCompaniesNumbersEachAfterItsOwnHighest)
{
    // The desktop's user may use both companies (on PostgreSQL its role writes no other).
    database->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('DEMO', 6)"));
    storeRow(distributionRow(4, 10));
    db::Row other = distributionRow(7, 10);
    set(other, "COD_EMPR", 6);
    storeRow(other);
    db::Delta changes = delta();
    for (int company : {5, 6, 5, 6}) {
        db::Row row = distributionRow(0, 10);
        set(row, "COD_EMPR", company);
        set(row, "NRO_CONT", QStringLiteral("C-%1").arg(changes.changes.size()));
        changes.changes.push_back({db::ChangeKind::Insert, {}, row});
    }

    const db::StoredRows stored = server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes);

    std::vector<int> numbers;
    for (const db::Row &row : stored)
        numbers.push_back(get(row, "RMT_DISE").toInt());
    EXPECT_EQ(numbers, (std::vector<int>{5, 8, 6, 9}));
}

// The shares are summed over the rows as they are after the whole delta: 60 and 40 give way
// to 50 and 50 in one save, while three new rows of 40 are refused together.
TEST_P(ApplyUpdates, TheShareRuleSeesTheRowsAsTheWholeDeltaLeavesThem)
{
    storeRow(distributionRow(1, 60));
    storeRow(distributionRow(2, 40));
    db::Delta replaced = delta();
    replaced.changes = {{db::ChangeKind::Delete, readRow(1), {}}, {db::ChangeKind::Delete, readRow(2), {}},
                        {db::ChangeKind::Insert, {}, distributionRow(0, 50)},
                        {db::ChangeKind::Insert, {}, distributionRow(0, 50)}};
    apply(replaced);
    // The new rows are numbered after the highest left by the deletes before them.
    EXPECT_EQ(storedRunningNumbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(get(readRow(1), "DIS_PORC"), QVariant(50.0));

    db::Delta tooMuch = delta();
    db::Row other = distributionRow(0, 40);
    set(other, "NRO_CONT", QStringLiteral("C-2"));
    tooMuch.changes = {{db::ChangeKind::Insert, {}, other}, {db::ChangeKind::Insert, {}, other},
                       {db::ChangeKind::Insert, {}, other}};
    EXPECT_EQ(serverErrorOf([&] { apply(tooMuch); }),
              QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero"));
    EXPECT_EQ(storedRunningNumbers(), (std::vector<int>{1, 2}));
}

// A tried save runs every rule inside the transaction and rolls it back: the running numbers it
// answers are those a save would give, nothing stays, and the lock is free again.
TEST_P(ApplyUpdates, ATriedSaveAnswersItsRowsAndStoresNothing)
{
    storeRow(distributionRow(1, 60));
    const db::Row first = readRow(1);
    db::Row edited = first;
    set(edited, "DIS_PORC", 50.0);
    db::Delta changes = delta();
    changes.changes = {{db::ChangeKind::Modify, first, edited}, {db::ChangeKind::Insert, {}, distributionRow(0, 50)}};

    const db::StoredRows tried = server->tryUpdates(QStringLiteral("DtsPNmDiZem"), changes);

    ASSERT_EQ(tried.size(), 2u);
    EXPECT_EQ(get(tried[1], "RMT_DISE"), QVariant(2));
    EXPECT_EQ(storedRunningNumbers(), (std::vector<int>{1}));
    EXPECT_EQ(readRow(1), first);
    EXPECT_EQ(server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes), tried);
    EXPECT_EQ(storedRunningNumbers(), (std::vector<int>{1, 2}));
}

TEST_P(ApplyUpdates, ATriedSaveRefusesAsTheSaveWould)
{
    storeRow(distributionRow(1, 60));
    db::Delta changes = delta();
    changes.changes = {{db::ChangeKind::Insert, {}, distributionRow(0, 50)}};

    EXPECT_EQ(serverErrorOf([&] { server->tryUpdates(QStringLiteral("DtsPNmDiZem"), changes); }),
              QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero"));
    EXPECT_EQ(storedRunningNumbers(), (std::vector<int>{1}));
    EXPECT_EQ(serverErrorOf([&] { server->tryUpdates(QStringLiteral("DtsPTemporal"), changes); }),
              QStringLiteral("DtsPTemporal: este proveedor no guarda cambios"));
}

// More contracts in one save than a statement may have parameters, a few for each (SQLite's
// build here allows 250 000, PostgreSQL 65 535): the last contract's total is summed too. A check
// that dropped contracts past a limit would store the save; one that failed there would say so.
TEST_P(ApplyUpdates, ASaveOfMoreContractsThanAStatementHasParametersSumsEveryOne)
{
    constexpr int kContracts = 70000;
    db::Delta changes = delta();
    changes.changes.reserve(kContracts + 1);
    for (int c = 0; c < kContracts; ++c) {
        db::Row row = distributionRow(0, c + 1 < kContracts ? 100.0 : 60.0);
        set(row, "NRO_CONT", QStringLiteral("K%1").arg(c));
        changes.changes.push_back({db::ChangeKind::Insert, {}, row});
    }
    changes.changes.push_back(changes.changes.back());
    set(changes.changes.back().current, "DIS_PORC", 41.0);

    EXPECT_EQ(serverErrorOf([&] { apply(changes); }),
              QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero"));
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 0);
}

// A row saved without a running number cannot dodge the sum of its contract.
TEST_P(ApplyUpdates, AnEditThatClearsTheRunningNumberIsSummedWithItsContract)
{
    storeRow(distributionRow(1, 60));
    storeRow(distributionRow(2, 40));
    const db::Row stored = readRow(2);
    db::Row edited = stored;
    set(edited, "RMT_DISE", QVariant());
    set(edited, "DIS_PORC", 50.0);
    db::Delta changes = delta();
    changes.changes = {{db::ChangeKind::Modify, stored, edited}};

    EXPECT_EQ(serverErrorOf([&] { apply(changes); }),
              QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero"));
    EXPECT_EQ(readRow(2), stored);
}

INSTANTIATE_ON_BOTH_ENGINES(ApplyUpdates);

} // namespace
} // namespace servertest
