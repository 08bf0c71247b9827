#pragma once
// Salted password hashes for the users table: PBKDF2-HMAC-SHA256, stored as
// "pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>". The password itself is kept nowhere.
#include <QByteArray>
#include <QString>

namespace server {

// The rounds of a new hash. The check reads the count from the stored hash, so a hash made
// with another count (the tests' databases make theirs cheap) is checked with its own.
inline constexpr int kPasswordIterations = 50000;

// Raises core::Error for a count below 1.
QString hashPassword(const QString &password, int iterations = kPasswordIterations);
// True when the password gives the stored hash, derived with the stored hash's own count;
// false for a malformed hash.
bool verifyPassword(const QString &password, const QString &storedHash);
// Equal bytes, compared in a time that does not tell where they differ.
bool sameBytes(const QByteArray &a, const QByteArray &b);

} // namespace server
