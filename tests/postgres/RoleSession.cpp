/*
 * Runs SQL text over one libpq connection opened with a role's own name and password, and hands
 * back the server's answers. The constructor either leaves a live connection or throws; run and
 * column use it, and the destructor closes it. A failed statement comes back as text from run but
 * is raised as an error by column.
 */
#include "tests/postgres/RoleSession.h"
#include "platform/core/Error.h"

#include <libpq-fe.h>

#include <vector>

namespace enginetest {

namespace {

QString primaryMessage(const PGresult *result)
{
    // An error that libpq raises itself may carry no primary field, so the result's whole message
    // stands in for it.
    const char *primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    return QString::fromUtf8(primary ? primary : PQresultErrorMessage(result));
}

} // namespace

RoleSession::RoleSession(const server::ConnectionParams &params)
{
    const QByteArray host = params.host.toUtf8(), port = QByteArray::number(params.port),
                     database = params.alias.toUtf8(), user = params.user.toUtf8(), password = params.password.toUtf8();
    const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char *values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                            password.constData(), nullptr};
    m_conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).simplified();
        // The destructor does not run when a constructor throws, so the failed connection is freed
        // here, after its message has been copied.
        PQfinish(m_conn);
        throw core::Error(QStringLiteral("%1 cannot sign in: %2").arg(params.user, why));
    }
}

RoleSession::~RoleSession()
{
    PQfinish(m_conn);
}

QString RoleSession::run(const QString &sql)
{
    PGresult *result = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    // The tag points into the result, so it is copied into a QString before PQclear.
    const QString answer = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK
                               ? QString::fromUtf8(PQcmdStatus(result))
                               : QStringLiteral("ERROR:  ") + primaryMessage(result);
    PQclear(result);
    return answer;
}

QStringList RoleSession::column(const QString &sql)
{
    PGresult *result = PQexec(m_conn, sql.toUtf8().constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        const QString why = primaryMessage(result);
        PQclear(result);
        throw core::Error(why);
    }
    QStringList values;
    for (int row = 0; row < PQntuples(result); ++row)
        values << QString::fromUtf8(PQgetvalue(result, row, 0));
    PQclear(result);
    return values;
}

} // namespace enginetest
