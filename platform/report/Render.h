#pragma once
// Drawing prepared pages: on any QPainter, and the PDF, JPEG and printer outputs built on it.
// Threading: the user-interface thread. Ownership: nothing is kept; the painter and printer
// are the caller's.
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"

class QPainter;
class QPrinter;

namespace report {

// Draws the page with its top-left paper corner at the painter's origin, at the resolution of
// the painter's device (its logical dots per inch), so that fonts keep their point sizes.
REPORT_EXPORT void renderPage(QPainter &painter, const PreparedPage &page);

// A PDF with one page per prepared page, fonts embedded, and the report's document information
// (title, author, subject, creator). Raises core::Error when the file cannot be written or
// is a file of a database in use (the file is then left alone).
REPORT_EXPORT void writePdf(const PreparedReport &prepared, const QString &path, const Progress &progress = {},
                            const PdfOptions &options = {});
// The pages as JPEG images (see Report::exportToJpeg); the files written. None is written
// when one of them would be a file of a database in use.
REPORT_EXPORT QStringList writeJpeg(const PreparedReport &prepared, const QString &path,
                                    const Progress &progress = {}, const JpegOptions &options = {});
// The page as an image at `dpi`, on white.
REPORT_EXPORT QImage pageImage(const PreparedPage &page, double dpi);
// Each page on its own paper size, the printer's margins ignored (the layout has its own).
// Raises core::Error when the printer cannot be started, or when it prints to a file of a
// database in use.
REPORT_EXPORT void printPages(const PreparedReport &prepared, QPrinter &printer, const Progress &progress = {});

} // namespace report
