#include "suite/server/sqlite/SqliteBackend.h"
#include "suite/server/Texts.h"
#include "suite/server/sqlite/SqliteFileLocks.h"
#include "suite/server/sqlite/SqliteValue.h"
#include "platform/core/Error.h"
#include "platform/core/InternedText.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Value.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <sqlite3.h>
#include <string_view>

namespace server {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr size_t kClientCacheSize = 128;
constexpr size_t kOwnCacheSize = 128;

// How many virtual machine steps a client's statement takes between looks at the clock.
constexpr int kStepsBetweenClockLooks = 1000;

// The functions a client's SELECT may call: those of the screen's and the framework's commands
// (aggregates, UPPER and LIKE of the query-by-example) and plain scalar, aggregate and date
// functions. Everything else is refused, among it what reaches outside the statement
// (load_extension, fts3_tokenizer), makes large values from small text (randomblob, zeroblob,
// printf) or tells about the connection (changes, last_insert_rowid, sqlite_*).
constexpr const char *kClientFunctions[] = {
    // aggregates
    "avg", "count", "group_concat", "max", "min", "sum", "total",
    // text and numbers
    "abs", "ceil", "ceiling", "coalesce", "floor", "glob", "ifnull", "iif", "instr", "length", "like", "lower",
    "ltrim", "nullif", "replace", "round", "rtrim", "substr", "substring", "trim", "trunc", "typeof", "upper",
    // the query-by-example's upper-casing of every letter (kUpperFunction)
    "quelvo_upper",
    // dates and times
    "current_date", "current_time", "current_timestamp", "date", "datetime", "julianday", "strftime", "time",
    "unixepoch",
};

static_assert(std::string_view(kUpperFunction) == "QUELVO_UPPER", "kClientFunctions names it in lower case");

// kUpperFunction: Qt's full Unicode upper-casing, which ICU's root collation gives PostgreSQL
// too ("ß" becomes "SS" on both). A result past the connection's length limit is refused by
// SQLite itself.
void unicodeUpper(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const QByteArray upper = QString::fromUtf8(text, sqlite3_value_bytes(values[0])).toUpper().toUtf8();
    sqlite3_result_text64(context, upper.constData(), static_cast<sqlite3_uint64>(upper.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

bool isClientFunction(const char *name)
{
    for (const char *allowed : kClientFunctions)
        if (sqlite3_stricmp(name, allowed) == 0)
            return true;
    return false;
}

[[noreturn]] void refuse(const QString &reason)
{
    throw core::ServerError(texts::oneReadOnlySelect(reason));
}

bool isMemoryPath(const QString &path)
{
    return path.isEmpty() || path == QLatin1String(":memory:");
}

// The database file and the journals SQLite keeps beside it, by the name given and by the
// file's own name (SQLite names them after the file a link leads to).
QStringList sqliteFilesOf(const QString &path)
{
    const QFileInfo file(path);
    QStringList names;
    for (const QString &base : {file.absoluteFilePath(), file.canonicalFilePath()}) {
        if (base.isEmpty())
            continue;
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            names << base + QLatin1String(suffix);
    }
    names.removeDuplicates();
    return names;
}

// While a client's text is prepared: only reading is authorised. Writes are already caught
// by sqlite3_stmt_readonly; this also stops what that check lets pass (PRAGMA, ATTACH,
// transaction control) and keeps the password hashes away from clients.
// Installed once per connection and only guarding while a client's text is prepared: setting
// an authorizer makes SQLite expire every prepared statement of the connection, which would
// cost the statement cache each new client text.
int clientAuthorizer(void *gateOut, int action, const char *first, const char *second, const char *,
                     const char *)
{
    QString *const deniedBecause = *static_cast<QString **>(gateOut);
    if (!deniedBecause)
        return SQLITE_OK; // the server's own statements
    QString &reason = *deniedBecause;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        if (first && second && sqlite3_stricmp(first, "GN_USUAR") == 0 && sqlite3_stricmp(second, "PAS_HASH") == 0) {
            reason = texts::passwordHashesHidden();
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (second && isClientFunction(second))
            return SQLITE_OK;
        reason = texts::functionNotAccepted(QString::fromUtf8(second ? second : ""));
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        reason = texts::notAccepted(QStringLiteral("PRAGMA"));
        return SQLITE_DENY;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        reason = texts::attachNotAccepted();
        return SQLITE_DENY;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        reason = texts::transactionControlNotAccepted();
        return SQLITE_DENY;
    default:
        reason = texts::writesOrChangesSchema();
        return SQLITE_DENY;
    }
}

class ClientAuthorizerScope {
public:
    ClientAuthorizerScope(QString *&gate, QString *reason) : m_gate(gate) { m_gate = reason; }
    ~ClientAuthorizerScope() { m_gate = nullptr; }
    ClientAuthorizerScope(const ClientAuthorizerScope &) = delete;
    ClientAuthorizerScope &operator=(const ClientAuthorizerScope &) = delete;

private:
    QString *&m_gate;
};

// A client's statement is cancelled once it has run for its time limit. The connection's
// progress handler, installed once, asks the limit of the client's statement that steps, if
// one does: the server's own statements (a save waiting on the busy timeout) run without one.
// The clock is first read when the handler is first called, after the statement's first
// steps: a point query, which ends before that, never reads it.
class ClientTimeLimit {
public:
    ClientTimeLimit(void *&running, std::chrono::milliseconds limit, const bool *&timedOut)
        : m_running(running), m_limit(limit), m_timedOut(timedOut)
    {
        m_running = this;
        m_timedOut = &m_expired;
    }
    ~ClientTimeLimit()
    {
        m_running = nullptr;
        m_timedOut = nullptr;
    }
    ClientTimeLimit(const ClientTimeLimit &) = delete;
    ClientTimeLimit &operator=(const ClientTimeLimit &) = delete;

    // The progress handler; running points at the limit of the statement that steps, or at
    // nullptr. Non-zero stops the statement (SQLITE_INTERRUPT).
    static int onProgress(void *running)
    {
        auto *limit = static_cast<ClientTimeLimit *>(*static_cast<void **>(running));
        return limit ? limit->check() : 0;
    }

private:
    int check()
    {
        if (!m_started) {
            m_deadline = QDeadlineTimer(m_limit);
            m_started = true;
        }
        m_expired = m_deadline.hasExpired();
        return m_expired ? 1 : 0;
    }

    void *&m_running;
    std::chrono::milliseconds m_limit;
    QDeadlineTimer m_deadline;
    bool m_started = false;
    bool m_expired = false;
    const bool *&m_timedOut;
};

// A cached statement is reset when its run ends however it ends, so that it holds no read
// snapshot between runs; its values are unbound too, unless the next run binds every one of
// them again (a client's command: a missing value is refused before it runs), since a text
// bound in place may be gone by then.
enum class Rebound { EveryRun, NotAlways };

class StatementRun {
public:
    StatementRun(sqlite3_stmt *stmt, Rebound rebound) : m_stmt(stmt), m_rebound(rebound) {}
    ~StatementRun()
    {
        sqlite3_reset(m_stmt);
        if (m_rebound == Rebound::NotAlways)
            sqlite3_clear_bindings(m_stmt);
    }
    StatementRun(const StatementRun &) = delete;
    StatementRun &operator=(const StatementRun &) = delete;

private:
    sqlite3_stmt *m_stmt;
    Rebound m_rebound;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// SQLite ends the first statement after its ";" (when it has one): only blanks may follow.
bool onlyBlanksAfter(const char *tail, const char *end)
{
    while (tail < end && isBlank(*tail))
        ++tail;
    return tail == end;
}

db::FieldType cellType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        return db::FieldType::Integer;
    case QMetaType::Double:
        return db::FieldType::Float;
    case QMetaType::QByteArray:
        return db::FieldType::Blob;
    default:
        return db::FieldType::String;
    }
}

// A column without a declared type (an expression) takes the type of its first non-null
// value; integers mixed with reals make it Float, any other mixture String.
void settleUntypedColumn(db::RowSet &rows, size_t column)
{
    db::FieldType type = db::FieldType::Unknown;
    bool mixed = false;
    for (const db::Row &row : rows.rows) {
        const QVariant &cell = row[column];
        if (!cell.isValid())
            continue;
        const db::FieldType t = cellType(cell);
        if (type == db::FieldType::Unknown) {
            type = t;
        } else if (t != type) {
            mixed = true;
            const bool numeric = (t == db::FieldType::Integer || t == db::FieldType::Float)
                                 && (type == db::FieldType::Integer || type == db::FieldType::Float);
            type = numeric ? db::FieldType::Float : db::FieldType::String;
        }
    }
    rows.columns[column].type = type;
    if (!mixed)
        return;
    for (db::Row &row : rows.rows) {
        QVariant &cell = row[column];
        if (!cell.isValid() || cellType(cell) == type)
            continue;
        cell = type == db::FieldType::Float ? QVariant(cell.toDouble()) : QVariant(db::valueToText(cell));
    }
}

// Readers and one writer at a time, from several processes, on one file. A file still in
// rollback mode is switched by the connection that gets its write lock first. SQLite answers
// busy at once, without the busy timeout, to a connection that has read the file and then asks
// for that lock while another holds it (waiting there could deadlock); such a connection waits
// for the lock with the busy timeout instead, lets it go and asks again: by then the file is
// in WAL mode, which needs no write lock.
void enterWalMode(sqlite3 *db)
{
    const QDeadlineTimer deadline(kBusyTimeoutMs);
    for (;;) {
        int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return;
        if ((rc & 0xff) == SQLITE_BUSY && !deadline.hasExpired()) {
            rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                continue;
            }
        }
        throw core::ServerError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

} // namespace

SqliteBackend::SqliteBackend(const QString &path, SqliteOpenMode mode)
    : m_clientStatements(kClientCacheSize), m_ownStatements(kOwnCacheSize)
{
    const bool inMemory = isMemoryPath(path);
    if (!inMemory && mode == SqliteOpenMode::OpenExisting && !QFileInfo::exists(path))
        throw core::ServerError(texts::databaseFileMissing(path));
    useDescriptionLocksForSqlite();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == SqliteOpenMode::CreateIfMissing || inMemory)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray file = inMemory ? QByteArray(":memory:") : path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw core::ServerError(texts::cannotOpenDatabaseFile(path, why));
    }
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kMostValueBytes);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    if (sqlite3_create_function_v2(m_db, kUpperFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, unicodeUpper, nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw core::ServerError(texts::cannotOpenDatabaseFile(path, why));
    }
    sqlite3_set_authorizer(m_db, clientAuthorizer, &m_clientGate);
    sqlite3_progress_handler(m_db, kStepsBetweenClockLooks, &ClientTimeLimit::onProgress, &m_clientLimit);
    if (!inMemory) {
        try {
            enterWalMode(m_db);
        } catch (const core::ServerError &error) {
            m_ownStatements.clear();
            sqlite3_close(m_db);
            m_db = nullptr;
            throw core::ServerError(texts::cannotOpenDatabaseFile(path, error.message()));
        }
        m_filesInUse = std::make_unique<db::DatabaseFilesInUse>(sqliteFilesOf(path));
    }
}

SqliteBackend::~SqliteBackend()
{
    m_clientStatements.clear();
    m_ownStatements.clear();
    sqlite3_close(m_db);
}

QString SqliteBackend::engineName() const
{
    return QStringLiteral("SQLite");
}

sqlite3_stmt *SqliteBackend::prepareRaw(const QByteArray &utf8, const char **tail)
{
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        // A function the authorizer denied fails with SQLITE_ERROR, not SQLITE_AUTH.
        if (rc == SQLITE_AUTH || (m_clientGate && !m_clientGate->isEmpty()))
            return nullptr;
        raiseEngineError();
    }
    ++m_prepareCount;
    return stmt;
}

