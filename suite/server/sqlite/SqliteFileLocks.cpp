#include "suite/server/sqlite/SqliteFileLocks.h"
#include "suite/server/Texts.h"
#include "platform/core/Error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

// The lock commands below are the 64-bit ones SQLite's build uses too.
static_assert(sizeof(off_t) == 8, "64-bit file offsets");

namespace server {

namespace {

using FcntlCall = int (*)(int, int, ...);
using CloseCall = int (*)(int);

// The calls the VFS used before the replacement; set once, before the replacement is in.
FcntlCall g_systemFcntl = nullptr;
CloseCall g_systemClose = nullptr;

// SQLite keeps the standard descriptors free, so that a stray write to them cannot land in
// a database file; a description of ours keeps that rule.
constexpr int kLowestDescriptor = 3;

// The description the locks of a file go through, and how many of SQLite's descriptors of
// the file have locked through it and are still open.
struct LockDescription {
    int fd = -1;
    int users = 0;
};

using FileId = std::pair<dev_t, ino_t>;

// A description of the file of its own, read-write when the file allows (a write lock needs
// it, whichever connection of the process locked first), close-on-exec, not a standard one.
int openDescription(int sqliteFd)
{
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", sqliteFd);
    int fd = ::open(link, O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        fd = g_systemFcntl(sqliteFd, F_DUPFD_CLOEXEC, kLowestDescriptor); // as SQLite opened it
    if (fd >= 0 && fd < kLowestDescriptor) {
        const int moved = g_systemFcntl(fd, F_DUPFD_CLOEXEC, kLowestDescriptor);
        ::close(fd);
        fd = moved;
    }
    return fd;
}

class LockDescriptions {
public:
    // The description for the file of SQLite's descriptor, which becomes one of its users;
    // -1 (errno set) when none can be made.
    int descriptionFor(int sqliteFd)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        if (const auto user = m_users.find(sqliteFd); user != m_users.end())
            return user->second->second.fd;
        struct stat file {};
        if (::fstat(sqliteFd, &file) != 0)
            return -1;
        const auto [entry, made] = m_files.try_emplace(FileId(file.st_dev, file.st_ino));
        if (made) {
            entry->second.fd = openDescription(sqliteFd);
            if (entry->second.fd < 0) {
                const int reason = errno;
                m_files.erase(entry);
                errno = reason;
                return -1;
            }
        }
        ++entry->second.users;
        m_users.emplace(sqliteFd, entry);
        return entry->second.fd;
    }

    // SQLite closes the descriptor: the last of a file's users takes the description (and
    // with it any lock still on it) away.
    void release(int sqliteFd)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const auto user = m_users.find(sqliteFd);
        if (user == m_users.end())
            return;
        const Files::iterator entry = user->second;
        m_users.erase(user);
        if (--entry->second.users > 0)
            return;
        ::close(entry->second.fd);
        m_files.erase(entry);
    }

private:
    using Files = std::map<FileId, LockDescription>;
    std::mutex m_mutex;
    Files m_files;
    std::unordered_map<int, Files::iterator> m_users; // SQLite's descriptors that locked
};

// Never destroyed: connections may still close while the process exits.
LockDescriptions &descriptions()
{
    static auto *all = new LockDescriptions;
    return *all;
}

int descriptionCommand(int command)
{
    switch (command) {
    case F_SETLK:
        return F_OFD_SETLK;
    case F_SETLKW:
        return F_OFD_SETLKW;
    case F_GETLK:
        return F_OFD_GETLK;
    default:
        return 0;
    }
}

// The VFS's fcntl: lock commands on the file's description, every other command (F_GETFD,
// F_SETFD, ...) on SQLite's descriptor as before. The argument is read as a pointer, as
// the C library's own fcntl reads it.
int describedFcntl(int fd, int command, ...)
{
    va_list args;
    va_start(args, command);
    void *const argument = va_arg(args, void *);
    va_end(args);
    const int onDescription = descriptionCommand(command);
    if (onDescription == 0)
        return g_systemFcntl(fd, command, argument);
    const int description = descriptions().descriptionFor(fd);
    if (description < 0)
        return -1;
    auto *lock = static_cast<struct flock *>(argument);
    lock->l_pid = 0; // description locks require it
    return g_systemFcntl(description, onDescription, lock);
}

// The VFS's close: SQLite's descriptor leaves its file's description first, so that its
// number, free again after the close, cannot be taken for another file while still listed.
int describedClose(int fd)
{
    descriptions().release(fd);
    return g_systemClose(fd);
}

bool replaceSystemCalls()
{
    // One table of system calls serves every unix VFS ("unix", "unix-excl", ...).
    sqlite3_vfs *const vfs = sqlite3_vfs_find("unix");
    if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall || !vfs->xGetSystemCall)
        return false;
    g_systemFcntl = reinterpret_cast<FcntlCall>(vfs->xGetSystemCall(vfs, "fcntl"));
    g_systemClose = reinterpret_cast<CloseCall>(vfs->xGetSystemCall(vfs, "close"));
    if (!g_systemFcntl || !g_systemClose)
        return false;
    // close first: a descriptor must never be listed by a close that does not unlist it.
    return vfs->xSetSystemCall(vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(describedClose)) == SQLITE_OK
           && vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(describedFcntl)) == SQLITE_OK;
}

bool replacedOnce()
{
    static const bool replaced = replaceSystemCalls();
    return replaced;
}

// When the library loads, before any code of the process can open a connection: one opened
// before the replacement would hold POSIX locks that the replacement could never release.
// A failure here is reported by the first connection (useDescriptionLocksForSqlite).
[[maybe_unused]] const bool g_replacedAtLoad = replacedOnce();

} // namespace

void useDescriptionLocksForSqlite()
{
    if (!replacedOnce())
        throw core::ServerError(texts::noDescriptionLocks());
}

} // namespace server
