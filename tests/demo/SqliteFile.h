/*
 * Funnels each query through one path: count builds a statement for scalar, scalar takes the first
 * cell of what rows returns, and rows prepares, steps and finalizes the statement. Calls share
 * only the open connection; a failed open or prepare throws std::runtime_error.
 */
#pragma once
// Reads a database file the tests made, through SQLite's C API: one connection, read-only.
// Threading: the test's thread. Ownership: owns its connection.
#include "suite/server/sqlite/SqliteValue.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace demotest {

class SqliteFile {
public:
    explicit SqliteFile(const QString &path)
    {
        // Without the create flag a missing file is an error, not a new empty database.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString());
    }
    ~SqliteFile() { sqlite3_close_v2(m_db); }
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    // Every row of a statement, each cell read by its storage class.
    std::vector<std::vector<QVariant>> rows(const QString &sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        // -1 reads up to the terminating zero; with no tail pointer, only the first statement of
        // the text runs.
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in: " + text.toStdString());
        std::vector<std::vector<QVariant>> result;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<QVariant> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row.push_back(server::readSqliteValue(stmt, i, db::FieldType::Unknown));
            result.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return result;
    }

    QVariant scalar(const QString &sql) const
    {
        const auto all = rows(sql);
        // One row holding NULL passes: MAX over an empty table does not throw here.
        if (all.empty() || all.front().empty())
            throw std::runtime_error("no value from: " + sql.toStdString());
        return all.front().front();
    }

    qint64 count(const QString &table) const
    {
        // COUNT yields one row even for an empty table, so that gives 0.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace demotest
