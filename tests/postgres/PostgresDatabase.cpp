#include "tests/postgres/PostgresDatabase.h"
#include "tests/postgres/Engine.h"
#include "suite/demo/DemoData.h"
#include "suite/demo/PostgresAccess.h"
#include "suite/demo/PostgresSink.h"
#include "tests/support/TestPasswords.h"
#include "platform/core/Error.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <atomic>

namespace enginetest {

namespace {

// The roles the tests sign in with, beside the screen's group role.
const QStringList kLoginRoles = {QStringLiteral("DEMO"), QStringLiteral("NOMINA")};

QString connectionTo(const Cluster &cluster, const QString &database)
{
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(cluster.host).arg(cluster.port).arg(cluster.admin, database);
}

server::ConnectionParams ownerParams(const Cluster &cluster, const QString &database)
{
    server::ConnectionParams params;
    params.protocol = QStringLiteral("postgres");
    params.host = cluster.host;
    params.port = cluster.port;
    params.user = cluster.admin;
    params.alias = database;
    return params;
}

// Whether the login roles are there, members of the screen's role, itself a member of the
// reading role.
bool rolesReady(server::Backend &maintenance)
{
    const QString memberships = QStringLiteral("SELECT COUNT(*) FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                                               "JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = $1 "
                                               "AND u.rolname = ANY ($2::text[])");
    const auto count = [&](const char *group, const QStringList &members) {
        return maintenance.query(memberships, {QString::fromLatin1(group), QStringLiteral("{%1}").arg(members.join(u','))})
            .rows.at(0)
            .at(0)
            .toInt();
    };
    return count(demo::kScreenRole, kLoginRoles) == kLoginRoles.size()
           && count(demo::kReadingRole, {QString::fromLatin1(demo::kScreenRole)}) == 1;
}

// Roles are the cluster's, shared by the tests running at once: the first test of the run
// makes them, one test at a time under a lock of the maintenance database; later tests only
// look (so that nothing else alters a role while quelvo-demo's test sets its password).
void ensureRoles(const Cluster &cluster, demo::PostgresSink &maintenance)
{
    const std::unique_ptr<server::Backend> reader = server::openBackend(ownerParams(cluster, QStringLiteral("postgres")));
    if (rolesReady(*reader))
        return;
    maintenance.execute(QStringLiteral("SELECT pg_advisory_lock(7412, 1)"));
    if (rolesReady(*reader)) {
        maintenance.execute(QStringLiteral("SELECT pg_advisory_unlock(7412, 1)"));
        return;
    }
    try {
        maintenance.ensureScreenRole();
        for (const QString &role : kLoginRoles)
            maintenance.ensureLoginRole(role, testRolePassword());
    } catch (...) {
        maintenance.execute(QStringLiteral("SELECT pg_advisory_unlock(7412, 1)"));
        throw;
    }
    maintenance.execute(QStringLiteral("SELECT pg_advisory_unlock(7412, 1)"));
}

// The schema (and the demo data when asked) with the screen's access objects.
void writeContents(demo::PostgresSink &sink, PostgresDatabase::Contents contents, const QString &demoPassword)
{
    if (contents == PostgresDatabase::Contents::DemoData) {
        demo::createDemoDatabase(sink, demoPassword, testsupport::kPasswordIterations);
    } else {
        sink.begin();
        for (const QString &statement : demo::createStatements(demo::Dialect::PostgreSQL))
            sink.execute(statement);
        sink.commit();
    }
    sink.begin();
    for (const QString &statement : demo::postgresAccessStatements())
        sink.execute(statement);
    sink.commit();
}

// The access statements on the database itself: its rights are kept in the cluster's
// catalogue, so a copy of the template does not take them along.
QStringList databaseRightsStatements()
{
    QStringList statements;
    for (const QString &statement : demo::postgresAccessStatements())
        if (statement.contains(QLatin1String(" ON DATABASE ")))
            statements << statement;
    return statements;
}

bool databaseExists(server::Backend &maintenance, const QString &name)
{
    return maintenance.query(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = $1"), {name})
               .rows.at(0)
               .at(0)
               .toInt()
           == 1;
}

// The template's name tells what it holds and that it was made since the server started,
// from the statements of this build: a template left by an older build or an earlier start
// of the cluster is never copied.
QString templateName(server::Backend &maintenance, PostgresDatabase::Contents contents, const QString &demoPassword)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    const auto add = [&digest](const QString &text) {
        digest.addData(text.toUtf8());
        digest.addData(QByteArrayView("\0", 1));
    };
    add(maintenance.query(QStringLiteral("SELECT pg_postmaster_start_time()::text"), {}).rows.at(0).at(0).toString());
    add(contents == PostgresDatabase::Contents::DemoData ? QStringLiteral("demo") : QStringLiteral("schema"));
    add(demoPassword);
    for (const QString &statement : demo::createStatements(demo::Dialect::PostgreSQL) + demo::postgresAccessStatements())
        add(statement);
    return QStringLiteral("quelvo_tpl_") + QString::fromLatin1(digest.result().toHex().left(16));
}

// Writing the schema, the data and the access objects costs several times a copy, so each
// kind of database is written once per cluster start, into a template that the tests copy.
// The first test that needs it writes it under a lock of the maintenance database, into a
// database of another name that takes the template's only once complete; a writer that
// died leaves that one behind, and the next writer drops it.
QString ensureTemplate(const Cluster &cluster, demo::PostgresSink &maintenance, PostgresDatabase::Contents contents,
                       const QString &demoPassword)
{
    const std::unique_ptr<server::Backend> reader = server::openBackend(ownerParams(cluster, QStringLiteral("postgres")));
    const QString name = templateName(*reader, contents, demoPassword);
    if (databaseExists(*reader, name))
        return name;
    maintenance.execute(QStringLiteral("SELECT pg_advisory_lock(7412, 2)"));
    try {
        if (!databaseExists(*reader, name)) {
            const QString part = name + QStringLiteral("_part");
            maintenance.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(part));
            maintenance.execute(QStringLiteral("CREATE DATABASE %1").arg(part));
            {
                demo::PostgresSink sink(connectionTo(cluster, part));
                writeContents(sink, contents, demoPassword);
            }
            maintenance.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(part, name));
        }
    } catch (...) {
        maintenance.execute(QStringLiteral("SELECT pg_advisory_unlock(7412, 2)"));
        throw;
    }
    maintenance.execute(QStringLiteral("SELECT pg_advisory_unlock(7412, 2)"));
    return name;
}

