#include "tests/postgres/PrivateCluster.h"
#include "platform/core/Error.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace enginetest {

namespace {

constexpr const char *kAdmin = "quelvo_test";
// Beyond the run's cluster (5433 to 5472) and below the ports the system hands out to clients.
constexpr int kFirstPort = 5480;
constexpr int kLastPort = 5999;

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

const passwd *owner()
{
    return ::getpwnam("postgres");
}

// The newest server's programs, as tools/with-test-postgres.sh finds them.
QString serverBinaries()
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

QString tail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll().trimmed();
    return QString::fromUtf8(text.mid(std::max<qsizetype>(0, text.size() - 600)));
}

void appendTo(const QString &path, const QByteArray &text, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (!file.open(mode) || file.write(text) != text.size())
        throw core::Error(QStringLiteral("Cannot write %1").arg(path));
}

} // namespace

QString PrivateCluster::unavailable()
{
    if (serverBinaries().isEmpty())
        return QStringLiteral("no initdb and pg_ctl under /usr/lib/postgresql (Debian package postgresql): "
                              "the test that restarts its own server is skipped");
    if (runningAsRoot() && !owner())
        return QStringLiteral("running as root and there is no postgres system user to own a private cluster: "
                              "the test that restarts its own server is skipped");
    return {};
}

PrivateCluster::PrivateCluster()
    : m_binaries(serverBinaries()), m_folder(QStringLiteral("/tmp/quelvo-cluster-XXXXXX"))
{
    if (const QString why = unavailable(); !why.isEmpty())
        throw core::Error(why);
    if (!m_folder.isValid())
        throw core::Error(QStringLiteral("Cannot make a folder for a private cluster under /tmp"));
    // The server refuses to run as root: the folder belongs to the postgres user then.
    if (runningAsRoot() && ::chown(QFile::encodeName(m_folder.path()).constData(), owner()->pw_uid, owner()->pw_gid) != 0)
        throw core::Error(QStringLiteral("Cannot give %1 to the postgres user").arg(m_folder.path()));
    const QString data = m_folder.filePath(QStringLiteral("data"));
    runAsOwner({m_binaries + QStringLiteral("/initdb"), QStringLiteral("-D"), data, QStringLiteral("-U"),
                QString::fromLatin1(kAdmin), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
                QStringLiteral("--auth=trust"), QStringLiteral("--no-sync")},
               QStringLiteral("initdb"));
    // As the run's cluster: the administrator trusted on loopback, every other role by password.
    appendTo(data + QStringLiteral("/pg_hba.conf"),
             QByteArrayLiteral("local all all trust\nhost all quelvo_test 127.0.0.1/32 trust\n"
                               "host all all 127.0.0.1/32 scram-sha-256\n"),
             QIODevice::WriteOnly | QIODevice::Truncate);
    // A commit is written before it is answered (synchronous_commit stays on), so that what was
    // committed outlives an immediate stop, as on a real server; the machine never crashes
    // under a test, so nothing needs to reach the disk (fsync off). Small: test programs run
    // one each at the same time.
    appendTo(data + QStringLiteral("/postgresql.conf"),
             QStringLiteral("listen_addresses = '127.0.0.1'\nunix_socket_directories = '%1'\nmax_connections = 40\n"
                            "shared_buffers = 16MB\n"
                            "fsync = off\nfull_page_writes = off\npassword_encryption = 'scram-sha-256'\n")
                 .arg(m_folder.path())
                 .toUtf8(),
             QIODevice::Append);
    claimPort();
}

PrivateCluster::~PrivateCluster()
{
    if (m_running) {
        try {
            stop(StopMode::Immediate);
        } catch (const core::Error &) {
            // The folder goes below; a server left behind has nothing left to serve.
        }
    }
    if (m_portLock >= 0)
        ::close(m_portLock);
}

// The first port of the range that no other private cluster holds and on which the server
// starts; the lock stays with this object until it ends.
void PrivateCluster::claimPort()
{
    QString lastFailure;
    for (int port = kFirstPort; port <= kLastPort; ++port) {
        const QByteArray lockPath = QStringLiteral("/tmp/quelvo-cluster-port-%1.lock").arg(port).toLatin1();
        const int lock = ::open(lockPath.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0)
            continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);
            continue;
        }
        m_port = port;
        try {
            start();
            m_portLock = lock;
            return;
        } catch (const core::Error &error) {
            // Something else listens there.
            lastFailure = error.message();
            ::close(lock);
        }
    }
    throw core::Error(QStringLiteral("A private cluster could not start on any port from %1 to %2: %3")
                          .arg(kFirstPort)
                          .arg(kLastPort)
                          .arg(lastFailure));
}

void PrivateCluster::start()
{
    const QString data = m_folder.filePath(QStringLiteral("data"));
    runAsOwner({m_binaries + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-o"),
                QStringLiteral("-p %1").arg(m_port), QStringLiteral("-l"), m_folder.filePath(QStringLiteral("server.log")),
                QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
               QStringLiteral("pg_ctl start"));
    m_running = true;
}

void PrivateCluster::stop(StopMode mode)
{
    const QString data = m_folder.filePath(QStringLiteral("data"));
    runAsOwner({m_binaries + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-m"),
                mode == StopMode::Fast ? QStringLiteral("fast") : QStringLiteral("immediate"), QStringLiteral("-w"),
                QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("stop")},
               QStringLiteral("pg_ctl stop"));
    m_running = false;
}

Cluster PrivateCluster::address() const
{
    return {QStringLiteral("127.0.0.1"), m_port, QString::fromLatin1(kAdmin)};
}

void PrivateCluster::runAsOwner(const QStringList &command, const QString &what)
{
    QProcess process;
    // Into a file, not a pipe: the server that pg_ctl leaves running must hold nothing of ours.
    const QString log = m_folder.filePath(QStringLiteral("commands.log"));
    process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
    process.setStandardInputFile(QProcess::nullDevice());
    if (runningAsRoot()) {
        process.setProgram(QStringLiteral("runuser"));
        process.setArguments(QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command);
    } else {
        process.setProgram(command.front());
        process.setArguments(command.mid(1));
    }
    process.start();
    // Each command bounds its own wait (pg_ctl -t); initdb of an empty cluster is short.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw core::Error(QStringLiteral("%1 failed for the private cluster in %2: %3 %4")
                              .arg(what, m_folder.path(), tail(log), tail(m_folder.filePath(QStringLiteral("server.log")))));
}

} // namespace enginetest
