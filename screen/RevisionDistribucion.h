#pragma once
// The distribution check of the screen's company written to a file: CSV for a ".csv" name,
// the check's report for ".pdf". Threading: the user-interface thread.
#include "store/DistributionCheck.h"

#include <QString>
#include <functional>

namespace db {
class RemoteServer;
}

namespace screen {

// How far the check has got: the step ("consultas", "páginas") and how much of it is done.
using CheckFileProgress = std::function<void(const QString &step, int done, int total)>;

// The check of company (its tree under treeCompany) written to file; returns the lines found.
// Raises core::Error for a name of another kind or a file that cannot be written.
int escribirRevision(db::RemoteServer &server, int company, int treeCompany, const QString &file,
                     const CheckFileProgress &progress);

} // namespace screen
