#include "platform/db/RemoteServer.h"

namespace db {
RemoteServer::~RemoteServer() = default;
} // namespace db
