#include "suite/server/Backend.h"
#include "platform/core/Error.h"

namespace server {

Backend::~Backend() = default;

std::unique_ptr<Backend> openBackend(const ConnectionParams &params)
{
    const QString protocol = params.protocol.trimmed();
    if (protocol.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0) {
        if (params.alias.trimmed().isEmpty())
            throw core::ServerError(QStringLiteral("No database file is given for the sqlite protocol"));
        return openSqliteBackend(params.alias, SqliteOpenMode::OpenExisting);
    }
    if (protocol.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0)
        return openPostgresBackend(params);
    throw core::ServerError(QStringLiteral("Unknown database protocol '%1' (expected sqlite or postgres)").arg(params.protocol));
}

} // namespace server
