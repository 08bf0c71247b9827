#pragma once
// The host's login: the user and password checked by the application server of the
// connection values, then the company checked against the user's companies. No message
// holds the password, and the password is neither logged nor kept by this class.
// Threading: the main thread. Ownership: the server is connected only while checking.
#include "suite/host/HostOptions.h"
#include "suite/server/Backend.h"

namespace host {

// The login password, from QUELVO_PASSWORD, which it takes out of the process's environment
// (read once: a second call finds it unset); raises UsageError when it is unset or empty.
QString passwordFromEnvironment();

// What the server is reached with: for postgres the login's user and password are the
// database role's.
server::ConnectionParams connectionParams(const HostOptions &options, const QString &password);

class HostLogin {
public:
    explicit HostLogin(const HostOptions &options) : m_options(options) {}

    // Raises core::ServerError: "Invalid user or password" (the same for an unknown user),
    // the company refusal, or the connection's own error (a missing database file, ...).
    // Returns the user's type (TIP_USUA).
    QString check(const QString &password);

private:
    const HostOptions &m_options;
};

} // namespace host
