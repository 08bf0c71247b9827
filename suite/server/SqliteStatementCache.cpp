#include "suite/server/SqliteStatementCache.h"

#include <sqlite3.h>

namespace server {

SqliteStatementCache::SqliteStatementCache(size_t capacity) : m_capacity(capacity < 1 ? 1 : capacity) {}

SqliteStatementCache::~SqliteStatementCache()
{
    clear();
}

SqliteStatement *SqliteStatementCache::find(const QString &text)
{
    // A command run again and again (a dataset re-opened with new values) hands in the very text
    // the cache keeps, shared: the most recent entry is found without hashing the text.
    if (!m_entries.empty()) {
        const QString &recent = m_entries.front().text;
        if (recent.constData() == text.constData() && recent.size() == text.size())
            return &m_entries.front().statement;
    }
    const auto found = m_byText.find(text);
    if (found == m_byText.end())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return &found.value()->statement;
}

SqliteStatement &SqliteStatementCache::insert(const QString &text, sqlite3_stmt *handle)
{
    if (const auto old = m_byText.find(text); old != m_byText.end()) {
        sqlite3_finalize(old.value()->statement.handle);
        m_entries.erase(old.value());
        m_byText.erase(old);
    }
    while (m_entries.size() >= m_capacity) {
        Entry &last = m_entries.back();
        sqlite3_finalize(last.statement.handle);
        m_byText.remove(last.text);
        m_entries.pop_back();
    }
    SqliteStatement statement;
    statement.handle = handle;
    const int count = sqlite3_bind_parameter_count(handle);
    statement.parameterNames.reserve(static_cast<size_t>(count));
    for (int position = 1; position <= count; ++position) {
        const char *name = sqlite3_bind_parameter_name(handle, position);
        // ":NAME", "@NAME", "$NAME" name a parameter; "?NNN" and "?" are positional.
        statement.parameterNames.push_back(name && *name != '?' ? QString::fromUtf8(name + 1) : QString());
    }
    m_entries.push_front(Entry{text, std::move(statement)});
    m_byText.insert(text, m_entries.begin());
    return m_entries.front().statement;
}

void SqliteStatementCache::clear()
{
    for (Entry &entry : m_entries)
        sqlite3_finalize(entry.statement.handle);
    m_entries.clear();
    m_byText.clear();
}

} // namespace server
