#include "suite/host/HostOptions.h"

#include <QSet>

namespace host {

const char *const kHostUsage =
    "usage: quelvo-host --database FILE --user CODE --company N [options]\n"
    "       quelvo-host --protocol postgres --server HOST --alias DB --user CODE --company N [options]\n"
    "\n"
    "Logs the user in, loads the plug-in and shows its screen in the host's window.\n"
    "The user's password is read from the environment variable QUELVO_PASSWORD only.\n"
    "\n"
    "  --database FILE     the SQLite database file (protocol sqlite)\n"
    "  --protocol P        sqlite or postgres\n"
    "  --server HOST       the PostgreSQL server\n"
    "  --port N            the PostgreSQL server's port (default: PGPORT, else 5432)\n"
    "  --alias NAME        the database: the PostgreSQL database, or the SQLite file\n"
    "  --user CODE         the user's code\n"
    "  --company N         the company to work in\n"
    "  --params TEXT       the screen parameters handed to the plug-in\n"
    "  --pdf FILE          write the company's report to FILE instead of showing the screen\n"
    "  --check FILE        write the company's distribution check to FILE (.pdf or .csv)\n"
    "                      instead of showing the screen; exit status 3 when it lists faults\n"
    "  --export FILE       write the company's distribution rows to FILE: CSV (RFC 4180, UTF-8),\n"
    "                      or an Excel workbook when FILE ends in .xlsx\n"
    "  --delimiter C       the separator of an exported CSV file: ; (the default) or ,\n"
    "  --import FILE       store the rows of the CSV file FILE in the company's, all or nothing\n"
    "  --dry-run           with --import: store nothing, say what each line would do\n"
    "  --replace           with --import: the file's rows take the place of the stored rows of\n"
    "                      each contract or third party it names (without it they are added)\n"
    "  --plugin PATH       the plug-in to load (default: CNmDiZem.qpx beside quelvo-host)\n"
    "  --help              this text\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed (login, company, plug-in, a job, an imported file\n"
    "with refused lines), 2 bad command line or no password in the environment, 3 the check\n"
    "lists faults.\n";

namespace {

const QString kSqlite = QStringLiteral("sqlite");
const QString kPostgres = QStringLiteral("postgres");

int companyCode(const QString &text)
{
    bool ok = false;
    const int code = text.trimmed().toInt(&ok);
    // Company codes are 16-bit in the framework.
    if (!ok || code <= 0 || code > 32767)
        throw UsageError(QStringLiteral("--company needs a company code from 1 to 32767, not '%1'").arg(text));
    return code;
}

char delimiterOf(const QString &text)
{
    if (text != QLatin1String(";") && text != QLatin1String(","))
        throw UsageError(QStringLiteral("--delimiter is ; or , not '%1'").arg(text));
    return text.at(0).toLatin1();
}

int portNumber(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        throw UsageError(QStringLiteral("--port needs a port number from 1 to 65535, not '%1'").arg(text));
    return port;
}

QString protocolName(const QString &text)
{
    const QString protocol = text.trimmed().toLower();
    if (protocol != kSqlite && protocol != kPostgres)
        throw UsageError(QStringLiteral("--protocol is sqlite or postgres, not '%1'").arg(text));
    return protocol;
}

// What an option looked like, without anything after an '=' in it.
QString optionName(const QString &arg)
{
    const qsizetype equals = arg.indexOf(u'=');
    return equals < 0 ? arg : arg.left(equals);
}

// --database FILE stands for --protocol sqlite --alias FILE.
void takeDatabaseFile(HostOptions &options, const QString &databaseFile)
{
    if (options.protocol == kPostgres)
        throw UsageError(QStringLiteral("--database names a SQLite file; it does not go with --protocol postgres"));
    if (!options.alias.isEmpty() && options.alias != databaseFile)
        throw UsageError(QStringLiteral("--database and --alias name two databases"));
    options.protocol = kSqlite;
    options.alias = databaseFile;
}

void checkComplete(const HostOptions &options)
{
    if (options.protocol.isEmpty())
        throw UsageError(QStringLiteral("no database given: use --database FILE or --protocol postgres"));
    if (options.alias.isEmpty())
        throw UsageError(options.protocol == kSqlite ? QStringLiteral("no database file given (--database FILE)")
                                                     : QStringLiteral("--protocol postgres needs --alias DB"));
    if (options.protocol == kPostgres && options.server.isEmpty())
        throw UsageError(QStringLiteral("--protocol postgres needs --server HOST"));
    if (options.protocol == kSqlite && !options.server.isEmpty())
        throw UsageError(QStringLiteral("--server is for --protocol postgres only"));
    if (options.protocol == kSqlite && options.port != 0)
        throw UsageError(QStringLiteral("--port is for --protocol postgres only"));
    if (options.user.trimmed().isEmpty())
        throw UsageError(QStringLiteral("no user given (--user CODE)"));
    if (options.company == 0)
        throw UsageError(QStringLiteral("no company given (--company N)"));
    const int jobs = !options.pdfFile.isEmpty() + !options.checkFile.isEmpty() + !options.exportFile.isEmpty() +
                     !options.importFile.isEmpty();
    if (jobs > 1)
        throw UsageError(QStringLiteral("--pdf, --check, --export and --import are jobs of their own: give one of them"));
    if (!options.checkFile.isEmpty() && !options.checkFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) &&
        !options.checkFile.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        throw UsageError(QStringLiteral("--check needs a file ending in .pdf or .csv"));
    if ((options.dryRun || options.replace) && options.importFile.isEmpty())
        throw UsageError(QStringLiteral("%1 goes with --import FILE").arg(options.dryRun ? "--dry-run" : "--replace"));
}

} // namespace

HostOptions parseHostOptions(const QStringList &args)
{
    HostOptions options;
    QString databaseFile;
    QSet<QString> seen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
            return options;
        }
        const QString name = optionName(arg);
        if (name == QLatin1String("--password") || name == QLatin1String("-p"))
            throw UsageError(QStringLiteral("the password is not taken from the command line: "
                                            "set the environment variable QUELVO_PASSWORD"));
        if (!arg.startsWith(QLatin1String("--")) || name != arg) {
            if (!arg.startsWith(u'-'))
                throw UsageError(QStringLiteral("unexpected argument '%1'").arg(arg));
            throw UsageError(QStringLiteral("unknown option %1").arg(name));
        }
        if (arg == QLatin1String("--dry-run") || arg == QLatin1String("--replace")) {
            if (seen.contains(arg))
                throw UsageError(QStringLiteral("%1 is given twice").arg(arg));
            seen.insert(arg);
            (arg == QLatin1String("--dry-run") ? options.dryRun : options.replace) = true;
            continue;
        }
        const auto value = [&]() {
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                throw UsageError(QStringLiteral("%1 needs a value").arg(arg));
            return args[++i];
        };
        QString *text = nullptr;
        if (arg == QLatin1String("--database"))
            text = &databaseFile;
        else if (arg == QLatin1String("--alias"))
            text = &options.alias;
        else if (arg == QLatin1String("--server"))
            text = &options.server;
        else if (arg == QLatin1String("--user"))
            text = &options.user;
        else if (arg == QLatin1String("--params"))
            text = &options.params;
        else if (arg == QLatin1String("--pdf"))
            text = &options.pdfFile;
        else if (arg == QLatin1String("--check"))
            text = &options.checkFile;
        else if (arg == QLatin1String("--export"))
            text = &options.exportFile;
        else if (arg == QLatin1String("--import"))
            text = &options.importFile;
        else if (arg == QLatin1String("--plugin"))
            text = &options.pluginPath;
        else if (arg != QLatin1String("--protocol") && arg != QLatin1String("--company") && arg != QLatin1String("--port")
                 && arg != QLatin1String("--delimiter"))
            throw UsageError(QStringLiteral("unknown option %1").arg(arg));
        if (seen.contains(arg))
            throw UsageError(QStringLiteral("%1 is given twice").arg(arg));
        seen.insert(arg);

        if (arg == QLatin1String("--protocol"))
            options.protocol = protocolName(value());
        else if (arg == QLatin1String("--company"))
            options.company = companyCode(value());
        else if (arg == QLatin1String("--port"))
            options.port = portNumber(value());
        else if (arg == QLatin1String("--delimiter"))
            options.delimiter = delimiterOf(value());
        else
            *text = value();
    }
    if (!databaseFile.isEmpty())
        takeDatabaseFile(options, databaseFile);
    checkComplete(options);
    if (seen.contains(QStringLiteral("--delimiter"))
        && (options.exportFile.isEmpty() || options.exportFile.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)))
        throw UsageError(QStringLiteral("--delimiter goes with --export to a CSV file"));
    return options;
}

} // namespace host
