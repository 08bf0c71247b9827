#pragma once
// Private to the report engine: the preparation of pages from a layout and its datasets.
// Threading: the thread of the datasets. Ownership: nothing is kept after the call.
#include "platform/report/Report.h"

namespace report::detail {

struct PrepareInput {
    const Layout &layout;
    std::function<db::DataSet *(const QString &alias)> dataSet; // nullptr: not registered
    const ValueHandler &valueHandler;
    QDateTime now;
    const Progress &progress;
};

PreparedReport prepareReport(const PrepareInput &input);

} // namespace report::detail
