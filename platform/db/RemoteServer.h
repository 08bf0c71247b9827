#pragma once
// What a client dataset asks of the application server. The server lives in the same
// process (it is a library), so packets are handed over by move, never serialised.
// Threading: one thread, the user-interface thread. Ownership: the connection that
// creates the server owns it; client datasets only point to it, and a server that goes
// first leaves them without one (they are never left pointing at it).
#include "platform/db/ColumnStore.h"
#include "platform/db/Packet.h"
#include "platform/db/Params.h"

#include <QVariantList>
#include <vector>

namespace db {

class ClientDataSet;

class DB_EXPORT RemoteServer {
public:
    RemoteServer() = default;
    RemoteServer(const RemoteServer &) = delete;
    RemoteServer &operator=(const RemoteServer &) = delete;
    virtual ~RemoteServer();

    // Runs the command through the named provider and returns its rows, column by column. Raises
    // core::ServerError with the server's text (an unknown provider, a refused or failed
    // command).
    virtual ColumnStore open(const QString &provider, const QString &commandText, const Params &params) = 0;
    // The same, the rows given in the room of an earlier result (see ColumnStore::takeRoom), which
    // a query re-run with new values hands back. A server may ignore it (the default does).
    virtual ColumnStore openInto(const QString &provider, const QString &commandText, const Params &params,
                                 ColumnStore &&room);

    // Applies the changes through the named provider in one transaction: all or nothing, and
    // returns the rows as stored. A row that no longer matches raises core::ServerError;
    // nothing is then stored.
    virtual StoredRows applyUpdates(const QString &provider, const Delta &delta) = 0;

    // Runs the changes as applyUpdates does, with every check and rule of a save, then undoes
    // them: nothing is stored. Returns the rows as they would be stored; raises what the save
    // would raise. A server that cannot undo a save raises core::ServerError (the default).
    virtual StoredRows tryUpdates(const QString &provider, const Delta &delta);

    // A late-bound method of the server, by name. Arguments passed by reference come back
    // changed in args. Raises core::ServerError for an unknown method.
    virtual QVariant call(const QString &method, QVariantList &args) = 0;

private:
    friend class ClientDataSet;
    std::vector<ClientDataSet *> m_clients; // the datasets pointing here
};

} // namespace db
