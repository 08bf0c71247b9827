/*
 * Keeps a process-wide register of the files that live DatabaseFilesInUse objects name, and
 * answers whether a target is one of them. Objects enter on construction and leave on destruction;
 * one mutex guards the list. A check compares resolved names first, then file identity.
 */
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Texts.h"
#include "platform/core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace db {

namespace {

struct InUse {
    std::mutex mutex;
    std::vector<const DatabaseFilesInUse *> databases;
};

// Never destroyed: a database may still close while the process exits.
InUse &inUse()
{
    static auto *all = new InUse;
    return *all;
}

// The name the system reaches the file by: links, "." and ".." resolved; for a file that is
// not there yet, its folder's.
QString resolvedName(const QString &file)
{
    const QFileInfo info(file);
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    // The file is missing, so only its folder can be resolved: for a missing new.db,
    // "data/../new.db" and "new.db" give the same name if data is a plain subfolder.
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

bool sameFile(const QString &a, const QString &b)
{
    // Device and inode numbers also match hard links, which keep different names after resolving.
    // If either file is missing, the answer is false.
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

DatabaseFilesInUse::DatabaseFilesInUse(const QStringList &files)
{
    // Made absolute now, so a later change of working directory cannot shift them; filled before
    // registering, so other threads see a complete list.
    for (const QString &file : files)
        m_files << QFileInfo(file).absoluteFilePath();
    InUse &all = inUse();
    const std::lock_guard<std::mutex> guard(all.mutex);
    all.databases.push_back(this);
}

DatabaseFilesInUse::~DatabaseFilesInUse()
{
    InUse &all = inUse();
    const std::lock_guard<std::mutex> guard(all.mutex);
    all.databases.erase(std::find(all.databases.begin(), all.databases.end(), this));
}

bool isDatabaseFileInUse(const QString &target)
{
    const QString name = resolvedName(target);
    InUse &all = inUse();
    // Held through the whole walk: a destructor on another thread waits, so no listed object
    // disappears while its files are read.
    const std::lock_guard<std::mutex> guard(all.mutex);
    for (const DatabaseFilesInUse *database : all.databases)
        for (const QString &file : database->files())
            if (resolvedName(file) == name || sameFile(file, target))
                return true;
    return false;
}

void refuseDatabaseFileInUse(const QString &target)
{
    if (isDatabaseFileInUse(target))
        throw core::Error(texts::databaseFileInUse(target));
}

} // namespace db
