/*
 * Builds the distribution report from its compiled-in layout, two datasets attached by address
 * under the layout's aliases, and a handler that answers variables by name.
 */
#include "report/NmDiZemReport.h"

report::Layout nmDiZemLayout()
{
    return report::Layout::fromFile(QStringLiteral(":/report/frxNmDiZem.json"));
}

report::Report makeNmDiZemReport(db::DataSet &companies, db::DataSet &rows, report::ValueHandler handler)
{
    report::Report report(nmDiZemLayout());
    report.setDataSet(QString::fromLatin1(kNmDiZemCompanyAlias), &companies);
    report.setDataSet(QString::fromLatin1(kNmDiZemRowsAlias), &rows);
    report.setValueHandler(std::move(handler));
    return report;
}

report::ValueHandler nmDiZemValueHandler(std::function<QString()> getNomProg, std::function<QString()> getCodiUsua)
{
    // The getters move into the closure and run at each request, so whatever they refer to must
    // live as long as the handler.
    return [getNomProg = std::move(getNomProg), getCodiUsua = std::move(getCodiUsua)](const QString &name,
                                                                                   QVariant &value) {
        if (name == QLatin1String("gStNomProg"))
            value = getNomProg();
        if (name == QLatin1String("gStCodUsua"))
            value = getCodiUsua();
    };
}
