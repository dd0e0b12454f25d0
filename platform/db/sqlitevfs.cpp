#include "platform/db/sqlitevfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::db::sqlite {
namespace {

constexpr const char *LayerName = "lx-shared-folder";

sqlite3_vfs *g_base = nullptr; // the file layer this one passes everything else to
sqlite3_vfs g_layer = {};

constexpr std::size_t JournalSuffixLength = 8; // "-journal"

bool isJournal(const char *path)
{
    const std::size_t length = path ? std::strlen(path) : 0;
    return length > JournalSuffixLength && std::strcmp(path + length - JournalSuffixLength, "-journal") == 0;
}

void syncFolderOf(const char *path)
{
    std::string folder(path);
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// A journal emptied is no longer hot: the engine takes an empty journal for one that is done, as
// it does in its journal mode TRUNCATE. Only the right to write the file is needed, which the
// group has where the sticky bit keeps all but its owner from deleting it.
int emptyJournal(const char *path)
{
    const int fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? SQLITE_IOERR_DELETE_NOENT : SQLITE_IOERR_DELETE;
    struct stat st = {};
    int rc = SQLITE_OK;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0 || ::fsync(fd) != 0)
        rc = SQLITE_IOERR_DELETE;
    ::close(fd);
    return rc;
}

// The engine deletes a journal to end a transaction (its commit, or the rollback of a journal
// left hot) while it holds the table's lock, so no living writer's journal is ever emptied here.
int deleteFile(sqlite3_vfs *, const char *path, int syncFolder)
{
    const int rc = g_base->xDelete(g_base, path, syncFolder);
    if (rc != SQLITE_IOERR_DELETE || !isJournal(path))
        return rc;
    // Once more, to learn why.
    if (::unlink(path) == 0) {
        if (syncFolder)
            syncFolderOf(path);
        return SQLITE_OK;
    }
    if (errno == ENOENT)
        return SQLITE_IOERR_DELETE_NOENT;
    if (errno != EPERM && errno != EACCES)
        return rc;
    return emptyJournal(path);
}

// A journal the engine made gets the mode of its table file; it gets its group too, where the
// folder does not give it (no set-group-id bit), so that every account that may write the table
// may roll it back.
void shareJournalWithTableGroup(const char *path)
{
    struct stat journal = {};
    if (::lstat(path, &journal) != 0 || !S_ISREG(journal.st_mode) || journal.st_uid != ::geteuid()
        || journal.st_size != 0)
        return;
    const std::string table(path, std::strlen(path) - JournalSuffixLength);
    struct stat st = {};
    if (::stat(table.c_str(), &st) == 0 && st.st_gid != journal.st_gid)
        (void)::lchown(path, uid_t(-1), st.st_gid);
}

int openFile(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = g_base->xOpen(g_base, name, file, flags, outFlags);
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_JOURNAL) && (flags & SQLITE_OPEN_CREATE) && isJournal(name))
        shareJournalWithTableGroup(name);
    return rc;
}

int access(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return g_base->xAccess(g_base, name, flags, result);
}
int fullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_base->xFullPathname(g_base, name, size, out);
}
void *dlOpen(sqlite3_vfs *, const char *name)
{
    return g_base->xDlOpen(g_base, name);
}
void dlError(sqlite3_vfs *, int size, char *out)
{
    g_base->xDlError(g_base, size, out);
}
void (*dlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_base->xDlSym(g_base, handle, symbol);
}
void dlClose(sqlite3_vfs *, void *handle)
{
    g_base->xDlClose(g_base, handle);
}
int randomness(sqlite3_vfs *, int size, char *out)
{
    return g_base->xRandomness(g_base, size, out);
}
int sleepFor(sqlite3_vfs *, int microseconds)
{
    return g_base->xSleep(g_base, microseconds);
}
int currentTime(sqlite3_vfs *, double *now)
{
    return g_base->xCurrentTime(g_base, now);
}
int lastError(sqlite3_vfs *, int size, char *out)
{
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, size, out) : 0;
}
int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    if (g_base->iVersion >= 2 && g_base->xCurrentTimeInt64)
        return g_base->xCurrentTimeInt64(g_base, now);
    double days = 0;
    const int rc = g_base->xCurrentTime(g_base, &days);
    *now = sqlite3_int64(days * 86400000.0);
    return rc;
}
int setSystemCall(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr call)
{
    return g_base->iVersion >= 3 && g_base->xSetSystemCall ? g_base->xSetSystemCall(g_base, name, call)
                                                            : SQLITE_NOTFOUND;
}
sqlite3_syscall_ptr getSystemCall(sqlite3_vfs *, const char *name)
{
    return g_base->iVersion >= 3 && g_base->xGetSystemCall ? g_base->xGetSystemCall(g_base, name) : nullptr;
}
const char *nextSystemCall(sqlite3_vfs *, const char *name)
{
    return g_base->iVersion >= 3 && g_base->xNextSystemCall ? g_base->xNextSystemCall(g_base, name) : nullptr;
}

} // namespace

void useSharedFolderJournals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A module of the suite that carries its own copy of this code may have made it already.
        if (sqlite3_initialize() != SQLITE_OK || sqlite3_vfs_find(LayerName))
            return;
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        if (!base)
            return;
        g_base = base;
        g_layer.iVersion = 3;
        g_layer.szOsFile = base->szOsFile;
        g_layer.mxPathname = base->mxPathname;
        g_layer.zName = LayerName;
        g_layer.xOpen = openFile;
        g_layer.xDelete = deleteFile;
        g_layer.xAccess = access;
        g_layer.xFullPathname = fullPathname;
        g_layer.xDlOpen = dlOpen;
        g_layer.xDlError = dlError;
        g_layer.xDlSym = dlSym;
        g_layer.xDlClose = dlClose;
        g_layer.xRandomness = randomness;
        g_layer.xSleep = sleepFor;
        g_layer.xCurrentTime = currentTime;
        g_layer.xGetLastError = lastError;
        g_layer.xCurrentTimeInt64 = currentTimeInt64;
        g_layer.xSetSystemCall = setSystemCall;
        g_layer.xGetSystemCall = getSystemCall;
        g_layer.xNextSystemCall = nextSystemCall;
        // The engine keeps calling this layer for the life of the process: a module that made it
        // stays loaded.
        Dl_info info = {};
        if (::dladdr(reinterpret_cast<void *>(&useSharedFolderJournals), &info) != 0 && info.dli_fname)
            (void)::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        sqlite3_vfs_register(&g_layer, 1);
    });
}

} // namespace lx::db::sqlite
