#pragma once
// Private to the report engine: the preparation of pages from a layout and its datasets, one
// page at a time, each handed on as soon as it is complete.
// Threading: the thread of the datasets. Ownership: nothing is kept after the call.
#include "platform/report/Report.h"
#include "platform/db/DataSet.h"

namespace report::detail {

// Where a page begins, enough to prepare it again alone: the band whose record (or the
// summary) opens it, that record, and every band's count of records at that moment.
struct PageStart {
    int band = -1;        // index of the layout's band; -1: the first page, before any band
    db::Bookmark row = 0; // the master-data band's record; 0 for the summary and the first page
    std::vector<int> counters; // by band index
};

struct PrepareInput {
    const Layout &layout;
    std::function<db::DataSet *(const QString &alias)> dataSet; // nullptr: not registered
    const ValueHandler &valueHandler;
    QDateTime now;
    const Progress &progress; // rows of the passes, all passes together
    // Told where each page begins, before any of it is made (the preview's index).
    std::function<void(int number, const PageStart &start)> pageStarts = {};
};

// Makes every page in order and hands each to `sink` as soon as it is complete, keeping none;
// a layout that prints the page total has its pages counted first, in a pass that keeps
// nothing either. The number of pages made.
int streamPages(const PrepareInput &input, PageSink &sink);

// Makes the pages from the start of page `number` (as noted by pageStarts) on, until the
// sink says enough; `totalPages` is what [TOTALPAGES#] prints. The number of the last page
// made.
int streamPagesFrom(const PrepareInput &input, PageSink &sink, int number, const PageStart &start, int totalPages);

} // namespace report::detail
