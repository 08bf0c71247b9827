#include "suite/host/CheckJob.h"
#include "suite/framework/UFormaMaestro.h"
#include "platform/core/Error.h"
#include "platform/db/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace host {

int writeCheck(QWidget &form, const QString &file)
{
    auto *screen = qobject_cast<TfrmFormaMaestro *>(&form);
    if (!screen)
        throw core::Error(QStringLiteral("The window %1 is no screen of the framework: it has no check")
                              .arg(form.objectName()));
    // Written beside the target and renamed onto it: neither may be a file of the database.
    // The partial file keeps the target's ending, which tells the kind of file to write.
    const QFileInfo target(file);
    const QString partial = file + QStringLiteral(".part.") + target.suffix();
    db::refuseDatabaseFileInUse(file);
    db::refuseDatabaseFileInUse(partial);
    if (!target.absoluteDir().exists())
        throw core::Error(QStringLiteral("Cannot write the file '%1': the folder %2 does not exist")
                              .arg(file, target.absolutePath()));
    QFile::remove(partial);
    int faults = 0;
    try {
        faults = screen->exportarRevision(partial, [](const QString &step, int done, int total) {
            std::fprintf(stderr, "quelvo-host: check %s %d of %d\n", step.toLocal8Bit().constData(), done, total);
        });
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    if (QFile::exists(file) && !QFile::remove(file)) {
        QFile::remove(partial);
        throw core::Error(QStringLiteral("Cannot replace the file '%1'").arg(file));
    }
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        throw core::Error(QStringLiteral("Cannot write the file '%1'").arg(file));
    }
    return faults;
}

} // namespace host
