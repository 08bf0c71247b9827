#pragma once
// The last password found to match a stored hash, so that the checks of one sign-in (the
// host's login, the framework's start-up, the credentials of each late-bound call) derive the
// hash's key once. Only the same password against the same stored hash (salt and all) is
// answered from memory: any other pair is verified anew, so nothing is let in that the
// verification would refuse, and a caller that never signed in gains nothing. The password is
// kept as a digest under a key drawn for the process.
// Threading: any thread (one lock). Ownership: plain object; the process's is rememberedPassword().
#include "suite/server/Export.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <functional>

namespace server {

class SERVER_EXPORT RememberedPassword {
public:
    using Verify = std::function<bool(const QString &password, const QString &storedHash)>;

    // `verify` is the slow check whose positive answers are remembered.
    explicit RememberedPassword(Verify verify);

    // The answer of `verify`; for the pair last answered true, without calling it.
    bool verify(const QString &password, const QString &storedHash);

private:
    QByteArray digest(const QString &password) const;

    const Verify m_verify;
    const QByteArray m_key;
    mutable QMutex m_mutex;
    QString m_storedHash;
    QByteArray m_passwordDigest;
};

// The process's, over verifyPassword: one for the host and the plug-in, whose libraries
// share this one.
SERVER_EXPORT RememberedPassword &rememberedPassword();

} // namespace server
