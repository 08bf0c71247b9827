#pragma once
// The application server's texts, which reach the user's error display through the client's
// datasets and the login, in one place so that a translation can replace them. What an engine
// says itself (SQLite's and PostgreSQL's own messages) comes after them as it is.
// Threading: plain functions, usable anywhere.
#include <QString>

namespace server::texts {

// Saves.
QString rowChangedByAnotherUser();
QString rowsAlike(qint64 rows);
QString shareAbove();
QString shareNull();
QString notAShare();
QString noRunningNumbersLeft(int company);
QString distributionLacksColumn(const QString &column);
QString providerStoresNothing(const QString &provider);
QString changesWithoutColumns();
QString changeWidth();
QString badIdentifier(const QString &name);
QString transactionRolledBack();

// The login and the company rights.
QString invalidLogin();
QString credentialsIncomplete();
QString credentialsWithoutCompany();
QString companyNotAllowed(const QString &user, const QString &company);
// A pattern: %1 the user, %2 the server's words.
QString rowOfOtherCompany();
QString loginContext();

// Requests.
QString unknownProvider(const QString &name);
QString unknownMethod(const QString &name);
QString argumentCount(const QString &method, qsizetype expected, qsizetype given);

// A client's SELECT text: the refusal, with its reason.
QString oneReadOnlySelect(const QString &reason);
QString noStatement();
QString moreAfterFirstStatement();
QString notAccepted(const QString &word);
QString notASelect();
QString statementWrites();
QString writesOrChangesSchema();
QString passwordHashesHidden();
QString functionNotAccepted(const QString &name);
QString attachNotAccepted();
QString transactionControlNotAccepted();
QString statementTimeout();
QString clientQueryInsideSave();
QString noParamValue(const QString &name);
QString namedParamsOnly();
QString statementEmpty(const QString &sql);
QString statementValueCount(qsizetype takes, qsizetype given);

// The database.
QString noDatabase();
QString noDatabaseFile();
QString unknownProtocol(const QString &protocol);
QString databaseFileMissing(const QString &path);
QString cannotOpenDatabaseFile(const QString &path, const QString &reason);
QString noDescriptionLocks();
QString cannotPrepareStatements(const QString &database, const QString &reason);
// Patterns of a lost or missing PostgreSQL server: %1 the database, %2 libpq's reason.
QString cannotConnect();
QString noConnection();
QString notSaved();
QString commitUnknown();
QString outOfMemory();
QString sessionEnded();
QString unreadableColumn(const QString &column);

} // namespace server::texts
