#pragma once
// Who may use the server: users (GN_USUAR) with their salted password hashes, the
// companies each may use (GN_UEMPR), and the paths of the suite's programs (GN_PROGR).
// Failures raise core::ServerError; no message ever holds the password.
// Threading: that of the backend it reads through (borrowed, not owned).
#include "suite/server/Backend.h"

#include <QStringList>

namespace server {

// The credential text of the late-bound calls: "<user> <password> <company><user type>";
// the password is everything between the first and the last blank.
struct Credentials {
    QString user;
    QString password;
    int company = 0;
    QString userType;
};
Credentials parseCredentials(const QString &text);

class UserDirectory {
public:
    explicit UserDirectory(Backend &backend) : m_backend(backend) {}

    // The user's type (TIP_USUA) when the password is right: the one the database server
    // authenticated the session with, where it asked for one (a PostgreSQL role's, which
    // ALTER ROLE ... PASSWORD changes), else the one of the users table's hash.
    QString checkLogin(const QString &user, const QString &password);
    // Raises unless the company is one of the user's.
    void checkCompany(const QString &user, int company);
    // The path of each program, in order; "" for a program that is not registered.
    QStringList programPaths(const QStringList &programCodes);

private:
    Backend &m_backend;
};

} // namespace server
