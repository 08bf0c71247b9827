// The quelvo-host executable itself, run as a user runs it: its refusals, the login, and
// what it hands a plug-in (a recording stand-in) and in what order.
#include "tests/postgres/PostgresDatabase.h"
#include "tests/postgres/PrivateCluster.h"
#include "suite/demo/DemoData.h"
#include "suite/server/AppServer.h"
#include "tests/support/DemoDatabase.h"
#include "tests/support/QtPrinters.h"
#include "suite/server/AppServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Distinctive enough that finding it in an output means the host printed it.
const QString kPassword = QStringLiteral("Clave-Host-5512");

// What one run of the host left behind. The tests stream it into their assertions, so a failure
// shows the exit code and both outputs.
struct HostRun {
    // Stays -1 when the run gave no usable code, because it timed out or crashed. The tests expect
    // 0 to 3, so neither can pass for a result.
    int exitCode = -1;
    QString out;
    QString err;
    // Both streams together, for the checks that a password appears in neither.
    QString output() const { return out + err; }
};

std::ostream &operator<<(std::ostream &os, const HostRun &run)
{
    return os << "exit " << run.exitCode << ", stdout: " << run.out.toStdString() << ", stderr: " << run.err.toStdString();
}

// A demo database and a record file of the recording plug-in, in a folder of the test.
class HostTest : public ::testing::Test {
protected:
    // Runs before each test, so no test sees another's database or record. A failed ASSERT here
    // makes GoogleTest skip the test's body. The demo users share kPassword: DEMO signs in with
    // it, and NOMINA gets past the password check with it in CompanyNotTheUsers.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = m_dir.filePath(QStringLiteral("demo.db"));
        testsupport::makeDemoDatabase(m_database, kPassword);
    }

    const QString &database() const { return m_database; }
    // The host passes this path on through QUELVO_TEST_RECORD. The file does not exist until
    // something in the run writes it, which is how the tests tell that no plug-in was loaded.
    QString recordFile() const { return m_dir.filePath(QStringLiteral("record.txt")); }
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    // Gives the record's lines in the order written, without empty ones, so an index counts only
    // lines with text. A file that is not there gives an empty list, not a failure; tests that
    // need lines must assert the size before they index.
    QStringList record() const
    {
        QFile file(recordFile());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The login arguments of the demo user in company 5 on the test's database, with the
    // recording plug-in.
    QStringList demoLogin(const QString &user = QStringLiteral("DEMO"), int company = 5) const
    {
        // The order matters to callers: the database path is entry 1 and the plug-in path is the
        // last, and tests replace them by those positions. New options should be appended by the
        // caller or placed between these two.
        return {QStringLiteral("--database"), m_database, QStringLiteral("--user"), user, QStringLiteral("--company"),
                QString::number(company), QStringLiteral("--plugin"), QStringLiteral(QUELVO_RECORDING_PLUGIN)};
    }

    // QUELVO_PASSWORD is `password`, or removed when there is none; `extra` is added to the
    // environment last.
    HostRun run(const QStringList &args, const std::optional<QString> &password = kPassword,
                const QString &pluginMode = QStringLiteral("refuse"),
                const QProcessEnvironment &extra = QProcessEnvironment()) const
    {
        // Starts from the environment of the test process, so that the host finds its libraries
        // and settings as the test does, and then sets what a run must not inherit by chance.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed before the optional insert, so a value set in the shell that started the tests
        // cannot stand in for a missing password. The Unset case depends on it.
        env.remove(QStringLiteral("QUELVO_PASSWORD"));
        if (password)
            env.insert(QStringLiteral("QUELVO_PASSWORD"), *password);
        // Qt's offscreen platform lets the host make its windows on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUELVO_TEST_RECORD"), recordFile());
        // Read by the recording plug-in. With the default "refuse" it opens no form and the host
        // ends with 1; "show" and the two "stay" modes open one.
        env.insert(QStringLiteral("QUELVO_TEST_PLUGIN_MODE"), pluginMode);
        // A name found in both takes the value from extra, so a test can override any of the
        // settings above.
        env.insert(extra);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUELVO_HOST), args);
        // Only a guard against a host that never ends: a normal run takes a second or two.
        if (!process.waitForFinished(120000)) {
            // The process is killed and then waited for, so it is gone before the QProcess object
            // and the test's folder are. The empty result carries exit code -1.
            process.kill();
            process.waitForFinished();
            return {};
        }
        HostRun result;
        // exitCode() means something only after a normal exit. A crash is turned into -1, so it
        // cannot be read as a status the host chose.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

private:
    // Removes the folder with everything in it when the test object goes: the database, the record
    // and the files the jobs wrote.
    QTemporaryDir m_dir;
    QString m_database;
};

// ---- Command lines the host refuses before anything else: status 2, the reason, no load.

struct BadCommandLine {
    const char *name;
    QStringList args;
    // A part of the message expected on stderr, not the whole of it, written in UTF-8.
    const char *reason;
};

void PrintTo(const BadCommandLine &c, std::ostream *os)
{
    *os << c.name;
}

class HostBadCommandLine : public HostTest, public ::testing::WithParamInterface<BadCommandLine> {};

TEST_P(HostBadCommandLine, RefusedWithItsReason)
{
    // run() supplies a good password, so the refusal is about the arguments. None of the "x.db"
    // files exists either: had the host gone as far as opening one, the status would be 1, as in
    // MissingDatabaseFileIsNotCreated.
    const HostRun result = run(GetParam().args);
    EXPECT_EQ(result.exitCode, 2) << result;
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(GetParam().reason))) << result;
    EXPECT_TRUE(record().isEmpty()) << record().join(u'\n').toStdString();
}

// Short names for the options that nearly every row repeats. They stand outside the fixture
// because the table is built without a test object.
const QString kDb = QStringLiteral("--database");
const QString kUser = QStringLiteral("--user");
const QString kCompany = QStringLiteral("--company");

