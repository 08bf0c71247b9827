#pragma once
// The SQLite backend: one connection to one database file (WAL journal, 5 s busy timeout,
// so several desktops share the file), prepared statements cached by command text. A client's
// SELECT may use only the functions a read needs and runs within a time limit; no value of
// the connection may exceed kMostValueBytes.
// Threading: one thread at a time. Ownership: owns its connection and its statements.
#include "suite/server/Backend.h"
#include "suite/server/sqlite/SqliteStatement.h"

#include <memory>

namespace db {
class DatabaseFilesInUse;
}
struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqliteBackend final : public Backend {
public:
    // The longest text or blob, and the largest row, the connection makes or reads (16 MiB).
    static constexpr int kMostValueBytes = 16 * 1024 * 1024;


    // ":memory:" opens a private database in memory. Raises core::ServerError when the
    // file cannot be opened (or, with OpenExisting, does not exist).
    SqliteBackend(const QString &path, SqliteOpenMode mode);
    ~SqliteBackend() override;
    SqliteBackend(const SqliteBackend &) = delete;
    SqliteBackend &operator=(const SqliteBackend &) = delete;

    QString engineName() const override;
    db::ColumnStore selectForClient(const QString &sql, const db::Params &params) override;
    db::ColumnStore selectForClientInto(const QString &sql, const db::Params &params, db::ColumnStore &&room) override;
    void setClientTimeLimit(std::chrono::milliseconds limit) override;
    // NotChecked: a file has no users of its own.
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
    SqliteStatementCache::Lease prepareClientText(const QString &sql);
    SqliteStatementCache::Lease prepareOwnText(const QString &sql);
    // nullptr for a text without a statement, or one the authorizer denied.
    sqlite3_stmt *prepareRaw(const QByteArray &utf8, const char **tail);
    db::RowSet readRows(SqliteStatement &statement);
    db::ColumnStore readColumns(SqliteStatement &statement, db::ColumnStore &&room);
    // Read once per prepared statement; every later run finds them here.
    const std::vector<db::Column> &resultColumns(SqliteStatement &statement)
    {
        return statement.columnsKnown ? statement.columns : describeColumns(statement);
    }
    const std::vector<db::Column> &describeColumns(SqliteStatement &statement);
    [[noreturn]] void raiseEngineError() const;

    sqlite3 *m_db = nullptr;
    // Where the authorizer writes why it denied a client's text; nullptr: no client text is
    // being prepared, everything is allowed.
    QString *m_clientGate = nullptr;
    std::chrono::milliseconds m_clientTimeLimit = kClientTimeLimit;
    // Set while a client's statement steps: whether its time limit cancelled it, and that
    // limit, which the progress handler asks (see ClientTimeLimit).
    const bool *m_clientTimedOut = nullptr;
    void *m_clientLimit = nullptr;
    SqliteStatementCache m_clientStatements; // prepared under the read-only guard
    SqliteStatementCache m_ownStatements;    // the server's own statements
    qint64 m_prepareCount = 0;
    // The file and its journals, which no export of the process may write over; kept until
    // the connection has closed.
    std::unique_ptr<db::DatabaseFilesInUse> m_filesInUse;
};

} // namespace server
