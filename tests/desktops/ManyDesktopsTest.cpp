// Eight desktops, eight processes, signed in to one PostgreSQL database, saving new rows of
// one company at the same moment: all eight have worked out the same running number and
// their share totals before any applies, held there by a barrier of files. Four save 30 to a
// contract without rows (room for three), four save 20 to one holding 60 (room for two).
// What must hold: every running number unique, no contract above 100.001, every save refused
// for a number taken meanwhile left in the desktop and stored on a retry, and the counts of
// what was tried, stored and refused.
#include "tests/desktops/DesktopRun.h"
#include "tests/postgres/EngineDatabase.h"
#include "tests/postgres/PostgresDatabase.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using enginetest::Engine;

// Only guards against a desktop that never ends; a run takes a few seconds.
constexpr int kDeadlineMs = 120000;
// Enough for the last of eight to take its number: each retry loses to at most the others.
constexpr int kAttempts = 12;

const QString kShareAbove = QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero");
const QString kNumberTaken = QStringLiteral("Another desktop saved running number ");

using desktoptest::Order;
using desktoptest::Outcome;
using desktoptest::transcript;

// Demo company 5: 5-0006 of 1020304050 holds nothing yet, 5-0004 of 100234567890 holds 60.
const Order kOrders[] = {
    {1020304050, "5-0006", 30}, {1020304050, "5-0006", 30}, {1020304050, "5-0006", 30}, {1020304050, "5-0006", 30},
    {100234567890, "5-0004", 20}, {100234567890, "5-0004", 20}, {100234567890, "5-0004", 20}, {100234567890, "5-0004", 20},
};
constexpr size_t kDesktops = std::size(kOrders);


class ManyDesktops : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
        ASSERT_TRUE(dir.isValid());
        database = std::make_unique<enginetest::EngineDatabase>(Engine::PostgreSQL,
                                                                enginetest::EngineDatabase::Contents::DemoData);
        before = database->rowCount(QStringLiteral("NM_DIZEM"));
    }

    void runTogether()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUELVO_PASSWORD"), enginetest::testRolePassword());
        const QString barrier = dir.filePath(QStringLiteral("barrier"));
        const QString name = database->connectionParams().alias;
        std::vector<QStringList> arguments;
        for (const Order &order : kOrders)
            arguments.push_back({QStringLiteral("--protocol"), QStringLiteral("postgres"),
                                 QStringLiteral("--retry-taken-numbers-only"), QStringLiteral("--attempts"),
                                 QString::number(kAttempts), name, QStringLiteral("5"),
                                 QString::number(qint64(order.person)), QString::fromLatin1(order.contract),
                                 QString::number(order.share), barrier});
        outcomes = desktoptest::runAtOnce(arguments, env, barrier, kDeadlineMs);
    }

    QTemporaryDir dir;
    std::unique_ptr<enginetest::EngineDatabase> database;
    qint64 before = 0;
    std::vector<Outcome> outcomes;

};

TEST_F(ManyDesktops, EightSavingAtOnceKeepNumbersUniqueAndSharesWithinTheCeiling)
{
    runTogether();
    ASSERT_FALSE(HasFailure()) << "the desktops did not run to their end";

    int tried = 0, stored = 0, takenNumber = 0, shareAbove = 0;
    std::map<QString, int> storedPerContract;
    for (size_t i = 0; i < kDesktops; ++i) {
        const Outcome &outcome = outcomes[i];
        ASSERT_TRUE(outcome.exitCode == 0 || outcome.exitCode == 2) << transcript(outcome);
        ASSERT_FALSE(outcome.lines.isEmpty()) << transcript(outcome);
        for (qsizetype n = 0; n < outcome.lines.size(); ++n) {
            const QString &line = outcome.lines[n];
            const QString attempt = QStringLiteral("attempt %1 ").arg(n + 1);
            ASSERT_TRUE(line.startsWith(attempt)) << transcript(outcome);
            ++tried;
            if (line.startsWith(attempt + QStringLiteral("stored "))) {
                // Stored once, as the desktop's last attempt.
                ASSERT_EQ(n, outcome.lines.size() - 1) << transcript(outcome);
                ++stored;
                ++storedPerContract[QString::fromLatin1(kOrders[i].contract)];
            } else if (line.startsWith(attempt + QStringLiteral("refused ") + kNumberTaken)) {
                // The row stayed in the desktop: a retry follows.
                ++takenNumber;
                EXPECT_LT(n, outcome.lines.size() - 1) << transcript(outcome);
            } else {
                // The share rule's refusal is final: the desktop's last attempt.
                ASSERT_EQ(line, attempt + QStringLiteral("refused ") + kShareAbove) << transcript(outcome);
                ASSERT_EQ(n, outcome.lines.size() - 1) << transcript(outcome);
                ++shareAbove;
            }
        }
        // A desktop ends refused only by the share rule.
        EXPECT_EQ(outcome.exitCode == 2, outcome.lines.last().endsWith(kShareAbove)) << transcript(outcome);
    }
    std::printf("%zu desktops: %d saves tried, %d stored, %d refused (%d running number taken meanwhile, "
                "%d share above 100%%)\n",
                kDesktops, tried, stored, takenNumber + shareAbove, takenNumber, shareAbove);
    RecordProperty("tried", tried);
    RecordProperty("stored", stored);
    RecordProperty("refused", takenNumber + shareAbove);

    // Room for three of 30 in 5-0006 and two of 20 in 5-0004: exactly those are stored, and
    // the other three desktops end refused by the share rule.
    EXPECT_EQ(stored, 5);
    EXPECT_EQ(shareAbove, 3);
    EXPECT_EQ(storedPerContract[QStringLiteral("5-0006")], 3);
    EXPECT_EQ(storedPerContract[QStringLiteral("5-0004")], 2);
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), before + stored);
    const db::RowSet numbers = database->query(
        QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT RMT_DISE) FROM NM_DIZEM WHERE COD_EMPR = 5"));
    EXPECT_EQ(numbers.rows.at(0).at(0), numbers.rows.at(0).at(1));
    const db::RowSet totals = database->query(
        QStringLiteral("SELECT NRO_CONT, SUM(DIS_PORC) FROM NM_DIZEM WHERE COD_EMPR = 5 AND TIP_TERC = 'E' "
                       "GROUP BY COD_EMPL, NRO_CONT"));
    for (const db::Row &row : totals.rows)
        EXPECT_LE(row[1].toDouble(), 100.001) << row[0].toString().toStdString();
    const db::RowSet full = database->query(
        QStringLiteral("SELECT SUM(DIS_PORC) FROM NM_DIZEM WHERE COD_EMPR = 5 AND NRO_CONT IN ('5-0004', '5-0006') "
                       "GROUP BY NRO_CONT ORDER BY NRO_CONT"));
    ASSERT_EQ(full.rows.size(), 2u);
    EXPECT_EQ(full.rows[0][0].toDouble(), 100.0); // 60 + 20 + 20
    EXPECT_EQ(full.rows[1][0].toDouble(), 90.0);  // 30 + 30 + 30
}

} // namespace
