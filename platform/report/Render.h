#pragma once
// Drawing prepared pages: on any QPainter, and the PDF, JPEG and printer outputs built on it.
// Threading: the user-interface thread. Ownership: nothing is kept; the painter and printer
// are the caller's.
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"

#include <memory>

class QPainter;
class QPrinter;

namespace report {

// Draws the page with its top-left paper corner at the painter's origin, at the resolution of
// the painter's device (its logical dots per inch), so that fonts keep their point sizes.
REPORT_EXPORT void renderPage(QPainter &painter, const PreparedPage &page);

// The outputs: each takes the pages one at a time, as they are made, draws the page and lets
// it go. An output not finished (an error on the way) leaves nothing behind.

// A PDF with one page per page taken, fonts embedded, and the report's document information
// (title, author, subject, creator). Written under a temporary name beside the file and put
// in its place by finish(), so that an earlier file stays as it was until the new one is
// complete. Raises core::Error when the file cannot be written or is a file of a database in
// use (the file is then left alone).
class REPORT_EXPORT PdfOutput final : public PageSink {
public:
    PdfOutput(const QString &path, const DocumentInfo &document, const QDateTime &created,
              const PdfOptions &options = {});
    ~PdfOutput() override;
    bool take(PreparedPage &&page) override;
    void finish();

private:
    struct State;
    std::unique_ptr<State> m;
};

// The pages as JPEG images (see Report::exportToJpeg), each written when it comes. Raises
// core::Error when a page's file cannot be written or would be a file of a database in use;
// the files written before it are then removed.
class REPORT_EXPORT JpegOutput final : public PageSink {
public:
    explicit JpegOutput(const QString &path, const JpegOptions &options = {});
    ~JpegOutput() override;
    bool take(PreparedPage &&page) override;
    // The files written, in page order.
    QStringList finish();

private:
    QString m_stem;
    QString m_suffix;
    JpegOptions m_options;
    QStringList m_files;
    bool m_finished = false;
};

// Each page on its own paper size, the printer's margins ignored (the layout has its own).
// Raises core::Error when the printer cannot be started, or when it prints to a file of a
// database in use. A print run not finished is aborted.
class REPORT_EXPORT PrinterOutput final : public PageSink {
public:
    PrinterOutput(QPrinter &printer, const QString &title);
    ~PrinterOutput() override;
    bool take(PreparedPage &&page) override;
    void finish();

private:
    struct State;
    std::unique_ptr<State> m;
};

// The page as an image at `dpi`, on white.
REPORT_EXPORT QImage pageImage(const PreparedPage &page, double dpi);

} // namespace report
