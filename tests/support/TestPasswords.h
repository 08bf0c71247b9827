#pragma once
// The tests' password hashes: two rounds in place of the real count, so that writing a
// database's users and signing in cost next to nothing in each test's process. The count is
// part of the stored hash and the server checks every hash with its own, so a login runs as
// it does on the real count (the demo tool's test and the password's own keep that one).
#include "suite/server/Password.h"

namespace testsupport {

inline constexpr int kPasswordIterations = 2;

inline QString hashPassword(const QString &password)
{
    return server::hashPassword(password, kPasswordIterations);
}

} // namespace testsupport
