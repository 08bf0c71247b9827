#pragma once
// A sink writing into one SQLite file, built for bulk loading: one prepared INSERT per table
// and column list, reused for every row. The file is created when missing.
// Threading: one thread at a time. Ownership: owns its connection and cached statements.
#include "suite/demo/Sink.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

namespace demo {

class DEMO_EXPORT SqliteSink final : public Sink {
public:
    // Raises core::Error when the file cannot be opened as a database.
    explicit SqliteSink(const QString &path);
    ~SqliteSink() override;
    SqliteSink(const SqliteSink &) = delete;
    SqliteSink &operator=(const SqliteSink &) = delete;

    Dialect dialect() const override { return Dialect::SQLite; }
    void execute(const QString &sql) override;
    void insertRows(const QString &table, const QStringList &columns, const std::vector<db::Row> &rows) override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;

    // Finalizes the statements and closes the file; raises core::Error when SQLite cannot
    // close it. Called by the destructor when not called before.
    void close();

private:
    struct Insert;
    Insert &insertFor(const QString &table, const QStringList &columns);
    [[noreturn]] void fail(const QString &what) const;

    QString m_path;
    sqlite3 *m_db = nullptr;
    QHash<QString, Insert *> m_inserts; // owned
};

} // namespace demo
