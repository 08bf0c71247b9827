#pragma once
// One database engine behind the application server. The server speaks only to this
// interface; SQLite and PostgreSQL each implement it over their C API.
// Threading: one thread at a time per backend (one connection). Ownership: the AppServer
// owns its backend; a backend owns its connection and its cached statements.
#include "suite/server/Export.h"
#include "platform/db/ColumnStore.h"
#include "platform/db/Packet.h"
#include "platform/db/Params.h"
#include "platform/core/Error.h"

#include <QString>
#include <chrono>
#include <memory>
#include <vector>

namespace server {

// A write refused because it would repeat the values of a unique index.
class SERVER_EXPORT DuplicateKeyError : public core::ServerError {
public:
    using ServerError::ServerError;
};

// How the values of a sign-in compare with those the database server itself authenticated the
// session with. Checked by the server: the password the connection was made with, the user its
// role (Matches, Differs); NotChecked where the engine has no users of its own (SQLite) or the
// server signed the session in without asking for a password (trust, peer, certificate).
enum class SessionLogin { NotChecked, Matches, Differs };

// How long a client's SELECT may run unless the backend is told otherwise.
inline constexpr std::chrono::milliseconds kClientTimeLimit{30000};

// The database server cannot be reached, or the session with it ended under a statement.
// The message is for the user as it stands: what became of the action, and the reason.
class SERVER_EXPORT ConnectionError : public core::ServerError {
public:
    using ServerError::ServerError;
};

// The function a client's text calls to upper-case text (the query-by-example compares typed
// and stored text through it on both sides): every letter by Unicode's rules, whatever the
// engine's own UPPER does (SQLite's folds A to Z only; PostgreSQL's follows the database's
// locale). Registered on every SQLite connection; on PostgreSQL the schema creates it over
// ICU's root collation. NULL gives NULL.
inline constexpr const char *kUpperFunction = "QUELVO_UPPER";

// The PostgreSQL role a client's SELECT runs as (SET LOCAL ROLE inside its transaction): it
// reads the public tables and is a member of no user's role, so it may not signal their
// sessions. Every user's role must be a member of it (the database's setup makes it).
inline constexpr char kPostgresReadingRole[] = "quelvo_reader";

class SERVER_EXPORT Backend {
public:
    virtual ~Backend();

    virtual QString engineName() const = 0; // "SQLite", "PostgreSQL"

    // A SELECT sent by a client, run under the read-only guard: one statement, read-only,
    // parameters bound by name (":NAME", any letter case). Anything else raises
    // core::ServerError with a clear reason (the caller names the provider). The rows come
    // column by column, as a client dataset keeps them.
    virtual db::ColumnStore selectForClient(const QString &sql, const db::Params &params) = 0;
    // The same, the rows given in the room of an earlier result (see db::ColumnStore::takeRoom);
    // an engine may ignore it (the default does).
    virtual db::ColumnStore selectForClientInto(const QString &sql, const db::Params &params, db::ColumnStore && /*room*/)
    {
        return selectForClient(sql, params);
    }
    // How long a client's SELECT may run (kClientTimeLimit until set): past it the statement is
    // cancelled and raises core::ServerError "canceling statement due to statement timeout".
    // The server's own statements are not bound by it. Raises core::Error unless positive.
    virtual void setClientTimeLimit(std::chrono::milliseconds limit) = 0;

    // Whether user and password are those the database server checked when the session began
    // (see SessionLogin). Where it checked them, its authentication is the one check of the
    // password: the users table's hash may be older than a password changed on the server.
    virtual SessionLogin checkSessionLogin(const QString &user, const QString &password) = 0;

    // The write transaction of a save: takes the write lock first, so that two desktops
    // saving at once serialise (the company is the one whose running numbers are at stake).
    virtual void beginWrite(int companyCode) = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;

    // Statements built by the server itself, with positional values (placeholder(1), ...).
    // execute returns the number of rows changed; a unique index refusing the write raises
    // DuplicateKeyError.
    virtual qint64 execute(const QString &sql, const std::vector<QVariant> &values,
                           const std::vector<db::FieldType> &types) = 0;
    virtual db::RowSet query(const QString &sql, const std::vector<QVariant> &values) = 0;

    // SQL pieces in the engine's dialect.
    virtual QString placeholder(int position) const = 0;
    // "column equals value n, null equal to null", with the column's type in mind.
    virtual QString matches(const db::Column &column, int position) const = 0;

    // How many statements this connection has prepared (cache misses), for tests and benchmarks.
    virtual qint64 prepareCount() const = 0;
};

// How a desktop reaches its server: the protocol and the connection values of the login.
struct ConnectionParams {
    QString protocol; // "sqlite" or "postgres"
    QString alias;    // sqlite: the database file (":memory:" for one in memory); postgres: the database
    QString host;     // postgres only
    QString user;     // postgres only: the database role
    QString password; // postgres only; never logged
    int port = 0;     // postgres only; 0: the default
};

// CreateIfMissing makes an empty database when the file does not exist (the demo writer,
// tests); a desktop's connection opens an existing file only, so a wrong alias is an error.
enum class SqliteOpenMode { CreateIfMissing, OpenExisting };

SERVER_EXPORT std::unique_ptr<Backend> openSqliteBackend(const QString &path,
                                                         SqliteOpenMode mode = SqliteOpenMode::CreateIfMissing);
SERVER_EXPORT std::unique_ptr<Backend> openPostgresBackend(const ConnectionParams &params);
// "sqlite" (an existing file named by the alias) or "postgres", in any letter case.
// Raises core::ServerError for an unknown protocol.
SERVER_EXPORT std::unique_ptr<Backend> openBackend(const ConnectionParams &params);

} // namespace server
