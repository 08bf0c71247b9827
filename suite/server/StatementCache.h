#pragma once
// Prepared statements kept by command text, the least recently used released first, so that
// re-running a command with new values binds again instead of preparing again. One cache per
// connection and guard; the engine says what a statement is and how it is released.
// A statement is borrowed through a Lease for as long as it runs: one dropped from the cache
// meanwhile (the cache is full, or cleared) is released when its last lease ends, never under
// its user.
// Threading: that of its connection (one thread at a time). Ownership: the cache owns its
// statements; a lease must end before the cache does.
#include <QHash>
#include <QString>

#include <functional>
#include <list>
#include <utility>

namespace server {

template <typename Statement>
class StatementCache {
    struct Entry {
        QString text;
        Statement statement;
        int users = 0;
        bool retired = false;  // out of the cache, in m_retired until its last lease ends
        bool released = false; // died with its connection: nothing left to release
    };
    using Entries = std::list<Entry>;

public:
    // Releases a statement the cache drops (finalise it, deallocate it); it may not throw.
    using Release = std::function<void(Statement &)>;

    class Lease {
    public:
        Lease() = default;
        Lease(Lease &&other) noexcept
            : m_cache(std::exchange(other.m_cache, nullptr)), m_entry(other.m_entry)
        {
        }
        Lease &operator=(Lease &&other) noexcept
        {
            if (this != &other) {
                end();
                m_cache = std::exchange(other.m_cache, nullptr);
                m_entry = other.m_entry;
            }
            return *this;
        }
        ~Lease() { end(); }

        explicit operator bool() const { return m_cache != nullptr; }
        Statement &operator*() const { return m_entry->statement; }
        Statement *operator->() const { return &m_entry->statement; }

    private:
        friend class StatementCache;
        Lease(StatementCache *cache, typename Entries::iterator entry) : m_cache(cache), m_entry(entry)
        {
            ++m_entry->users;
        }
        void end() noexcept
        {
            if (m_cache)
                std::exchange(m_cache, nullptr)->unuse(m_entry);
        }

        StatementCache *m_cache = nullptr;
        typename Entries::iterator m_entry;
    };

    // A capacity below 1 is taken as 1.
    StatementCache(size_t capacity, Release release)
        : m_capacity(capacity < 1 ? 1 : capacity), m_release(std::move(release))
    {
    }
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The cached statement of this text (a hit counts as a use), or the one `prepare()`
    // returns, kept from now on. What prepare raises passes as it is, and nothing is kept.
    template <typename Prepare>
    Lease obtain(const QString &text, Prepare &&prepare)
    {
        // The statement used last, asked for again with the same text (the one INSERT of a
        // save's thousands of rows): found without hashing and comparing the text. Its
        // characters are shared with the entry's copy, so they cannot have changed.
        if (!m_entries.empty() && m_entries.front().text.constData() == text.constData()
            && m_entries.front().text.size() == text.size())
            return Lease(this, m_entries.begin());
        return obtainAnother(text, std::forward<Prepare>(prepare));
    }

    // Releases every statement now, those in use when their lease ends.
    void clear() noexcept
    {
        while (!m_entries.empty())
            drop(m_entries.begin());
    }

    // Drops every statement without releasing it: they died with their connection (a lost
    // session). Those in use stay readable until their lease ends.
    void forget() noexcept
    {
        for (Entry &entry : m_retired)
            entry.released = true;
        for (Entry &entry : m_entries)
            entry.released = true;
        clear();
    }

    // Statements kept for their text (those only still in use not counted).
    size_t size() const { return m_entries.size(); }

private:
    // Any other text than the last one's: found by its text or prepared. Out of line, so that the
    // statement run again (a re-run query) saves none of the registers preparing needs.
    template <typename Prepare>
    [[gnu::noinline]] Lease obtainAnother(const QString &text, Prepare &&prepare)
    {
        if (const auto found = m_byText.constFind(text); found != m_byText.constEnd()) {
            m_entries.splice(m_entries.begin(), m_entries, found.value());
            return Lease(this, m_entries.begin());
        }
        Statement statement = prepare();
        while (m_entries.size() >= m_capacity)
            drop(std::prev(m_entries.end()));
        m_entries.push_front(Entry{text, std::move(statement)});
        m_byText.insert(text, m_entries.begin());
        return Lease(this, m_entries.begin());
    }

    void drop(typename Entries::iterator entry) noexcept
    {
        m_byText.remove(entry->text);
        if (entry->users > 0) {
            entry->retired = true;
            m_retired.splice(m_retired.end(), m_entries, entry);
            return;
        }
        releaseOnce(*entry);
        m_entries.erase(entry);
    }

    void unuse(typename Entries::iterator entry) noexcept
    {
        if (--entry->users > 0 || !entry->retired)
            return;
        releaseOnce(*entry);
        m_retired.erase(entry);
    }

    void releaseOnce(Entry &entry) noexcept
    {
        if (!entry.released) {
            entry.released = true;
            m_release(entry.statement);
        }
    }

    size_t m_capacity;
    Release m_release;
    Entries m_entries; // most recently used first
    Entries m_retired; // dropped while in use
    QHash<QString, typename Entries::iterator> m_byText;
};

} // namespace server
