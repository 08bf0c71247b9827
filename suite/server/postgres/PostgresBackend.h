#pragma once
// The PostgreSQL backend: one libpq connection to one database. A client's SELECT runs as a
// prepared statement inside a read-only transaction, as the reading role, with a statement
// timeout, sent with its BEGIN, settings and ROLLBACK in one pipeline (one round trip), and
// the session's advisory locks are released after it; a save locks the row that owns the
// company's running numbers first. Statements are prepared once per connection and kept by
// command text, client texts apart from the server's own.
// The database's access objects (suite/demo/PostgresAccess.h) are expected: the server's own
// statements see the schema quelvo_server first (its login view and its numbering lock);
// every statement ends within 30 s.
// A session that ends under a statement (the server restarted, the network went away) leaves
// the connection closed, never half-way; the next action opens a new session with the same
// settings, and a read or the start of a save that found its session gone runs once more on
// a new one. While the server cannot be reached, every action raises ConnectionError.
// Threading: one thread at a time. Ownership: owns its connection, its prepared statements
// and the connection values (the password too, for reconnecting; never logged).
#include "suite/server/Backend.h"
#include "suite/server/StatementCache.h"

struct pg_conn;
struct pg_result;

namespace server {

class PostgresBackend final : public Backend {
public:
    // Raises ConnectionError naming the database when the connection fails.
    explicit PostgresBackend(const ConnectionParams &params);
    ~PostgresBackend() override;
    PostgresBackend(const PostgresBackend &) = delete;
    PostgresBackend &operator=(const PostgresBackend &) = delete;

    QString engineName() const override;
    db::ColumnStore selectForClient(const QString &sql, const db::Params &params) override;
    void setClientTimeLimit(std::chrono::milliseconds limit) override;
    // Against the connection values, where the server asked for the password they carry.
    SessionLogin checkSessionLogin(const QString &user, const QString &password) override;
    void beginWrite(int companyCode) override;
    void commit() override;
    void rollback() noexcept override;
    qint64 execute(const QString &sql, const std::vector<QVariant> &values,
                   const std::vector<db::FieldType> &types) override;
    db::RowSet query(const QString &sql, const std::vector<QVariant> &values) override;
    QString placeholder(int position) const override;
    QString matches(const db::Column &column, int position) const override;

    qint64 prepareCount() const override { return m_prepareCount; }

private:
    struct Prepared {
        QByteArray name;
        QStringList parameterNames; // of a client text, in $n order
        int resultFormat = 0;       // libpq's: 1 binary, 0 text (see postgresResultFormat)
    };
    // Prepared statements by command text, the least recently used deallocated first.
    using Cache = StatementCache<Prepared>;

    // What the connection was doing when its session ended: the user is told what became of it.
    enum class Activity { Reading, Saving, Committing };

    // A new session with the connection values and the server's wrapping statements; raises
    // ConnectionError with `failure` (%1 the database, %2 libpq's reason) when there is none.
    void connect(const QString &failure);
    // Ends the session and forgets what lived in it: its prepared statements.
    void disconnect() noexcept;
    bool sessionUsable() const;
    // Before a statement outside a save: a closed or lost connection is opened again.
    void ensureSession(Activity activity);
    // Before a statement of a save in progress: raises when the save's session has ended.
    void checkSaveSession();
    // Runs a call that may run twice: once more on a new session when the first found its
    // session gone (a server restarted while the desktop was idle).
    template <typename Call>
    auto againIfLost(Activity activity, Call &&call) -> decltype(call());
    // Closes the connection and raises ConnectionError saying what became of the activity.
    [[noreturn]] void raiseLost(Activity activity, const QString &reason);
    // The result of a libpq call that returns one (PQexec, PQprepare, ...): a session found
    // gone raises ConnectionError, a missing result core::ServerError.
    pg_result *checked(pg_result *result, Activity activity);
    QString connectionReason() const;

    Cache::Lease prepareClientText(const QString &sql);
    Cache::Lease prepareOwnText(const QString &sql);
    // Prepares the text and learns the format its results are best read in.
    Prepared prepareRaw(const QString &numbered);
    void deallocate(const QByteArray &name) noexcept;
    pg_result *run(const Prepared &statement, const std::vector<QVariant> &values,
                   const std::vector<db::FieldType> &types);
    // The statement between statements prepared at connection (by name) in one pipeline; its
    // result, which the caller frees. A wrapper that fails raises; a statement that fails is
    // rolled back and returned. However it ends, pipeline mode is left with every result read,
    // or the connection is closed.
    pg_result *runWrapped(const char *const *before, int beforeCount, const Prepared &statement,
                          const std::vector<QVariant> &values, const std::vector<db::FieldType> &types,
                          const char *const *after, int afterCount);
    // Session-level advisory locks a client's statement took, released when it failed (the
    // pipeline's own release was skipped with the rest of it).
    void releaseSessionLocks() noexcept;
    db::ColumnStore selectOnce(const QString &sql, const db::Params &params);
    db::RowSet queryOnce(const QString &sql, const std::vector<QVariant> &values);
    // A connection value by libpq's keyword; empty when it was not given.
    QByteArray connectionValue(const char *key) const;
    // The text the client's time-limit wrapper is prepared with, for the limit now set.
    QByteArray clientTimeoutSql() const;
    db::ColumnStore runClientStatement(const Prepared &statement, const std::vector<QVariant> &values,
                                  const std::vector<db::FieldType> &types);
    // Inside a save on its transaction; otherwise in one of its own, with the server's schema.
    pg_result *runOwn(const Prepared &statement, const std::vector<QVariant> &values,
                      const std::vector<db::FieldType> &types);
    void simple(const char *sql, Activity activity);
    Activity activity() const { return m_inWrite ? Activity::Saving : Activity::Reading; }

    // The connection values, as libpq's keyword arrays take them.
    std::vector<QByteArray> m_keys, m_values;
    QString m_database;
    QString m_user; // the role the session signs in as
    pg_conn *m_conn = nullptr;
    std::chrono::milliseconds m_clientTimeLimit = kClientTimeLimit; // prepared again on every new session
    QString m_lostReason; // why the session of a save in progress ended
    Cache m_clientStatements;
    Cache m_ownStatements;
    qint64 m_prepareCount = 0;
    bool m_inWrite = false;
};

} // namespace server
