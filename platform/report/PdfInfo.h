#pragma once
// Private to the report engine: the document information of a PDF written by QPdfWriter,
// which sets only the title and creator itself. Author and subject are added by an
// incremental update (a new information dictionary after the file's end), the form of change
// every PDF reader accepts.
// Threading: any. Ownership: nothing is kept.
#include "platform/report/Layout.h"

#include <QDateTime>

namespace report::detail {

// How many of a PDF's last bytes hold its trailer.
inline constexpr qint64 kPdfTailBytes = 4096;

// The bytes to append to a PDF of `fileSize` bytes whose last bytes (up to kPdfTailBytes)
// are `end`. Raises core::Error (naming `path`) when they are not the end of a PDF as
// QPdfWriter writes it (a classic cross-reference table and trailer).
QByteArray documentInfoUpdate(const QByteArray &end, qint64 fileSize, const QString &path, const DocumentInfo &info,
                              const QDateTime &created);

} // namespace report::detail
