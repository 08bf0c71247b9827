#include "suite/server/postgres/PostgresBackend.h"
#include "suite/server/Texts.h"
#include "suite/server/Password.h"
#include "suite/server/postgres/PostgresText.h"
#include "suite/server/postgres/PostgresValue.h"
#include "platform/core/Error.h"

#include <libpq-fe.h>

#include <string_view>
#include <utility>

namespace server {

namespace {

// The statements a run is wrapped in, prepared once per connection. A client's statement runs
// read-only, with the reading role's rights and its own time limit, and is rolled back, which
// also undoes any setting it made; the server's own statements outside a save see its schema
// quelvo_server first (the login view).
struct Wrapper {
    const char *name;
    const char *sql;
};
constexpr Wrapper kClientBegin{"quelvo_client_begin", "BEGIN READ ONLY"};
constexpr Wrapper kClientRole{"quelvo_client_role", "SET LOCAL ROLE quelvo_reader"};
static_assert(std::string_view(kClientRole.sql).ends_with(kPostgresReadingRole));
// Prepared again with another value by setClientTimeLimit.
constexpr Wrapper kClientTimeout{"quelvo_client_timeout", "SET LOCAL statement_timeout = 30000"};
static_assert(kClientTimeLimit == std::chrono::milliseconds(30000), "kClientTimeout states the default");
constexpr Wrapper kClientEnd{"quelvo_client_end", "ROLLBACK"};
// Session-level advisory locks outlive the ROLLBACK: none that a client took stays held.
constexpr Wrapper kClientUnlock{"quelvo_client_unlock", "SELECT pg_advisory_unlock_all()"};
constexpr Wrapper kOwnBegin{"quelvo_own_begin", "BEGIN"};
constexpr Wrapper kOwnSettings{"quelvo_own_settings", "SET LOCAL search_path = quelvo_server, public"};
constexpr Wrapper kOwnEnd{"quelvo_own_end", "COMMIT"};
constexpr Wrapper kWrappers[] = {kClientBegin, kClientRole, kClientTimeout, kClientEnd,
                                 kClientUnlock, kOwnBegin, kOwnSettings, kOwnEnd};
// Every statement, the server's own too, ends within this: a save waiting for another's
// lock longer than this fails and rolls back, as SQLite's busy timeout makes it do.
constexpr const char *kSessionOptions =
    "-c datestyle=ISO,YMD -c extra_float_digits=3 -c search_path=public -c statement_timeout=30000";
constexpr size_t kClientCacheSize = 128;
constexpr size_t kOwnCacheSize = 128;
constexpr const char *kUniqueViolation = "23505";
constexpr const char *kQueryCanceled = "57014";
// Refusals of the read-only guard that the server itself makes: a write in the read-only
// transaction, and a column or table the role may not read (the password hashes).
constexpr const char *kReadOnlyTransaction = "25006";
constexpr const char *kInsufficientPrivilege = "42501";


[[noreturn]] void refuse(const QString &reason)
{
    throw core::ServerError(texts::oneReadOnlySelect(reason));
}

// The server's own words for an error, without the "ERROR:" prefix and the position lines.
QString messageOf(const PGresult *result)
{
    if (const char *primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
        return QString::fromUtf8(primary);
    return QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
}

bool hasState(const PGresult *result, const char *state)
{
    const char *found = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return found && qstrcmp(found, state) == 0;
}

// Frees a result however the scope is left.
class Result {
public:
    explicit Result(PGresult *result = nullptr) : m_result(result) {}
    ~Result() { PQclear(m_result); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    void reset(PGresult *result)
    {
        PQclear(m_result);
        m_result = result;
    }
    PGresult *get() const { return m_result; }
    // Hands the result over to the caller, who frees it.
    PGresult *release() { return std::exchange(m_result, nullptr); }
    ExecStatusType status() const { return PQresultStatus(m_result); }

private:
    PGresult *m_result;
};

[[noreturn]] void raiseResult(const PGresult *result)
{
    // The server's words are in its own language: the time limit, which a user may meet, is
    // told as SQLite's is.
    if (hasState(result, kQueryCanceled))
        throw core::ServerError(texts::statementTimeout());
    if (hasState(result, kUniqueViolation))
        throw DuplicateKeyError(messageOf(result));
    throw core::ServerError(messageOf(result));
}

bool isSelectWord(const QString &word)
{
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH") || word == QLatin1String("VALUES")
           || word == QLatin1String("TABLE");
}

} // namespace

// ---- Backend ------------------------------------------------------------------------------

namespace {

// What the user is told when the server cannot be reached: what became of the action, the
// database, and libpq's reason.
const QString kCannotConnect = texts::cannotConnect();
const QString kNoConnection = texts::noConnection();
const QString kNotSaved = texts::notSaved();
// The COMMIT was sent, its answer never came: the server may have stored the changes or not.
const QString kCommitUnknown = texts::commitUnknown();
constexpr const char *kBeginSave = "BEGIN; SET LOCAL search_path = quelvo_server, public";
// The save's lock, which refuses (in Spanish, naming user and company) a company the session's
// user may not use.
const QString kLockNumbering = QStringLiteral("SELECT quelvo_server.lock_numbering($1)");
// A change the database's row security refused: a row of a company the user may not use, or
// one moved to such a company (or a right the setup did not give; the server's words say which).
const QString kRowOfOtherCompany = texts::rowOfOtherCompany();

} // namespace

PostgresBackend::PostgresBackend(const ConnectionParams &params)
    : m_database(params.alias), m_user(params.user.trimmed()), m_clientStatements(kClientCacheSize, [this](Prepared &prepared) { deallocate(prepared.name); }),
      m_ownStatements(kOwnCacheSize, [this](Prepared &prepared) { deallocate(prepared.name); })
{
    // Keyword arrays, not a connection string: no value can add another setting. What is not
    // given (port, host) comes from libpq's environment (PGPORT, PGHOST) as usual.
    // Moments in ISO form, floats exact, the tables as clients see them, the timeout.
    const auto add = [this](const char *key, const QByteArray &value) {
        if (!value.isEmpty()) {
            m_keys.emplace_back(key);
            m_values.push_back(value);
        }
    };
    add("dbname", params.alias.trimmed().toUtf8());
    add("application_name", "quelvo");
    add("client_encoding", "UTF8");
    add("options", kSessionOptions);
    add("connect_timeout", "10");
    add("host", params.host.trimmed().toUtf8());
    add("user", params.user.trimmed().toUtf8());
    add("password", params.password.toUtf8());
    if (params.port > 0)
        add("port", QByteArray::number(params.port));
    connect(kCannotConnect);
}

PostgresBackend::~PostgresBackend()
{
    disconnect();
}

QString PostgresBackend::engineName() const
{
    return QStringLiteral("PostgreSQL");
}

void PostgresBackend::connect(const QString &failure)
{
    std::vector<const char *> keys, values;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        keys.push_back(m_keys[i].constData());
        values.push_back(m_values[i].constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!m_conn)
        throw ConnectionError(failure.arg(m_database, texts::outOfMemory()));
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = connectionReason();
        disconnect();
        throw ConnectionError(failure.arg(m_database, why));
    }
    // Notices (such as "there is no transaction in progress") are not errors and have no reader.
    PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
    for (const Wrapper &wrapper : kWrappers) {
        const QByteArray sql = qstrcmp(wrapper.name, kClientTimeout.name) == 0 ? clientTimeoutSql() : QByteArray(wrapper.sql);
        Result result(PQprepare(m_conn, wrapper.name, sql.constData(), 0, nullptr));
        if (!sessionUsable()) {
            const QString why = connectionReason();
            disconnect();
            throw ConnectionError(failure.arg(m_database, why));
        }
        if (result.status() != PGRES_COMMAND_OK) {
            const QString why = messageOf(result.get());
            disconnect();
            throw core::ServerError(texts::cannotPrepareStatements(m_database, why));
        }
    }
}

void PostgresBackend::disconnect() noexcept
{
    PQfinish(m_conn);
    m_conn = nullptr;
    // Prepared statements die with their session.
    m_clientStatements.forget();
    m_ownStatements.forget();
}

bool PostgresBackend::sessionUsable() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

QString PostgresBackend::connectionReason() const
{
    return m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).simplified() : texts::sessionEnded();
}

void PostgresBackend::ensureSession(Activity activity)
{
    if (sessionUsable())
        return;
    disconnect();
    connect(activity == Activity::Saving ? kNotSaved : kNoConnection);
}

template <typename Call>
auto PostgresBackend::againIfLost(Activity activity, Call &&call) -> decltype(call())
{
    ensureSession(activity);
    try {
        return call();
    } catch (const ConnectionError &) {
        // Nothing of it is left on the server: the session died before the statement reached
        // it, or under a statement that only reads. A new session, once.
        ensureSession(activity);
        return call();
    }
}

void PostgresBackend::raiseLost(Activity activity, const QString &reason)
{
    if (activity != Activity::Reading)
        m_lostReason = reason;
    disconnect();
    const QString &text =
        activity == Activity::Committing ? kCommitUnknown : activity == Activity::Saving ? kNotSaved : kNoConnection;
    throw ConnectionError(text.arg(m_database, reason));
}

PGresult *PostgresBackend::checked(PGresult *result, Activity activity)
{
    if (!sessionUsable()) {
        PQclear(result);
        raiseLost(activity, connectionReason());
    }
    if (!result)
        throw core::ServerError(connectionReason());
    return result;
}

void PostgresBackend::simple(const char *sql, Activity activity)
{
    Result result(checked(PQexec(m_conn, sql), activity));
    if (result.status() != PGRES_COMMAND_OK)
        raiseResult(result.get());
}

PostgresBackend::Prepared PostgresBackend::prepareRaw(const QString &numbered)
{
    Prepared prepared;
    prepared.name = "quelvo_" + QByteArray::number(++m_prepareCount);
    Result result(checked(PQprepare(m_conn, prepared.name.constData(), numbered.toUtf8().constData(), 0, nullptr),
                          activity()));
    if (result.status() != PGRES_COMMAND_OK)
        raiseResult(result.get());
    // The columns' types are known once the text is prepared, and do not change under it.
    result.reset(checked(PQdescribePrepared(m_conn, prepared.name.constData()), activity()));
    if (result.status() != PGRES_COMMAND_OK)
        raiseResult(result.get());
    prepared.resultFormat = postgresResultFormat(result.get());
    return prepared;
}

void PostgresBackend::deallocate(const QByteArray &name) noexcept
{
    // Outside a failed transaction this cannot fail; inside one the statement simply stays
    // on the server until the connection ends. A session lost here is found by the next call.
    PQclear(PQexec(m_conn, ("DEALLOCATE " + name).constData()));
}

PostgresBackend::Cache::Lease PostgresBackend::prepareClientText(const QString &sql)
{
    return m_clientStatements.obtain(sql, [&] {
        const PostgresText text = readPostgresText(sql);
        if (text.firstWord.isEmpty())
            refuse(texts::noStatement());
        if (text.moreAfterFirst)
            refuse(texts::moreAfterFirstStatement());
        if (!isSelectWord(text.firstWord))
            refuse(texts::notAccepted(text.firstWord));
        Prepared prepared = prepareRaw(text.numbered);
        prepared.parameterNames = text.names;
        return prepared;
    });
}

PostgresBackend::Cache::Lease PostgresBackend::prepareOwnText(const QString &sql)
{
    return m_ownStatements.obtain(sql, [&] { return prepareRaw(sql); });
}

namespace {

// The values of one run in libpq's arrays; the bytes stay owned here.
class WireValues {
public:
    WireValues(const std::vector<QVariant> &values, const std::vector<db::FieldType> &types)
    {
        m_values.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            m_values.push_back(postgresWireValue(values[i], i < types.size() ? types[i] : db::FieldType::Unknown));
        for (const PostgresWireValue &value : m_values) {
            m_pointers.push_back(value.null ? nullptr : value.bytes.constData());
            m_lengths.push_back(static_cast<int>(value.bytes.size()));
            m_formats.push_back(value.binary ? 1 : 0);
        }
    }
    int count() const { return static_cast<int>(m_values.size()); }
    const char *const *pointers() const { return m_pointers.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }

private:
    std::vector<PostgresWireValue> m_values;
    std::vector<const char *> m_pointers;
    std::vector<int> m_lengths, m_formats;
};

} // namespace

PGresult *PostgresBackend::run(const Prepared &statement, const std::vector<QVariant> &values,
                               const std::vector<db::FieldType> &types)
{
    const WireValues wire(values, types);
    return checked(PQexecPrepared(m_conn, statement.name.constData(), wire.count(), wire.pointers(), wire.lengths(),
                                  wire.formats(), statement.resultFormat),
                   Activity::Saving);
}

db::ColumnStore PostgresBackend::selectForClient(const QString &sql, const db::Params &params)
{
    if (m_inWrite)
        throw core::ServerError(texts::clientQueryInsideSave());
    return againIfLost(Activity::Reading, [&] { return selectOnce(sql, params); });
}

db::ColumnStore PostgresBackend::selectOnce(const QString &sql, const db::Params &params)
{
    const Cache::Lease lease = prepareClientText(sql);
    const Prepared &statement = *lease;
    std::vector<QVariant> values;
    std::vector<db::FieldType> types;
    values.reserve(static_cast<size_t>(statement.parameterNames.size()));
    for (const QString &name : statement.parameterNames) {
        const db::Param *param = params.findParam(name);
        if (!param)
            throw core::ServerError(texts::noParamValue(name));
        values.push_back(param->value());
        types.push_back(param->type());
    }
    return runClientStatement(statement, values, types);
}

PGresult *PostgresBackend::runWrapped(const char *const *before, int beforeCount, const Prepared &statement,
                                      const std::vector<QVariant> &values, const std::vector<db::FieldType> &types,
                                      const char *const *after, int afterCount)
{
    // Never inside a save: these run in transactions of their own.
    if (!sessionUsable())
        raiseLost(Activity::Reading, connectionReason());
    // The statement and its wrapping go in one round trip.
    const WireValues wire(values, types);
    const auto sendWrapper = [this](const char *wrapper) {
        return PQsendQueryPrepared(m_conn, wrapper, 0, nullptr, nullptr, nullptr, 0) == 1;
    };
    if (PQenterPipelineMode(m_conn) != 1)
        raiseLost(Activity::Reading, connectionReason());
    bool sent = true;
    for (int i = 0; i < beforeCount; ++i)
        sent = sent && sendWrapper(before[i]);
    sent = sent && PQsendQueryPrepared(m_conn, statement.name.constData(), wire.count(), wire.pointers(),
                                       wire.lengths(), wire.formats(), statement.resultFormat) == 1;
    for (int i = 0; i < afterCount; ++i)
        sent = sent && sendWrapper(after[i]);
    sent = sent && PQpipelineSync(m_conn) == 1;

    constexpr int kMostCommands = 6;
    const int commands = beforeCount + 1 + afterCount;
    Q_ASSERT(commands <= kMostCommands);
    Result results[kMostCommands];
    bool complete = sent;
    if (sent) {
        for (int i = 0; i < commands; ++i) {
            results[i].reset(PQgetResult(m_conn));
            PQclear(PQgetResult(m_conn)); // the null that ends each command's results
        }
        Result sync(PQgetResult(m_conn));
        complete = results[commands - 1].get() && sync.get() && sync.status() == PGRES_PIPELINE_SYNC;
    }
    // Results missing or out of step with the commands: the session is gone, or could not be
    // trusted with another statement. Closed, never left half-way in pipeline mode.
    if (!complete || PQexitPipelineMode(m_conn) != 1)
        raiseLost(Activity::Reading, connectionReason());

    Result &result = results[beforeCount];
    for (int i = 0; i < commands; ++i) {
        if (results[i].status() != PGRES_FATAL_ERROR)
            continue;
        // The failed command left the transaction aborted; what followed it was skipped.
        rollback();
        if (i != beforeCount)
            raiseResult(results[i].get());
        break;
    }
    return result.release();
}

db::ColumnStore PostgresBackend::runClientStatement(const Prepared &statement, const std::vector<QVariant> &values,
                                               const std::vector<db::FieldType> &types)
{
    const char *const before[] = {kClientBegin.name, kClientRole.name, kClientTimeout.name};
    const char *const after[] = {kClientEnd.name, kClientUnlock.name};
    Result rows(runWrapped(before, 3, statement, values, types, after, 2));
    if (rows.status() == PGRES_FATAL_ERROR) {
        releaseSessionLocks();
        if (hasState(rows.get(), kReadOnlyTransaction) || hasState(rows.get(), kInsufficientPrivilege))
            refuse(messageOf(rows.get()));
        raiseResult(rows.get());
    }
    if (rows.status() != PGRES_TUPLES_OK || qstrncmp(PQcmdStatus(rows.get()), "SELECT", 6) != 0)
        refuse(texts::notASelect());
    return postgresColumnStore(rows.get());
}

PGresult *PostgresBackend::runOwn(const Prepared &statement, const std::vector<QVariant> &values,
                                  const std::vector<db::FieldType> &types)
{
    if (m_inWrite)
        return run(statement, values, types);
    const char *const before[] = {kOwnBegin.name, kOwnSettings.name};
    const char *const after[] = {kOwnEnd.name};
    return runWrapped(before, 2, statement, values, types, after, 1);
}

void PostgresBackend::releaseSessionLocks() noexcept
{
    // Run after the failed transaction was rolled back. Should this fail too, the connection
    // is gone, and its locks with it.
    PQclear(PQexecPrepared(m_conn, kClientUnlock.name, 0, nullptr, nullptr, nullptr, 0));
}

void PostgresBackend::setClientTimeLimit(std::chrono::milliseconds limit)
{
    if (limit.count() <= 0)
        throw core::Error(QStringLiteral("A client's time limit must be positive, not %1 ms").arg(limit.count()));
    m_clientTimeLimit = limit;
    if (!sessionUsable())
        return; // the next session prepares the wrapper with it
    // The wrapper is prepared again with the value (a number of ours, not outside text).
    simple((QByteArray("DEALLOCATE ") + kClientTimeout.name).constData(), Activity::Reading);
    Result result(checked(PQprepare(m_conn, kClientTimeout.name, clientTimeoutSql().constData(), 0, nullptr),
                          Activity::Reading));
    if (result.status() != PGRES_COMMAND_OK)
        raiseResult(result.get());
}

SessionLogin PostgresBackend::checkSessionLogin(const QString &user, const QString &password)
{
    ensureSession(Activity::Reading);
    // Without a password of the login values libpq may have taken one from PGPASSWORD or
    // ~/.pgpass, which says nothing about the password given here.
    const QByteArray sessionPassword = connectionValue("password");
    if (!PQconnectionUsedPassword(m_conn) || sessionPassword.isEmpty())
        return SessionLogin::NotChecked;
    const bool same = user.trimmed() == m_user && sameBytes(password.toUtf8(), sessionPassword);
    return same ? SessionLogin::Matches : SessionLogin::Differs;
}

QByteArray PostgresBackend::connectionValue(const char *key) const
{
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key)
            return m_values[i];
    return {};
}

