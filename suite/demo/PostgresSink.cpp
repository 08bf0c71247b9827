/*
 * Writes the demo database to a PostgreSQL server through libpq, over one connection that the
 * object opens in its constructor and closes in its destructor. Single statements go through
 * execute and scalar, while bulk rows are streamed with COPY. Failures reported by the server
 * become core::Error through fail, which adds the target and the server's message. Transactions
 * nest by a depth counter, so just the outermost begin and commit reach the server. The screen and
 * reading roles must exist before ensureLoginRole grants membership to a user.
 */
#include "suite/demo/PostgresSink.h"
#include "suite/demo/PostgresAccess.h"
#include "suite/server/postgres/PostgresValue.h"
#include "platform/core/Error.h"

#include <libpq-fe.h>

namespace demo {

namespace {

// One value in COPY's text form: "\N" for null, backslash escapes for the characters that
// end a field or a row.
void appendCopyValue(QByteArray &out, const QVariant &value, db::FieldType type)
{
    // A text value that reads "\N" is not mistaken for null, because its backslash is doubled
    // below.
    const server::PostgresWireValue wire = server::postgresWireValue(value, type);
    if (wire.null) {
        out += "\\N";
        return;
    }
    if (wire.binary) {
        // COPY removes one level of backslashes, so the stream needs two for the column to receive
        // the hex form "\x". The bytes 01 FF are sent as \\x01ff.
        out += "\\\\x";
        out += wire.bytes.toHex();
        return;
    }
    // Working byte by byte is enough for UTF-8, whose multi-byte characters contain no bytes in
    // the ASCII range.
    for (const char c : wire.bytes) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c; break;
        }
    }
}

// Owns one PGresult and clears it on scope exit, also when fail throws. Copying is disabled
// because two owners would clear it twice. A null result is allowed: libpq reports it as a fatal
// error status, so the callers' status checks catch it.
class Result {
public:
    explicit Result(PGresult *result) : m_result(result) {}
    ~Result() { PQclear(m_result); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    PGresult *get() const { return m_result; }
    ExecStatusType status() const { return PQresultStatus(m_result); }

private:
    PGresult *m_result;
};

} // namespace

// Accepts the URI forms and the keyword form, such as "host=localhost dbname=demo", where an
// equals sign is the mark.
bool isPostgresConnection(const QString &argument)
{
    return argument.startsWith(QLatin1String("postgres://")) || argument.startsWith(QLatin1String("postgresql://"))
           || argument.contains(u'=');
}

PostgresSink::PostgresSink(const QString &connection)
{
    const QByteArray text = connection.toUtf8();
    char *parseError = nullptr;
    PQconninfoOption *options = PQconninfoParse(text.constData(), &parseError);
    if (!options) {
        // On failure libpq may leave the message null when memory ran out, hence the second text.
        const QString why = parseError ? QString::fromUtf8(parseError).trimmed() : QStringLiteral("out of memory");
        PQfreemem(parseError);
        throw core::Error(QStringLiteral("The PostgreSQL connection string cannot be read: %1").arg(why));
    }
    bool hasPassword = false;
    // The list ends at an entry with a null keyword. It holds values from the string itself, so a
    // password from the environment is not seen here, and an empty one does not count.
    for (const PQconninfoOption *option = options; option->keyword; ++option)
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val)
            hasPassword = true;
    PQconninfoFree(options);
    if (hasPassword)
        throw core::Error(QStringLiteral("The PostgreSQL connection string holds a password: give it in PGPASSWORD "
                                         "or ~/.pgpass instead, so that it does not show on a command line"));

    // The connection string first; the settings after it take precedence over it.
    const char *keys[] = {"dbname", "client_encoding", "application_name", nullptr};
    const char *values[] = {text.constData(), "UTF8", "quelvo-demo", nullptr};
    // The final 1 makes libpq expand the "dbname" value as a whole connection string.
    m_conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish. The connection
        // is closed here because a destructor does not run for an object whose constructor throws.
        const QString why = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QStringLiteral("out of memory");
        PQfinish(m_conn);
        m_conn = nullptr;
        throw core::Error(QStringLiteral("Cannot connect to PostgreSQL: %1").arg(why));
    }
    // Drops server notices, which libpq would otherwise print on stderr, for example when DROP ...
    // IF EXISTS finds nothing.
    PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
    execute(QStringLiteral("SET datestyle = ISO, YMD"));
}

PostgresSink::~PostgresSink()
{
    PQfinish(m_conn);
}