// Some rows have more than one fault and so fix which is reported first. Nothing lacks database,
// user and company, and hears of the database; StrayArgument has no --database either, but is told
// of 'x.db'. A change in the order of the host's checks shows up here.
INSTANTIATE_TEST_SUITE_P(
    Options, HostBadCommandLine,
    ::testing::Values(
        BadCommandLine{"Nothing", {}, "no se dio la base de datos"},
        BadCommandLine{"UnknownOption", {kDb, "x.db", kUser, "DEMO", kCompany, "5", "--colour", "red"}, "opción desconocida --colour"},
        // The last option has nothing after it.
        BadCommandLine{"ValueMissingAtTheEnd", {kUser, "DEMO", kCompany, "5", kDb}, "--database necesita un valor"},
        // An option is not taken as the value of the one before it.
        BadCommandLine{"ValueMissingBeforeAnOption", {kDb, "x.db", kUser, kCompany, "5"}, "--user necesita un valor"},
        BadCommandLine{"CompanyNotANumber", {kDb, "x.db", kUser, "DEMO", kCompany, "cinco"}, "--company necesita un código de empresa"},
        // Company codes are 16-bit and positive in the framework.
        BadCommandLine{"CompanyOutOfRange", {kDb, "x.db", kUser, "DEMO", kCompany, "40000"}, "--company necesita un código de empresa"},
        BadCommandLine{"NoUser", {kDb, "x.db", kCompany, "5"}, "no se dio el usuario"},
        BadCommandLine{"NoCompany", {kDb, "x.db", kUser, "DEMO"}, "no se dio la empresa"},
        BadCommandLine{"OptionTwice", {kDb, "x.db", kUser, "DEMO", kUser, "NOMINA", kCompany, "5"}, "--user se dio dos veces"},
        BadCommandLine{"StrayArgument", {"x.db", kUser, "DEMO", kCompany, "5"}, "argumento inesperado \'x.db\'"},
        BadCommandLine{"UnknownProtocol", {"--protocol", "oracle", "--alias", "q", kUser, "DEMO", kCompany, "5"}, "sqlite o postgres"},
        BadCommandLine{"PostgresWithoutServer", {"--protocol", "postgres", "--alias", "q", kUser, "DEMO", kCompany, "5"}, "necesita --server SERVIDOR"},
        BadCommandLine{"PostgresWithoutDatabase", {"--protocol", "postgres", "--server", "h", kUser, "DEMO", kCompany, "5"}, "necesita --alias BD"},
        // --database means sqlite: it cannot also be a PostgreSQL connection.
        BadCommandLine{"DatabaseWithPostgres", {kDb, "x.db", "--protocol", "postgres", "--server", "h", kUser, "DEMO", kCompany, "5"}, "no va con --protocol postgres"},
        BadCommandLine{"PortOutOfRange", {"--protocol", "postgres", "--server", "h", "--alias", "q", "--port", "70000", kUser, "DEMO", kCompany, "5"}, "--port necesita un número de puerto de 1 a 65535, no \'70000\'"},
        BadCommandLine{"PortWithSqlite", {kDb, "x.db", "--port", "5433", kUser, "DEMO", kCompany, "5"}, "--port es solo para --protocol postgres"},
        BadCommandLine{"TwoJobs", {kDb, "x.db", kUser, "DEMO", kCompany, "5", "--pdf", "r.pdf", "--export", "r.csv"}, "dé uno solo"},
        BadCommandLine{"DryRunWithoutImport", {kDb, "x.db", kUser, "DEMO", kCompany, "5", "--export", "r.csv", "--dry-run"}, "--dry-run va con --import ARCHIVO"},
        BadCommandLine{"ReplaceWithoutImport", {kDb, "x.db", kUser, "DEMO", kCompany, "5", "--replace"}, "--replace va con --import ARCHIVO"},
        BadCommandLine{"UnknownDelimiter", {kDb, "x.db", kUser, "DEMO", kCompany, "5", "--export", "r.csv", "--delimiter", "|"}, "--delimiter es ; o , no '|'"},
        BadCommandLine{"DelimiterOfAWorkbook", {kDb, "x.db", kUser, "DEMO", kCompany, "5", "--export", "r.xlsx", "--delimiter", ","}, "--delimiter va con --export a un archivo CSV"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- A password on the command line: refused, pointed to the environment, never echoed.

struct PasswordOption {
    const char *name;
    QStringList args;
};

void PrintTo(const PasswordOption &c, std::ostream *os)
{
    *os << c.name;
}

class HostPasswordOnCommandLine : public HostTest, public ::testing::WithParamInterface<PasswordOption> {};

TEST_P(HostPasswordOnCommandLine, RefusedWithoutEchoingIt)
{
    // The login in front is complete and the right password is in the environment, so the added
    // option is the only thing to object to. It must end the run, not merely be ignored.
    const HostRun result = run(demoLogin() + GetParam().args);
    EXPECT_EQ(result.exitCode, 2) << result;
    EXPECT_TRUE(result.err.contains(QLatin1String("QUELVO_PASSWORD"))) << result;
    // All the forms use the same word, which appears nowhere else in the run, so finding it in
    // either stream means the host repeated what was typed.
    EXPECT_FALSE(result.output().contains(QLatin1String("Typed-Secret"))) << result;
    EXPECT_TRUE(record().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Forms, HostPasswordOnCommandLine,
                         ::testing::Values(PasswordOption{"Separate", {"--password", "Typed-Secret"}},
                                           // The unknown-option message must not quote what follows the '='.
                                           PasswordOption{"Joined", {"--password=Typed-Secret"}},
                                           PasswordOption{"Short", {"-p", "Typed-Secret"}}),
                         [](const auto &info) { return std::string(info.param.name); });

class HostPasswordMissing : public HostTest, public ::testing::WithParamInterface<std::optional<QString>> {};

TEST_P(HostPasswordMissing, RefusedNamingTheVariable)
{
    // The parameter goes straight to run(): nullopt leaves the variable out of the environment,
    // while an empty string sets it to nothing. Both must get the same answer.
    const HostRun result = run(demoLogin(), GetParam());
    EXPECT_EQ(result.exitCode, 2) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral(u"QUELVO_PASSWORD no está puesta o está vacía"))) << result;
    EXPECT_TRUE(record().isEmpty());
}

// The name depends on whether the optional holds a value, not on the text: QString() is a value,
// though empty, so that case is "Empty" and nullopt is "Unset".
INSTANTIATE_TEST_SUITE_P(Environment, HostPasswordMissing, ::testing::Values(std::nullopt, QString()),
                         [](const auto &info) { return std::string(info.param ? "Empty" : "Unset"); });

// ---- Logins the server refuses: status 1, the server's reason, the plug-in never loaded.

struct RefusedLogin {
    const char *name;
    const char *user;
    // Passed to demoLogin() as --company. Any number here is valid on the command line, so a
    // refusal has to come from the server.
    int company;
    const char *password;
    const char *reason;
};

void PrintTo(const RefusedLogin &c, std::ostream *os)
{
    *os << c.name;
}

class HostRefusedLogin : public HostTest, public ::testing::WithParamInterface<RefusedLogin> {};

TEST_P(HostRefusedLogin, NoPluginLoaded)
{
    const RefusedLogin &c = GetParam();
    // User and company travel as arguments and the password in the environment, the same way as in
    // a good login.
    const HostRun result = run(demoLogin(QLatin1String(c.user), c.company), QString::fromUtf8(c.password));
    // Status 1 is for a run that was started properly and then failed, against 2 for a command
    // line the host does not accept.
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.reason))) << result;
    // Checked for the right password too: in UnknownUser and the company cases the value tried is
    // the real one.
    EXPECT_FALSE(result.output().contains(QString::fromUtf8(c.password))) << result;
    EXPECT_TRUE(record().isEmpty()) << record().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Server, HostRefusedLogin,
    ::testing::Values(
        RefusedLogin{"WrongPassword", "DEMO", 5, "Wrong-Password-1", "Usuario o contraseña no válidos!!!"},
        // The same answer as for a wrong password: the host does not tell which users exist.
        RefusedLogin{"UnknownUser", "NADIE", 5, "Clave-Host-5512", "Usuario o contraseña no válidos!!!"},
        // A password differing only in letter case is another password.
        RefusedLogin{"PasswordInOtherCase", "DEMO", 5, "clave-host-5512", "Usuario o contraseña no válidos!!!"},
        // NOMINA may use companies 5 and 20 only.
        RefusedLogin{"CompanyNotTheUsers", "NOMINA", 669, "Clave-Host-5512", "El usuario NOMINA no tiene acceso a la empresa 669 !!!"},
        // No user may use a company that does not exist.
        RefusedLogin{"CompanyThatDoesNotExist", "DEMO", 7, "Clave-Host-5512", "El usuario DEMO no tiene acceso a la empresa 7 !!!"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HostTest, MissingDatabaseFileIsNotCreated)
{
    QStringList args = demoLogin();
    // Entry 1 of demoLogin() is the value of --database; the rest of the login stays good.
    args[1] = path("none.db");
    const HostRun result = run(args);
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(result.err.contains(path("none.db"))) << result;
    // SQLite can create a missing file when it opens it. A mistyped path would then leave an empty
    // database behind, so the file must still be absent after the run.
    EXPECT_FALSE(QFile::exists(path("none.db")));
    EXPECT_TRUE(record().isEmpty());
}

// ---- Plug-in files the host cannot use: status 1 after a good login, with the reason.

TEST_F(HostTest, PluginThatCannotBeUsedIsNamedWithTheReason)
{
    {
        // The inner block closes the file, and so writes it out, before the host tries to load it.
        QFile notALibrary(path("text.qpx"));
        ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
        notALibrary.write("not a library");
    }
    // The cases follow the stages of a load: the file is not there, the file is no library, and
    // the library loads but lacks the entry point. Each stage has its own message.
    const struct {
        QString plugin;
        QString reason;
    } cases[] = {
        {path("missing.qpx"), QStringLiteral(u"No existe el módulo")},
        {path("text.qpx"), QStringLiteral(u"No se puede cargar el módulo")},
        // A real shared library, but not a plug-in.
        {QStringLiteral(QUELVO_CORE_LIBRARY), QStringLiteral("no tiene la entrada QOpLoadDllW")},
    };
    for (const auto &c : cases) {
        QStringList args = demoLogin();
        // The plug-in path is the last entry of demoLogin(). The login itself is good, so the run
        // gets as far as the load.
        args.last() = c.plugin;
        const HostRun result = run(args);
        EXPECT_EQ(result.exitCode, 1) << c.plugin.toStdString() << ": " << result;
        // The message must name the file as well as the reason, since the path is what the user
        // has to correct.
        EXPECT_TRUE(result.err.contains(c.plugin) && result.err.contains(c.reason)) << result;
    }
}

// ---- The plug-in's side of the boundary.

TEST_F(HostTest, LoadGetsTheLoginValuesAndAFailedLoadIsUnloaded)
{
    // Blanks and quotes inside one argument: the text must reach the plug-in as it was given,
    // neither split nor stripped of its quotes.
    const QString params = QStringLiteral("17 \"AND COD_EMPL = 1\" X");
    const HostRun result = run(demoLogin() << QStringLiteral("--params") << params);
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral(u"no abrió su pantalla"))) << result;

    const QStringList lines = record();
    // The size is asserted first because the lines are read by index: one line too few would go
    // past the end, and one too many would shift the checks after it.
    ASSERT_EQ(lines.size(), 14) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], QLatin1String("load unread=0"));
    EXPECT_EQ(lines[1], QLatin1String("protocol=sqlite"));
    EXPECT_EQ(lines[2], QStringLiteral("alias=") + database());
    // Empty on SQLite, where only the file's path, passed as the alias, says what to connect to.
    EXPECT_EQ(lines[3], QLatin1String("server="));
    EXPECT_EQ(lines[4], QLatin1String("user=DEMO"));
    // The record holds a digest and not the password, so the file never contains it in clear. The
    // test hashes the UTF-8 bytes of kPassword and compares the hex text, which proves that the
    // exact password arrived.
    EXPECT_EQ(lines[5], QStringLiteral("password sha256=") +
                            QString::fromLatin1(QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha256).toHex()));
    // Read once and taken out of the environment before anything else runs: no child
    // process inherits it, and no other process reads it in /proc.
    EXPECT_EQ(lines[6], QLatin1String("environment without QUELVO_PASSWORD"));
    EXPECT_EQ(lines[7], QLatin1String("/proc/self/environ without the password"));
    EXPECT_EQ(lines[8], QLatin1String("company=5"));
    EXPECT_EQ(lines[9], QStringLiteral("params=") + params);
    // The suite's release and its date, as the plug-in's version block names the release.
    EXPECT_EQ(lines[10], QLatin1String("version=20.0.0.0;2026-12-22"));
    // Qt widgets need a QApplication, so a plain core or GUI application object would not do for a
    // screen.
    EXPECT_EQ(lines[11], QLatin1String("application=QApplication"));
    // The unload entry releases what a failed load made, before the library goes.
    EXPECT_EQ(lines[12], QLatin1String("unload form=none"));
    EXPECT_EQ(lines[13], QLatin1String("library unloaded"));
}

