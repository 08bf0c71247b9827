/*
 * Builds one SQLite file per pair of sizes and opens it in two ways: as a module session on an
 * application server, and as a bare connection through the C API. generatedDatabase comes first,
 * since its path is what connectTo, ModuleSession and RawDatabase take; it uses a RawDatabase
 * itself to set the journal mode. A RawDatabase keeps the statements it prepares until its
 * destructor, and turns an engine error into core::Error carrying the failing text.
 */
#include "bench/BenchDatabase.h"
#include "suite/demo/DemoData.h"
#include "suite/demo/SqliteSink.h"
#include "tests/support/ModuleSession.h"
#include "platform/core/Error.h"

#include <QTemporaryDir>
#include <map>
#include <sqlite3.h>

namespace bench {

QString generatedDatabase(int employees, int rows)
{
    static QTemporaryDir folder;
    static std::map<std::pair<int, int>, QString> made;
    const auto key = std::make_pair(employees, rows);
    if (auto found = made.find(key); found != made.end())
        return found->second;
    const QString path = folder.filePath(QStringLiteral("bench-%1-%2.db").arg(employees).arg(rows));
    {
        // The block destroys the sink before the file is opened again below.
        demo::SqliteSink sink(path);
        demo::createGeneratedDatabase(sink, QStringLiteral("bench"), employees, rows);
        sink.close();
    }
    // The journal mode the server sets when it connects, set before anything reads the file:
    // a raw baseline that runs first meets the same file as one that runs after the server.
    RawDatabase(path).execute("PRAGMA journal_mode=WAL");
    // Stored last, so a generation that throws leaves no entry behind.
    made[key] = path;
    return path;
}

std::unique_ptr<server::AppServer> connectTo(const QString &path)
{
    server::ConnectionParams connection;
    connection.protocol = QStringLiteral("sqlite");
    connection.alias = path;
    return server::connectServer(connection);
}

ModuleSession::ModuleSession(const QString &path)
    : m_server(connectTo(path)), m_modules(std::make_unique<testsupport::ModuleSession>(*m_server))
{
    m_modules->actAsDesktop(kCompany);
}

// Defined here because the header only forward-declares the test session that m_modules deletes.
ModuleSession::~ModuleSession() = default;

TDtmNmDiZem &ModuleSession::module() const
{
    return m_modules->module();
}

testsupport::StubScreen &ModuleSession::screen() const
{
    return m_modules->screen();
}

void ModuleSession::forgetRecorded() const
{
    screen().calls.clear();
    m_dialogs->clear();
}

RawDatabase::RawDatabase(const QString &path)
{
    // A read-only connection would read WAL mode's shared index differently from the server's.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. The close is needed
        // here: no destructor runs when the constructor throws.
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        throw core::Error(QStringLiteral("Cannot open '%1': %2").arg(path, why));
    }
    // Waits up to 5 seconds for another connection's lock.
    sqlite3_busy_timeout(m_db, 5000);
}

RawDatabase::~RawDatabase()
{
    // sqlite3_close refuses a connection with unfinalised statements, so they go first.
    for (sqlite3_stmt *statement : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

sqlite3_stmt *RawDatabase::prepare(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
        != SQLITE_OK)
        raise(sql);
    m_statements.push_back(statement);
    return statement;
}

void RawDatabase::run(sqlite3_stmt *statement) const
{
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        raise(QString::fromUtf8(sqlite3_sql(statement)));
}

void RawDatabase::execute(const char *sql) const
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        raise(QString::fromUtf8(sql));
}

void RawDatabase::raise(const QString &what) const
{
    throw core::Error(QStringLiteral("%1: %2").arg(QString::fromUtf8(sqlite3_errmsg(m_db)), what));
}

} // namespace bench
