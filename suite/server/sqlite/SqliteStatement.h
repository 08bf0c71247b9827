#pragma once
// A prepared SQLite statement as the backend keeps it, and the cache it is kept in.
// Threading: that of its connection (one thread at a time). Ownership: the cache owns and
// finalises its statements; callers hold a lease while a statement runs.
#include "suite/server/StatementCache.h"
#include "suite/server/sqlite/SqliteValue.h"
#include "platform/db/Packet.h"

#include <QString>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace server {

struct SqliteStatement {
    sqlite3_stmt *handle = nullptr;
    // Parameter names by position - 1, without the leading ':' (empty for a bare '?').
    std::vector<QString> parameterNames;
    // Rows of the last run: room is made for as many the next time.
    size_t lastRowCount = 0;
    // The room the texts of each column took in the last run of more than one row (see
    // db::ColumnStore::textRoom).
    std::vector<size_t> lastTextRoom;
    // Names and declared types of the result columns, read once: they do not change for a
    // prepared statement (untyped columns are settled again on every result).
    std::vector<db::Column> columns;
    SqliteRowReader rowReader; // of those columns
    bool columnsKnown = false;
    // The texts of a client's run, bound in place. They stay bound after the run, until the
    // next run binds its own over them before it steps (a client's run binds every parameter
    // or none runs); the room lives with the statement, whose finalize reads none of them.
    std::unique_ptr<SqliteClientTexts> clientTexts;
};

// A freshly prepared statement with its parameter names read.
SqliteStatement sqliteStatement(sqlite3_stmt *handle);

class SqliteStatementCache : public StatementCache<SqliteStatement> {
public:
    // Finalises what it drops.
    explicit SqliteStatementCache(size_t capacity);
};

} // namespace server