SqliteStatementCache::Lease SqliteBackend::prepareClientText(const QString &sql)
{
    return m_clientStatements.obtain(sql, [&] {
        const QByteArray utf8 = sql.toUtf8();
        const char *tail = nullptr;
        QString deniedBecause;
        sqlite3_stmt *stmt = nullptr;
        {
            ClientAuthorizerScope guard(m_clientGate, &deniedBecause);
            stmt = prepareRaw(utf8, &tail);
        }
        if (!deniedBecause.isEmpty()) {
            sqlite3_finalize(stmt);
            refuse(deniedBecause);
        }
        if (!stmt)
            refuse(texts::noStatement());
        if (!onlyBlanksAfter(tail, utf8.constData() + utf8.size())) {
            sqlite3_finalize(stmt);
            refuse(texts::moreAfterFirstStatement());
        }
        if (!sqlite3_stmt_readonly(stmt)) {
            sqlite3_finalize(stmt);
            refuse(texts::statementWrites());
        }
        return sqliteStatement(stmt);
    });
}

SqliteStatementCache::Lease SqliteBackend::prepareOwnText(const QString &sql)
{
    return m_ownStatements.obtain(sql, [&] {
        const QByteArray utf8 = sql.toUtf8();
        const char *tail = nullptr;
        sqlite3_stmt *stmt = prepareRaw(utf8, &tail);
        if (!stmt)
            throw core::ServerError(texts::statementEmpty(sql));
        return sqliteStatement(stmt);
    });
}

