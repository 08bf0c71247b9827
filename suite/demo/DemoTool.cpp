// quelvo-demo: writes the demo database, or a generated large one, and summarises a
// database file. See usage() for the command line.
#include "suite/demo/DemoData.h"
#include "suite/demo/PostgresAccess.h"
#include "suite/demo/PostgresSink.h"
#include "suite/demo/SqliteSink.h"
#include "suite/demo/Summary.h"
#include "platform/core/Error.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

// The exit codes let a calling script tell a failed run (1) from a command line that was not
// understood (2).
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

const char *const kUsage =
    "usage: quelvo-demo FILE [--employees N] [--rows N] [--replace]\n"
    "       quelvo-demo 'host=H port=P dbname=D user=U' [--employees N] [--rows N] [--replace]\n"
    "       quelvo-demo --summary FILE\n"
    "\n"
    "Creates the SQLite database FILE with the demo data, or, with --employees or --rows, with\n"
    "the demo's companies and N generated employees and distribution rows in company 5\n"
    "(--rows alone: one employee per row; --employees alone: no rows).\n"
    "A PostgreSQL connection string (or postgresql:// URI) in place of FILE writes the schema and\n"
    "the data into that existing database, with the screen's role quelvo_screen and the login\n"
    "roles DEMO and NOMINA (the connecting role needs CREATEROLE). Its password comes from\n"
    "PGPASSWORD or ~/.pgpass, never from the connection string.\n"
    "The demo user's password is read from the environment variable QUELVO_PASSWORD; on\n"
    "PostgreSQL it is also the login roles' password.\n"
    "An existing FILE, or the schema in an existing database, is kept unless --replace is given.\n"
    "--summary prints how many rows each company holds in each table of FILE.\n";

struct Options {
    bool summary = false;
    bool replace = false;
    QString file;
    // Absent and 0 mean different things: "--rows 0" still asks for the generated set, while
    // giving neither option asks for the demo data.
    std::optional<int> employees;
    std::optional<int> rows;
};

// Derives from core::Error, so main must catch it before core::Error; otherwise the base handler
// would take it and exit with 1 and no usage text.
class UsageError : public core::Error {
public:
    using core::Error::Error;
};

// Also refuses an empty value and one beyond the range of int, such as 3000000000, because toInt
// reports both as failures.
int countArgument(const QString &option, const QString &value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < 0)
        throw UsageError(QStringLiteral("%1 needs a whole number of 0 or more, not '%2'").arg(option, value));
    return n;
}

Options parse(const QStringList &args)
{
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Takes the word after the option and moves the loop's own index past it, so the loop does
        // not read it again. In "demo.db --rows 500" the option is at 1, "500" is returned and the
        // loop goes on from 3. Whatever word follows is taken, so "--rows --replace" is refused by
        // countArgument.
        const auto value = [&]() {
            if (i + 1 >= args.size())
                throw UsageError(QStringLiteral("%1 needs a value").arg(arg));
            return args[++i];
        };
        // A count given twice keeps the last value. A lone "-" is not treated as an option and
        // becomes the file name.
        if (arg == QLatin1String("--summary"))
            options.summary = true;
        else if (arg == QLatin1String("--replace"))
            options.replace = true;
        else if (arg == QLatin1String("--employees"))
            options.employees = countArgument(arg, value());
        else if (arg == QLatin1String("--rows"))
            options.rows = countArgument(arg, value());
        else if (arg.startsWith(u'-') && arg.size() > 1)
            throw UsageError(QStringLiteral("unknown option %1").arg(arg));
        else if (!options.file.isEmpty())
            throw UsageError(QStringLiteral("one database file only (%1, then %2)").arg(options.file, arg));
        else
            options.file = arg;
    }
    if (options.file.isEmpty())
        throw UsageError(QStringLiteral("no database file named"));
    // The counts are tested for presence, not value, so "--summary FILE --rows 0" is refused as
    // well.
    if (options.summary && (options.replace || options.employees || options.rows))
        throw UsageError(QStringLiteral("--summary takes only the database file"));
    if (options.summary && demo::isPostgresConnection(options.file))
        throw UsageError(QStringLiteral("--summary reads a SQLite file, not a PostgreSQL database"));
    return options;
}

QString passwordFromEnvironment()
{
    // An unset variable and an empty one both read as an empty string, so one test covers both.
    const QString password = qEnvironmentVariable("QUELVO_PASSWORD");
    if (password.isEmpty())
        throw core::Error(QStringLiteral("QUELVO_PASSWORD is not set or is empty: it gives the demo user's "
                                         "password. Set it and run again; no database was created."));
    return password;
}

