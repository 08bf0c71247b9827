#pragma once
// A banded report: a layout, the datasets it reads under their aliases, and a value handler
// for its variables. The exports and printing walk the master-data datasets and write each
// page as soon as it is laid out, keeping none, so their memory does not grow with the rows;
// a layout that prints the page total ([TOTALPAGES#]) is walked twice, counted first. The
// preview keeps the pages it shows. prepare() keeps every page, for a caller that reads them.
// Threading: the user-interface thread (datasets, fonts, printers).
// Ownership: the report owns its layout and prepared pages; the datasets are the caller's and
// must outlive every prepare; the handlers' captures are the caller's.
#include "platform/report/Export.h"
#include "platform/report/Layout.h"
#include "platform/report/Prepared.h"

#include <QVariant>
#include <functional>
#include <map>
#include <memory>

class QPrinter;
class QWidget;

namespace db {
class DataSet;
}

namespace report {

// Answers a variable: called with the variable's name and its declared value (null), it sets
// the value it knows and leaves any other name's value as it came.
using ValueHandler = std::function<void(const QString &name, QVariant &value)>;
// Long work reports how far it has got: rows prepared or pages written, of total.
using Progress = std::function<void(int done, int total)>;

// How exports render the pages.
struct PdfOptions {
    int resolution = 300; // dots per inch of the page's drawing
};
struct JpegOptions {
    int resolution = 150; // dots per inch of the images
    int quality = 95;
};

class REPORT_EXPORT Report {
public:
    Report();
    explicit Report(Layout layout);
    Report(Report &&) noexcept;
    Report &operator=(Report &&) noexcept;
    ~Report();

    const Layout &layout() const { return m_layout; }
    // Both discard the prepared pages.
    void setLayout(Layout layout);
    void setPageLayout(const PageLayout &page); // the page setup: paper, orientation, margins

    // The dataset read under `alias` (nullptr removes it). Not owned. Walking a dataset opens
    // it when it is closed, never closes it, and puts its cursor back on the row it was on.
    void setDataSet(const QString &alias, db::DataSet *dataSet);
    db::DataSet *dataSet(const QString &alias) const;
    void setValueHandler(ValueHandler handler) { m_valueHandler = std::move(handler); }
    // The moment [DATE] and [TIME] print; the default is the current local time.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Discards the pages prepared before and prepares them anew, keeping them all. Raises
    // core::Error for a layout that names what the report lacks, and passes on the datasets'
    // and handler's errors; the pages prepared before are gone either way.
    const PreparedReport &prepare(const Progress &progress = {});
    bool isPrepared() const { return m_prepared != nullptr; }
    // The pages of the last prepare; raises core::Error when there are none.
    const PreparedReport &prepared() const;

    // Walks the rows as they are now and hands each page to `sink` as soon as it is complete;
    // the number of pages. Errors as prepare's, and the sink's.
    int streamPages(PageSink &sink, const Progress &progress = {});

    // The outputs stream their pages from the rows as they are now (the pages of prepare()
    // are neither used nor discarded); progress counts the rows read, of every pass. A failure
    // on the way leaves no output behind: see PdfOutput, JpegOutput and PrinterOutput.
    void exportToPdf(const QString &path, const Progress &progress = {}, const PdfOptions &options = {});
    // One JPEG per page beside `path`: "name.jpg" gives name.1.jpg, name.2.jpg, ...; the files
    // written, in page order.
    QStringList exportToJpeg(const QString &path, const Progress &progress = {}, const JpegOptions &options = {});
    // Straight to the printer, each page at its own paper size; no dialog.
    void print(QPrinter &printer, const Progress &progress = {});
    // Discards the prepared pages and shows the preview window modally through ui::dialogs();
    // its result.
    int showPreview(QWidget *parent = nullptr);

private:
    friend class PreviewPages; // prepares the pages it shows again, at the moment it counted them

    QDateTime now() const;

    Layout m_layout;
    std::map<QString, db::DataSet *> m_dataSets; // by alias in upper case
    ValueHandler m_valueHandler;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<PreparedReport> m_prepared;
};

} // namespace report