TEST_F(HostTest, FormShownInTheHostWindowResizedAndGivenBackBeforeTheUnload)
{
    const HostRun result = run(demoLogin(), kPassword, QStringLiteral("show"));
    EXPECT_EQ(result.exitCode, 0) << result;

    const QStringList lines = record();
    // The line is found by its text, since its position depends on what was recorded earlier. It
    // must be at 1 or later because the line just before it, the first size, is read below.
    const qsizetype shown = lines.indexOf(QStringLiteral("shown title=Quelvo central=yes visible=yes login=Usuario DEMO - Empresa 5"));
    ASSERT_GE(shown, 1) << lines.join(u'\n').toStdString();
    // After the window grew by 120 in width: the new size; after it grew by 50 in height:
    // the new height alone.
    ASSERT_GE(lines.size(), shown + 5) << lines.join(u'\n').toStdString();
    // Three lines around the shown one are read as numbers. If the size before is 800 by 600, the
    // next must say 920 by 600, and the height line after it 650.
    const QRegularExpressionMatch before = QRegularExpression(QStringLiteral("^size (\\d+) (\\d+)$")).match(lines[shown - 1]);
    const QRegularExpressionMatch widened = QRegularExpression(QStringLiteral("^size (\\d+) (\\d+)$")).match(lines[shown + 1]);
    const QRegularExpressionMatch heightened = QRegularExpression(QStringLiteral("^height (\\d+)$")).match(lines[shown + 2]);
    ASSERT_TRUE(before.hasMatch() && widened.hasMatch() && heightened.hasMatch()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(widened.captured(1).toInt(), before.captured(1).toInt() + 120);
    EXPECT_EQ(widened.captured(2).toInt(), before.captured(2).toInt());
    // Compared with the widened size, the last known height, because the second step changed only
    // the height.
    EXPECT_EQ(heightened.captured(1).toInt(), widened.captured(2).toInt() + 50);
    // The form goes back to the plug-in before the library is unloaded. The other way round, the
    // form's code would be gone while the form still existed.
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("unload form=given back"), QStringLiteral("library unloaded")}));
}

// ---- The window's close and the application's quit ask the form first; a form that stays
// keeps the window open, and the next close ends the run as usual.

class HostClosing : public HostTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(HostClosing, TheFormIsAskedAndMayKeepTheWindowOpen)
{
    // The parameter is the plug-in's mode. It decides whether the second step closes the window or
    // quits the application; the record expected is the same for both.
    const HostRun result = run(demoLogin(), kPassword, QString::fromLatin1(GetParam()));
    EXPECT_EQ(result.exitCode, 0) << result;

