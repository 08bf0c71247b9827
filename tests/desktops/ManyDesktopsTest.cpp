// Eight desktops, eight processes, on one database of each engine, saving new rows of one
// company at the same moment: all eight have worked out the same running number and their
// share totals before any applies, held there by a barrier of files. The server works the
// number out again once it holds the company's lock, so every save the share rule lets pass is
// stored at its first try, under a number of its own, and the desktop shows that number.
#include "tests/desktops/DesktopRun.h"
#include "tests/postgres/EngineDatabase.h"
#include "tests/postgres/PostgresDatabase.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using enginetest::Engine;

// Only guards against a desktop that never ends; a run takes a few seconds.
constexpr int kDeadlineMs = 120000;

const QString kShareAbove = QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero");

using desktoptest::Order;
using desktoptest::Outcome;
using desktoptest::transcript;

// Demo company 5: 5-0006 of 1020304050 holds nothing yet, 5-0004 of 100234567890 holds 60.
constexpr double kFree = 1020304050, kSixty = 100234567890;

// Eight shares of 5-0006 that fit together (36 in all), each its own so that its row is known.
const std::vector<Order> kAllFit = {
    {kFree, "5-0006", 1}, {kFree, "5-0006", 2}, {kFree, "5-0006", 3}, {kFree, "5-0006", 4},
    {kFree, "5-0006", 5}, {kFree, "5-0006", 6}, {kFree, "5-0006", 7}, {kFree, "5-0006", 8},
};
// Four 30s where three fit, four 20s where two fit.
const std::vector<Order> kSomeFit = {
    {kFree, "5-0006", 30},  {kFree, "5-0006", 30},  {kFree, "5-0006", 30},  {kFree, "5-0006", 30},
    {kSixty, "5-0004", 20}, {kSixty, "5-0004", 20}, {kSixty, "5-0004", 20}, {kSixty, "5-0004", 20},
};

class ManyDesktops : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(GetParam());
        ASSERT_TRUE(dir.isValid());
        database = std::make_unique<enginetest::EngineDatabase>(GetParam(), enginetest::EngineDatabase::Contents::DemoData);
        before = database->rowCount(QStringLiteral("NM_DIZEM"));
        next = database->query(QStringLiteral("SELECT MAX(RMT_DISE) FROM NM_DIZEM WHERE COD_EMPR = 5"))
                   .rows.at(0).at(0).toLongLong() + 1;
    }

    void runTogether(const std::vector<Order> &orders)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUELVO_PASSWORD"), enginetest::testRolePassword());
        const QString barrier = dir.filePath(QStringLiteral("barrier"));
        const QString name = database->connectionParams().alias;
        std::vector<QStringList> arguments;
        for (const Order &order : orders) {
            QStringList args;
            if (GetParam() == Engine::PostgreSQL)
                args << QStringLiteral("--protocol") << QStringLiteral("postgres");
            args << name << QStringLiteral("5") << QString::number(qint64(order.person))
                 << QString::fromLatin1(order.contract) << QString::number(order.share) << barrier;
            arguments.push_back(args);
        }
        outcomes = desktoptest::runAtOnce(arguments, env, barrier, kDeadlineMs);
    }

    // The number a desktop shows for the row it stored at its first save; 0 (and a failure)
    // when it did not.
    qint64 storedAtFirstTry(const Outcome &outcome)
    {
        const QString prefix = QStringLiteral("attempt 1 stored RMT_DISE=");
        EXPECT_EQ(outcome.exitCode, 0) << transcript(outcome);
        if (outcome.lines.size() != 1 || !outcome.lines[0].startsWith(prefix)) {
            ADD_FAILURE() << transcript(outcome);
            return 0;
        }
        return outcome.lines[0].mid(prefix.size()).toLongLong();
    }

    // The share stored under a running number of company 5; -1 when there is no such row.
    double storedShare(qint64 number)
    {
        const db::RowSet rows = database->query(
            QStringLiteral("SELECT DIS_PORC FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE = ?1"), {number});
        return rows.rows.empty() ? -1 : rows.rows.front().front().toDouble();
    }

    void expectNumbersUnique()
    {
        const db::RowSet numbers = database->query(
            QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT RMT_DISE) FROM NM_DIZEM WHERE COD_EMPR = 5"));
        EXPECT_EQ(numbers.rows.at(0).at(0), numbers.rows.at(0).at(1));
    }

    QTemporaryDir dir;
    std::unique_ptr<enginetest::EngineDatabase> database;
    qint64 before = 0;
    qint64 next = 0; // the running number every desktop works out
    std::vector<Outcome> outcomes;
};

