/*
 * Creates the application server on demand and passes each dataset request on to it. Every
 * forwarding method goes through AppServer(), which connects first, so a closed connection reopens
 * itself at the next request. The login globals are read only at the moment a server is created.
 */
#include "suite/framework/SDCOMConnection.h"
#include "suite/framework/Ugnnorma.h"

server::ConnectionParams connectionParamsFromLogin()
{
    server::ConnectionParams params;
    params.protocol = gStProtocolo.trimmed();
    params.alias = gStAliasCnx;
    // For other protocols the host, user and password keep the defaults of ConnectionParams.
    if (params.protocol.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0) {
        params.host = gStParSrv.trimmed();
        params.user = gStParUsu.trimmed();
        params.password = gStParPas;
    }
    return params;
}

SDCOMConnection::SDCOMConnection() = default;

SDCOMConnection::~SDCOMConnection() = default;

void SDCOMConnection::setConnected(bool connected)
{
    if (!connected) {
        // This destroys the server, so references obtained earlier from AppServer() are no longer
        // valid.
        m_server.reset();
        return;
    }
    // An open connection is left as it is: changed login globals take effect only after a
    // disconnect.
    if (!m_server)
        m_server = server::connectServer(connectionParamsFromLogin());
}

server::AppServer &SDCOMConnection::AppServer()
{
    open();
    return *m_server;
}

QVariant SDCOMConnection::callMethod(const QString &method, QVariantList &args)
{
    return AppServer().call(method, args);
}

db::ColumnStore SDCOMConnection::open(const QString &provider, const QString &commandText, const db::Params &params)
{
    return AppServer().open(provider, commandText, params);
}

db::ColumnStore SDCOMConnection::openInto(const QString &provider, const QString &commandText,
                                          const db::Params &params, db::ColumnStore &&room)
{
    return AppServer().openInto(provider, commandText, params, std::move(room));
}

db::StoredRows SDCOMConnection::applyUpdates(const QString &provider, const db::Delta &delta)
{
    return AppServer().applyUpdates(provider, delta);
}

db::StoredRows SDCOMConnection::tryUpdates(const QString &provider, const db::Delta &delta)
{
    return AppServer().tryUpdates(provider, delta);
}

QVariant SDCOMConnection::call(const QString &method, QVariantList &args)
{
    return callMethod(method, args);
}
