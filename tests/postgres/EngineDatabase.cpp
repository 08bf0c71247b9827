/*
 * Gives a test one interface over two engines, choosing the engine once, in the constructor. From
 * then on a set m_postgres means PostgreSQL, and a null one means the SQLite file and its
 * connection are in use. Statements pass through inDialect on their way to the chosen connection,
 * and the counting and user helpers are built on query and execute, so they work on both engines.
 */
#include "tests/postgres/EngineDatabase.h"
#include "tests/postgres/PostgresDatabase.h"
#include "tests/support/DemoDatabase.h"
#include "suite/demo/Schema.h"
#include "tests/support/TestPasswords.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace enginetest {

EngineDatabase::EngineDatabase(Engine engine, Contents contents, const QString &demoPassword, const Cluster &cluster)
    : m_engine(engine)
{
    if (engine == Engine::PostgreSQL) {
        m_postgres = std::make_unique<PostgresDatabase>(contents == Contents::DemoData
                                                            ? PostgresDatabase::Contents::DemoData
                                                            : PostgresDatabase::Contents::Schema,
                                                        demoPassword, cluster);
        // Leaves m_dir, m_sqlite and m_sqlitePath unset; the other methods test m_postgres before
        // using them.
        return;
    }
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        throw core::Error(QStringLiteral("Cannot make a temporary folder for the test database"));
    m_sqlitePath = m_dir->filePath(QStringLiteral("quelvo.db"));
    // The demo file is written in full before the connection below opens it. For Schema there is
    // no file yet, so opening creates it and the statements then run through that connection.
    if (contents == Contents::DemoData)
        testsupport::makeDemoDatabase(m_sqlitePath, demoPassword);
    m_sqlite = server::openSqliteBackend(m_sqlitePath, server::SqliteOpenMode::CreateIfMissing);
    if (contents == Contents::Schema)
        for (const QString &statement : demo::createStatements(demo::Dialect::SQLite))
            m_sqlite->execute(statement, {}, {});
}

// Defined here because the header only declares QTemporaryDir and PostgresDatabase, and unique_ptr
// needs the complete types to delete them.
EngineDatabase::~EngineDatabase() = default;

server::ConnectionParams EngineDatabase::connectionParams() const
{
    if (m_postgres)
        return m_postgres->connectionParams();
    server::ConnectionParams params;
    params.protocol = QStringLiteral("sqlite");
    // For SQLite the alias is the path of the file; host, user and password stay at their
    // defaults.
    params.alias = m_sqlitePath;
    return params;
}

QString EngineDatabase::inDialect(const QString &sql) const
{
    if (!m_postgres)
        return sql;
    // The tests' statements hold no "?" of their own outside these markers.
    static const QRegularExpression marker(QStringLiteral("\\?(\\d+)"));
    // Replaces in a copy, keeping the number: "VALUES (?1, ?2)" becomes "VALUES ($1, $2)", and
    // "?12" becomes "$12".
    return QString(sql).replace(marker, QStringLiteral("$\\1"));
}

void EngineDatabase::execute(const QString &sql, const std::vector<QVariant> &values)
{
    server::Backend &connection = m_postgres ? m_postgres->owner() : *m_sqlite;
    connection.execute(inDialect(sql), values, {});
}

db::RowSet EngineDatabase::query(const QString &sql, const std::vector<QVariant> &values)
{
    server::Backend &connection = m_postgres ? m_postgres->owner() : *m_sqlite;
    return connection.query(inDialect(sql), values);
}

qint64 EngineDatabase::rowCount(const QString &table)
{
    // A table name cannot be a bound value, so it is joined into the text and must be a plain
    // identifier chosen by the test.
    return db::valueToInteger(query(QStringLiteral("SELECT COUNT(*) FROM ") + table).rows.at(0).at(0));
}

qint64 EngineDatabase::schemaObjectCount()
{
    // The two catalogues list different kinds of objects, so compare counts only within one
    // engine, before and after a statement.
    const QString sql = m_postgres ? QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                                    "c.relnamespace WHERE n.nspname IN ('public', 'quelvo_server')")
                                   : QStringLiteral("SELECT COUNT(*) FROM sqlite_master");
    return db::valueToInteger(query(sql).rows.at(0).at(0));
}

void EngineDatabase::addUser(const QString &code, const QString &password, const QString &userType,
                             const std::vector<int> &companies)
{
    // The code serves as the user's name too. The user goes in before the company rows that refer
    // to it; an empty list adds the user alone.
    execute(QStringLiteral("INSERT INTO GN_USUAR (COD_USUA, NOM_USUA, PAS_HASH, TIP_USUA) VALUES (?1, ?2, ?3, ?4)"),
            {code, code, testsupport::hashPassword(password), userType});
    for (int company : companies)
        execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES (?1, ?2)"), {code, company});
}

} // namespace enginetest
