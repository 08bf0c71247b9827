#include "suite/server/sqlite/SqliteStatement.h"
#include "platform/core/InternedText.h"

#include <sqlite3.h>

namespace server {

SqliteStatement sqliteStatement(sqlite3_stmt *handle)
{
    SqliteStatement statement;
    statement.handle = handle;
    const int count = sqlite3_bind_parameter_count(handle);
    statement.parameterNames.reserve(static_cast<size_t>(count));
    for (int position = 1; position <= count; ++position) {
        const char *name = sqlite3_bind_parameter_name(handle, position);
        // ":NAME", "@NAME", "$NAME" name a parameter; "?NNN" and "?" are positional. Interned, as
        // a client's parameters name themselves: each run finds its values without comparing names.
        statement.parameterNames.push_back(name && *name != '?' ? core::internedText(QString::fromUtf8(name + 1))
                                                                : QString());
    }
    return statement;
}

SqliteStatementCache::SqliteStatementCache(size_t capacity)
    : StatementCache(capacity, [](SqliteStatement &statement) { sqlite3_finalize(statement.handle); })
{
}

} // namespace server
