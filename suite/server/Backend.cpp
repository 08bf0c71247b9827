/*
 * Turns the protocol named in the connection values into an open SQLite or PostgreSQL backend.
 */
#include "suite/server/Backend.h"
#include "suite/server/Texts.h"
#include "platform/core/Error.h"

namespace server {

Backend::~Backend() = default;

std::unique_ptr<Backend> openBackend(const ConnectionParams &params)
{
    const QString protocol = params.protocol.trimmed();
    if (protocol.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0) {
        // Only the test trims the alias: a blank one is refused, any other goes on as the path
        // exactly as given.
        if (params.alias.trimmed().isEmpty())
            throw core::ServerError(texts::noDatabaseFile());
        return openSqliteBackend(params.alias, SqliteOpenMode::OpenExisting);
    }
    if (protocol.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0)
        return openPostgresBackend(params);
    throw core::ServerError(texts::unknownProtocol(params.protocol));
}

} // namespace server
