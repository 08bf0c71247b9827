/*
 * Loads rows into a SQLite file through prepared inserts that are kept for the life of the
 * connection. insertRows() asks insertFor() for the statement, which checks the names against the
 * schema on first use, then binds, steps and resets it for each row. Inserts do not open a
 * transaction themselves: the caller groups them between begin() and commit(). After close() the
 * handle is null, and later statements raise an error.
 */
#include "suite/demo/SqliteSink.h"
#include "platform/core/Error.h"
#include "suite/server/sqlite/SqliteValue.h"

#include <sqlite3.h>

namespace demo {

struct SqliteSink::Insert {
    // Owned by the sink and finalized before the connection closes.
    sqlite3_stmt *stmt = nullptr;
    std::vector<db::FieldType> types; // per bound column, from the schema
};

SqliteSink::SqliteSink(const QString &path)
    : m_path(path)
{
    const QByteArray file = path.toUtf8();
    // NOMUTEX drops SQLite's lock on the connection, which relies on one thread using the sink at
    // a time.
    const int rc = sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. A failed open can
        // still leave a handle to release.
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw core::Error(QStringLiteral("Cannot open the database '%1': %2").arg(path, reason));
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Room for a large generated set's pages, so the one transaction does not spill to disk.
    sqlite3_exec(m_db, "PRAGMA cache_size = -131072", nullptr, nullptr, nullptr);
}

SqliteSink::~SqliteSink()
{
    if (!m_db)
        return;
    // Does the work of close() without its error, since a destructor must not throw.
    for (Insert *insert : std::as_const(m_inserts)) {
        sqlite3_finalize(insert->stmt);
        delete insert;
    }
    sqlite3_close_v2(m_db);
}

void SqliteSink::close()
{
    if (!m_db)
        return;
    for (Insert *insert : std::as_const(m_inserts)) {
        sqlite3_finalize(insert->stmt);
        delete insert;
    }
    // Cleared before the close is tried: if that fails, the destructor must not finalize these
    // statements again.
    m_inserts.clear();
    if (sqlite3_close(m_db) != SQLITE_OK)
        fail(QStringLiteral("Cannot close the database"));
    m_db = nullptr;
}

void SqliteSink::fail(const QString &what) const
{
    const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("the database is closed");
    throw core::Error(QStringLiteral("%1 (%2): %3").arg(what, m_path, reason));
}

void SqliteSink::execute(const QString &sql)
{
    if (!m_db)
        fail(QStringLiteral("Cannot run a statement"));
    const QByteArray text = sql.toUtf8();
    // The error quotes the first line only, such as "CREATE TABLE GN_EMPRE (".
    if (sqlite3_exec(m_db, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Statement refused: %1").arg(sql.section(u'\n', 0, 0)));
}

SqliteSink::Insert &SqliteSink::insertFor(const QString &table, const QStringList &columns)
{
    // Column order is part of the key, since it decides which cell meets which parameter.
    const QString key = table + u':' + columns.join(u',');
    if (Insert *cached = m_inserts.value(key))
        return *cached;

    const TableDef &def = demo::table(table);
    std::vector<db::FieldType> types = columnTypes(def, columns);
    const QStringList marks(columns.size(), QStringLiteral("?"));
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(def.name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                               .toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (!m_db || sqlite3_prepare_v3(m_db, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr)
                     != SQLITE_OK)
        fail(QStringLiteral("Cannot prepare the insert into %1").arg(def.name));
    auto *insert = new Insert{stmt, std::move(types)};
    m_inserts.insert(key, insert);
    return *insert;
}

void SqliteSink::insertRows(const QString &table, const QStringList &columns, const std::vector<db::Row> &rows)
{
    Insert &insert = insertFor(table, columns);
    const size_t width = insert.types.size();
    for (const db::Row &row : rows) {
        // A reset keeps old bindings, so a short row would silently repeat cells of the row before
        // it.
        if (row.size() != width)
            throw core::Error(QStringLiteral("A row for %1 has %2 cells for %3 columns")
                                  .arg(table)
                                  .arg(row.size())
                                  .arg(width));
        // SQLite numbers parameters from 1, the cells start at 0.
        for (size_t i = 0; i < width; ++i)
            server::bindSqliteValue(insert.stmt, static_cast<int>(i + 1), row[i], insert.types[i]);
        if (sqlite3_step(insert.stmt) != SQLITE_DONE) {
            // Read before the reset, which may change the connection's message.
            const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_reset(insert.stmt);
            throw core::Error(QStringLiteral("Cannot insert into %1 (%2): %3").arg(table, m_path, reason));
        }
        sqlite3_reset(insert.stmt);
    }
    sqlite3_clear_bindings(insert.stmt);
}

void SqliteSink::begin()
{
    // IMMEDIATE takes the write lock now, so a competing writer shows here and not midway through
    // the load.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteSink::commit()
{
    execute(QStringLiteral("COMMIT"));
}

void SqliteSink::rollback() noexcept
{
    // Autocommit is on when no transaction is open, also after SQLite has rolled back by itself on
    // an error.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace demo
