#include "suite/host/ReportJob.h"
#include "suite/host/PartialFile.h"
#include "suite/host/ProgressLines.h"
#include "suite/host/Texts.h"
#include "suite/framework/UFormaMaestro.h"
#include "platform/core/Error.h"

namespace host {

void writeReportPdf(QWidget &form, const QString &file)
{
    auto *screen = qobject_cast<TfrmFormaMaestro *>(&form);
    if (!screen)
        throw core::Error(texts::notAScreen(form.objectName()));
    // The report is written beside the target, which is removed first, and renamed onto it:
    // neither may be a file of the database.
    ProgressLines progress("report");
    writeThroughPartial(file, file + QStringLiteral(".part"), [screen, &progress](const QString &into) {
        screen->exportarReportePdf(into, [&progress](const QString &step, int done, int total) { progress(step, done, total); });
    });
}

} // namespace host
