// The quelvo-demo executable itself: what it refuses, what it writes, what it prints.
#include "DemoFiles.h"
#include "SqliteFile.h"
#include "tests/postgres/Engine.h"
#include "tests/postgres/PostgresDatabase.h"
#include "suite/demo/PostgresSink.h"
#include "suite/server/AppServer.h"
#include "suite/server/Password.h"
#include "platform/core/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using demotest::SqliteFile;

namespace {

// What one run of the tool left behind, as runTool collects it. exitCode stays -1 for a crash, a
// failed start or a timeout, so a test that expects exactly 0, 1 or 2 fails on these. A test that
// accepts any non-zero code also checks err, because -1 alone would not show that the tool itself
// refused.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool with QUELVO_PASSWORD set to `password`, or removed when there is none.
ToolRun runTool(const QStringList &args, const std::optional<QString> &password = demotest::kPassword)
{
    // The child starts from the environment of the test program, which may carry a QUELVO_PASSWORD
    // of its own. Removing it first makes std::nullopt mean really unset, while an empty QString
    // still sets the variable to nothing.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUELVO_PASSWORD"));
    if (password)
        env.insert(QStringLiteral("QUELVO_PASSWORD"), *password);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUELVO_DEMO_TOOL), args);
    // False after two minutes without an end, and also when the program could not be started. The
    // default ToolRun then reports -1 with no output, and the QProcess destructor kills a child
    // that is still running.
    if (!process.waitForFinished(120000))
        return {};
    ToolRun run;
    // exitCode() has a meaning only after a normal exit, so a crash is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Reading after the end loses nothing: QProcess buffers both channels while waitForFinished
    // runs, so a long output does not block the child either.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Bare file names, hidden ones included, so that a leftover temporary file whose name starts with
// a dot is noticed too.
QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// std::nullopt runs the tool without the variable, and an empty string runs it with the variable
// set to nothing. Both must be refused alike.
class ToolWithoutPassword : public ::testing::TestWithParam<std::optional<QString>> {};

TEST_P(ToolWithoutPassword, RefusesAndLeavesNoFile)
{
    QTemporaryDir dir;
    // The path is valid and free, so the password is the only reason to refuse. The message has to
    // name the variable to set.
    const ToolRun run = runTool({dir.filePath(QStringLiteral("demo.db"))}, GetParam());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QLatin1String("QUELVO_PASSWORD"))) << run.err.toStdString();
    EXPECT_TRUE(filesIn(dir).isEmpty()) << filesIn(dir).join(u' ').toStdString();
}

// The name generator tests whether the optional holds a value, not whether the text is empty:
// QString() therefore gives "Empty" and std::nullopt gives "Unset".
INSTANTIATE_TEST_SUITE_P(Environment, ToolWithoutPassword,
                         ::testing::Values(std::nullopt, QString()),
                         [](const auto &info) { return std::string(info.param ? "Empty" : "Unset"); });

// The old content is deliberately no database. Its unchanged bytes show that the refused run did
// not write to it, and the second run shows that --replace does not need a readable database in
// its place.
TEST(Tool, KeepsAnExistingFileUnlessToldToReplaceIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    {
        // The block closes the file, which flushes the text to disk before the tool looks at it.
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("not a database");
    }
    const ToolRun refused = runTool({path});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QLatin1String("already exists"))) << refused.err.toStdString();
    {
        // Closed again before the replacing run, since an open handle can keep a file from being
        // replaced on some platforms.
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("not a database"));
    }
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("demo.db")});

    const ToolRun replaced = runTool({path, QStringLiteral("--replace")});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("demo.db")}); // no temporary file left beside it
    const SqliteFile file(path);
    EXPECT_EQ(file.count(QStringLiteral("GN_EMPRE")), 3);
    EXPECT_GT(file.count(QStringLiteral("NM_DIZEM")), 0);
}

