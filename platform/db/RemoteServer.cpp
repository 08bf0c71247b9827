/*
 * Gives servers that supply only the pure virtual calls their defaults: a plain open, a raised
 * refusal to try changes, and datasets detached on destruction.
 */
#include "platform/db/RemoteServer.h"
#include "platform/db/ClientDataSet.h"
#include "platform/core/Error.h"

namespace db {

RemoteServer::~RemoteServer()
{
    // Only pointers inside the datasets change, not the list being walked.
    for (ClientDataSet *client : m_clients)
        client->m_server = nullptr;
}

ColumnStore RemoteServer::openInto(const QString &provider, const QString &commandText, const Params &params,
                                   ColumnStore &&)
{
    return open(provider, commandText, params);
}

StoredRows RemoteServer::tryUpdates(const QString &provider, const Delta &)
{
    throw core::ServerError(QStringLiteral("%1: this server cannot try changes without storing them").arg(provider));
}

} // namespace db
