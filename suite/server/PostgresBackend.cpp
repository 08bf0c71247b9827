// The PostgreSQL backend, over libpq. Client SELECTs run as prepared statements (one
// statement at most, by the protocol) inside a read-only transaction with a statement
// timeout; saves take a row lock on the company that owns the running numbers.
#include "suite/server/Backend.h"
#include "suite/server/SqliteValue.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"

#include <libpq-fe.h>

#include <QHash>
#include <QStringList>

namespace server {

namespace {

// Milliseconds, so 30 seconds; applies to client queries, not to the statements of a save.
constexpr int kClientStatementTimeoutMs = 30000;
// Prepared statements kept on one connection before prepare drops them all and starts again.
constexpr qsizetype kCachedStatements = 256;

// Oids of the built-in types the server reads (pg_type.h).
enum Oid_ : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082,
    TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700,
};

// Must agree with readCell: a type declared Integer here is read there as an int, and one declared
// Float as a double. For character types the modifier is the declared length plus 4, so
// VARCHAR(30) arrives as 34 and gives size 30; without a declared length it is -1 and the size
// stays 0.
db::FieldType fieldTypeOfOid(Oid type, int modifier, int *size)
{
    *size = 0;
    switch (type) {
    case BpcharOid:
        *size = modifier > 4 ? modifier - 4 : 0;
        return db::FieldType::FixedChar;
    case VarcharOid:
        *size = modifier > 4 ? modifier - 4 : 0;
        return db::FieldType::String;
    case TextOid:
        return db::FieldType::String;
    case Int2Oid:
        return db::FieldType::SmallInt;
    case Int4Oid:
    case BoolOid:
        return db::FieldType::Integer;
    case Int8Oid:
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return db::FieldType::Float;
    case DateOid:
    case TimestampOid:
    case TimestampTzOid:
        return db::FieldType::DateTime;
    case ByteaOid:
        return db::FieldType::Blob;
    default:
        return db::FieldType::String;
    }
}

// Expects the text form, which run asks for with its result format 0. A null becomes an invalid
// QVariant, so it stays distinct from an empty string.
QVariant readCell(const PGresult *result, int row, int column, Oid type)
{
    if (PQgetisnull(result, row, column))
        return {};
    const char *text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (type) {
    case Int2Oid:
    case Int4Oid:
        return static_cast<int>(std::strtol(text, nullptr, 10));
    case BoolOid:
        return text[0] == 't' ? 1 : 0;
    case Int8Oid:
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return std::strtod(text, nullptr);
    case BpcharOid: {
        int n = length;
        // The server pads CHAR values to their full length; the padding is dropped, so "AB   "
        // reads as "AB".
        while (n > 0 && text[n - 1] == ' ')
            --n;
        return QString::fromUtf8(text, n);
    }
    case DateOid:
    case TimestampOid:
    case TimestampTzOid: {
        const QDateTime moment = parseSqliteDateTime(text, length);
        if (moment.isValid())
            return moment;
        // A date text that does not parse is handed on as it came rather than turned into a null.
        return QString::fromUtf8(text, length);
    }
    case ByteaOid: {
        size_t size = 0;
        // libpq allocates these bytes: they are copied into the QByteArray first and then must be
        // released with PQfreemem.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray out(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QString::fromUtf8(text, length);
    }
}

// A value as libpq's text form; blobs travel in binary.
struct WireValue {
    QByteArray bytes;
    bool null = true;
    bool binary = false;
};

// The variant's own type picks the text form; the field type matters just for FixedChar text,
// whose trailing blanks are removed. A null or invalid value leaves the defaults, which run sends
// as SQL NULL.
WireValue toWire(const QVariant &value, db::FieldType type)
{
    WireValue wire;
    if (!value.isValid() || value.isNull())
        return wire;
    wire.null = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        wire.bytes = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::Bool:
        // "1" and "0" are valid input for integer and boolean parameters alike.
        wire.bytes = value.toBool() ? "1" : "0";
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits bring a double back bit for bit.
        wire.bytes = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QDateTime:
        wire.bytes = sqliteDateTimeText(value.toDateTime());
        break;
    case QMetaType::QDate:
        wire.bytes = sqliteDateTimeText(value.toDate().startOfDay());
        break;
    case QMetaType::QByteArray:
        wire.bytes = value.toByteArray();
        // Binary format spares escaping and lets zero bytes through, since the length is then
        // honoured.
        wire.binary = true;
        break;
    default: {
        QString text = db::valueToText(value);
        if (type == db::FieldType::FixedChar)
            text = core::trimRight(text);
        wire.bytes = text.toUtf8();
        break;
    }
    }
    return wire;
}

// ":NAME" markers become "$n"; a name used twice keeps its number. Quoted text, comments
// and "::" casts are left alone.
QString numberParameters(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        qsizetype skipTo = -1;
        if (c == u'\'' || c == u'"') {
            // A doubled quote needs no special case: 'it''s' is copied as two quoted stretches,
            // one right after the other. An unclosed quote copies the rest of the text, leaving
            // the server to report it.
            const qsizetype close = sql.indexOf(c, i + 1);
            skipTo = close < 0 ? n - 1 : close;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype eol = sql.indexOf(u'\n', i);
            skipTo = eol < 0 ? n - 1 : eol;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            skipTo = close < 0 ? n - 1 : close + 1;
        } else if (c == u':' && i + 1 < n && sql.at(i + 1) == u':') {
            // Both colons are taken together; otherwise the second one in "x::text" would start a
            // parameter named "text".
            skipTo = i + 1;
        } else if (c == u':') {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            // A colon with no name after it falls through and is copied like any other character.
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                qsizetype index = -1;
                for (qsizetype k = 0; k < names->size(); ++k)
                    if (names->at(k).compare(name, Qt::CaseInsensitive) == 0)
                        index = k;
                if (index < 0) {
                    names->append(name);
                    index = names->size() - 1;
                }
                out += u'$' + QString::number(index + 1);
                // The loop's own increment then lands on the first character after the name.
                i = j - 1;
                continue;
            }
        }
        if (skipTo >= 0) {
            out += sql.mid(i, skipTo - i + 1);
            i = skipTo;
        } else {
            out += c;
        }
    }
    return out;
}