void SqliteBackend::raiseEngineError() const
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    const int code = sqlite3_extended_errcode(m_db);
    if (code == SQLITE_INTERRUPT && m_clientTimedOut && *m_clientTimedOut)
        throw core::ServerError(texts::statementTimeout());
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw DuplicateKeyError(message);
    throw core::ServerError(message);
}

namespace {

void bindPositional(sqlite3_stmt *stmt, const std::vector<QVariant> &values, const std::vector<db::FieldType> &types,
                    SqliteBoundTexts &texts)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(values.size()))
        throw core::ServerError(texts::statementValueCount(expected, values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        bindSqliteValue(stmt, static_cast<int>(i) + 1, values[i],
                        i < types.size() ? types[i] : db::FieldType::Unknown, &texts);
}

} // namespace

const std::vector<db::Column> &SqliteBackend::describeColumns(SqliteStatement &statement)
{
    sqlite3_stmt *stmt = statement.handle;
    const int count = sqlite3_column_count(stmt);
    statement.columns.clear();
    statement.columns.reserve(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        db::Column column;
        column.name = core::internedText(QString::fromUtf8(sqlite3_column_name(stmt, c)));
        column.type = fieldTypeOfDeclared(sqlite3_column_decltype(stmt, c), &column.size);
        statement.columns.push_back(std::move(column));
    }
    statement.rowReader = SqliteRowReader(statement.columns);
    statement.columnsKnown = true;
    return statement.columns;
}

