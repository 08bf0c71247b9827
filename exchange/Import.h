#pragma once
// The import of a CSV file into the distribution rows of the screen's company: read
// (CsvReader.h, ImportFile.h), planned line by line with the checks of a save
// (ImportPlan.h), then stored in one save of the rows' provider: one transaction with the
// company's numbering lock, the server's running numbers and its own share rule over the rows
// as they are after the whole save; all or nothing. A file with a refused line stores nothing.
// A dry run stores nothing either: the server runs the same save and rolls it back, so that its
// answer is the real run's.
// Threading: the user-interface thread.
#include "exchange/ImportPlan.h"
#include "exchange/Progress.h"

class TDtmNmDiZem;

namespace exchange {

struct ImportOptions {
    bool dryRun = false;
    bool replace = false; // the stored rows of every contract the file names give way to its lines
};

struct ImportResult {
    bool accepted = false; // stored, or in a dry run: would be
    QString answer;        // for the user (ImportReport.h)
    ImportPlan plan;
    db::StoredRows stored; // the rows as the server stored them, or would
};

// Raises FileError for a file that cannot be read as it stands, and what the server raises in a
// real run (nothing is then stored). Progress steps "read", "check" and "store".
EXCHANGE_EXPORT ImportResult importFile(TDtmNmDiZem &module, const QString &path, const ImportOptions &options,
                                        const Progress &progress = {});

} // namespace exchange
