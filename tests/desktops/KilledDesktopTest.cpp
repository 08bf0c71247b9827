// A desktop killed (SIGKILL) in the middle of its saves, again and again on one SQLite file:
// each time the file is sound and holds every row the desktop reported stored, however far the
// save under way had come when the process died.
#include "tests/support/DemoDatabase.h"
#include "suite/server/Backend.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// Only guards against a desktop that never starts saving; a save takes milliseconds.
constexpr int kDeadlineMs = 60000;
constexpr int kKills = 50;
constexpr int kMostRowsBeforeTheKill = 5;

class KilledDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = dir.filePath(QStringLiteral("demo.db"));
        testsupport::makeDemoDatabase(database, QStringLiteral("x"));
    }

    // Starts a desktop that saves row after row (a thousandth each, for a contract without
    // rows: far below its 100 %), and kills it once it has reported `rows` rows stored. The
    // running numbers it reported stored.
    std::set<qint64> saveThenKill(int rows)
    {
        QProcess desktop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        desktop.setProcessEnvironment(env);
        desktop.start(QStringLiteral(QUELVO_TEST_DESKTOP),
                      {QStringLiteral("--rows"), QStringLiteral("100000"), database, QStringLiteral("5"),
                       QStringLiteral("1020304050"), QStringLiteral("5-0006"), QStringLiteral("0.001"),
                       QStringLiteral("-")});
        EXPECT_TRUE(desktop.waitForStarted(kDeadlineMs)) << desktop.errorString().toStdString();
        QByteArray output;
        while (output.count('\n') < rows && desktop.state() == QProcess::Running) {
            if (!desktop.waitForReadyRead(kDeadlineMs))
                break;
            output += desktop.readAllStandardOutput();
        }
        desktop.kill();
        desktop.waitForFinished(kDeadlineMs);
        output += desktop.readAllStandardOutput();
        EXPECT_EQ(desktop.exitStatus(), QProcess::CrashExit)
            << "the desktop ended by itself: " << desktop.readAllStandardError().toStdString();

        std::set<qint64> stored;
        static const QRegularExpression storedLine(QStringLiteral("^attempt \\d+ stored RMT_DISE=(\\d+)$"));
        for (const QString &line : QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = storedLine.match(line);
            EXPECT_TRUE(match.hasMatch()) << "an unexpected line: " << line.toStdString();
            if (match.hasMatch())
                stored.insert(match.captured(1).toLongLong());
        }
        return stored;
    }

    // Read by a connection of its own after the desktop died, as the next desktop would.
    std::set<qint64> storedNumbers(server::Backend &backend) const
    {
        std::set<qint64> numbers;
        for (const db::Row &row :
             backend.query(QStringLiteral("SELECT RMT_DISE FROM NM_DIZEM WHERE COD_EMPR = 5"), {}).rows)
            numbers.insert(row[0].toLongLong());
        return numbers;
    }

    QTemporaryDir dir;
    QString database;
};

TEST_F(KilledDesktop, TheFileIsSoundAndKeepsEveryRowReportedStored)
{
    std::set<qint64> reported;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(QStringLiteral("kill %1").arg(kill + 1).toStdString());
        // 0: killed while it starts; otherwise after 1 to 5 rows, in the middle of the next.
        const std::set<qint64> stored = saveThenKill(kill % (kMostRowsBeforeTheKill + 1));
        reported.insert(stored.begin(), stored.end());

        const std::unique_ptr<server::Backend> after =
            server::openSqliteBackend(database, server::SqliteOpenMode::OpenExisting);
        const db::RowSet check = after->query(QStringLiteral("PRAGMA integrity_check"), {});
        ASSERT_EQ(check.rows.size(), 1u);
        ASSERT_EQ(check.rows[0][0].toString(), QStringLiteral("ok"));
        const std::set<qint64> inTheFile = storedNumbers(*after);
        for (const qint64 number : reported)
            ASSERT_TRUE(inTheFile.count(number)) << "row " << number << " was reported stored and is gone";
    }
    EXPECT_GE(reported.size(), size_t(kKills * 2)) << "the desktops were killed before they saved much";
}

} // namespace