TEST_P(ManyDesktops, EightValidSavesAtOnceAreAllStoredAtTheirFirstTry)
{
    runTogether(kAllFit);
    ASSERT_FALSE(HasFailure()) << "the desktops did not run to their end";

    std::set<qint64> shown;
    for (size_t i = 0; i < kAllFit.size(); ++i) {
        const qint64 number = storedAtFirstTry(outcomes[i]);
        shown.insert(number);
        // The number the desktop shows is the one its row is stored under.
        EXPECT_EQ(storedShare(number), kAllFit[i].share) << transcript(outcomes[i]);
    }
    std::set<qint64> expected;
    for (qint64 n = next; n < next + qint64(kAllFit.size()); ++n)
        expected.insert(n);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), before + qint64(kAllFit.size()));
    expectNumbersUnique();
}

TEST_P(ManyDesktops, SavesAboveTheShareCeilingAreRefusedAndTheOthersStoredAtTheirFirstTry)
{
    runTogether(kSomeFit);
    ASSERT_FALSE(HasFailure()) << "the desktops did not run to their end";

    std::map<QString, int> storedPerContract;
    int refused = 0;
    for (size_t i = 0; i < kSomeFit.size(); ++i) {
        const Outcome &outcome = outcomes[i];
        if (outcome.exitCode == 2) {
            // Refused by the share rule at every try, the first one included.
            ++refused;
            ASSERT_FALSE(outcome.lines.isEmpty()) << transcript(outcome);
            for (qsizetype n = 0; n < outcome.lines.size(); ++n)
                EXPECT_EQ(outcome.lines[n], QStringLiteral("attempt %1 refused ").arg(n + 1) + kShareAbove)
                    << transcript(outcome);
            continue;
        }
        const qint64 number = storedAtFirstTry(outcome);
        EXPECT_EQ(storedShare(number), kSomeFit[i].share) << transcript(outcome);
        ++storedPerContract[QString::fromLatin1(kSomeFit[i].contract)];
    }
    std::printf("%zu desktops: %d refused by the share rule\n", kSomeFit.size(), refused);

    // Room for three of 30 in 5-0006 and two of 20 in 5-0004: exactly those are stored.
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(storedPerContract[QStringLiteral("5-0006")], 3);
    EXPECT_EQ(storedPerContract[QStringLiteral("5-0004")], 2);
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), before + 5);
    expectNumbersUnique();
    const db::RowSet full = database->query(
        QStringLiteral("SELECT SUM(DIS_PORC) FROM NM_DIZEM WHERE COD_EMPR = 5 AND NRO_CONT IN ('5-0004', '5-0006') "
                       "GROUP BY NRO_CONT ORDER BY NRO_CONT"));
    ASSERT_EQ(full.rows.size(), 2u);
    EXPECT_EQ(full.rows[0][0].toDouble(), 100.0); // 60 + 20 + 20
    EXPECT_EQ(full.rows[1][0].toDouble(), 90.0);  // 30 + 30 + 30
}

INSTANTIATE_TEST_SUITE_P(Engines, ManyDesktops, ::testing::ValuesIn(enginetest::kEngines), enginetest::engineOnlyName);

} // namespace