// The one place where the tests meet the real round count: the other tests' databases take
// a cheap one, which the login reads from the stored hash just as it reads this one.
TEST(Tool, ItsUsersHashesTakeTheRealRoundCountThatTheLoginChecks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    const ToolRun created = runTool({path});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    {
        // The block ends the reading of the file before the server connects to the same path.
        const SqliteFile file(path);
        const auto users = file.rows(QStringLiteral("SELECT COD_USUA, PAS_HASH FROM GN_USUAR ORDER BY COD_USUA"));
        // Asserted before the loop, which would pass without checking anything if the table were
        // empty.
        ASSERT_EQ(users.size(), 2u);
        for (const auto &user : users)
            EXPECT_TRUE(user[1].toString().startsWith(QStringLiteral("pbkdf2-sha256$50000$")))
                << user[0].toString().toStdString() << ": " << user[1].toString().toStdString();
    }
    // For SQLite the alias is the path of the file, and no role or host is needed to connect.
    server::ConnectionParams desktop;
    desktop.protocol = QStringLiteral("sqlite");
    desktop.alias = path;
    const auto server = server::connectServer(desktop);
    EXPECT_EQ(server->checkLogin(QStringLiteral("NOMINA"), demotest::kPassword), QStringLiteral("U"));
    // The correct password with one character added. A wrong password must raise an error, not
    // come back as another status.
    EXPECT_THROW(server->checkLogin(QStringLiteral("DEMO"), demotest::kPassword + u'x'), core::ServerError);
}

// An empty database of the run's cluster, dropped with the object.
class EmptyPostgresDatabase {
public:
    EmptyPostgresDatabase()
    {
        // The name is already set here although it is declared further down: members are
        // initialised before the constructor body runs.
        maintenance().execute(QStringLiteral("CREATE DATABASE %1").arg(name));
    }
    // FORCE ends sessions that are still open in the database; without it, one such session would
    // make the drop fail.
    ~EmptyPostgresDatabase() { maintenance().execute(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name)); }

    // Serves both as the tool's argument and to open a sink directly. It carries no password,
    // which the tool refuses in a connection string.
    QString connection() const
    {
        return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
            .arg(qEnvironmentVariable("QUELVO_PG_HOST"), qEnvironmentVariable("QUELVO_PG_PORT"),
                 qEnvironmentVariable("QUELVO_PG_ADMIN"), name);
    }

    // The process id keeps test programs that run at the same time apart, for example
    // quelvo_tool_4321. Within one program the name is the same for each object, so two of them
    // must not exist at once.
    const QString name = QStringLiteral("quelvo_tool_%1").arg(QCoreApplication::applicationPid());

private:
    // Connects to the database postgres because PostgreSQL cannot drop the database a session is
    // connected to. The sink is returned as a temporary, so each statement has its own short
    // connection.
    static demo::PostgresSink maintenance()
    {
        return demo::PostgresSink(QStringLiteral("host=%1 port=%2 user=%3 dbname=postgres")
                                      .arg(qEnvironmentVariable("QUELVO_PG_HOST"), qEnvironmentVariable("QUELVO_PG_PORT"),
                                           qEnvironmentVariable("QUELVO_PG_ADMIN")));
    }
};

TEST(ToolOnPostgres, WritesTheDemoDataThatItsUsersSignInTo)
{
    SKIP_WITHOUT_ENGINE(enginetest::Engine::PostgreSQL);
    // The login roles are the cluster's, shared with the other tests: made first, as the other
    // tests make them, and given the same password again by the tool.
    const enginetest::PostgresDatabase rolesMade;
    // Declared before the server below and so destroyed after it: the server's connection is gone
    // by the time the database is dropped.
    EmptyPostgresDatabase database;
    const QString password = enginetest::testRolePassword();

    const ToolRun created = runTool({database.connection()}, password);
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    // Only the start is compared, since what follows "on" depends on where the cluster runs.
    EXPECT_TRUE(created.out.startsWith(QStringLiteral("Created the demo data in the database %1 on ").arg(database.name)))
        << created.out.toStdString();

    // The host's way in: the user's own role and password, then the login check of the user.
    server::ConnectionParams desktop;
    desktop.protocol = QStringLiteral("postgres");
    desktop.host = qEnvironmentVariable("QUELVO_PG_HOST");
    desktop.port = qEnvironmentVariableIntValue("QUELVO_PG_PORT");
    desktop.alias = database.name;
    desktop.user = QStringLiteral("NOMINA");
    desktop.password = password;
    const auto server = server::connectServer(desktop);
    EXPECT_EQ(server->checkLogin(QStringLiteral("NOMINA"), password), QStringLiteral("U"));
    const db::RowSet rows = server->open(QStringLiteral("DtsPNmDiZem"),
                                         QStringLiteral("SELECT COUNT(*) AS FILAS FROM NM_DIZEM WHERE COD_EMPR = 5"), {}).toRowSet();
    EXPECT_EQ(rows.rows.at(0).at(0), QVariant(7));
    // Company 669's four rows are there, and only DEMO's: NOMINA may not use 669.
    const QString ofOther = QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 669");
    // The count is 0 and not an error: the database hides the rows by the role that asks. The same
    // statement gives 4 below, where only the user differs.
    EXPECT_EQ(server->open(QStringLiteral("DtsPTemporal"), ofOther, {}).toRowSet().rows.at(0).at(0), QVariant(0));
    desktop.user = QStringLiteral("DEMO");
    EXPECT_EQ(server::connectServer(desktop)->open(QStringLiteral("DtsPTemporal"), ofOther, {}).toRowSet().rows.at(0).at(0),
              QVariant(4));

    // Without --replace a database that already has the schema is refused, as an existing file is.
    const ToolRun again = runTool({database.connection()}, password);
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains(QLatin1String("already holds the schema"))) << again.err.toStdString();
    const ToolRun replaced = runTool({database.connection(), QStringLiteral("--replace"), QStringLiteral("--rows"),
                                      QStringLiteral("50")},
                                     password);
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    // Exactly 50 shows that the old rows went: added to the first seven they would make 57. The
    // query uses the session opened before the replacement, so NOMINA's rights must hold on the
    // new tables as well.
    EXPECT_EQ(server->open(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 5"), {})
                  .toRowSet().rows.at(0)
                  .at(0),
              QVariant(50));
}

