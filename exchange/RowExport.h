#pragma once
// The export of the distribution rows the screen holds (after a query by example, those alone)
// to a file: every stored field and then the derived names (DerivedNames.h), in the order of the
// dataset's fields, under a first row of the fields' names, which the import reads back.
// A CSV file (CsvWriter.h) or, for a name ending in ".xlsx", an Excel workbook (XlsxWriter.h).
// The file appears only once it is complete: it is written beside its name and moved there at
// the end, so a failure or a cancel leaves an earlier file as it was. Neither may be a file of
// the open database.
// Threading: the user-interface thread.
#include "exchange/Export.h"
#include "exchange/Progress.h"

class TDtmNmDiZem;

namespace exchange {

enum class FileFormat { Csv, Xlsx };

struct ExportOptions {
    FileFormat format = FileFormat::Csv;
    char delimiter = ';'; // of a CSV file: ';' or ','
};

// Xlsx for a name ending in ".xlsx" (any letter case), Csv otherwise.
EXCHANGE_EXPORT FileFormat formatOfName(const QString &path);

// The rows of QryNmDiZem, which must be open. Raises core::Error when the file cannot be
// written (nothing is left of it then). Progress step "rows".
EXCHANGE_EXPORT void exportRows(TDtmNmDiZem &module, const QString &path, const ExportOptions &options,
                                const Progress &progress = {});

} // namespace exchange
