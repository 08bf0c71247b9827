/*
 * Answers a repeated password check from memory by comparing keyed digests, and calls the slow
 * check otherwise. A success replaces the remembered pair; a failure leaves it untouched.
 */
#include "suite/server/RememberedPassword.h"
#include "suite/server/Password.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace server {

namespace {

QByteArray randomKey()
{
    QByteArray key(32, '\0');
    QRandomGenerator::system()->generate(key.begin(), key.end());
    return key;
}

} // namespace

RememberedPassword::RememberedPassword(Verify verify) : m_verify(std::move(verify)), m_key(randomKey()) {}

QByteArray RememberedPassword::digest(const QString &password) const
{
    return QMessageAuthenticationCode::hash(password.toUtf8(), m_key, QCryptographicHash::Sha256);
}

bool RememberedPassword::verify(const QString &password, const QString &storedHash)
{
    const QByteArray passwordDigest = digest(password);
    {
        const QMutexLocker lock(&m_mutex);
        // An empty digest means nothing has been verified yet.
        if (!m_passwordDigest.isEmpty() && m_storedHash == storedHash && sameBytes(m_passwordDigest, passwordDigest))
            return true;
    }
    // Derived outside the lock: it is the slow part.
    if (!m_verify(password, storedHash))
        return false;
    // Both fields change under one lock, so a reader never sees a hash with another's digest.
    // Threads that miss together each run the check, and the last to finish is remembered.
    const QMutexLocker lock(&m_mutex);
    m_storedHash = storedHash;
    m_passwordDigest = passwordDigest;
    return true;
}

RememberedPassword &rememberedPassword()
{
    static RememberedPassword remembered(verifyPassword);
    return remembered;
}

} // namespace server
