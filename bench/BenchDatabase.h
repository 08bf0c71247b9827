#pragma once
// The generated database the benchmarks read: made once per process in a temporary folder.
#include "suite/server/AppServer.h"

#include <QString>
#include <memory>

namespace bench {

// A SQLite file with the demo's base data plus `employees` employees and `rows`
// distribution rows (see demo::createGeneratedDatabase). Made on first use; the file lives
// until the process ends.
QString generatedDatabase(int employees, int rows);

// The application server of a desktop on that file.
std::unique_ptr<server::AppServer> connectTo(const QString &path);

} // namespace bench
