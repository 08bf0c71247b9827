// Two desktops, two processes, saving a new distribution row of one company on one SQLite
// file at the same moment: each has passed the module's checks (same running number, same
// share total) before either applies, held there by a barrier of files that the test opens.
// What each stored is read back row by row.
#include "tests/desktops/DesktopRun.h"
#include "tests/support/DemoDatabase.h"
#include "tests/support/QtPrinters.h"
#include "suite/server/Backend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <array>
#include <memory>
#include <vector>

namespace {

// Only guards against a desktop that never ends; a run takes about a second.
constexpr int kDeadlineMs = 60000;

const QString kShareAbove = QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero");

using desktoptest::Order;
using desktoptest::Outcome;
using desktoptest::transcript;

// A stored distribution row, as the test reads it back.
struct StoredRow {
    qint64 runningNumber;
    double person;
    QString contract;
    double share;
};

class DesktopRace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = dir.filePath(QStringLiteral("demo.db"));
        testsupport::makeDemoDatabase(database, QStringLiteral("x"));
        next = highestRunningNumber() + 1;
    }

    // Starts both desktops, lets them go once both are held before their apply, and waits
    // for both to end.
    void runTogether(const std::array<Order, 2> &orders)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString barrier = dir.filePath(QStringLiteral("barrier"));
        std::vector<QStringList> arguments;
        for (const Order &order : orders)
            arguments.push_back({database, QStringLiteral("5"), QString::number(qint64(order.person)),
                                 QString::fromLatin1(order.contract), QString::number(order.share), barrier});
        outcomes = desktoptest::runAtOnce(arguments, env, barrier, kDeadlineMs);
    }

    // The desktop that ended with the code, and the other one.
    std::pair<const Outcome *, const Outcome *> endedWith(int exitCode) const
    {
        if (outcomes[0].exitCode == exitCode)
            return {&outcomes[0], &outcomes[1]};
        return {&outcomes[1], &outcomes[0]};
    }

    std::vector<StoredRow> rowsStoredByTheRun()
    {
        const db::RowSet stored = backend().query(
            QStringLiteral("SELECT RMT_DISE, COD_EMPL, NRO_CONT, DIS_PORC, TIP_TERC, ACT_USUA, ARB_SUCU, ARB_CSUC, "
                           "ARB_PROY, ARB_CPRO, ARB_AREA, ARB_CARE FROM NM_DIZEM "
                           "WHERE COD_EMPR = 5 AND RMT_DISE >= ?1 ORDER BY RMT_DISE"),
            {next});
        std::vector<StoredRow> rows;
        for (const db::Row &row : stored.rows) {
            // The type and the tree every desktop sets alike (see SaveDesktop.cpp).
            EXPECT_EQ(row[4].toString().trimmed(), QStringLiteral("E"));
            EXPECT_EQ(row[5].toString().trimmed(), QStringLiteral("DEMO"));
            EXPECT_EQ(row[6].toLongLong(), 3);
            EXPECT_EQ(row[7].toString().trimmed(), QStringLiteral("02"));
            EXPECT_EQ(row[8].toLongLong(), 12);
            EXPECT_EQ(row[9].toString().trimmed(), QStringLiteral("P003"));
            EXPECT_EQ(row[10].toLongLong(), 21);
            EXPECT_EQ(row[11].toString().trimmed(), QStringLiteral("02"));
            rows.push_back({row[0].toLongLong(), row[1].toDouble(), row[2].toString().trimmed(), row[3].toDouble()});
        }
        return rows;
    }

    QTemporaryDir dir;
    QString database;
    qint64 next = 0; // the running number both desktops work out
    std::vector<Outcome> outcomes;

private:
    server::Backend &backend()
    {
        if (!m_backend)
            m_backend = server::openSqliteBackend(database, server::SqliteOpenMode::OpenExisting);
        return *m_backend;
    }

    qint64 highestRunningNumber()
    {
        return backend().query(QStringLiteral("SELECT MAX(RMT_DISE) FROM NM_DIZEM WHERE COD_EMPR = 5"), {})
            .rows.at(0)
            .at(0)
            .toLongLong();
    }

    std::unique_ptr<server::Backend> m_backend;
};

TEST_F(DesktopRace, TwoNewRowsOfOneCompanyAtOnceAreBothStoredUnderTheirOwnNumbers)
{
    // Two contracts, so that only the running number is at stake: 5-0006 has no row yet,
    // 5-0004 holds 60 and takes 40 more to exactly 100.
    const std::array<Order, 2> orders{Order{1020304050, "5-0006", 40}, Order{100234567890, "5-0004", 40}};
    runTogether(orders);
    ASSERT_FALSE(HasFailure()) << "the desktops did not run to their end";

    for (const Outcome &outcome : outcomes)
        ASSERT_EQ(outcome.exitCode, 0) << transcript(outcome);
    // Both worked out the same number before either applied: the server gave the one that
    // applied second the next number, and its first save stored the row under it.
    const auto [first, second] =
        outcomes[0].lines == QStringList{QStringLiteral("attempt 1 stored RMT_DISE=%1").arg(next)} ? std::pair{0, 1}
                                                                                                    : std::pair{1, 0};
    EXPECT_EQ(outcomes[first].lines, QStringList{QStringLiteral("attempt 1 stored RMT_DISE=%1").arg(next)});
    EXPECT_EQ(outcomes[second].lines, QStringList{QStringLiteral("attempt 1 stored RMT_DISE=%1").arg(next + 1)});

    const std::vector<StoredRow> stored = rowsStoredByTheRun();
    ASSERT_EQ(stored.size(), 2u);
    for (const auto &[desktop, row] : {std::pair{first, stored[0]}, std::pair{second, stored[1]}}) {
        EXPECT_EQ(row.runningNumber, next + (desktop == first ? 0 : 1));
        EXPECT_EQ(row.person, orders[size_t(desktop)].person);
        EXPECT_EQ(row.contract, QString::fromLatin1(orders[size_t(desktop)].contract));
        EXPECT_EQ(row.share, 40.0);
    }
}

TEST_F(DesktopRace, TwoSixtiesForOneContractAtOnceStoreOnlyOne)
{
    runTogether({Order{1020304050, "5-0006", 60}, Order{1020304050, "5-0006", 60}});
    ASSERT_FALSE(HasFailure()) << "the desktops did not run to their end";

    const auto [stored, refused] = endedWith(0);
    ASSERT_EQ(stored->exitCode, 0) << transcript(*stored);
    EXPECT_EQ(stored->lines, QStringList{QStringLiteral("attempt 1 stored RMT_DISE=%1").arg(next)});
    ASSERT_EQ(refused->exitCode, 2) << transcript(*refused);
    // The server's own sum sees the stored 60 at the first save, the desktop's at the others.
    EXPECT_EQ(refused->lines, QStringList({QStringLiteral("attempt 1 refused ") + kShareAbove,
                                           QStringLiteral("attempt 2 refused ") + kShareAbove,
                                           QStringLiteral("attempt 3 refused ") + kShareAbove}));

    const std::vector<StoredRow> rows = rowsStoredByTheRun();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].runningNumber, next);
    EXPECT_EQ(rows[0].person, 1020304050.0);
    EXPECT_EQ(rows[0].contract, QStringLiteral("5-0006"));
    EXPECT_EQ(rows[0].share, 60.0);
}

} // namespace
