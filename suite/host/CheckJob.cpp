#include "suite/host/CheckJob.h"
#include "suite/host/Texts.h"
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
        throw core::Error(texts::notAScreenForCheck(form.objectName()));
    // Written beside the target and renamed onto it: neither may be a file of the database.
    // The partial file keeps the target's ending, which tells the kind of file to write.
    const QFileInfo target(file);
    const QString partial = file + QStringLiteral(".part.") + target.suffix();
    db::refuseDatabaseFileInUse(file);
    db::refuseDatabaseFileInUse(partial);
    if (!target.absoluteDir().exists())
        throw core::Error(texts::folderMissing(file, target.absolutePath()));
    QFile::remove(partial);
    int faults = 0;
    try {
        faults = screen->exportarRevision(partial, [](const QString &step, int done, int total) {
            std::fprintf(stderr, "quelvo-host: %s\n", texts::progress(QStringLiteral("check"), step, done, total).toLocal8Bit().constData());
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
    return faults;
}

} // namespace host