    const QStringList lines = record();
    const qsizetype stays = lines.indexOf(QStringLiteral("close asked: stays"));
    ASSERT_GE(stays, 0) << lines.join(u'\n').toStdString();
    // The whole tail is compared, so after the first refusal there is exactly one more question,
    // one unload and nothing else. A form asked twice about the same close would add a line and
    // fail.
    EXPECT_EQ(lines.mid(stays), (QStringList{QStringLiteral("close asked: stays"),
                                             QStringLiteral("window shown after staying=yes"),
                                             QStringLiteral("close asked: closes"),
                                             QStringLiteral("unload form=given back"),
                                             QStringLiteral("library unloaded")}));
}

// The modes contain hyphens, which GoogleTest does not accept in test names, so each is given a
// name of its own. The comparison goes through std::string because two char pointers would be
// compared by address.
INSTANTIATE_TEST_SUITE_P(Ways, HostClosing, ::testing::Values("stay-then-close", "stay-then-quit"),
                         [](const auto &info) {
                             return std::string(info.param) == "stay-then-close" ? std::string("WindowClosed")
                                                                                   : std::string("ApplicationQuits");
                         });

// ---- The job without a window: the company's report to a PDF file.

// The real plug-in in place of the recording one.
QStringList withScreen(QStringList login)
{
    // Needs "--plugin" with an entry after it. Without the option indexOf() gives -1, and adding 1
    // would overwrite entry 0. The list is taken by value, so the caller's own stays as it was.
    login[login.indexOf(QStringLiteral("--plugin")) + 1] = QStringLiteral(QUELVO_PLUGIN);
    return login;
}

// Reads a PDF with the pdftotext program, which must be on the PATH. -layout keeps a label and its
// number on one line, which the "Total Registros" patterns need, and "-" sends the text to stdout.
// If the program is missing, fails or takes over a minute, the result is empty and the caller's
// text checks fail.
QString pdfText(const QString &file)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

TEST_F(HostTest, PdfJobWritesTheCompanysReportWithItsProgress)
{
    const HostRun result = run(withScreen(demoLogin()) << QStringLiteral("--pdf") << path("report.pdf"));
    ASSERT_EQ(result.exitCode, 0) << result;
    // No partly written file may stay beside the finished report.
    EXPECT_FALSE(QFile::exists(path("report.pdf.part")));
    const QString text = pdfText(path("report.pdf"));
    for (const char *expected : {"Comercializadora Andina del Valle S.A.S.", "NIT: 900.123.456-7", "Quelvo: QNmDiZem",
                                 "Usuario: DEMO"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Company 5 has 7 rows. The pattern allows any run of blanks, because the layout decides how
    // far the number stands from its label.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total Registros\\s+7")).match(text).hasMatch()) << text.toStdString();
    // Progress goes to stderr and must reach the full count, so a report that stopped at 6 of 7
    // would be noticed.
    EXPECT_TRUE(result.err.contains(QStringLiteral("reporte: filas 7 de 7"))) << result;
}

TEST_F(HostTest, PdfJobIntoAMissingFolderFailsAndWritesNothing)
{
    // The folder "missing" is not made by the test, so the file cannot be opened for writing. The
    // message must name the full path given.
    const QString file = path("missing/report.pdf");
    const HostRun result = run(withScreen(demoLogin()) << QStringLiteral("--pdf") << file);
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("No se puede escribir el archivo '%1'").arg(file))) << result;
}

TEST_F(HostTest, PdfJobOntoTheDatabaseFileIsRefusedAndTheDatabaseKept)
{
    // The login and the plug-in are good and only the target is wrong: it is the file the job
    // itself is reading from. Writing the report there would destroy the data.
    const HostRun refused = run(withScreen(demoLogin()) << QStringLiteral("--pdf") << database());
    EXPECT_EQ(refused.exitCode, 1) << refused;
    EXPECT_TRUE(refused.err.contains(QStringLiteral("No se puede escribir en \"%1\": es un archivo de la base de datos "
                                                    "en uso. Elija otro nombre.")
                                         .arg(database())))
        << refused;
    // A full second job on the same file shows that the refused one left it whole, because it has
    // to open the database, check the login and read the rows again.
    const HostRun after = run(withScreen(demoLogin()) << QStringLiteral("--pdf") << path("report.pdf"));
    EXPECT_EQ(after.exitCode, 0) << "the database still opens and reports: " << after;
}

TEST_F(HostTest, PdfJobOfAScreenWithoutAReportFailsAfterItsUnload)
{
    // The recording plug-in in "show" mode opens a form, but not a screen of the framework, so
    // there is nothing to take a report from.
    const HostRun result = run(demoLogin() << QStringLiteral("--pdf") << path("report.pdf"), kPassword,
                               QStringLiteral("show"));
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("no es una pantalla del marco de trabajo"))) << result;
    EXPECT_FALSE(QFile::exists(path("report.pdf")));
    // The failure must still go through the normal end of the plug-in: its library is unloaded
    // before the host exits with 1.
    EXPECT_EQ(record().last(), QStringLiteral("library unloaded"));
}

// ---- The job without a window: the company's distribution check to a CSV file.

// Statements on the test's database file, as another program leaves it before the job.
void changeDatabase(const QString &file, const QStringList &statements)
{
    server::ConnectionParams params;
    params.protocol = QStringLiteral("sqlite");
    params.alias = file;
    // The connection belongs to this function and closes when it returns, so the test holds
    // nothing open on the file when the host starts.
    const std::unique_ptr<server::AppServer> connected = server::connectServer(params);
    for (const QString &statement : statements)
        connected->backend().execute(statement, {}, {});
}

// A file that is missing or cannot be opened reads as empty text, so the caller's check for a line
// fails instead of the helper.
QString fileText(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

// The demo's company 5 leaves a contract without rows and two totals short of 100.
TEST_F(HostTest, CheckJobListsTheFaultsAndEndsWithThree)
{
    // Status 3 means that the check ran to its end and found faults. That sets it apart from 1, a
    // job that failed, and from 0, nothing found, so a script can tell the three.
    const HostRun result = run(withScreen(demoLogin()) << QStringLiteral("--check") << path("check.csv"));
    ASSERT_EQ(result.exitCode, 3) << result;
    // The work file of a check ends in .csv as well, unlike the ".part" of the other jobs, so its
    // name is looked for in that form.
    EXPECT_FALSE(QFile::exists(path("check.csv.part.csv")));
    const QStringList lines = fileText(path("check.csv")).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral(
        u"Contrato activo sin distribución;E;1020304050;Ana Lucía;Restrepo Vélez;5-0006;;;El contrato activo no tiene "
        u"filas de distribución")))
        << lines.join(u'\n').toStdString();
    // The summary has one line for each kind of fault with its count, and a kind that was not
    // found is still listed with 0.
    EXPECT_THAT(lines, ::testing::Contains(QStringLiteral(u"Proporción menor al 100%;2")));
    EXPECT_THAT(lines, ::testing::Contains(QStringLiteral(u"Centro de costo inexistente;0")));
    EXPECT_TRUE(result.err.contains(QStringLiteral(u"revisión: consultas 3 de 3"))) << result;
}

