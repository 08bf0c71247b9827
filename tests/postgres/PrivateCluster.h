#pragma once
// A PostgreSQL server of the test's own, that the test stops and starts again in the middle of
// a session, as an administrator restarting the desktops' server does. The run's shared cluster
// (tools/with-test-postgres.sh) serves every test at once and must stay up, so this one is made
// apart: initdb into a temporary folder, pg_ctl on one loopback port, owned and run by the
// postgres system user when run as root. Its port is claimed by a lock file for the object's
// whole life, so that no other private cluster takes it while this one is stopped and the
// server comes back where its clients left it.
// Threading: the test's thread. Ownership: owns the cluster's folder and its server process.
#include "tests/postgres/Engine.h"

#include <QString>
#include <QTemporaryDir>

namespace enginetest {

class PrivateCluster {
public:
    // Empty when a private cluster can be made on this machine; otherwise why not.
    static QString unavailable();

    // Makes the cluster and starts it; raises core::Error with the server's log when it cannot.
    PrivateCluster();
    // Stops the server at once and removes its folder.
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster &) = delete;
    PrivateCluster &operator=(const PrivateCluster &) = delete;

    // Fast: sessions are told and closed (a planned restart); Immediate: the server drops
    // everything without a word, as a crash does.
    enum class StopMode { Fast, Immediate };
    // Both return once the server is down or accepting connections again; raise core::Error
    // when pg_ctl fails.
    void stop(StopMode mode = StopMode::Fast);
    void start();
    bool running() const { return m_running; }

    Cluster address() const;
    // The folder of the server's socket, which the cluster trusts without a password (as a
    // host, it has libpq connect there).
    QString socketFolder() const { return m_folder.path(); }

private:
    void claimPort();
    void runAsOwner(const QStringList &command, const QString &what);

    QString m_binaries;
    QTemporaryDir m_folder;
    int m_port = 0;
    int m_portLock = -1;
    bool m_running = false;
};

} // namespace enginetest
