#pragma once
// The host's texts: what it tells the user on stderr and in its window (a refused login or
// command line, a plug-in that cannot be loaded, a report job's progress, the login in the
// status bar), and its --help, in one place so that a translation can replace them.
// Threading: plain functions, usable anywhere.
#include <QString>

namespace host::texts {

// --help, and the line after a bad command line.
const char *usage();
const char *seeHelp();

// The command line. What the user typed is quoted through core::quotedInput.
QString badCompany(const QString &typed);
QString badPort(const QString &typed);
QString badProtocol(const QString &typed);
QString databaseWithPostgres();
QString twoDatabases();
QString noDatabase();
QString noDatabaseFile();
QString postgresNeedsAlias();
QString postgresNeedsServer();
QString serverOnlyForPostgres();
QString portOnlyForPostgres();
QString noUser();
QString noCompany();
QString passwordOnCommandLine();
QString unexpectedArgument(const QString &typed);
QString unknownOption(const QString &typed);
QString needsValue(const QString &option);
QString givenTwice(const QString &option);
QString noPassword();
QString oneJobOnly();
QString goesWithImport(const QString &option);
QString badDelimiter(const QString &typed);
QString delimiterWithCsvExport();
QString checkFileKind();

// The login and the plug-in.
QString companyNotAllowed(const QString &user, const QString &company);
QString pluginMissing(const QString &path);
QString pluginNotAFile(const QString &path);
QString pluginCannotLoad(const QString &path, const QString &reason);
QString pluginWithoutEntry(const QString &path, const QString &entry);
QString unknownLoaderError();
QString screenNotOpened(const QString &path);
QString notAWindow(const QString &path, quintptr handle);

// The window's status bar.
QString login(const QString &user, const QString &company);

// The jobs. job is the host's ("report", "export", "import", "check"), step the screen's ("rows",
// "pages", "check", ...): a progress line names both in Spanish.
QString notAScreen(const QString &window);
QString folderMissing(const QString &file, const QString &folder);
QString cannotReplace(const QString &file);
QString cannotWrite(const QString &file);
QString progress(const QString &job, const QString &step, int done, int total);
QString notAScreenForCheck(const QString &window);
QString dialogRefused(const QString &title);

} // namespace host::texts