TEST_F(HostTest, CheckJobOfACompanyWithNothingWrongEndsWithZero)
{
    // Raises the rows of company 20 that stand at 40 to 100, so that the check finds no total
    // short of 100 there. It is limited to the company that the job below looks at.
    changeDatabase(database(), {QStringLiteral("UPDATE NM_DIZEM SET DIS_PORC = 100 WHERE COD_EMPR = 20 AND DIS_PORC = 40")});
    const HostRun result = run(withScreen(demoLogin(QStringLiteral("DEMO"), 20)) << QStringLiteral("--check")
                                                                                  << path("check.csv"));
    ASSERT_EQ(result.exitCode, 0) << result << fileText(path("check.csv")).toStdString();
    // The file is written even when nothing is wrong, with the kind of fault listed at 0, so an
    // empty file would not pass.
    EXPECT_TRUE(fileText(path("check.csv")).contains(QStringLiteral(u"Proporción menor al 100%;0")));
}

TEST_F(HostTest, CheckJobOntoTheDatabaseFileIsRefusedWithOne)
{
    // --check accepts only names ending in .csv or .pdf. The database is copied to such a name
    // because the original, demo.db, would be turned down for its ending before the question of
    // the file in use came up.
    const QString asCsv = database() + QStringLiteral(".csv");
    QFile::copy(database(), asCsv);
    // The login is spelled out because the database is the copy. The empty string after --plugin
    // only holds the place that withScreen() fills with the real plug-in's path.
    const HostRun refused = run(withScreen({QStringLiteral("--database"), asCsv, QStringLiteral("--user"),
                                            QStringLiteral("DEMO"), QStringLiteral("--company"), QStringLiteral("5"),
                                            QStringLiteral("--plugin"), QString()})
                                << QStringLiteral("--check") << asCsv);
    EXPECT_EQ(refused.exitCode, 1) << refused;
    EXPECT_TRUE(refused.err.contains(QLatin1String("es un archivo de la base de datos en uso"))) << refused;
    const HostRun after = run(withScreen(demoLogin()) << QStringLiteral("--check") << path("check.csv"));
    EXPECT_EQ(after.exitCode, 3) << after;
}

// The same list as the check's report, with the distribution report's header and footer.
TEST_F(HostTest, CheckJobWritesItsReportToAPdf)
{
    // The ending of the name chooses the format: the same option that wrote CSV above writes a
    // report here, with the same status 3 for faults found.
    const HostRun result = run(withScreen(demoLogin()) << QStringLiteral("--check") << path("check.pdf"));
    ASSERT_EQ(result.exitCode, 3) << result;
    const QString text = pdfText(path("check.pdf"));
    for (const char *expected :
         {"Comercializadora Andina del Valle S.A.S.", "NIT: 900.123.456-7", "Revisión de Distribución", "Quelvo: QNmDiZem",
          "Usuario: DEMO", "El contrato activo no tiene filas de distribución", "Ana Lucía Restrepo Vélez", "5-0006",
          "Las proporciones suman 60.000, falta 40.000", "Las proporciones suman 50.000, falta 50.000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The counts must agree with each other: 1 contract without rows, 2 totals below 100 and 0
    // missing cost centres make the 3 of "Total Registros".
    for (const char *count : {"Contrato activo sin distribución\\s+1", "Proporción menor al 100%\\s+2",
                              "Centro de costo inexistente\\s+0", "Total Registros\\s+3"})
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(count)).match(text).hasMatch()) << count << "\n" << text.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral(u"revisión: consultas 3 de 3"))) << result;
}

// Company 669 keeps its accounting tree under its COD_EMSE (12): its rows' nodes are found there.
TEST_F(HostTest, CheckJobReadsTheTreeUnderTheCompanysAccountingCode)
{
    const HostRun result = run(withScreen(demoLogin(QStringLiteral("DEMO"), 669)) << QStringLiteral("--check")
                                                                                   << path("check.csv"));
    ASSERT_EQ(result.exitCode, 3) << result;
    const QStringList lines = fileText(path("check.csv")).split(u'\n');
    // Zero here proves the lookup: searched under 669 instead of 12, the nodes of the company's
    // rows would not be found and would be counted.
    EXPECT_TRUE(lines.contains(QStringLiteral(u"Código que no está en el árbol contable;0"))) << lines.join(u'\n').toStdString();
    // This one fault is why the run ends with 3 and not 0.
    EXPECT_TRUE(lines.contains(QStringLiteral(u"Proporción menor al 100%;1"))) << lines.join(u'\n').toStdString();
}

TEST_F(HostTest, CheckJobNeedsACsvOrPdfFile)
{
    const HostRun result = run(withScreen(demoLogin()) << QStringLiteral("--check") << path("check.txt"));
    // An ending the job cannot write is a fault of the command line, so it gets 2 and not the 1 of
    // a file that fails later.
    EXPECT_EQ(result.exitCode, 2) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("--check necesita un archivo terminado en .pdf o .csv"))) << result;
}

// ---- The exchange jobs: the company's rows to a file and back, the answer on stdout.

