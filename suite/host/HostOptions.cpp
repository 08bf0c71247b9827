/*
 * Turns the argument list into a HostOptions value or throws UsageError. The loop in
 * parseHostOptions first recognises an option, then refuses a repeat, then reads its value,
 * through a converter where the text needs checking. Rules that span several options wait until
 * the loop is over: the --database shorthand is folded into protocol and alias, checkComplete
 * tests the combination, and the delimiter rule comes last. Those rules therefore do not depend on
 * the order of the options, while --help returns at once and skips them.
 */
#include "suite/host/HostOptions.h"
#include "suite/host/Texts.h"

#include <QSet>

namespace host {

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// would otherwise stay private to this source.
const char *const kHostUsage = texts::usage();

namespace {

const QString kSqlite = QStringLiteral("sqlite");
const QString kPostgres = QStringLiteral("postgres");

// Zero is refused, so checkComplete can read company == 0 as "not given". Surrounding spaces are
// accepted: " 12 " gives 12, while "0", "32768" and "12a" throw.
int companyCode(const QString &text)
{
    bool ok = false;
    const int code = text.trimmed().toInt(&ok);
    // Company codes are 16-bit in the framework.
    if (!ok || code <= 0 || code > 32767)
        throw UsageError(texts::badCompany(text));
    return code;
}

char delimiterOf(const QString &text)
{
    // Compared untrimmed, so what passes is exactly one ASCII character and toLatin1 below loses
    // nothing.
    if (text != QLatin1String(";") && text != QLatin1String(","))
        throw UsageError(texts::badDelimiter(text));
    return text.at(0).toLatin1();
}

// Never returns 0, which lets checkComplete take port != 0 to mean that --port was given.
int portNumber(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        throw UsageError(texts::badPort(text));
    return port;
}

QString protocolName(const QString &text)
{
    // Normalised here so that later comparisons with kSqlite and kPostgres can be exact: " SQLite
    // " becomes "sqlite".
    const QString protocol = text.trimmed().toLower();
    if (protocol != kSqlite && protocol != kPostgres)
        throw UsageError(texts::badProtocol(text));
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
        throw UsageError(texts::databaseWithPostgres());
    // Naming the same file twice is accepted, but the comparison is by text: "a.db" and "./a.db"
    // count as two databases.
    if (!options.alias.isEmpty() && options.alias != databaseFile)
        throw UsageError(texts::twoDatabases());
    options.protocol = kSqlite;
    options.alias = databaseFile;
}

// Must run after takeDatabaseFile, which may be what fills protocol and alias. With --alias alone
// the protocol is still empty, so the first test throws.
void checkComplete(const HostOptions &options)
{
    if (options.protocol.isEmpty())
        throw UsageError(texts::noDatabase());
    if (options.alias.isEmpty())
        throw UsageError(options.protocol == kSqlite ? texts::noDatabaseFile() : texts::postgresNeedsAlias());
    if (options.protocol == kPostgres && options.server.isEmpty())
        throw UsageError(texts::postgresNeedsServer());
    if (options.protocol == kSqlite && !options.server.isEmpty())
        throw UsageError(texts::serverOnlyForPostgres());
    if (options.protocol == kSqlite && options.port != 0)
        throw UsageError(texts::portOnlyForPostgres());
    if (options.user.trimmed().isEmpty())
        throw UsageError(texts::noUser());
    if (options.company == 0)
        throw UsageError(texts::noCompany());
    // Each negated test is a bool that adds 0 or 1: --pdf together with --export gives 2 and is
    // refused.
    const int jobs = !options.pdfFile.isEmpty() + !options.checkFile.isEmpty() + !options.exportFile.isEmpty() +
                     !options.importFile.isEmpty();
    if (jobs > 1)
        throw UsageError(texts::oneJobOnly());
    if (!options.checkFile.isEmpty() && !options.checkFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) &&
        !options.checkFile.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        throw UsageError(texts::checkFileKind());
    // When both flags are given without --import, the message names --dry-run.
    if ((options.dryRun || options.replace) && options.importFile.isEmpty())
        throw UsageError(texts::goesWithImport(QLatin1String(options.dryRun ? "--dry-run" : "--replace")));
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
        // Tested on the part before '=', so "--password=x" gets this answer too, and the message
        // does not carry the value.
        if (name == QLatin1String("--password") || name == QLatin1String("-p"))
            throw UsageError(texts::passwordOnCommandLine());
        // Values come as separate arguments: "--user=ann" is refused as the unknown option
        // "--user".
        if (!arg.startsWith(QLatin1String("--")) || name != arg) {
            if (!arg.startsWith(u'-'))
                throw UsageError(texts::unexpectedArgument(arg));
            throw UsageError(texts::unknownOption(name));
        }
        if (arg == QLatin1String("--dry-run") || arg == QLatin1String("--replace")) {
            if (seen.contains(arg))
                throw UsageError(texts::givenTwice(arg));
            seen.insert(arg);
            (arg == QLatin1String("--dry-run") ? options.dryRun : options.replace) = true;
            continue;
        }
        // Advances i past the value so the loop does not read it as an option. A following
        // argument that starts with "--" counts as a missing value, but a single dash passes:
        // "--params -x" yields "-x".
        const auto value = [&]() {
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                throw UsageError(texts::needsValue(arg));
            return args[++i];
        };
        // Stays null for the four options that need conversion. The final else below writes
        // through it, so a new option needs either a target here or its own branch there.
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
            throw UsageError(texts::unknownOption(arg));
        if (seen.contains(arg))
            throw UsageError(texts::givenTwice(arg));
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
    // Held back until the loop ends so that a --protocol or --alias placed after --database is
    // still compared with it.
    if (!databaseFile.isEmpty())
        takeDatabaseFile(options, databaseFile);
    checkComplete(options);
    // Asks seen rather than options.delimiter, because the default ';' looks the same as a typed
    // one.
    if (seen.contains(QStringLiteral("--delimiter"))
        && (options.exportFile.isEmpty() || options.exportFile.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)))
        throw UsageError(texts::delimiterWithCsvExport());
    return options;
}

} // namespace host
