#pragma once
// The base form's connection to the suite's application server (DCOMCnction). It stands
// for the server towards the datasets: they point to the connection, which connects on
// first use, so a dataset can be given it before the login values are checked.
// Threading: the user-interface thread. Ownership: owns the application server it creates;
// datasets only point to the connection.
#include "suite/framework/Export.h"
#include "suite/server/AppServer.h"
#include "platform/db/RemoteServer.h"

#include <QString>
#include <QVariantList>
#include <memory>

// How the login globals reach the server: protocol gStProtocolo; "sqlite" with the alias
// naming the database file, "postgres" with server gStParSrv, database gStAliasCnx and the
// login's user and password. Nothing else is read.
FRAMEWORK_EXPORT server::ConnectionParams connectionParamsFromLogin();

class FRAMEWORK_EXPORT SDCOMConnection final : public db::RemoteServer {
public:
    SDCOMConnection();
    ~SDCOMConnection() override;
    SDCOMConnection(const SDCOMConnection &) = delete;
    SDCOMConnection &operator=(const SDCOMConnection &) = delete;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Identity of the server class; kept as set (the server is reached by the login values).
    const QString &ServerGUID() const { return m_serverGuid; }
    void setServerGUID(const QString &guid) { m_serverGuid = guid; }
    const QString &ServerName() const { return m_serverName; }
    void setServerName(const QString &name) { m_serverName = name; }

    // Connecting creates the application server from the login globals; the server's
    // own error (unknown protocol, missing database, refused credentials) is raised and
    // the connection stays closed. Disconnecting drops the server.
    bool Connected() const { return m_server != nullptr; }
    void setConnected(bool connected);
    void open() { setConnected(true); }
    void close() { setConnected(false); }

    // What datasets point to: the connection itself, connecting on first use.
    db::RemoteServer *server() { return this; }
    // The application server, connecting first.
    server::AppServer &AppServer();

    // A late-bound method of the server by name; arguments passed by reference come back
    // changed in args.
    QVariant callMethod(const QString &method, QVariantList &args);

    db::ColumnStore open(const QString &provider, const QString &commandText, const db::Params &params) override;
    db::ColumnStore openInto(const QString &provider, const QString &commandText, const db::Params &params,
                             db::ColumnStore &&room) override;
    db::StoredRows applyUpdates(const QString &provider, const db::Delta &delta) override;
    db::StoredRows tryUpdates(const QString &provider, const db::Delta &delta) override;
    QVariant call(const QString &method, QVariantList &args) override;

private:
    QString m_name = QStringLiteral("DCOMCnction");
    QString m_serverGuid;
    QString m_serverName;
    std::unique_ptr<server::AppServer> m_server;
};
