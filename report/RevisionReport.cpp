/*
 * Builds the report of the distribution check from its own layout and lines, with the company row
 * under the same alias as in the distribution report.
 */
#include "report/RevisionReport.h"
#include "report/NmDiZemReport.h"

report::Layout revisionLayout()
{
    return report::Layout::fromFile(QStringLiteral(":/report/frxRevision.json"));
}

report::Report makeRevisionReport(db::DataSet &companies, db::DataSet &lines, report::ValueHandler handler)
{
    report::Report report(revisionLayout());
    report.setDataSet(QString::fromLatin1(kNmDiZemCompanyAlias), &companies);
    report.setDataSet(QString::fromLatin1(kRevisionLinesAlias), &lines);
    report.setValueHandler(std::move(handler));
    return report;
}
