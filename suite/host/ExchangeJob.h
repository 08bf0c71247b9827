#pragma once
// The host's jobs that exchange the screen's rows with a file, with no window shown (the base
// form's exportarFilas and importarFilas are the way in): --export writes the rows the screen
// opened for the company (CSV, or a workbook for a name ending in .xlsx); --import reads a CSV
// file's rows into them, all or nothing, or with --dry-run only says what it would do. The
// import's answer goes to the standard output; progress is a line per tenth of each step on the
// standard error stream.
// Threading: the user-interface thread. Ownership: the form is the plug-in's.
#include <QString>

class QWidget;

namespace host {

// Raises core::Error when the form has no export or the file cannot be written.
void exportRows(QWidget &form, const QString &file, char delimiter);
// The exit status: 0 when the rows were stored (a dry run: would be), 1 when the file was
// refused. Raises core::Error for a file that cannot be read as it stands.
int importRows(QWidget &form, const QString &file, bool dryRun, bool replace);

} // namespace host
