#include "platform/db/RemoteServer.h"
#include "platform/db/ClientDataSet.h"

namespace db {

RemoteServer::~RemoteServer()
{
    for (ClientDataSet *client : m_clients)
        client->m_server = nullptr;
}

} // namespace db