db::RowSet SqliteBackend::readRows(SqliteStatement &statement)
{
    sqlite3_stmt *stmt = statement.handle;
    db::RowSet result;
    result.rows.reserve(statement.lastRowCount);
    const int count = sqlite3_column_count(stmt);
    const size_t columns = static_cast<size_t>(count);
    result.columns = resultColumns(statement);
    std::vector<SqliteColumnReader> readers;
    readers.reserve(columns);
    for (const db::Column &column : result.columns)
        readers.emplace_back(column.type);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        db::Row &row = result.rows.emplace_back();
        row.reserve(columns);
        for (int c = 0; c < count; ++c)
            readers[static_cast<size_t>(c)].append(stmt, c, row);
    }
    if (rc != SQLITE_DONE)
        raiseEngineError();
    statement.lastRowCount = result.rows.size();
    for (size_t c = 0; c < columns; ++c)
        if (result.columns[c].type == db::FieldType::Unknown)
            settleUntypedColumn(result, c);
    return result;
}

db::ColumnStore SqliteBackend::readColumns(SqliteStatement &statement, db::ColumnStore &&room)
{
    sqlite3_stmt *stmt = statement.handle;
    db::ColumnStore result = std::move(room);
    result.refill(resultColumns(statement));
    if (statement.lastRowCount > 1) { // a single row takes its room as its cells come
        result.reserveRows(static_cast<qsizetype>(statement.lastRowCount));
        result.reserveText(statement.lastTextRoom);
    }
    // By the declared types; an untyped column is typed by the store from its values.
    const SqliteRowReader &reader = statement.rowReader;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        reader.append(result, stmt);
    if (rc != SQLITE_DONE)
        raiseEngineError();
    statement.lastRowCount = static_cast<size_t>(result.rowCount());
    if (statement.lastRowCount > 1)
        result.textRoom(statement.lastTextRoom);
    result.squeeze();
    return result;
}

