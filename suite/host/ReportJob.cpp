#include "suite/host/ReportJob.h"
#include "suite/host/ProgressLines.h"
#include "suite/host/Texts.h"
#include "suite/framework/UFormaMaestro.h"
#include "platform/core/Error.h"
#include "platform/db/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace host {

void writeReportPdf(QWidget &form, const QString &file)
{
    auto *screen = qobject_cast<TfrmFormaMaestro *>(&form);
    if (!screen)
        throw core::Error(texts::notAScreen(form.objectName()));
    // The report is written beside the target, which is removed first, and renamed onto it:
    // neither may be a file of the database.
    const QString partial = file + QStringLiteral(".part");
    db::refuseDatabaseFileInUse(file);
    db::refuseDatabaseFileInUse(partial);
    const QFileInfo target(file);
    if (!target.absoluteDir().exists())
        throw core::Error(texts::folderMissing(file, target.absolutePath()));
    QFile::remove(partial);
    ProgressLines progress("report");
    try {
        screen->exportarReportePdf(partial, [&progress](const QString &step, int done, int total) {
            progress(step, done, total);
        });
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    if (QFile::exists(file) && !QFile::remove(file)) {
        QFile::remove(partial);
        throw core::Error(texts::cannotReplace(file));
    }
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        throw core::Error(texts::cannotWrite(file));
    }
}

} // namespace host
