#pragma once
// Salted password hashes for the users table: PBKDF2-HMAC-SHA256, stored as
// "pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>". The password itself is kept nowhere.
#include "suite/server/Export.h"

#include <QString>

namespace server {

SERVER_EXPORT QString hashPassword(const QString &password);
// True when the password gives the stored hash; false for a malformed hash.
SERVER_EXPORT bool verifyPassword(const QString &password, const QString &storedHash);

} // namespace server
