#include "suite/server/Backend.h"
#include "platform/core/Error.h"

namespace server {

std::unique_ptr<Backend> openPostgresBackend(const ConnectionParams &)
{
    throw core::ServerError(QStringLiteral("PostgreSQL support is not built"));
}

} // namespace server