QString PostgresSink::target() const
{
    return QStringLiteral("database %1 on %2 port %3 as %4")
        .arg(QString::fromUtf8(PQdb(m_conn)), QString::fromUtf8(PQhost(m_conn)), QString::fromUtf8(PQport(m_conn)),
             QString::fromUtf8(PQuser(m_conn)));
}

// Always throws, so callers do not return after it. It reads the connection's latest error, so it
// must be called before another command replaces that message.
void PostgresSink::fail(const QString &what) const
{
    throw core::Error(QStringLiteral("%1 (%2): %3")
                          .arg(what, target(), QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
}

void PostgresSink::execute(const QString &sql)
{
    Result result(PQexec(m_conn, sql.toUtf8().constData()));
    // Results with rows are accepted too and discarded. The error quotes just the first line of
    // the statement.
    if (result.status() != PGRES_COMMAND_OK && result.status() != PGRES_TUPLES_OK)
        fail(QStringLiteral("Statement refused: %1").arg(sql.section(u'\n', 0, 0)));
}

QString PostgresSink::scalar(const QString &sql)
{
    Result result(PQexec(m_conn, sql.toUtf8().constData()));
    if (result.status() != PGRES_TUPLES_OK)
        fail(QStringLiteral("Statement refused: %1").arg(sql));
    // Gives a null string when there is no row, and an empty one when the value is an SQL null.
    return PQntuples(result.get()) > 0 ? QString::fromUtf8(PQgetvalue(result.get(), 0, 0)) : QString();
}

// Adds the double quotes itself and doubles those inside, so a"b becomes "a""b". Quoting also
// keeps the letter case, which PostgreSQL folds to lower case in unquoted names.
QString PostgresSink::identifier(const QString &name) const
{
    const QByteArray utf8 = name.toUtf8();
    char *quoted = PQescapeIdentifier(m_conn, utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!quoted)
        fail(QStringLiteral("Cannot quote the name %1").arg(name));
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

// Returns the value with its surrounding quotes, so callers must not add their own: it's becomes
// 'it''s'.
QString PostgresSink::literal(const QByteArray &value) const
{
    char *quoted = PQescapeLiteral(m_conn, value.constData(), static_cast<size_t>(value.size()));
    if (!quoted)
        fail(QStringLiteral("Cannot quote a value"));
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

void PostgresSink::insertRows(const QString &table, const QStringList &columns, const std::vector<db::Row> &rows)
{
    const TableDef &def = demo::table(table);
    const std::vector<db::FieldType> types = columnTypes(def, columns);
    if (rows.empty())
        return;

    const QString copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(def.name, columns.join(QStringLiteral(", ")));
    {
        Result started(PQexec(m_conn, copy.toUtf8().constData()));
        if (started.status() != PGRES_COPY_IN)
            fail(QStringLiteral("Cannot copy rows into %1").arg(def.name));
    }
    constexpr qsizetype kChunk = 1 << 20;
    QByteArray buffer;
    // The size is tested after a whole row is added, so the buffer can pass the chunk size; the
    // extra 4096 bytes often spare a reallocation.
    buffer.reserve(kChunk + 4096);
    bool sent = true;
    QString badRow;
    for (const db::Row &row : rows) {
        if (row.size() != types.size()) {
            badRow = QStringLiteral("A row for %1 has %2 cells for %3 columns").arg(table).arg(row.size()).arg(types.size());
            break;
        }
        for (size_t i = 0; i < types.size(); ++i) {
            if (i > 0)
                buffer += '\t';
            appendCopyValue(buffer, row[i], types[i]);
        }
        buffer += '\n';
        if (buffer.size() >= kChunk) {
            sent = PQputCopyData(m_conn, buffer.constData(), static_cast<int>(buffer.size())) == 1;
            buffer.clear();
            if (!sent)
                break;
        }
    }
    if (sent && badRow.isEmpty() && !buffer.isEmpty())
        sent = PQputCopyData(m_conn, buffer.constData(), static_cast<int>(buffer.size())) == 1;
    // A row of the wrong width ends the copy with an error, so that none of its rows stay.
    const QByteArray abandon = badRow.toUtf8();
    // A null message ends the copy normally, while a text makes the server reject it. Inside a
    // transaction that rejection aborts the whole transaction, so the caller has to roll back.
    PQputCopyEnd(m_conn, badRow.isEmpty() ? nullptr : abandon.constData());
    bool stored = sent;
    // Results must be read until null, or the connection will not accept its next command. The
    // server's verdict on the copied rows also arrives here.
    while (PGresult *result = PQgetResult(m_conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            stored = false;
        PQclear(result);
    }
    // Checked first, so that the error names the wrong width and not the server's reply to the
    // abandoned copy.
    if (!badRow.isEmpty())
        throw core::Error(badRow);
    if (!stored)
        fail(QStringLiteral("Cannot insert into %1").arg(def.name));
}

void PostgresSink::begin()
{
    if (m_depth == 0)
        execute(QStringLiteral("BEGIN"));
    // Raised after BEGIN succeeds, so a refused BEGIN leaves the depth at zero.
    ++m_depth;
}

void PostgresSink::commit()
{
    if (m_depth == 0)
        throw core::Error(QStringLiteral("No transaction to commit (%1)").arg(target()));
    // After two begins, the first commit lowers the depth to 1 and sends nothing; the second
    // reaches 0 and sends COMMIT.
    if (--m_depth > 0)
        return;
    Result result(PQexec(m_conn, "COMMIT"));
    // COMMIT on an aborted transaction reports success but carries the tag ROLLBACK, so the status
    // alone would hide the loss of the data.
    if (result.status() != PGRES_COMMAND_OK || qstrcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
        fail(QStringLiteral("Cannot commit"));
}

// Ends the whole transaction whatever the depth, so a later commit from an outer level throws. It
// ignores the result, as it must not throw.
void PostgresSink::rollback() noexcept
{
    m_depth = 0;
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        PQclear(PQexec(m_conn, "ROLLBACK"));
}

bool PostgresSink::holdsSchema()
{
    QStringList names;
    // PostgreSQL stores names written without quotes in lower case, so the catalog is searched
    // that way.
    for (const TableDef &t : tables())
        names << literal(t.name.toLower().toUtf8());
    // Adds the tables found to the server schema, so a partly present schema also counts as held.
    return scalar(QStringLiteral("SELECT (SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tablename IN (%1)) "
                                 "+ (SELECT count(*) FROM pg_namespace WHERE nspname = 'quelvo_server')")
                      .arg(names.join(u',')))
           != QLatin1String("0");
}

void PostgresSink::dropSchema()
{
    // Takes the login view and the locking function with it. CASCADE on the tables below makes
    // their order irrelevant to foreign keys; the roles stay, as they belong to the whole cluster.
    execute(QStringLiteral("DROP SCHEMA IF EXISTS quelvo_server CASCADE"));
    execute(QStringLiteral("DROP FUNCTION IF EXISTS %1(text)").arg(QString::fromLatin1(server::kUpperFunction)));
    for (const TableDef &t : tables())
        execute(QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(t.name));
}

void PostgresSink::ensureScreenRole()
{
    const QString screen = QString::fromLatin1(kScreenRole), reader = QString::fromLatin1(kReadingRole);
    // Both roles must exist before the membership query, whose regrole casts raise an error for an
    // unknown role. That cast parses its text as an identifier, which is why the names are quoted
    // first as identifiers and then as literals.
    for (const QString &role : {screen, reader})
        if (scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = %1").arg(literal(role.toUtf8())))
            == QLatin1String("0"))
            execute(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(identifier(role)));
    // The screen's role reads through the reading role, and its members (the users' roles) may
    // set it; the reading role itself is a member of no role.
    if (scalar(QStringLiteral("SELECT count(*) FROM pg_auth_members WHERE roleid = %1::regrole AND member = %2::regrole")
                   .arg(literal(identifier(reader).toUtf8()), literal(identifier(screen).toUtf8())))
        == QLatin1String("0"))
        execute(QStringLiteral("GRANT %1 TO %2").arg(identifier(reader), identifier(screen)));
}

void PostgresSink::ensureLoginRole(const QString &name, const QString &password)
{
    if (password.isEmpty())
        throw core::Error(QStringLiteral("The role %1 needs a password; none was given").arg(name));
    const QByteArray user = name.toUtf8();
    // The verifier is computed on the client, so the statement sent to the server does not contain
    // the plain password.
    char *verifier = PQencryptPasswordConn(m_conn, password.toUtf8().constData(), user.constData(), "scram-sha-256");
    if (!verifier)
        fail(QStringLiteral("Cannot compute the password verifier of %1").arg(name));
    const QString secret = literal(QByteArray(verifier));
    PQfreemem(verifier);
    const bool exists =
        scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = %1").arg(literal(user))) != QLatin1String("0");
    const QString role = identifier(name);
    // For a role that already exists this replaces its password, so the call can be repeated.
    execute(QStringLiteral("%1 ROLE %2 LOGIN PASSWORD %3")
                .arg(exists ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), role, secret));
    execute(QStringLiteral("GRANT %1 TO %2").arg(identifier(QString::fromLatin1(kScreenRole)), role));
}

} // namespace demo
