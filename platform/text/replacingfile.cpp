#include "platform/text/replacingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lx {
namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

ReplacingFile::ReplacingFile(const QString &path, FileRights rights)
    : m_path(path)
    , m_rights(rights)
{
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

bool ReplacingFile::fail(const QString &reason)
{
    m_reason = reason;
    m_error = u"Ik kan het bestand \"%1\" niet schrijven (%2)."_s.arg(QDir::toNativeSeparators(m_path), reason);
    discard();
    return false;
}

void ReplacingFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.isEmpty())
        ::unlink(QFile::encodeName(m_tempPath).constData());
    m_tempPath.clear();
}

bool ReplacingFile::open()
{
    discard();
    m_error.clear();
    m_reason.clear();
    const QFileInfo target(m_path);
    if (target.isDir() && !target.isSymLink())
        return fail(u"er staat een map met die naam"_s);
    // Beside the name, so the rename stays on the same file system; mkostemp never follows a link.
    QByteArray name = QFile::encodeName(target.absoluteDir().filePath(u"."_s + target.fileName() + u".XXXXXX"_s));
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        return fail(systemReason(errno));
    m_tempPath = QFile::decodeName(name);
    return true;
}

bool ReplacingFile::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(systemReason(written < 0 ? errno : ENOSPC));
        data += written;
        size -= written;
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (m_fd < 0)
        return false;
    const QByteArray path = QFile::encodeName(m_path);
    const QFileInfo target(m_path);
    const mode_t mask = currentUmask();
    const mode_t exec = m_executable ? (S_IXUSR | S_IXGRP | S_IXOTH) & ~mask : 0;
    mode_t mode = (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~mask;
    struct stat old = {};
    if (m_rights != FileRights::New && ::lstat(path.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 0777;
    mode |= exec;
    if (m_rights == FileRights::OwnerAndGroup) {
        mode &= ~mode_t(S_IRWXO);
        struct stat folder = {};
        if (::stat(QFile::encodeName(target.absolutePath()).constData(), &folder) == 0 && (folder.st_mode & S_IWGRP)) {
            mode |= S_IRGRP | S_IWGRP;
            // A folder several accounts share without handing its group down: the file joins it.
            struct stat own = {};
            if (::fstat(m_fd, &own) == 0 && own.st_gid != folder.st_gid)
                (void)::fchown(m_fd, uid_t(-1), folder.st_gid);
        }
    }
    // A stick's file system may keep no modes or times: that is no failed write.
    (void)::fchmod(m_fd, mode);
    if (m_modified.isValid()) {
        const qint64 ms = m_modified.toMSecsSinceEpoch();
        qint64 seconds = ms / 1000;
        qint64 rest = ms % 1000;
        if (rest < 0) {
            rest += 1000;
            --seconds;
        }
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(rest) * 1000000}};
        (void)::futimens(m_fd, times);
    }
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        return fail(systemReason(errno));
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        return fail(systemReason(errno));
    if (::rename(QFile::encodeName(m_tempPath).constData(), path.constData()) != 0)
        return fail(systemReason(errno));
    m_tempPath.clear();
    // The new name on disk too, so a stick pulled right after holds the file.
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool replaceFile(const QString &path, const QByteArray &bytes, FileRights rights, QString *error)
{
    ReplacingFile file(path, rights);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

void withholdFromOthers(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & S_IRWXO))
        (void)::fchmod(fd, st.st_mode & 07777 & ~mode_t(S_IRWXO));
    ::close(fd);
}

} // namespace lx
