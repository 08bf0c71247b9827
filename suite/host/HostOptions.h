#pragma once
// The command line of quelvo-host. The password is not an option: it comes from the
// environment only (QUELVO_PASSWORD), so it never shows in a process list or a shell history.
// Threading: plain values, parsed once on the main thread.
#include "platform/core/Error.h"

#include <QString>
#include <QStringList>

namespace host {

// A command line that cannot be run as given; the host answers with its usage and status 2.
class UsageError : public core::Error {
public:
    using core::Error::Error;
};

struct HostOptions {
    bool help = false;
    QString protocol; // "sqlite" or "postgres"
    QString alias;    // sqlite: the database file; postgres: the database
    QString server;   // postgres only: the database server's host
    int port = 0;     // postgres only: the server's port; 0: libpq's own default (PGPORT, 5432)
    QString user;
    int company = 0;
    QString params;     // the screen parameters, handed to the plug-in as written
    QString pdfFile;    // empty: run the screen
    QString checkFile;  // the distribution check's .pdf or .csv; empty: none
    QString exportFile; // the rows to a file (a job, as --pdf)
    QString importFile; // rows from a file into the company's (a job)
    bool dryRun = false;  // --import only: nothing stored, the answer says what would be
    bool replace = false; // --import only: the file's rows take the place of what they name
    char delimiter = ';'; // --export to CSV: the separator
    QString pluginPath; // empty: CNmDiZem.qpx beside the executable

    // A job without a window: --pdf, --export or --import.
    bool isJob() const { return !pdfFile.isEmpty() || !checkFile.isEmpty() || !exportFile.isEmpty() || !importFile.isEmpty(); }
};

// Raises UsageError naming the option at fault (never echoing what follows an '=' of an
// unknown option, which could be a secret typed in the wrong place).
HostOptions parseHostOptions(const QStringList &args);

extern const char *const kHostUsage;

} // namespace host
