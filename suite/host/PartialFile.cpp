/*
 * Produces an output file under a temporary name and renames it into place after the caller's
 * writer returns.
 */
#include "suite/host/PartialFile.h"
#include "suite/host/Texts.h"
#include "platform/core/Error.h"
#include "platform/db/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace host {

void writeThroughPartial(const QString &file, const QString &partial, const std::function<void(const QString &)> &write)
{
    // Both names are checked before anything is removed, since each of them may be deleted below.
    db::refuseDatabaseFileInUse(file);
    db::refuseDatabaseFileInUse(partial);
    const QFileInfo target(file);
    if (!target.absoluteDir().exists())
        throw core::Error(texts::folderMissing(file, target.absolutePath()));
    QFile::remove(partial);
    try {
        write(partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // QFile::rename does not overwrite an existing file, so the old target has to go first.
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
