#pragma once
// The application server's texts, which reach the user's error display through the client's
// datasets and the login, in one place so that a translation can replace them. What an engine
// says itself (SQLite's and PostgreSQL's own messages) comes after them as it is.
// Threading: plain functions, usable anywhere.
#include "suite/server/Export.h"

#include <QString>

namespace server::texts {

// Saves.
SERVER_EXPORT QString rowChangedByAnotherUser();
SERVER_EXPORT QString rowsAlike(qint64 rows);
SERVER_EXPORT QString shareAbove();
SERVER_EXPORT QString shareNull();
SERVER_EXPORT QString notAShare();
SERVER_EXPORT QString noRunningNumbersLeft(int company);
SERVER_EXPORT QString distributionLacksColumn(const QString &column);
SERVER_EXPORT QString providerStoresNothing(const QString &provider);
SERVER_EXPORT QString changesWithoutColumns();
SERVER_EXPORT QString changeWidth();
SERVER_EXPORT QString badIdentifier(const QString &name);
SERVER_EXPORT QString transactionRolledBack();

// The login and the company rights.
SERVER_EXPORT QString invalidLogin();
SERVER_EXPORT QString credentialsIncomplete();
SERVER_EXPORT QString credentialsWithoutCompany();
SERVER_EXPORT QString companyNotAllowed(const QString &user, const QString &company);
// A pattern: %1 the user, %2 the server's words.
SERVER_EXPORT QString rowOfOtherCompany();
SERVER_EXPORT QString loginContext();

// Requests.
SERVER_EXPORT QString unknownProvider(const QString &name);
SERVER_EXPORT QString unknownMethod(const QString &name);
SERVER_EXPORT QString argumentCount(const QString &method, qsizetype expected, qsizetype given);

// A client's SELECT text: the refusal, with its reason.
SERVER_EXPORT QString oneReadOnlySelect(const QString &reason);
SERVER_EXPORT QString noStatement();
SERVER_EXPORT QString moreAfterFirstStatement();
SERVER_EXPORT QString notAccepted(const QString &word);
SERVER_EXPORT QString notASelect();
SERVER_EXPORT QString statementWrites();
SERVER_EXPORT QString writesOrChangesSchema();
SERVER_EXPORT QString passwordHashesHidden();
SERVER_EXPORT QString functionNotAccepted(const QString &name);
SERVER_EXPORT QString attachNotAccepted();
SERVER_EXPORT QString transactionControlNotAccepted();
SERVER_EXPORT QString statementTimeout();
SERVER_EXPORT QString clientQueryInsideSave();
SERVER_EXPORT QString noParamValue(const QString &name);
SERVER_EXPORT QString namedParamsOnly();
SERVER_EXPORT QString statementEmpty(const QString &sql);
SERVER_EXPORT QString statementValueCount(qsizetype takes, qsizetype given);

// The database.
SERVER_EXPORT QString noDatabase();
SERVER_EXPORT QString noDatabaseFile();
SERVER_EXPORT QString unknownProtocol(const QString &protocol);
SERVER_EXPORT QString databaseFileMissing(const QString &path);
SERVER_EXPORT QString cannotOpenDatabaseFile(const QString &path, const QString &reason);
SERVER_EXPORT QString noDescriptionLocks();
SERVER_EXPORT QString cannotPrepareStatements(const QString &database, const QString &reason);
// Patterns of a lost or missing PostgreSQL server: %1 the database, %2 libpq's reason.
SERVER_EXPORT QString cannotConnect();
SERVER_EXPORT QString noConnection();
SERVER_EXPORT QString notSaved();
SERVER_EXPORT QString commitUnknown();
SERVER_EXPORT QString outOfMemory();
SERVER_EXPORT QString sessionEnded();
SERVER_EXPORT QString unreadableColumn(const QString &column);

} // namespace server::texts