class HostExchange : public HostTest {
protected:
    // Builds a whole command line: the demo login in company 5 with the real plug-in, then the
    // options of the job in the order given.
    QStringList job(std::initializer_list<QString> args) const
    {
        QStringList all = withScreen(demoLogin());
        for (const QString &arg : args)
            all << arg;
        return all;
    }
    // Returns raw bytes, since the callers look at signatures and a byte order mark that decoding
    // could change or drop. A missing file gives an empty array.
    QByteArray contents(const char *name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns void because ASSERT_TRUE needs that. A failed assertion ends only this helper and
    // the test goes on, though it is marked as failed. The file is opened without text mode, so
    // line ends are written as they are.
    void writeFile(const char *name, const QByteArray &text) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // "RMT_DISE:ACT_ESTA:DIS_PORC" of the company's rows in the database itself.
    QStringList storedRows(int company = 5) const
    {
        // Reads through a connection of the test's own, opened and closed within each call, so the
        // result is what the database holds and not what the host says it stored.
        server::ConnectionParams file;
        file.protocol = QStringLiteral("sqlite");
        file.alias = database();
        const std::unique_ptr<server::AppServer> server = server::connectServer(file);
        db::Params params;
        // The company is bound by name to :empresa in the statement below. The rows are ordered by
        // RMT_DISE, so two calls can be compared entry by entry.
        params.add(QStringLiteral("empresa"), db::FieldType::Integer).setAsInteger(company);
        QStringList rows;
        for (const db::Row &row : server->open(QStringLiteral("DtsPTemporal"),
                                               QStringLiteral("SELECT RMT_DISE, ACT_ESTA, DIS_PORC FROM NM_DIZEM "
                                                              "WHERE COD_EMPR = :empresa ORDER BY RMT_DISE"),
                                               params)
                                      .toRowSet().rows)
            rows << QStringLiteral("%1:%2:%3").arg(row[0].toString(), row[1].toString(), row[2].toString());
        return rows;
    }
};

const QByteArray kHalves = "TIP_TERC;COD_EMPL;NRO_CONT;ARB_SUCU;ARB_CSUC;ARB_PROY;ARB_CPRO;ARB_AREA;ARB_CARE;DIS_PORC\r\n"
                           "E;79456123;5-0001;3;02;12;P003;21;02;50\r\n"
                           "E;79456123;5-0001;3;02;12;P003;21;02;50\r\n";

TEST_F(HostExchange, TheExportWritesTheCompanysRowsWithItsProgress)
{
    const HostRun csv = run(job({QStringLiteral("--export"), path("rows.csv"), QStringLiteral("--delimiter"), QStringLiteral(",")}));
    ASSERT_EQ(csv.exitCode, 0) << csv;
    const QList<QByteArray> lines = contents("rows.csv").split('\n');
    EXPECT_EQ(lines.size(), 9) << "the heading, 7 rows and the end of the last";
    // The text starts with the UTF-8 byte order mark. The literal is written in two parts because
    // the A of ACT_USUA is a hexadecimal digit and would otherwise be read as part of the \xBF
    // escape.
    EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBF" "ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,COD_EMPL,NRO_CONT"));
    EXPECT_TRUE(csv.err.contains(QStringLiteral(u"quelvo-host: exportación: filas 7 de 7"))) << csv;
    EXPECT_FALSE(QFile::exists(path("rows.csv.part")));

    const HostRun workbook = run(job({QStringLiteral("--export"), path("rows.xlsx")}));
    ASSERT_EQ(workbook.exitCode, 0) << workbook;
    // A workbook is a ZIP archive, and these four bytes open its first entry. It shows that the
    // ending .xlsx chose the format.
    EXPECT_TRUE(contents("rows.xlsx").startsWith("PK\x03\x04"));
}

TEST_F(HostExchange, TheExportOntoTheDatabaseFileIsRefusedAndTheDatabaseKept)
{
    // Read before the run and again after it, so that a change to any row of company 5 would show,
    // not just a file that no longer opens.
    const QStringList before = storedRows();
    const HostRun refused = run(job({QStringLiteral("--export"), database()}));
    EXPECT_EQ(refused.exitCode, 1) << refused;
    EXPECT_TRUE(refused.err.contains(QStringLiteral("es un archivo de la base de datos en uso"))) << refused;
    EXPECT_EQ(storedRows(), before);
}

TEST_F(HostExchange, TheDryRunAnswersOnStdoutAndStoresNothing)
{
    writeFile("halves.csv", kHalves);
    const QStringList before = storedRows();
    // With --replace the two stored rows of the contract make room, so the file passes. The dry
    // run answers as the real import would and then stores nothing.
    const HostRun tried = run(job({QStringLiteral("--import"), path("halves.csv"), QStringLiteral("--dry-run"),
                                   QStringLiteral("--replace")}));
    EXPECT_EQ(tried.exitCode, 0) << tried;
    EXPECT_TRUE(tried.out.startsWith(QStringLiteral(u"Revisión de \"halves.csv\" (no se guardó nada): el archivo se puede "
                                                    u"importar.")))
        << tried;
    // Company 5 has rows 1 to 7, so a new one gets 8. The numbers of the rows to be replaced are
    // not given out again.
    EXPECT_TRUE(tried.out.contains(QStringLiteral(u"Línea 2: se guardaría como fila nueva de consecutivo 8"))) << tried;
    // The answer goes to stdout and the progress to stderr, so a caller can keep the one without
    // the other.
    EXPECT_TRUE(tried.err.contains(QStringLiteral(u"quelvo-host: importación: revisión 2 de 2"))) << tried;
    EXPECT_EQ(storedRows(), before);

    // Without replacing, 50 and 50 go on top of the stored 60 and 40: refused, status 1.
    const HostRun refused = run(job({QStringLiteral("--import"), path("halves.csv"), QStringLiteral("--dry-run")}));
    EXPECT_EQ(refused.exitCode, 1) << refused;
    EXPECT_TRUE(refused.out.contains(QStringLiteral(u"Línea 3: rechazada: El Porcentaje de Proporción Sobrepasa el 100%")))
        << refused;
    EXPECT_EQ(storedRows(), before);
}

TEST_F(HostExchange, TheImportStoresAllOrNothing)
{
    writeFile("halves.csv", kHalves);
    const QStringList before = storedRows();
    // The same file without --replace goes past 100% for the contract. One refused line is enough
    // for the whole file to be left out, as the unchanged rows show.
    const HostRun refused = run(job({QStringLiteral("--import"), path("halves.csv")}));
    EXPECT_EQ(refused.exitCode, 1) << refused;
    EXPECT_TRUE(refused.out.startsWith(QStringLiteral(u"Importación de \"halves.csv\": hay líneas rechazadas y no se "
                                                      u"guardó nada.")))
        << refused;
    EXPECT_EQ(storedRows(), before);

    const HostRun stored = run(job({QStringLiteral("--import"), path("halves.csv"), QStringLiteral("--replace")}));
    EXPECT_EQ(stored.exitCode, 0) << stored;
    EXPECT_TRUE(stored.out.startsWith(QStringLiteral(u"Importación de \"halves.csv\": se guardó el archivo."))) << stored;
    // mid(2) drops rows 1 and 2, the 60 and 40 of the contract that was replaced. The other five
    // stay untouched, and the two halves follow as new rows 8 and 9 in state A.
    QStringList after = before.mid(2);
    after << QStringLiteral("8:A:50") << QStringLiteral("9:A:50");
    EXPECT_EQ(storedRows(), after);
}

TEST_F(HostExchange, ARoundTripKeepsTheRowsAndStampsTheirChange)
{
    ASSERT_EQ(run(job({QStringLiteral("--export"), path("rows.csv")})).exitCode, 0);
    const HostRun stored = run(job({QStringLiteral("--import"), path("rows.csv"), QStringLiteral("--replace")}));
    EXPECT_EQ(stored.exitCode, 0) << stored;
    // The rows keep their numbers and percentages, and their state is M for changed. That differs
    // from the import of kHalves, whose rows came in as new ones with the next numbers and state
    // A.
    EXPECT_EQ(storedRows(), (QStringList{"1:M:60", "2:M:40", "3:M:100", "4:M:60", "5:M:30", "6:M:70", "7:M:50"}));
}

TEST_F(HostExchange, ABadFileIsRefusedWithItsLineAndColumn)
{
    writeFile("bad.csv", QByteArray(kHalves).replace("5-0001;3;02", "5-0001;tres;02"));
    const HostRun refused = run(job({QStringLiteral("--import"), path("bad.csv")}));
    EXPECT_EQ(refused.exitCode, 1) << refused;
    EXPECT_TRUE(refused.err.contains(QStringLiteral(u"quelvo-host: Línea 2, columna 4: «tres» no es un número entero (ARB_SUCU)")))
        << refused;
    // A file that cannot be read also ends with 1: the command line is right, and it is the job
    // that fails.
    const HostRun missing = run(job({QStringLiteral("--import"), path("missing.csv")}));
    EXPECT_EQ(missing.exitCode, 1) << missing;
    EXPECT_TRUE(missing.err.contains(QStringLiteral("No se puede leer el archivo"))) << missing;
}

// ---- A user's session at the real screen (ScreenDriver): every command leaves a clean exit.

struct ScreenSession {
    const char *name;
    // Words separated by single blanks. The test splits them the same way to count how many should
    // have been run, so a command cannot contain a blank.
    const char *commands;        // of the screen, in order
    const char *previewCommands; // run in each preview
    // Compared as a whole with the record, so a dialog that is missing, extra or out of order
    // fails the case.
    QStringList dialogs;         // the record's dialog lines, in order
    QStringList files;           // written into the test's folder
    const char *box = nullptr;   // the one box expected, if any: a part of its text
    const char *printed = nullptr; // a pattern of the text of printed.pdf
};

void PrintTo(const ScreenSession &c, std::ostream *os)
{
    *os << c.name;
}

class HostWithDriver : public HostTest {
protected:
    // The host with the real plug-in and the driver preloaded. No printer is reachable: the
    // print server named is a socket nothing listens on, so nothing reaches paper.
    HostRun runSession(const char *commands, const char *previewCommands = "") const
    {
        QProcessEnvironment extra;
        // The dynamic linker loads the driver into the host's process ahead of the other
        // libraries, so the executable is tested as it is, with no test hook of its own.
        extra.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUELVO_SCREEN_DRIVER));
        extra.insert(QStringLiteral("QUELVO_TEST_COMMANDS"), QString::fromLatin1(commands));
        extra.insert(QStringLiteral("QUELVO_TEST_PREVIEW_COMMANDS"), QString::fromLatin1(previewCommands));
        extra.insert(QStringLiteral("QUELVO_TEST_FOLDER"), path("."));
        extra.insert(QStringLiteral("CUPS_SERVER"), path("no-print-server"));
        // The mode is spelled out only because extra comes after it in the parameters of run().
        return run(withScreen(demoLogin()), kPassword, QStringLiteral("refuse"), extra);
    }

    // The values the driver read: "label NAME: ..." and "in view NAME: ...", in order.
    QStringList readings() const
    {
        return record().filter(QRegularExpression(QStringLiteral("^(label|in view) ")));
    }
};