QByteArray PostgresBackend::clientTimeoutSql() const
{
    return "SET LOCAL statement_timeout = " + QByteArray::number(qint64(m_clientTimeLimit.count()));
}

void PostgresBackend::beginWrite(int companyCode)
{
    // Nothing of the save is on the server yet: a session found gone is replaced at once.
    againIfLost(Activity::Saving, [this] { simple(kBeginSave, Activity::Saving); });
    m_inWrite = true;
    if (companyCode == 0)
        return; // nothing numbered: the rows' own locks are enough
    try {
        // The company's row owns its running numbers: a second save of the company waits here
        // until the first commits, then reads what it stored. The function locks on the
        // owner's rights, since the screen's role may not update the companies, and refuses a
        // company that is not the user's.
        checkSaveSession();
        Result result(run(*prepareOwnText(kLockNumbering), {QVariant(companyCode)}, {db::FieldType::SmallInt}));
        if (result.status() != PGRES_TUPLES_OK)
            raiseResult(result.get());
    } catch (...) {
        rollback();
        throw;
    }
}

void PostgresBackend::checkSaveSession()
{
    // A save whose session has ended: nothing more of it runs, on a new session least of all.
    if (!m_conn)
        raiseLost(Activity::Saving, m_lostReason);
}

void PostgresBackend::commit()
{
    checkSaveSession();
    m_inWrite = false;
    Result result(checked(PQexec(m_conn, "COMMIT"), Activity::Committing));
    if (result.status() != PGRES_COMMAND_OK)
        raiseResult(result.get());
    // COMMIT of a transaction that failed answers ROLLBACK.
    if (qstrcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
        throw core::ServerError(texts::transactionRolledBack());
}

void PostgresBackend::rollback() noexcept
{
    m_inWrite = false;
    if (!sessionUsable() || PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    PQclear(PQexec(m_conn, "ROLLBACK"));
    if (!sessionUsable())
        disconnect(); // found gone: the next action opens a new session
}

qint64 PostgresBackend::execute(const QString &sql, const std::vector<QVariant> &values,
                                const std::vector<db::FieldType> &types)
{
    if (m_inWrite)
        checkSaveSession();
    else
        ensureSession(Activity::Reading);
    Result result(runOwn(*prepareOwnText(sql), values, types));
    if (result.status() != PGRES_COMMAND_OK && result.status() != PGRES_TUPLES_OK) {
        if (m_inWrite && hasState(result.get(), kInsufficientPrivilege))
            throw core::ServerError(kRowOfOtherCompany.arg(m_user, messageOf(result.get())));
        raiseResult(result.get());
    }
    return QByteArray(PQcmdTuples(result.get())).toLongLong();
}

db::RowSet PostgresBackend::query(const QString &sql, const std::vector<QVariant> &values)
{
    if (m_inWrite) {
        checkSaveSession();
        return queryOnce(sql, values);
    }
    return againIfLost(Activity::Reading, [&] { return queryOnce(sql, values); });
}

db::RowSet PostgresBackend::queryOnce(const QString &sql, const std::vector<QVariant> &values)
{
    Result result(runOwn(*prepareOwnText(sql), values, {}));
    if (result.status() != PGRES_TUPLES_OK)
        raiseResult(result.get());
    return postgresRowSet(result.get());
}

QString PostgresBackend::placeholder(int position) const
{
    return u'$' + QString::number(position);
}

QString PostgresBackend::matches(const db::Column &column, int position) const
{
    // Not "IS NOT DISTINCT FROM", which no index serves: with the values in hand the planner
    // folds this to "column = value" (or "column IS NULL") and finds the row by its index.
    const QString value = placeholder(position);
    return QStringLiteral("(%1 = %2 OR (%1 IS NULL AND %2 IS NULL))").arg(column.name, value);
}

std::unique_ptr<Backend> openPostgresBackend(const ConnectionParams &params)
{
    return std::make_unique<PostgresBackend>(params);
}

} // namespace server