QString freshName()
{
    static std::atomic<int> made{0};
    return QStringLiteral("quelvo_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
}

} // namespace

Cluster Cluster::ofRun()
{
    return {qEnvironmentVariable("QUELVO_PG_HOST"), qEnvironmentVariable("QUELVO_PG_PORT").toInt(),
            qEnvironmentVariable("QUELVO_PG_ADMIN")};
}

QString postgresUnavailable()
{
    const Cluster run = Cluster::ofRun();
    if (run.host.isEmpty() || run.port == 0 || run.admin.isEmpty())
        return QStringLiteral("no PostgreSQL cluster for this run (QUELVO_PG_HOST, QUELVO_PG_PORT and "
                              "QUELVO_PG_ADMIN are set by make test); the PostgreSQL case is skipped");
    return {};
}

QString testRolePassword()
{
    const QString password = qEnvironmentVariable("QUELVO_PASSWORD");
    return password.isEmpty() ? QStringLiteral("quelvo") : password;
}

PostgresDatabase::PostgresDatabase(Contents contents, const QString &demoPassword, const Cluster &cluster)
    : m_cluster(cluster), m_name(freshName())
{
    if (m_cluster.host.isEmpty() || m_cluster.port == 0 || m_cluster.admin.isEmpty())
        throw core::Error(postgresUnavailable());
    {
        demo::PostgresSink maintenance(connectionTo(m_cluster, QStringLiteral("postgres")));
        ensureRoles(m_cluster, maintenance);
        const QString source = ensureTemplate(m_cluster, maintenance, contents, demoPassword);
        maintenance.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, source));
    }
    demo::PostgresSink sink(ownerConnection());
    for (const QString &statement : databaseRightsStatements())
        sink.execute(statement);

    m_owner = server::openBackend(ownerParams(m_cluster, m_name));
}

PostgresDatabase::~PostgresDatabase()
{
    m_owner.reset();
    try {
        demo::PostgresSink maintenance(connectionTo(m_cluster, QStringLiteral("postgres")));
        maintenance.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const core::Error &error) {
        // The cluster goes away after the run with whatever is left in it.
        ADD_FAILURE() << "cannot drop the test database " << m_name.toStdString() << ": " << error.what();
    }
}

server::ConnectionParams PostgresDatabase::connectionParams(const QString &role) const
{
    server::ConnectionParams params;
    params.protocol = QStringLiteral("postgres");
    params.host = m_cluster.host;
    params.port = m_cluster.port;
    params.alias = m_name;
    params.user = role;
    params.password = testRolePassword();
    return params;
}

QString PostgresDatabase::ownerConnection() const
{
    return connectionTo(m_cluster, m_name);
}

} // namespace enginetest
