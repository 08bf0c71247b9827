#pragma once
// The demo database written to a file of the test's: made once per test program and
// password, then copied, since writing it costs far more than a copy. Its users' hashes take
// the tests' round count (TestPasswords.h).
#include <QString>

namespace testsupport {

// Writes the demo database to `path` (which must not exist); raises core::Error on failure.
void makeDemoDatabase(const QString &path, const QString &password);

} // namespace testsupport