TEST(ToolOnPostgres, RefusesAPasswordInTheConnectionString)
{
    SKIP_WITHOUT_ENGINE(enginetest::Engine::PostgreSQL);
    EmptyPostgresDatabase database;

    // QUELVO_PASSWORD is set here by runTool's default, so the refusal can only come from the
    // password in the connection string.
    const ToolRun refused = runTool({database.connection() + QStringLiteral(" password=Secreto-4711")});

    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QLatin1String("PGPASSWORD"))) << refused.err.toStdString();
    // The refused password must not be repeated in the message, which could end up in a log.
    EXPECT_FALSE(refused.err.contains(QLatin1String("Secreto-4711"))) << refused.err.toStdString();
    // Looks into the database itself: the refusal has to leave it without the schema.
    EXPECT_FALSE(demo::PostgresSink(database.connection()).holdsSchema());
}

TEST(Tool, SummaryCountsEachCompanysRowsPerTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    ASSERT_EQ(runTool({path}).exitCode, 0);
    // A summary only reads, so it must work without QUELVO_PASSWORD.
    const ToolRun summary = runTool({QStringLiteral("--summary"), path}, std::nullopt);
    ASSERT_EQ(summary.exitCode, 0) << summary.err.toStdString();

    // The header names the companies in order; each table line has a count per company and a total.
    const QStringList lines = summary.out.split(u'\n');
    // Finds a line by its first word and returns its words. Runs of spaces are skipped, so the
    // column widths do not matter. No match gives an empty list, which the size checks below turn
    // into a failure.
    const auto lineOf = [&lines](const QString &first) {
        for (const QString &line : lines) {
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            if (!words.isEmpty() && words.front() == first)
                return words;
        }
        return QStringList();
    };
    const QStringList header = lineOf(QStringLiteral("Table"));
    // The least a useful header has: the word "Table", one company and the total.
    ASSERT_GE(header.size(), 3) << summary.out.toStdString();
    const SqliteFile file(path);
    // The company column has a different name in each of these tables, hence the pairs.
    for (const auto &[table, column] : {std::pair{"NM_DIZEM", "COD_EMPR"}, std::pair{"IC_ARBOL", "EMP_CODI"},
                                        std::pair{"BI_EMPLE", "cod_empr"}}) {
        SCOPED_TRACE(table);
        const QStringList line = lineOf(QString::fromLatin1(table));
        ASSERT_EQ(line.size(), header.size()) << summary.out.toStdString();
        // Word 0 is the table and the last word the total, so the companies lie between them: with
        // a header of five words, i runs from 1 to 3. The header's own company code goes into the
        // query that checks the count below it.
        for (qsizetype i = 1; i + 1 < header.size(); ++i)
            EXPECT_EQ(line[i].toLongLong(),
                      file.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(table, column, header[i]))
                          .toLongLong())
                << "company " << header[i].toStdString();
        // Compared with the whole table, so rows of a company absent from the header would show up
        // here.
        EXPECT_EQ(line.back().toLongLong(), file.count(QString::fromLatin1(table)));
    }
}