db::ColumnStore SqliteBackend::selectForClient(const QString &sql, const db::Params &params)
{
    return selectForClientInto(sql, params, db::ColumnStore());
}

db::ColumnStore SqliteBackend::selectForClientInto(const QString &sql, const db::Params &params, db::ColumnStore &&room)
{
    const SqliteStatementCache::Lease lease = prepareClientText(sql);
    SqliteStatement &statement = *lease;
    StatementRun run(statement.handle, Rebound::EveryRun);
    SqliteBoundTexts *bound = nullptr;
    if (!statement.parameterNames.empty()) {
        if (!statement.clientTexts)
            statement.clientTexts = std::make_unique<SqliteClientTexts>();
        bound = statement.clientTexts.get();
        bound->clear();
    }
    for (size_t i = 0; i < statement.parameterNames.size(); ++i) {
        const QString &name = statement.parameterNames[i];
        if (name.isEmpty())
            throw core::ServerError(texts::namedParamsOnly());
        const db::Param *param = params.findParam(name);
        if (!param)
            throw core::ServerError(texts::noParamValue(name));
        bindSqliteValue(statement.handle, static_cast<int>(i) + 1, param->value(), param->type(), bound);
    }
    ClientTimeLimit limit(m_clientLimit, m_clientTimeLimit, m_clientTimedOut);
    return readColumns(statement, std::move(room));
}

void SqliteBackend::setClientTimeLimit(std::chrono::milliseconds limit)
{
    if (limit.count() <= 0)
        throw core::Error(QStringLiteral("A client's time limit must be positive, not %1 ms").arg(limit.count()));
    m_clientTimeLimit = limit;
}

SessionLogin SqliteBackend::checkSessionLogin(const QString &, const QString &)
{
    return SessionLogin::NotChecked;
}

void SqliteBackend::beginWrite(int)
{
    // The write lock comes first: a second desktop saving waits here (busy timeout)
    // instead of reading the same running number.
    execute(QStringLiteral("BEGIN IMMEDIATE"), {}, {});
}

void SqliteBackend::commit()
{
    execute(QStringLiteral("COMMIT"), {}, {});
}

void SqliteBackend::rollback() noexcept
{
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

qint64 SqliteBackend::execute(const QString &sql, const std::vector<QVariant> &values,
                              const std::vector<db::FieldType> &types)
{
    const SqliteStatementCache::Lease lease = prepareOwnText(sql);
    SqliteStatement &statement = *lease;
    SqliteTextRoom<4096> bound; // outlives the run, which clears the bindings
    StatementRun run(statement.handle, Rebound::NotAlways);
    bindPositional(statement.handle, values, types, bound);
    int rc;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        raiseEngineError();
    return sqlite3_changes64(m_db);
}

db::RowSet SqliteBackend::query(const QString &sql, const std::vector<QVariant> &values)
{
    const SqliteStatementCache::Lease lease = prepareOwnText(sql);
    SqliteStatement &statement = *lease;
    SqliteTextRoom<4096> bound; // outlives the run, which clears the bindings
    StatementRun run(statement.handle, Rebound::NotAlways);
    bindPositional(statement.handle, values, {}, bound);
    return readRows(statement);
}

QString SqliteBackend::placeholder(int position) const
{
    return u'?' + QString::number(position);
}

QString SqliteBackend::matches(const db::Column &column, int position) const
{
    // Moments are compared as moments: "2026-01-05 10:00:00" and "2026-01-05T10:00:00.000"
    // are the same stored value.
    if (column.type == db::FieldType::DateTime)
        return QStringLiteral("julianday(%1) IS julianday(%2)").arg(column.name, placeholder(position));
    return column.name + QStringLiteral(" IS ") + placeholder(position);
}

std::unique_ptr<Backend> openSqliteBackend(const QString &path, SqliteOpenMode mode)
{
    return std::make_unique<SqliteBackend>(path, mode);
}

} // namespace server
