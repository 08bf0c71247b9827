#pragma once
// A job's output that appears only once it is complete: written to a partial file beside its
// final name and moved there at the end, so a failure leaves an earlier file as it was. Neither
// name may be a file of the open database (which is then left alone).
// Threading: the user-interface thread.
#include <QString>
#include <functional>

namespace host {

// Runs write(partial), then moves the partial file onto file; on any failure the partial file
// is removed and the error goes on (core::Error for the folder, the replace or the move).
void writeThroughPartial(const QString &file, const QString &partial, const std::function<void(const QString &)> &write);

} // namespace host