// The status bar names the company the screen is in, after the clerk picks another one too;
// at the host's start size the editing area shows every editor without scrolling.
TEST_F(HostWithDriver, StatusBarFollowsTheCompanyAndTheEditorsAreInView)
{
    // A word with ? reads a label, inview: asks about an area, and cmbEmpresa: picks a company.
    // Three labels and one area make the 4 readings asserted below; the picks add none.
    const HostRun result = runSession("?LblLogin inview:ScBFrm cmbEmpresa:669 ?LblLogin cmbEmpresa:20 ?LblLogin");
    EXPECT_EQ(result.exitCode, 0) << result;
    const QStringList lines = record();
    // The driver writes "no command" for a word it cannot find on the screen. Without this check a
    // renamed control would just be passed over.
    EXPECT_FALSE(lines.join(u'\n').contains(QLatin1String("no command"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^box "))).isEmpty()) << lines.join(u'\n').toStdString();

    const QStringList read = readings();
    ASSERT_EQ(read.size(), 4) << lines.join(u'\n').toStdString();
    const QString prefix = QStringLiteral("label LblLogin: ");
    const QString atStart = read[0];
    // Asserted before the comparisons, which rely on it: chopped(1) takes off exactly the "5", so
    // that "... 5" turns into "... 669" and then "... 20". It works only while the start company
    // has one digit.
    ASSERT_TRUE(atStart.startsWith(prefix) && atStart.endsWith(QLatin1String(" 5"))) << atStart.toStdString();
    EXPECT_EQ(read[1], QStringLiteral("in view ScBFrm: all"));
    // The same words, with the company picked.
    EXPECT_EQ(read[2], atStart.chopped(1) + QStringLiteral("669"));
    EXPECT_EQ(read[3], atStart.chopped(1) + QStringLiteral("20"));
}

class HostScreenSession : public HostWithDriver, public ::testing::WithParamInterface<ScreenSession> {
protected:
    // This function hides the one of the base class with the same name, so the call has to be
    // qualified to reach it.
    HostRun runSession(const ScreenSession &c) const { return HostWithDriver::runSession(c.commands, c.previewCommands); }
};

TEST_P(HostScreenSession, EndsWithACleanExitAfterThePlugInsLibrariesLeft)
{
    const ScreenSession &c = GetParam();
    // Only a case that expects a message box depends on there being no printer. With one within
    // reach the host would print on it instead of complaining.
    if (c.box) {
        // The test asks for printers with the same CUPS_SERVER that the host will get, so both see
        // the same ones. The variable is taken away again at once, since the environment belongs
        // to the whole test process.
        qputenv("CUPS_SERVER", path("no-print-server").toLocal8Bit());
        const bool printerFound = !QPrinterInfo::availablePrinters().isEmpty();
        qunsetenv("CUPS_SERVER");
        if (printerFound)
            GTEST_SKIP() << "a printer is reachable without a print server: this case would print on it";
    }
    const HostRun result = runSession(c);
    EXPECT_EQ(result.exitCode, 0) << result;

    const QStringList lines = record();
    const QString all = lines.join(u'\n');
    // Each command was found and run (a session opens at most one preview).
    EXPECT_FALSE(all.contains(QLatin1String("no command"))) << all.toStdString();
    const QString commands = QString::fromLatin1(c.commands) + u' ' + QString::fromLatin1(c.previewCommands);
    // One "command" line is expected for each word: "PrepararPgina1 spbReporte Imprimir1" with no
    // preview commands gives 3. Empty parts are skipped because the joining blank stays when the
    // second list is empty.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^command "))).size(),
              commands.split(u' ', Qt::SkipEmptyParts).size())
        << all.toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^dialog "))), c.dialogs) << all.toStdString();
    // With a box expected there must be exactly one, holding the given text. Otherwise there must
    // be none, so an unexpected error message fails the case even when the exit is clean.
    const QStringList boxes = lines.filter(QRegularExpression(QStringLiteral("^box ")));
    if (c.box)
        EXPECT_TRUE(boxes.size() == 1 && boxes.front().contains(QLatin1String(c.box))) << all.toStdString();
    else
        EXPECT_TRUE(boxes.isEmpty()) << all.toStdString();
    for (const QString &file : c.files)
        EXPECT_TRUE(QFile::exists(path(file.toLatin1().constData()))) << file.toStdString();
    // The file stands in for paper, so its text shows that the report itself was printed and not
    // just that a file was made.
    if (c.printed) {
        const QString text = pdfText(path("printed.pdf"));
        EXPECT_TRUE(QRegularExpression(QLatin1String(c.printed)).match(text).hasMatch()) << text.toStdString();
    }
    // The report library came with the plug-in and left with it, before the application
    // object ran its clean-ups: the case the run is there for.
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("closing"), QStringLiteral("at exit: report library unloaded")}))
        << all.toStdString();
}

// The lines exactly as the driver records them, with the dialog's type, title and outcome. They
// are kept here because several rows of the table expect them.
const QString kPrinterSetup = QStringLiteral("dialog PrinterSetupDialog \"Configurar impresora\" accepted");
const QString kPreviewClosed = QStringLiteral("dialog PreviewWindow \"Vista Preliminar\" cancelled");