// Writes the schema, the data, the access objects and the roles in one transaction, so a
// failure leaves the database as it was.
void createPostgresDatabase(const Options &options, const QString &password)
{
    demo::PostgresSink sink(options.file);
    // Without --replace an existing schema stops the run here, before the transaction begins and
    // before any role is touched.
    if (sink.holdsSchema() && !options.replace)
        throw core::Error(QStringLiteral("The %1 already holds the schema; it is left as it is (use --replace to "
                                         "write it anew)")
                              .arg(sink.target()));
    const bool generated = options.employees || options.rows;
    const int rows = options.rows.value_or(0);
    // Rows alone bring one employee each, up to the limit: 500 rows give 500 employees, 2000000
    // rows give 999999. Employees alone leave rows at 0.
    const int employees = options.employees.value_or(std::min(rows, demo::kMaxGeneratedEmployees));
    sink.begin();
    try {
        // Dropped after begin(), so the old schema is part of what rollback() restores when a
        // later step fails.
        if (options.replace)
            sink.dropSchema();
        if (generated)
            demo::createGeneratedDatabase(sink, password, employees, rows);
        else
            demo::createDemoDatabase(sink, password);
        // The roles are made sure of before the access statements run, so those statements can
        // name them.
        sink.ensureScreenRole();
        for (const char *user : {demo::kDemoUser, demo::kPayrollUser})
            sink.ensureLoginRole(QString::fromLatin1(user), password);
        for (const QString &statement : demo::postgresAccessStatements())
            sink.execute(statement);
        sink.commit();
    } catch (...) {
        sink.rollback();
        // Raised again so that main reports the cause and sets the exit code; the success message
        // below is not reached.
        throw;
    }
    QTextStream out(stdout);
    out << QStringLiteral("Created the %1 in the %2; the roles %3 and %4 sign in with QUELVO_PASSWORD\n")
               .arg(generated ? QStringLiteral("generated data (%1 employees, %2 distribution rows in company %3)")
                                    .arg(employees)
                                    .arg(rows)
                                    .arg(demo::kGeneratedCompany)
                              : QStringLiteral("demo data"),
                    sink.target(), QString::fromLatin1(demo::kDemoUser), QString::fromLatin1(demo::kPayrollUser));
}

// Writes the database into a temporary file beside `target` and moves it into place only
// when complete, so a failure leaves no half-made database behind.
void createDatabase(const Options &options)
{
    // Read before the target is looked at, so a missing password stops the run with no connection
    // made and no file created.
    const QString password = passwordFromEnvironment();
    if (demo::isPostgresConnection(options.file)) {
        createPostgresDatabase(options, password);
        return;
    }
    const QFileInfo target(options.file);
    if (target.exists() && !options.replace)
        throw core::Error(QStringLiteral("%1 already exists; it is left as it is (use --replace to write it anew)")
                              .arg(options.file));
    // Only reached for a folder when --replace is given; without it the check above has already
    // refused the existing path.
    if (target.isDir())
        throw core::Error(QStringLiteral("%1 is a folder, not a database file").arg(options.file));

    // Made in the target's own folder because a rename cannot cross file systems. The X's are
    // replaced to give a name not in use, and the file is deleted with this object until
    // auto-removal is turned off.
    QTemporaryFile partial(target.absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    if (!partial.open())
        throw core::Error(QStringLiteral("Cannot create a file beside %1: %2").arg(options.file, partial.errorString()));
    // Closing keeps the file and its name, which the sink then opens for itself.
    partial.close();

    const bool generated = options.employees || options.rows;
    const int rows = options.rows.value_or(0);
    const int employees = options.employees.value_or(std::min(rows, demo::kMaxGeneratedEmployees));
    {
        // The block ends the sink's life before the file is moved, so nothing still holds the
        // database open during the rename.
        demo::SqliteSink sink(partial.fileName());
        if (generated)
            demo::createGeneratedDatabase(sink, password, employees, rows);
        else
            demo::createDemoDatabase(sink, password);
        sink.close();
    }

    // The temporary file is private to its owner; the database is an ordinary file.
    partial.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                           | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code error;
    // Unlike QFile::rename, this replaces an existing file, which --replace depends on. The
    // error_code form reports a failure without throwing, so the message can name the target.
    std::filesystem::rename(partial.fileName().toStdString(), target.absoluteFilePath().toStdString(), error);
    if (error)
        throw core::Error(QStringLiteral("Cannot move the new database to %1: %2")
                              .arg(options.file, QString::fromStdString(error.message())));
    // Turned off only once the move has succeeded; an error thrown earlier leaves it on, and the
    // partial file is deleted.
    partial.setAutoRemove(false);

    QTextStream out(stdout);
    if (generated)
        out << QStringLiteral("Created %1: %2 generated employees and %3 distribution rows in company %4\n")
                   .arg(options.file)
                   .arg(employees)
                   .arg(rows)
                   .arg(demo::kGeneratedCompany);
    else
        out << QStringLiteral("Created %1 with the demo data\n").arg(options.file);
}

void printSummary(const Options &options)
{
    // The whole summary is read before anything is printed, so a file that cannot be read leaves
    // standard output empty.
    const demo::DatabaseSummary summary = demo::summarizeSqliteFile(options.file);
    QTextStream out(stdout);
    out << QStringLiteral("Database %1\n\n").arg(options.file) << demo::formatSummary(summary);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Looked for before parsing, which would reject both as unknown options; help therefore wins
    // wherever it stands, even beside invalid arguments.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        const Options options = parse(args);
        if (options.summary)
            printSummary(options);
        else
            createDatabase(options);
        return 0;
    } catch (const UsageError &e) {
        std::fprintf(stderr, "quelvo-demo: %s\n\n%s", e.what(), kUsage);
        return kBadUsage;
    } catch (const core::Error &e) {
        std::fprintf(stderr, "quelvo-demo: %s\n", e.what());
        return kFailed;
    } catch (const std::exception &e) {
        // Catches the remaining standard exceptions, such as std::bad_alloc, so they end in a
        // message and exit code 1 and not in std::terminate.
        std::fprintf(stderr, "quelvo-demo: %s\n", e.what());
        return kFailed;
    }
}
