// Code of the desktop's own process opening and closing the database's files while the server
// holds them (a file dialog listing the folder does), then another program on the file: no
// save of either side may be lost, and the file stays sound.
#include "tests/server/ServerFixture.h"
#include "tests/support/DemoDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

using servertest::distributionColumns;
using servertest::distributionRow;

// Only guards against a program that never ends; a run takes a few milliseconds.
constexpr int kDeadlineMs = 60000;

// The other program's row: another contract, so that the share rule never mixes the sides.
const QString kOtherRowInsert = QStringLiteral(
    "INSERT INTO NM_DIZEM (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, ARB_SUCU, ARB_CSUC, "
    "ARB_PROY, ARB_CPRO, ARB_AREA, ARB_CARE, DIS_PORC, TIP_TERC, RMT_DISE, DIS_FIJA) VALUES ('OTRO', "
    "'2026-01-05 10:00:00', 'A', 5, 2002, 'C-2', 10, 'S10', 20, 'P20', 30, 'A30', 10, 'E', 9100, 'N');");
// The rows of both sides: the server's of person 1001, the other program's of 2002.
const QString kTestRows = QStringLiteral("SELECT RMT_DISE FROM NM_DIZEM WHERE COD_EMPR = 5 AND COD_EMPL IN (1001, 2002) "
                                         "ORDER BY RMT_DISE;");

struct ProgramRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

enum class Locked { Wait, Fail };

