#include "suite/host/HostLogin.h"
#include "suite/host/Texts.h"
#include "suite/server/AppServer.h"
#include "platform/core/Convert.h"
#include "platform/db/Params.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace host {

namespace {

// Read through a provider like every client read: the server refuses clients the
// password hashes, and the user's code reaches SQL only as a bound value.
void checkCompany(db::RemoteServer &server, const QString &user, int company)
{
    const QString command = QStringLiteral("SELECT COD_EMPR FROM GN_UEMPR WHERE COD_USUA = :COD_USUA AND COD_EMPR = :COD_EMPR");
    db::Params params;
    params.parseCommand(command);
    params.paramByName(QStringLiteral("COD_USUA")).setAsString(user);
    params.paramByName(QStringLiteral("COD_EMPR")).setAsInteger(company);
    if (server.open(QStringLiteral("DtsPGnUempr"), command, params).isEmpty())
        throw core::ServerError(texts::companyNotAllowed(user, core::plainDigits(static_cast<qint64>(company))));
}

// The variable's value, after which the process's environment no longer holds it: child
// processes inherit the environment, and /proc/PID/environ shows the process's first
// environment block for its whole life whatever unsetenv does, so its value's bytes there are
// overwritten before the variable is unset.
QString takeFromEnvironment(const char *name)
{
    const QByteArray prefix = QByteArray(name) + '=';
    QString value;
    for (char **entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, prefix.constData(), static_cast<size_t>(prefix.size())) != 0)
            continue;
        char *text = *entry + prefix.size();
        if (value.isNull())
            value = QString::fromLocal8Bit(text);
        std::fill(text, text + std::strlen(text), '\0');
    }
    qunsetenv(name);
    return value;
}

} // namespace

QString passwordFromEnvironment()
{
    const QString password = takeFromEnvironment("QUELVO_PASSWORD");
    if (password.isEmpty())
        throw UsageError(texts::noPassword());
    return password;
}

server::ConnectionParams connectionParams(const HostOptions &options, const QString &password)
{
    server::ConnectionParams params;
    params.protocol = options.protocol;
    params.alias = options.alias;
    if (options.protocol == QLatin1String("postgres")) {
        params.host = options.server;
        params.port = options.port;
        params.user = options.user.trimmed();
        params.password = password;
    }
    return params;
}

QString HostLogin::check(const QString &password)
{
    const std::unique_ptr<server::AppServer> server = server::connectServer(connectionParams(m_options, password));
    const QString user = m_options.user.trimmed();
    const QString userType = server->checkLogin(user, password);
    checkCompany(*server, user, m_options.company);
    return userType;
}

} // namespace host
