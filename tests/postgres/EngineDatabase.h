#pragma once
// A fresh database per test on either engine, made from the project's schema (or holding
// the demo data), with its own connection standing for "another user", and the values a
// desktop signs in with. Statements of the test use "?1", "?2", ... on both engines.
// Threading: the test's thread. Ownership: owns the database and its connection.
#include "tests/postgres/Engine.h"
#include "suite/server/Backend.h"

#include <memory>
#include <vector>

class QTemporaryDir;

namespace enginetest {

class PostgresDatabase;

class EngineDatabase {
public:
    enum class Contents { Schema, DemoData };
    // Raises core::Error when the database cannot be made (for PostgreSQL: no cluster). A
    // PostgreSQL database is made on the given cluster, the run's by default.
    explicit EngineDatabase(Engine engine, Contents contents = Contents::Schema,
                            const QString &demoPassword = QStringLiteral("x"), const Cluster &cluster = Cluster::ofRun());
    ~EngineDatabase();
    EngineDatabase(const EngineDatabase &) = delete;
    EngineDatabase &operator=(const EngineDatabase &) = delete;

    Engine engine() const { return m_engine; }
    // The values of a desktop's login: the file for SQLite; the server, database, role DEMO
    // and its password for PostgreSQL.
    server::ConnectionParams connectionParams() const;

    void execute(const QString &sql, const std::vector<QVariant> &values = {});
    db::RowSet query(const QString &sql, const std::vector<QVariant> &values = {});
    qint64 rowCount(const QString &table);
    // Tables, indexes and views of the database: what a refused statement must leave alone.
    qint64 schemaObjectCount();

    // A user with a salted hash of the password, allowed to use the given companies.
    void addUser(const QString &code, const QString &password, const QString &userType,
                 const std::vector<int> &companies);

private:
    QString inDialect(const QString &sql) const;

    Engine m_engine;
    QString m_sqlitePath;
    std::unique_ptr<server::Backend> m_sqlite;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PostgresDatabase> m_postgres;
};

} // namespace enginetest
