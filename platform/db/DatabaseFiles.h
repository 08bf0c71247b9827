#pragma once
// The files of the databases the process has open (a SQLite file and its journals): what no
// output of the process may be written to. A file dialog does not know them, so every writer
// of a file that a user names (an export, a report job, a print to a file) asks here first.
// Threading: any thread. Ownership: a database's files are in use as long as the object
// that lists them lives.
#include "platform/db/Export.h"

#include <QStringList>

namespace db {

class DB_EXPORT DatabaseFilesInUse {
public:
    // The files, by any name (made absolute here); those not there yet are covered too.
    explicit DatabaseFilesInUse(const QStringList &files);
    ~DatabaseFilesInUse();
    DatabaseFilesInUse(const DatabaseFilesInUse &) = delete;
    DatabaseFilesInUse &operator=(const DatabaseFilesInUse &) = delete;

    const QStringList &files() const { return m_files; }

private:
    QStringList m_files;
};

// True when the target is one of the files in use: the same name once links and "." or ".."
// are resolved, or, when both are there, the same file under another name (a hard link).
DB_EXPORT bool isDatabaseFileInUse(const QString &target);
// Raises core::Error, in the user's words, when the target is one of the files in use.
DB_EXPORT void refuseDatabaseFileInUse(const QString &target);

} // namespace db
