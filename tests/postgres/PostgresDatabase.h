#pragma once
// A database of its own per object on a PostgreSQL cluster (the test run's, or a test's own), made from the
// project's schema (and the demo data when asked) with the screen's access objects, and
// dropped with the object. Desktops sign in as the role DEMO (a member of the screen's role,
// password testRolePassword()); the object's own connection is the owner's, standing for
// "another user" and for the administrator.
// Threading: the test's thread. Ownership: owns its connections and the database.
#include "tests/postgres/Engine.h"
#include "suite/server/Backend.h"

#include <memory>

namespace enginetest {

// The password of the login roles the tests make (QUELVO_PASSWORD, else "quelvo"): roles are
// shared by every database of the cluster, so one password serves the whole run.
QString testRolePassword();

class PostgresDatabase {
public:
    enum class Contents { Schema, DemoData };
    // Raises core::Error when the cluster is not configured or the database cannot be made.
    // The demo users' password (GN_USUAR) is `demoPassword`.
    explicit PostgresDatabase(Contents contents = Contents::Schema, const QString &demoPassword = QStringLiteral("x"),
                              const Cluster &cluster = Cluster::ofRun());
    ~PostgresDatabase();
    PostgresDatabase(const PostgresDatabase &) = delete;
    PostgresDatabase &operator=(const PostgresDatabase &) = delete;

    const QString &name() const { return m_name; }
    // How a desktop signed in as `role` reaches the database (loopback, SCRAM password).
    server::ConnectionParams connectionParams(const QString &role = QStringLiteral("DEMO")) const;
    // The owner's libpq connection string (no password: the cluster trusts it on loopback).
    QString ownerConnection() const;
    // The owner's connection (the login view shows it every user); placeholders "$n".
    server::Backend &owner() { return *m_owner; }

private:
    Cluster m_cluster;
    QString m_name;
    std::unique_ptr<server::Backend> m_owner;
};

} // namespace enginetest
