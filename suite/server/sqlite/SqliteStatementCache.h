#pragma once
// Prepared SQLite statements kept by command text, the least recently used dropped first,
// so that re-running a command with new values binds again instead of parsing again.
// Threading: that of its connection (one thread at a time). Ownership: the cache owns and
// finalises its statements; callers borrow them until the next call to the cache.
#include "platform/db/Packet.h"

#include <QHash>
#include <QString>

#include <list>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

struct SqliteStatement {
    sqlite3_stmt *handle = nullptr;
    // Parameter names by position - 1, without the leading ':' (empty for a bare '?').
    std::vector<QString> parameterNames;
    // Rows of the last run: room is made for as many the next time.
    size_t lastRowCount = 0;
    // Names and declared types of the result columns, read once: they do not change for a
    // prepared statement (untyped columns are settled again on every result).
    std::vector<db::Column> columns;
    bool columnsKnown = false;
};

class SqliteStatementCache {
public:
    explicit SqliteStatementCache(size_t capacity);
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache &) = delete;
    SqliteStatementCache &operator=(const SqliteStatementCache &) = delete;

    // The cached statement of this text, or nullptr; a hit counts as a use.
    SqliteStatement *find(const QString &text);
    // Takes ownership of a freshly prepared statement; may finalise the least recently used.
    SqliteStatement &insert(const QString &text, sqlite3_stmt *handle);
    void clear();

private:
    struct Entry {
        QString text;
        SqliteStatement statement;
    };
    size_t m_capacity;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_byText;
};

} // namespace server