// quelvo-test-sqlite on the file: another process with SQLite's own locking.
ProgramRun runOtherProgram(const QString &database, const QString &sql, Locked locked = Locked::Wait)
{
    QStringList arguments{database, sql};
    if (locked == Locked::Fail)
        arguments.prepend(QStringLiteral("--no-wait"));
    QProcess program;
    program.start(QStringLiteral(QUELVO_TEST_SQLITE), arguments);
    ProgramRun run;
    if (!program.waitForFinished(kDeadlineMs)) {
        program.kill();
        program.waitForFinished();
        run.errors = QStringLiteral("the program did not end");
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(program.readAllStandardError());
    return run;
}

QStringList numbersAsLines(const std::vector<int> &numbers)
{
    QStringList lines;
    for (const int number : numbers)
        lines << QString::number(number);
    return lines;
}

// What a file dialog does to every file of the folder it lists.
void openAndClose(const QString &file)
{
    QFile stray(file);
    ASSERT_TRUE(stray.open(QIODevice::ReadOnly)) << file.toStdString() << ": " << stray.errorString().toStdString();
    stray.close();
}

void openAndCloseTheDatabasesFiles(const QString &database)
{
    for (const char *suffix : {"", "-shm", "-wal"})
        openAndClose(database + QLatin1String(suffix));
}

// A connection of the process that only reads (a report tool, a check), through SQLite's C
// API: its descriptor of the file is read-only.
class Reader {
public:
    explicit Reader(const QString &database)
    {
        EXPECT_EQ(sqlite3_open_v2(database.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "SELECT COUNT(*) FROM NM_DIZEM", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
    }
    ~Reader() { sqlite3_close(m_db); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

private:
    sqlite3 *m_db = nullptr;
};

struct StrayCase {
    const char *name;
    int servers;     // desktops of the process on the file; all but the last close before the end
    bool readerFirst; // a reader of the process opens the file before them and closes with them
};

void PrintTo(const StrayCase &c, std::ostream *os)
{
    *os << c.name;
}

class StrayFileClose : public ::testing::TestWithParam<StrayCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = dir.filePath(QStringLiteral("demo.db"));
        testsupport::makeDemoDatabase(database, QStringLiteral("x"));
        server::ConnectionParams params;
        params.protocol = QStringLiteral("sqlite");
        params.alias = database;
        if (GetParam().readerFirst)
            reader = std::make_unique<Reader>(database);
        for (int i = 0; i < GetParam().servers; ++i)
            servers.push_back(server::connectServer(params));
    }

    // A new row of contract C-1 stored by the server, as a desktop's save stores it, under the
    // running number the server gives it.
    void save(server::AppServer &server, int runningNumber)
    {
        db::Delta delta{distributionColumns(), {}, {{db::ChangeKind::Insert, {}, distributionRow(runningNumber, 10)}}};
        const db::StoredRows rows = server.applyUpdates(QStringLiteral("DtsPNmDiZem"), delta);
        ASSERT_EQ(rows.size(), 1u);
        const int number = servertest::columnIndex(distributionColumns(), QStringLiteral("RMT_DISE"));
        stored.push_back(rows[0][number].toInt());
        std::sort(stored.begin(), stored.end());
    }

    std::vector<int> rowsSeenBy(server::AppServer &server)
    {
        std::vector<int> numbers;
        for (const db::Row &row : server.open(QStringLiteral("DtsPTemporal"), kTestRows, {}).toRowSet().rows)
            numbers.push_back(row.at(0).toInt());
        return numbers;
    }

    QTemporaryDir dir;
    QString database;
    std::unique_ptr<Reader> reader;
    std::vector<std::unique_ptr<server::AppServer>> servers;
    std::vector<int> stored; // running numbers of both sides, in order
};

TEST_P(StrayFileClose, EveryRowOfBothSidesIsKeptAndTheFileIsSound)
{
    for (size_t i = 0; i < servers.size(); ++i)
        save(*servers[i], 9001 + int(i));
    openAndCloseTheDatabasesFiles(database);
    if (HasFatalFailure())
        return;

    const ProgramRun read = runOtherProgram(database, kTestRows);
    ASSERT_EQ(read.exitCode, 0) << read.errors.toStdString();
    EXPECT_EQ(read.lines, numbersAsLines(stored));

    save(*servers.back(), 9011);
    stored.push_back(9100);
    const ProgramRun write = runOtherProgram(database, kOtherRowInsert + kTestRows);
    ASSERT_EQ(write.exitCode, 0) << write.errors.toStdString();
    EXPECT_EQ(write.lines, numbersAsLines(stored)) << "the other program sees every save of the server";

    // The other connections of the process go first; the last one still sees and saves.
    reader.reset();
    while (servers.size() > 1)
        servers.erase(servers.begin());
    EXPECT_EQ(rowsSeenBy(*servers.back()), stored) << "the server sees the other program's row";
    save(*servers.back(), 9012);
    servers.clear();
    // The last connection of all could take the file for itself, so the process's locks
    // were in order to the end, and wrote the log back into the file.
    EXPECT_FALSE(QFile::exists(database + QStringLiteral("-wal")));

    const ProgramRun after = runOtherProgram(database, kTestRows + QStringLiteral("PRAGMA integrity_check;"));
    ASSERT_EQ(after.exitCode, 0) << after.errors.toStdString();
    EXPECT_EQ(after.lines, numbersAsLines(stored) << QStringLiteral("ok"));
}

TEST_P(StrayFileClose, ASaveInProgressKeepsItsWriteLock)
{
    server::Backend &saving = servers.front()->backend();
    saving.beginWrite(5);
    openAndCloseTheDatabasesFiles(database);
    const ProgramRun locked = runOtherProgram(database, kOtherRowInsert, Locked::Fail);
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_TRUE(locked.errors.contains(QLatin1String("database is locked"))) << locked.errors.toStdString();
    saving.rollback();

    const ProgramRun after = runOtherProgram(database, kOtherRowInsert + kTestRows);
    ASSERT_EQ(after.exitCode, 0) << after.errors.toStdString();
    EXPECT_EQ(after.lines, QStringList{QStringLiteral("9100")});
}

const StrayCase kStrayCases[] = {
    {"OneDesktop", 1, false},
    {"ThreeDesktopsOfTheProcess", 3, false},
    {"AReaderOfTheProcessBeforeTheDesktop", 1, true},
};

INSTANTIATE_TEST_SUITE_P(Desktops, StrayFileClose, ::testing::ValuesIn(kStrayCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
