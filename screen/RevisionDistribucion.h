#pragma once
// The distribution check of the screen's company written to a file: CSV for a ".csv" name,
// the check's report for ".pdf". Threading: the user-interface thread.
#include "screen/Export.h"
#include "store/DistributionCheck.h"
#include "platform/report/Report.h"

#include <QString>
#include <functional>

namespace db {
class DataSet;
class RemoteServer;
}

namespace screen {

// How far the check has got: the step ("consultas", "páginas") and how much of it is done.
using CheckFileProgress = std::function<void(const QString &step, int done, int total)>;

// What the PDF's header and footer show: the company row (current row of the dataset), the
// program and the user.
struct RevisionContext {
    db::DataSet *companies = nullptr;
    QString nomProg;
    QString codUsua;
};

// The check's lines as the report's dataset reads them (kRevisionLinesAlias).
SCREEN_EXPORT void llenarLineas(db::DataSet &lines, const store::CheckResult &result);

// The check's report over the lines filled by llenarLineas; the context and the result must
// outlive it. Raises core::Error without a company dataset.
SCREEN_EXPORT report::Report hacerReporteRevision(const store::CheckResult &result, const RevisionContext &context,
                                    db::DataSet &lines);

// The check's report written to a PDF file; raises core::Error without a company dataset.
SCREEN_EXPORT void escribirRevisionPdf(const store::CheckResult &result, const RevisionContext &context, const QString &file,
                         const CheckFileProgress &progress);

// The check of company (its tree under treeCompany) written to file; returns the lines found.
// Raises core::Error for a name of another kind or a file that cannot be written.
SCREEN_EXPORT int escribirRevision(db::RemoteServer &server, int company, int treeCompany, const RevisionContext &context,
                     const QString &file, const CheckFileProgress &progress);

} // namespace screen
