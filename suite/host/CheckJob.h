#pragma once
// The host's check job: the screen's distribution check of the company written to a .csv or
// .pdf file, with no window shown. As the report job, the file appears only once complete.
// Threading: the user-interface thread. Ownership: the form is the plug-in's.
#include <QString>

class QWidget;

namespace host {

// Exit status of a check that lists faults.
inline constexpr int kCheckFoundFaults = 3;

// Returns how many faults the check lists. Raises core::Error when the form has no check,
// the file cannot be written or is one of the open database's (which is then left alone).
// Progress goes to the standard error stream.
int writeCheck(QWidget &form, const QString &file);

} // namespace host