// Sole owner of a libpq result, cleared on every way out, exceptions included. It is not copyable
// because a second owner would clear the same result twice.
class PgResult {
public:
    explicit PgResult(PGresult *result) : m_result(result) {}
    ~PgResult() { PQclear(m_result); }
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    PGresult *get() const { return m_result; }
    ExecStatusType status() const { return PQresultStatus(m_result); }
    QString error() const { return QString::fromUtf8(PQresultErrorMessage(m_result)).trimmed(); }
    // The server's error as an exception: a unique index refusing the write is told apart.
    [[noreturn]] void raise() const
    {
        // Null when the result carries no SQLSTATE, for instance when the connection broke; it is
        // then raised as a plain ServerError.
        const char *state = PQresultErrorField(m_result, PG_DIAG_SQLSTATE);
        if (state && qstrcmp(state, kUniqueViolation) == 0)
            throw DuplicateKeyError(error());
        throw core::ServerError(error());
    }

private:
    static constexpr const char *kUniqueViolation = "23505";

public:

private:
    PGresult *m_result;
};

// One connection with its statement cache and its transaction flag, shared by all methods. A save
// calls beginWrite, then execute and query, then commit or rollback; client SELECTs open and close
// a transaction of their own between saves.
class PostgresBackend final : public Backend {
public:
    explicit PostgresBackend(const ConnectionParams &params)
    {
        // These byte arrays must live until PQconnectdbParams returns, because the arrays below
        // hold pointers into them.
        const QByteArray host = params.host.toUtf8(), db = params.alias.toUtf8(), user = params.user.toUtf8(),
                         password = params.password.toUtf8(), port = QByteArray::number(params.port);
        // Keyword arrays, not a connection string: no value can change another setting.
        std::vector<const char *> keys{"host", "dbname", "user", "password", "application_name",
                                       "client_encoding", "options", "connect_timeout"};
        // Must stay in the order of keys. A null value leaves libpq's default in force. The ISO
        // date style fixes the form in which dates reach readCell, and "10" is the connection
        // timeout in seconds.
        std::vector<const char *> values{host.isEmpty() ? nullptr : host.constData(),
                                         db.constData(),
                                         user.isEmpty() ? nullptr : user.constData(),
                                         password.isEmpty() ? nullptr : password.constData(),
                                         "quelvo", "UTF8", "-c datestyle=ISO,YMD", "10"};
        if (params.port > 0) {
            keys.push_back("port");
            values.push_back(port.constData());
        }
        // libpq reads both arrays up to the null key, so this comes after the optional port.
        keys.push_back(nullptr);
        values.push_back(nullptr);
        m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
        // A failed attempt still yields a connection object holding the message, so the text is
        // read before PQfinish. It has to be freed here: a destructor does not run when its
        // constructor throws.
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
            PQfinish(m_conn);
            m_conn = nullptr;
            throw core::ServerError(QStringLiteral("Cannot connect to the PostgreSQL database '%1': %2")
                                        .arg(params.alias, why));
        }
        // The server's notices are not errors and have no reader here.
        PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
    }

    ~PostgresBackend() override
    {
        if (m_conn)
            PQfinish(m_conn);
    }

    QString engineName() const override { return QStringLiteral("PostgreSQL"); }

    // Order matters: the text is prepared and the values are gathered before BEGIN, so a bad
    // statement or a missing parameter raises with no transaction open. From BEGIN on, any failure
    // goes through rollback.
    db::RowSet selectForClient(const QString &sql, const db::Params &params) override
    {
        // Inside a save, BEGIN would open nothing new and the COMMIT below would store the
        // half-finished save.
        if (m_inWrite)
            throw core::ServerError(QStringLiteral("a client query cannot run inside a save"));
        const Prepared &statement = prepare(sql);
        std::vector<QVariant> values;
        std::vector<db::FieldType> types;
        for (const QString &name : statement.names) {
            const db::Param *param = params.findParam(name);
            if (!param)
                throw core::ServerError(QStringLiteral("no value given for the parameter '%1'").arg(name));
            values.push_back(param->value());
            types.push_back(param->type());
        }
        // Both commands go in one call. SET LOCAL ends with the transaction, so the limit never
        // reaches a later save.
        simple(QStringLiteral("BEGIN READ ONLY; SET LOCAL statement_timeout = %1").arg(kClientStatementTimeoutMs));
        try {
            PgResult result(run(statement, values, types));
            if (result.status() != PGRES_TUPLES_OK) {
                // PGRES_COMMAND_OK means that the statement ran but returns no rows, so it was no
                // SELECT.
                const QString why = result.status() == PGRES_COMMAND_OK
                                        ? QStringLiteral("only one read-only SELECT statement is accepted")
                                        : result.error();
                throw core::ServerError(why);
            }
            db::RowSet rows = toRowSet(result.get());
            simple(QStringLiteral("COMMIT"));
            return rows;
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Two saves for one company queue here until the first commits or rolls back, while those of
    // other companies go on. The flag is set once BEGIN has succeeded, and a failure to get the
    // lock rolls back before it is raised.
    void beginWrite(int companyCode) override
    {
        simple(QStringLiteral("BEGIN READ WRITE"));
        m_inWrite = true;
        try {
            // The company row owns the running numbers; a company without one falls back
            // to an advisory lock on its code.
            const db::RowSet locked = query(
                QStringLiteral("SELECT 1 FROM GN_EMPRE WHERE COD_EMPR = $1 FOR UPDATE"), {QVariant(companyCode)});
            // FOR UPDATE locks nothing when no row matches. This lock is also released by the end
            // of the transaction, so neither path needs an unlock.
            if (locked.rows.empty())
                query(QStringLiteral("SELECT pg_advisory_xact_lock(7412, $1)"), {QVariant(companyCode)});
        } catch (...) {
            rollback();
            throw;
        }
    }

    void commit() override
    {
        // Cleared before COMMIT is sent, so the flag is down even when that raises.
        m_inWrite = false;
        simple(QStringLiteral("COMMIT"));
    }

    // Runs while another exception is on its way, so the outcome is ignored and nothing is thrown;
    // PQclear accepts a null result.
    void rollback() noexcept override
    {
        m_inWrite = false;
        PQclear(PQexec(m_conn, "ROLLBACK"));
    }

    // Returns the number of rows affected. PQcmdTuples gives an empty text for a command that has
    // no count, which reads as 0. A unique key violation is raised as DuplicateKeyError, which
    // query does not do.
    qint64 execute(const QString &sql, const std::vector<QVariant> &values,
                   const std::vector<db::FieldType> &types) override
    {
        PgResult result(run(prepare(sql), values, types));
        if (result.status() != PGRES_COMMAND_OK && result.status() != PGRES_TUPLES_OK)
            result.raise();
        return QByteArray(PQcmdTuples(result.get())).toLongLong();
    }

    // Values go without field types, so text keeps its trailing blanks. A statement that returns
    // no rows at all, unlike a SELECT that finds none, raises.
    db::RowSet query(const QString &sql, const std::vector<QVariant> &values) override
    {
        PgResult result(run(prepare(sql), values, {}));
        if (result.status() != PGRES_TUPLES_OK)
            throw core::ServerError(result.error());
        return toRowSet(result.get());
    }

    // Positions count from 1. numberParameters leaves "$n" as it is, so the server's own texts
    // pass through prepare unchanged.
    QString placeholder(int position) const override { return u'$' + QString::number(position); }

    QString matches(const db::Column &column, int position) const override
    {
        // Unlike "=", this is true when both sides are null, so a null original value matches a
        // null cell.
        return column.name + QStringLiteral(" IS NOT DISTINCT FROM ") + placeholder(position);
    }

private:
    struct Prepared {
        QByteArray name;
        QStringList names; // parameter names of a client text, in $n order
    };

    // Keyed by the text as given, before numbering. The reference points into the cache and holds
    // until the next call that inserts or clears, so callers use it at once.
    const Prepared &prepare(const QString &sql)
    {
        auto found = m_cache.constFind(sql);
        if (found != m_cache.constEnd())
            return found.value();
        if (m_cache.size() >= kCachedStatements) {
            // Lookups with conditions typed by users make new texts without end: start over
            // rather than let the server keep them all.
            PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
            // Goes together with DEALLOCATE ALL: an entry left here would name a statement the
            // server no longer has. m_prepares is not reset, so names are not reused.
            m_cache.clear();
        }
        Prepared statement;
        const QString numbered = numberParameters(sql, &statement.names);
        statement.name = "quelvo_" + QByteArray::number(++m_prepares);
        // With no parameter types given, the server infers them from the text. A text it refuses
        // raises here and is not cached.
        PgResult result(PQprepare(m_conn, statement.name.constData(), numbered.toUtf8().constData(), 0, nullptr));
        if (result.status() != PGRES_COMMAND_OK)
            throw core::ServerError(result.error());
        return m_cache.insert(sql, statement).value();
    }

    // Values are matched to "$1", "$2" and so on by position; a missing type counts as Unknown.
    // The caller owns the result and must check its status, since a server error arrives as a
    // result too.
    PGresult *run(const Prepared &statement, const std::vector<QVariant> &values,
                  const std::vector<db::FieldType> &types)
    {
        std::vector<WireValue> wire;
        wire.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            wire.push_back(toWire(values[i], i < types.size() ? types[i] : db::FieldType::Unknown));
        std::vector<const char *> pointers;
        std::vector<int> lengths, formats;
        // A separate pass once wire is complete: the pointers lead into its byte arrays, which
        // must not move or change until the call returns. libpq uses the lengths just for binary
        // values.
        for (const WireValue &w : wire) {
            pointers.push_back(w.null ? nullptr : w.bytes.constData());
            lengths.push_back(static_cast<int>(w.bytes.size()));
            formats.push_back(w.binary ? 1 : 0);
        }
        PGresult *result = PQexecPrepared(m_conn, statement.name.constData(), static_cast<int>(wire.size()),
                                          pointers.data(), lengths.data(), formats.data(), 0);
        // Null means that libpq could not produce a result at all, so the message comes from the
        // connection.
        if (!result)
            throw core::ServerError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        return result;
    }

    // For commands without parameters or rows. PQexec accepts several separated by semicolons,
    // stops at the first error and returns the last result.
    void simple(const QString &sql)
    {
        PgResult result(PQexec(m_conn, sql.toUtf8().constData()));
        if (result.status() != PGRES_COMMAND_OK)
            throw core::ServerError(result.error());
    }

    // Columns are described even when there are no rows, so an empty answer keeps its shape. Each
    // column's Oid is kept aside for readCell, as the field type alone no longer tells numeric
    // from int8.
    static db::RowSet toRowSet(const PGresult *result)
    {
        db::RowSet rows;
        const int columns = PQnfields(result);
        std::vector<Oid> types(static_cast<size_t>(columns));
        rows.columns.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            db::Column column;
            column.name = QString::fromUtf8(PQfname(result, c));
            types[static_cast<size_t>(c)] = PQftype(result, c);
            column.type = fieldTypeOfOid(PQftype(result, c), PQfmod(result, c), &column.size);
            rows.columns.push_back(std::move(column));
        }
        const int count = PQntuples(result);
        rows.rows.reserve(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            db::Row row;
            row.reserve(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c)
                row.push_back(readCell(result, r, c, types[static_cast<size_t>(c)]));
            rows.rows.push_back(std::move(row));
        }
        return rows;
    }

    PGconn *m_conn = nullptr;
    // Mirrors the statements prepared on this connection, by their original text.
    QHash<QString, Prepared> m_cache;
    int m_prepares = 0;
    bool m_inWrite = false;
};

} // namespace

// Connects at once, so an unreachable database raises core::ServerError here and no backend is
// returned.
std::unique_ptr<Backend> openPostgresBackend(const ConnectionParams &params)
{
    return std::make_unique<PostgresBackend>(params);
}

} // namespace server