// The library refuses rows without employees only after the temporary file exists: the
// failure must take that file away and leave the database being replaced untouched.
TEST(Tool, AFailedCreationLeavesNothingAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    // Three employees mark the old file, so that the count at the end can recognise it.
    ASSERT_EQ(runTool({path, QStringLiteral("--employees"), QStringLiteral("3")}).exitCode, 0);
    const ToolRun run = runTool({path, QStringLiteral("--replace"), QStringLiteral("--employees"), QStringLiteral("0"),
                                 QStringLiteral("--rows"), QStringLiteral("5")});
    // Both counts are well formed and get past the command line; the creation itself fails, which
    // gives 1 where a usage error gives 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("employee"))) << run.err.toStdString();
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("demo.db")});
    const SqliteFile file(path);
    EXPECT_EQ(file.count(QStringLiteral("BI_EMPLE")), 3);
}

// The options that follow the path, and the counts of BI_EMPLE and NM_DIZEM they must lead to.
struct GenerationCase {
    const char *name;
    QStringList args;
    qint64 employees;
    qint64 rows;
};

// GoogleTest finds this through the namespace of the type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const GenerationCase &c, std::ostream *out)
{
    *out << c.name;
}

class ToolGeneration : public ::testing::TestWithParam<GenerationCase> {};

TEST_P(ToolGeneration, WritesTheRequestedCounts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.db"));
    const ToolRun run = runTool(QStringList{path} + GetParam().args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const SqliteFile file(path);
    // Counted over the whole table, so employees or rows beyond those asked for would fail the
    // test too.
    EXPECT_EQ(file.count(QStringLiteral("BI_EMPLE")), GetParam().employees);
    EXPECT_EQ(file.count(QStringLiteral("NM_DIZEM")), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ToolGeneration,
    ::testing::Values(
        GenerationCase{"BothCounts",
                       {QStringLiteral("--employees"), QStringLiteral("25"), QStringLiteral("--rows"), QStringLiteral("60")},
                       25, 60},
        // Rows alone: one employee per row, so every row has a contract to belong to.
        GenerationCase{"RowsAlone", {QStringLiteral("--rows"), QStringLiteral("30")}, 30, 30},
        GenerationCase{"EmployeesAlone", {QStringLiteral("--employees"), QStringLiteral("12")}, 12, 0}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadCommandLine {
    const char *name;
    QStringList args;
};

void PrintTo(const BadCommandLine &c, std::ostream *out)
{
    *out << c.name;
}

class ToolCommandLine : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(ToolCommandLine, RefusesWithUsageAndWritesNothing)
{
    QTemporaryDir dir;
    QStringList args;
    // File names are moved into the temporary folder and the other arguments pass unchanged. A
    // file made by mistake thus appears in filesIn, not in the working directory.
    for (const QString &arg : GetParam().args)
        args << (arg.endsWith(QLatin1String(".db")) ? dir.filePath(arg) : arg);
    // The password is set, so the arguments are the only thing left to refuse.
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QLatin1String("usage: quelvo-demo"))) << run.err.toStdString();
    EXPECT_TRUE(filesIn(dir).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolCommandLine,
    ::testing::Values(BadCommandLine{"NoFile", {}},
                      BadCommandLine{"TwoFiles", {QStringLiteral("a.db"), QStringLiteral("b.db")}},
                      BadCommandLine{"UnknownOption", {QStringLiteral("a.db"), QStringLiteral("--fast")}},
                      BadCommandLine{"CountNotANumber", {QStringLiteral("a.db"), QStringLiteral("--rows"), QStringLiteral("many")}},
                      BadCommandLine{"NegativeCount", {QStringLiteral("a.db"), QStringLiteral("--employees"), QStringLiteral("-5")}},
                      BadCommandLine{"CountMissing", {QStringLiteral("a.db"), QStringLiteral("--rows")}},
                      BadCommandLine{"SummaryWithCreationOptions",
                                     {QStringLiteral("--summary"), QStringLiteral("a.db"), QStringLiteral("--replace")}}),
    [](const auto &info) { return std::string(info.param.name); });

// SQLite creates a missing file by default when it opens one; the empty folder at the end shows
// that asking for a summary does not. The command line is correct, so the code is 1 and not 2.
TEST(Tool, SummaryOfAMissingFileFails)
{
    QTemporaryDir dir;
    const ToolRun run = runTool({QStringLiteral("--summary"), dir.filePath(QStringLiteral("none.db"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("none.db"))) << run.err.toStdString();
    EXPECT_TRUE(filesIn(dir).isEmpty());
}
