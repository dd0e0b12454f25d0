#pragma once

// Kills the process at one exact step of the engine's next commit to a table file, as a computer
// switched off there would leave it (for probes that run as another account):
//   "journal"  the journal written and synced, the table file not yet touched;
//   "table"    the first page of the table file written, the others not;
//   "unlink"   the table file written whole, its journal not yet deleted.
// The engine's own system calls are replaced for the rest of the process.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>

#include <csignal>
#include <cstring>

#include <sys/types.h>
#include <unistd.h>

namespace lx::test {

namespace enginecut {

struct State
{
    QByteArray table;   // the table file's absolute path
    QByteArray journal; // its journal
    int killBeforeWrite = 0; // the write to the table file the process dies before (1: the first)
    bool killAtUnlink = false;
    int writes = 0;
    sqlite3_syscall_ptr write = nullptr;
    sqlite3_syscall_ptr pwrite = nullptr;
    sqlite3_syscall_ptr pwrite64 = nullptr;
    sqlite3_syscall_ptr unlink = nullptr;
};

inline State &state()
{
    static State s;
    return s;
}

inline void beforeWrite(int fd)
{
    State &s = state();
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0 || QByteArray(target, int(n)) != s.table)
        return;
    if (++s.writes == s.killBeforeWrite)
        ::kill(::getpid(), SIGKILL);
}

inline ssize_t write(int fd, const void *data, size_t size)
{
    beforeWrite(fd);
    return reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(state().write)(fd, data, size);
}
inline ssize_t pwrite(int fd, const void *data, size_t size, off_t at)
{
    beforeWrite(fd);
    return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(state().pwrite)(fd, data, size, at);
}
inline ssize_t pwrite64(int fd, const void *data, size_t size, off64_t at)
{
    beforeWrite(fd);
    return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off64_t)>(state().pwrite64)(fd, data, size, at);
}
inline int unlink(const char *path)
{
    if (state().killAtUnlink && state().journal == path)
        ::kill(::getpid(), SIGKILL);
    return reinterpret_cast<int (*)(const char *)>(state().unlink)(path);
}

} // namespace enginecut

// Arms the cut for `tableFile` at `step`; false for an unknown step or when the engine's system
// calls cannot be replaced.
inline bool CutEngineAt(const QString &tableFile, const QString &step)
{
    using namespace enginecut;
    State &s = state();
    s.table = QFile::encodeName(QFileInfo(tableFile).absoluteFilePath());
    s.journal = s.table + "-journal";
    if (step == QLatin1String("journal"))
        s.killBeforeWrite = 1;
    else if (step == QLatin1String("table"))
        s.killBeforeWrite = 2;
    else if (step == QLatin1String("unlink"))
        s.killAtUnlink = true;
    else
        return false;
    if (sqlite3_initialize() != SQLITE_OK)
        return false;
    sqlite3_vfs *layer = sqlite3_vfs_find("unix");
    if (!layer || layer->iVersion < 3)
        return false;
    const auto replace = [layer](const char *name, sqlite3_syscall_ptr &original, sqlite3_syscall_ptr with) {
        original = layer->xGetSystemCall(layer, name);
        return !original || layer->xSetSystemCall(layer, name, with) == SQLITE_OK;
    };
    return replace("write", s.write, reinterpret_cast<sqlite3_syscall_ptr>(&enginecut::write))
           && replace("pwrite", s.pwrite, reinterpret_cast<sqlite3_syscall_ptr>(&enginecut::pwrite))
           && replace("pwrite64", s.pwrite64, reinterpret_cast<sqlite3_syscall_ptr>(&enginecut::pwrite64))
           && replace("unlink", s.unlink, reinterpret_cast<sqlite3_syscall_ptr>(&enginecut::unlink)) && s.unlink;
}

} // namespace lx::test
