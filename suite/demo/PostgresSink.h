#pragma once
// A sink writing into one PostgreSQL database over libpq, built for bulk loading: the rows
// of each call go in one COPY. Also makes the cluster's roles of the screen (see
// PostgresAccess.h): passwords travel only as SCRAM verifiers computed here, never in clear.
// Threading: one thread at a time. Ownership: owns its connection.
#include "suite/demo/Sink.h"

struct pg_conn;

namespace demo {

class DEMO_EXPORT PostgresSink final : public Sink {
public:
    // `connection` is a libpq connection string or URI. It may not hold a password (a command
    // line is seen by every user of the machine): libpq takes it from PGPASSWORD or
    // ~/.pgpass. Raises core::Error when the connection fails.
    explicit PostgresSink(const QString &connection);
    ~PostgresSink() override;
    PostgresSink(const PostgresSink &) = delete;
    PostgresSink &operator=(const PostgresSink &) = delete;

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    void execute(const QString &sql) override;
    void insertRows(const QString &table, const QStringList &columns, const std::vector<db::Row> &rows) override;
    // Transactions nest: only the outermost begin and commit reach the server, so that a
    // caller can hold the demo data, the access objects and the roles in one transaction.
    // A rollback undoes everything since the outermost begin.
    void begin() override;
    void commit() override;
    void rollback() noexcept override;

    // "database D on HOST port P as USER", for messages (the connection text is not repeated).
    QString target() const;
    // Whether any table of the schema, or the server's schema, is in the database already.
    bool holdsSchema();
    // Drops the schema's tables and the server's schema, with everything in them.
    void dropSchema();

    // The screen's group role and the reading role, made when the cluster has none, the
    // screen's a member of the reading role.
    void ensureScreenRole();
    // A role that signs in with the password, member of the screen's role; an existing role
    // gets the password and the membership.
    void ensureLoginRole(const QString &name, const QString &password);

private:
    [[noreturn]] void fail(const QString &what) const;
    QString scalar(const QString &sql);
    QString identifier(const QString &name) const;
    QString literal(const QByteArray &value) const;

    pg_conn *m_conn = nullptr;
    int m_depth = 0; // transactions begun and not ended
};

// Whether a database argument is a PostgreSQL connection ("key=value ..." or a
// postgres:// or postgresql:// URI) rather than a SQLite file.
DEMO_EXPORT bool isPostgresConnection(const QString &argument);

} // namespace demo
