#pragma once
// Private to the report engine: the document information of a PDF written by QPdfWriter,
// which sets only the title and creator itself. Author and subject are added by an
// incremental update (a new information dictionary after the file's end), the form of change
// every PDF reader accepts.
// Threading: any. Ownership: nothing is kept.
#include "platform/report/Layout.h"

#include <QDateTime>

namespace report::detail {

// Raises core::Error when the file cannot be read or written or is not a PDF as QPdfWriter
// writes it (a classic cross-reference table and trailer).
void addDocumentInfo(const QString &path, const DocumentInfo &info, const QDateTime &created);

} // namespace report::detail
