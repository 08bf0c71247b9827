#pragma once
// A session of one role as psql opens it: plain libpq with the role's own password, statements
// sent as text (the simple protocol, several to a text), none of the application server's
// wrapping (no read-only transaction, no reading role). It stands for a user who bypasses the
// screen and the server and connects to the database directly.
// Threading: the test's thread. Ownership: owns its connection.
#include "suite/server/Backend.h"

#include <QStringList>

struct pg_conn;

namespace enginetest {

class RoleSession {
public:
    // Raises core::Error with libpq's reason when the role cannot sign in.
    explicit RoleSession(const server::ConnectionParams &params);
    ~RoleSession();
    RoleSession(const RoleSession &) = delete;
    RoleSession &operator=(const RoleSession &) = delete;

    // What psql prints for the text's last statement: its tag ("UPDATE 4", "INSERT 0 1", "SELECT 2")
    // or "ERROR:  <the server's primary message>".
    QString run(const QString &sql);
    // The first column of each row of the query, as text ("" for null); raises core::Error
    // with the server's message when it fails.
    QStringList column(const QString &sql);

private:
    pg_conn *m_conn = nullptr;
};

} // namespace enginetest