// Dialogs are recorded as they end, so the preview's own line comes after those opened inside it.
// In NavigatorAndLookups the seven QPFld commands match the seven Captura lines one to one, with
// the employees' list twice: once while editing and once while inserting. Each edit ends in
// nbCancel.
INSTANTIATE_TEST_SUITE_P(
    Commands, HostScreenSession,
    ::testing::Values(
        ScreenSession{"PrinterSetup", "PrepararPgina1", "", {kPrinterSetup}, {}},
        // The printer chosen in the setup is the one both print commands print on.
        ScreenSession{"PrintOnThePrinterOfTheSetup", "PrepararPgina1 spbReporte Imprimir1", "", {kPrinterSetup},
                      {QStringLiteral("printed.pdf")}, nullptr, "Total Registros\\s+7"},
        // Where no printer is, printing says so; the exit is as clean.
        ScreenSession{"PrintWhereNoPrinterIs", "Imprimir1", "", {}, {}, "no hay ninguna impresora"},
        ScreenSession{"PreviewWithEachOfItsCommands", "Imprimir3",
                      "actPrint actPageSetup actExportPdf actExportJpeg actFind actNextPage actLastPage actPriorPage "
                      "actFirstPage actZoomIn actZoomOut",
                      {QStringLiteral("dialog PrintDialog \"Imprimir\" accepted"),
                       QStringLiteral("dialog PageSetupDialog \"Configurar página\" accepted"),
                       QStringLiteral("dialog ExportPdfDialog \"Exportar a PDF\" accepted"),
                       QStringLiteral("dialog ExportJpegDialog \"Exportar a JPEG\" accepted"),
                       QStringLiteral("dialog FindDialog \"Buscar\" accepted"), kPreviewClosed},
                      {QStringLiteral("printed.pdf"), QStringLiteral("ExportPdfDialog.pdf"),
                       QStringLiteral("ExportJpegDialog.1.jpg")}},
        ScreenSession{"PreviewButtonThenPrinterSetupThenPrint", "spbPreview PrepararPgina1 spbReporte", "",
                      {kPreviewClosed, kPrinterSetup}, {QStringLiteral("printed.pdf")}},
        // The other commands: the navigator, and each lookup while editing and inserting.
        ScreenSession{"NavigatorAndLookups",
                      "nbNext nbLast nbPrior nbFirst nbRefresh nbEdit QPFldARB_CSUC QPFldARB_CPRO QPFldARB_CARE "
                      "QPFldCOD_CCOS QPFldCOD_EMPL QPFldCOD_TERC nbCancel nbInsert QPFldCOD_EMPL nbCancel",
                      "",
                      {QStringLiteral("dialog Captura \" Lista de Sucursales\" cancelled"),
                       QStringLiteral("dialog Captura \" Lista de Proyectos\" cancelled"),
                       QStringLiteral("dialog Captura \" Lista de Areas\" cancelled"),
                       QStringLiteral("dialog Captura \" Lista de Centros de Costo\" cancelled"),
                       QStringLiteral("dialog Captura \" Lista de Empleados\" cancelled"),
                       QStringLiteral("dialog Captura \" Lista de Terceros\" cancelled"),
                       QStringLiteral("dialog Captura \" Lista de Empleados\" cancelled")},
                      {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- On PostgreSQL every desktop signs in with its user's role and its password, which the
// server checks. After the administrator changed DEMO's password on the server, the new one
// signs in end to end (the host's login, the plug-in's start-up with its late-bound calls, the
// company's rows), the former one and the users table's no longer. A private cluster: the
// run's roles are shared by every test that runs at once.

const QString kChanged = QStringLiteral("Cambiada-Host-8830");

// Its member named database hides the function of that name in HostTest. reportJob() uses the
// PostgreSQL one, and the SQLite file made by the base class takes no part in the run.
class HostOnPostgres : public HostTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because its folder receives the reports and its record path
        // is passed to every run.
        HostTest::SetUp();
        // Skipping in SetUp also skips the test's body. Both pointers are then still null, and
        // resetting a null pointer in TearDown does nothing.
        if (const QString why = enginetest::PrivateCluster::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        cluster = std::make_unique<enginetest::PrivateCluster>();
        database = std::make_unique<enginetest::PostgresDatabase>(enginetest::PostgresDatabase::Contents::DemoData,
                                                                  kPassword, cluster->address());
        // Three passwords now exist for DEMO: the one its role was made with, kPassword in the
        // users table, and this one. The text is put into the statement because ALTER ROLE takes
        // no bound parameters, so kChanged must not contain a quote.
        database->owner().execute(QStringLiteral("ALTER ROLE \"DEMO\" PASSWORD '%1'").arg(kChanged), {}, {});
    }

    // Dropped while its server is up.
    void TearDown() override { database.reset(); }

    // DEMO in company 5 on the test's database, the real plug-in writing the company's report.
    QStringList reportJob(const char *file) const
    {
        // Host, port and database name come from the private cluster, so the command line leads to
        // no other server.
        const server::ConnectionParams server = database->connectionParams();
        return {QStringLiteral("--protocol"), QStringLiteral("postgres"), QStringLiteral("--server"), server.host,
                QStringLiteral("--port"), QString::number(server.port), QStringLiteral("--alias"), server.alias,
                QStringLiteral("--user"), QStringLiteral("DEMO"), QStringLiteral("--company"), QStringLiteral("5"),
                QStringLiteral("--plugin"), QStringLiteral(QUELVO_PLUGIN), QStringLiteral("--pdf"), path(file)};
    }

    // Declared before the database, and members are destroyed in reverse order, so the server
    // outlives the database on it in any case.
    std::unique_ptr<enginetest::PrivateCluster> cluster;
    std::unique_ptr<enginetest::PostgresDatabase> database;
};

TEST_F(HostOnPostgres, APasswordChangedOnTheServerSignsInEndToEndAndTheFormerOnesNoLonger)
{
    const HostRun changed = run(reportJob("report.pdf"), kChanged);
    ASSERT_EQ(changed.exitCode, 0) << changed;
    const QString text = pdfText(path("report.pdf"));
    EXPECT_TRUE(text.contains(QLatin1String("Usuario: DEMO"))) << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total Registros\\s+7")).match(text).hasMatch()) << text.toStdString();

    // First the password the role had before the change, then the one still in the users table. If
    // either got in, the host would be asking something other than the server's present role.
    for (const QString &former : {enginetest::testRolePassword(), kPassword}) {
        const HostRun refused = run(reportJob("refused.pdf"), former);
        EXPECT_EQ(refused.exitCode, 1) << refused;
        // This is PostgreSQL's own message, so the refusal came from the server at the connection
        // and not from a later check by the host.
        EXPECT_TRUE(refused.err.contains(QLatin1String("password authentication failed for user \"DEMO\""))) << refused;
        EXPECT_FALSE(QFile::exists(path("refused.pdf")));
    }
}

TEST_F(HostTest, HelpNamesTheOptionsAndThePasswordVariable)
{
    // Help has to work with no password, database or login, so it must be answered before any of
    // those is asked for. It goes to stdout with status 0, as the answer asked for and not as an
    // error.
    const HostRun result = run({QStringLiteral("--help")}, std::nullopt);
    EXPECT_EQ(result.exitCode, 0) << result;
    for (const char *text : {"--database", "--protocol", "--server", "--alias", "--user", "--company", "--params",
                             "--pdf", "--export", "--delimiter", "--import", "--dry-run", "--replace", "--plugin",
                             "QUELVO_PASSWORD"})
        EXPECT_TRUE(result.out.contains(QLatin1String(text))) << text;
}

} // namespace
