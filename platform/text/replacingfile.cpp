#include "platform/text/replacingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace lx {

// The reasons a teacher meets in Dutch; others as the system words them.
QString systemReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return u"geen toestemming om daar te schrijven"_s;
    case ENOENT:
        return u"de map bestaat niet"_s;
    case ENOSPC:
        return u"de schijf is vol"_s;
    case EDQUOT:
        return u"de schijfruimte van deze gebruiker is op"_s;
    case EROFS:
        return u"de schijf kan alleen gelezen worden"_s;
    case EFBIG:
        return u"het bestand wordt te groot"_s;
    case EIO:
        return u"de schijf geeft een fout"_s;
    case EEXIST:
        return u"er staat al een bestand met die naam"_s;
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

namespace {

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Copies what is left of `from` to `to`; the bytes copied in *copied. False with errno set.
bool copyAll(int from, int to, qint64 *copied)
{
    static thread_local char buffer[65536];
    *copied = 0;
    while (true) {
        const ssize_t read = ::read(from, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        if (!writeAll(to, buffer, read))
            return false;
        *copied += read;
    }
}

// Reserves the disk space a file written in place grows by, writing after its old content only,
// so that a full disk or a size limit fails before a byte of the old content is overwritten.
int reserveBeyond(int fd, off_t from, off_t to)
{
    if (to <= from)
        return 0;
    const int reserved = ::posix_fallocate(fd, from, to - from);
    if (reserved != EOPNOTSUPP && reserved != ENOSYS && reserved != EINVAL)
        return reserved;
    // A file system that cannot reserve: zeros after the old content take the space just as well.
    static const char zeros[65536] = {};
    while (from < to) {
        const ssize_t written = ::pwrite(fd, zeros, size_t(std::min<off_t>(to - from, off_t(sizeof zeros))), from);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written == 0 ? ENOSPC : errno;
        from += written;
    }
    return 0;
}


mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

ReplacingFile::ReplacingFile(const QString &path, FileRights rights, Durability durability)
    : m_path(path)
    , m_rights(rights)
    , m_durability(durability)
{
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

bool ReplacingFile::fail(int error, Outcome outcome, const QString &reason)
{
    m_errno = error;
    m_writtenInPart = outcome == Outcome::Damaged;
    m_reason = reason.isEmpty() ? systemReason(error) : reason;
    m_error = u"Ik kan het bestand \"%1\" niet schrijven (%2)."_s.arg(QDir::toNativeSeparators(m_path), m_reason);
    if (outcome == Outcome::LeftAsItWas)
        m_error += u" Het bestand is gebleven zoals het was."_s;
    else if (outcome == Outcome::Damaged)
        m_error += u" Het bestand is maar voor een deel geschreven en kan beschadigd zijn."_s;
    discard();
    return false;
}

void ReplacingFile::discard()
{
    // A file written in place that reserve() grew, and that was not committed, gets its old length.
    if (m_fd >= 0 && m_inPlace && m_heldFrom >= 0)
        (void)::ftruncate(m_fd, off_t(m_heldFrom));
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.isEmpty())
        ::unlink(QFile::encodeName(m_tempPath).constData());
    m_tempPath.clear();
    m_inPlace = false;
    m_heldFrom = -1;
    m_held.clear();
    m_source.clear();
}

bool ReplacingFile::open()
{
    discard();
    m_error.clear();
    m_reason.clear();
    m_errno = 0;
    m_writtenInPart = false;
    const QFileInfo target(m_path);
    if (target.isDir() && !target.isSymLink())
        return fail(EISDIR, Outcome::NotBegun, u"er staat een map met die naam"_s);
    if (renameRefusedBySticky(m_path)) {
        if (openInPlace())
            return true;
        return fail(EPERM, Outcome::NotBegun,
                    u"geen toestemming: het bestand is van een andere gebruiker, en deze gebruiker mag het niet "
                    u"vervangen of overschrijven"_s);
    }
    // Beside the name, so the rename stays on the same file system; mkostemp never follows a link.
    QByteArray name = QFile::encodeName(target.absoluteDir().filePath(u"."_s + target.fileName() + u".XXXXXX"_s));
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && openInPlace())
            return true;
        return fail(error);
    }
    m_tempPath = QFile::decodeName(name);
    return true;
}

// A folder the user may not write, with a file in it she may: written in place as before, but
// never through a link or a hard link (no O_CREAT: nothing new is made).
bool ReplacingFile::openInPlace()
{
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    struct stat st = {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_inPlace = true;
    return true;
}

bool ReplacingFile::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return false;
    if (m_inPlace) {
        if (!m_source.isEmpty())
            return fail(EINVAL, Outcome::LeftAsItWas);
        m_held.append(data, size);
        return true;
    }
    if (!writeAll(m_fd, data, size))
        return fail(errno, Outcome::LeftAsItWas);
    return true;
}

bool ReplacingFile::copyFrom(const QString &source)
{
    if (m_fd < 0)
        return false;
    if (m_inPlace) {
        // Read at commit(), whole: nothing may come before or after it.
        if (!m_held.isEmpty() || !m_source.isEmpty())
            return fail(EINVAL, Outcome::LeftAsItWas);
        m_source = source;
        return true;
    }
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return fail(errno, Outcome::LeftAsItWas);
    qint64 copied = 0;
    const bool done = copyAll(from, m_fd, &copied);
    const int error = errno;
    ::close(from);
    return done || fail(error, Outcome::LeftAsItWas);
}

// The length a file written in place will have: what is held, or the file it is copied from.
bool ReplacingFile::newSize(qint64 *size)
{
    *size = m_held.size();
    if (m_source.isEmpty())
        return true;
    struct stat st = {};
    if (::stat(QFile::encodeName(m_source).constData(), &st) != 0)
        return fail(errno, Outcome::LeftAsItWas);
    *size = st.st_size;
    return true;
}

void ReplacingFile::setRights(const struct stat *old)
{
    const mode_t mask = currentUmask();
    mode_t mode = (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~mask;
    if (m_rights != FileRights::New && old && S_ISREG(old->st_mode))
        mode = old->st_mode & 0777;
    if (m_executable)
        mode |= (S_IXUSR | S_IXGRP | S_IXOTH) & ~mask;
    if (m_rights == FileRights::OwnerAndGroup) {
        mode &= ~mode_t(S_IRWXO);
        const QFileInfo target(m_path);
        struct stat folder = {};
        if (::stat(QFile::encodeName(target.absolutePath()).constData(), &folder) == 0 && (folder.st_mode & S_IWGRP)) {
            mode |= S_IRGRP | S_IWGRP;
            // A folder several accounts share without handing its group down: the file joins it.
            struct stat own = {};
            if (::fstat(m_fd, &own) == 0 && own.st_gid != folder.st_gid)
                (void)::fchown(m_fd, uid_t(-1), folder.st_gid);
        }
    }
    // A stick's file system may keep no modes or times, and a file written in place may be
    // another account's: that is no failed write.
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
}

bool ReplacingFile::reserve()
{
    if (m_fd < 0)
        return false;
    if (!m_inPlace)
        return true;
    struct stat st = {};
    if (::fstat(m_fd, &st) != 0 || st.st_nlink != 1)
        return fail(EPERM, Outcome::LeftAsItWas);
    qint64 size = 0;
    if (!newSize(&size))
        return false;
    if (m_heldFrom < 0)
        m_heldFrom = st.st_size;
    const int reserved = reserveBeyond(m_fd, st.st_size, off_t(size));
    if (reserved != 0)
        return fail(reserved, Outcome::LeftAsItWas); // its old length again, as discard() leaves it
    return true;
}

bool ReplacingFile::commit()
{
    if (m_fd < 0)
        return false;
    const QByteArray path = QFile::encodeName(m_path);
    struct stat old = {};
    if (m_inPlace) {
        if (!reserve())
            return false;
        // A hard link made since it was opened is not written through either.
        if (::fstat(m_fd, &old) != 0 || old.st_nlink != 1)
            return fail(EPERM, Outcome::LeftAsItWas);
        qint64 size = m_held.size();
        int source = -1;
        if (!m_source.isEmpty()) {
            source = ::open(QFile::encodeName(m_source).constData(), O_RDONLY | O_CLOEXEC);
            if (source < 0)
                return fail(errno, Outcome::LeftAsItWas);
        }
        m_heldFrom = -1; // from here on its old length is no longer what it holds
        bool written = true;
        if (source >= 0) {
            written = copyAll(source, m_fd, &size);
            const int error = errno;
            ::close(source);
            errno = error;
        } else {
            written = writeAll(m_fd, m_held.constData(), size);
        }
        if (!written || ::ftruncate(m_fd, off_t(size)) != 0)
            return fail(errno, Outcome::Damaged);
        m_held.clear();
    } else if (::lstat(path.constData(), &old) != 0) {
        old.st_mode = 0;
    }
    setRights(&old);
    // Past this point a file written in place holds its new content, though maybe not yet on disk.
    const Outcome failed = m_inPlace ? Outcome::Damaged : Outcome::LeftAsItWas;
    if (m_durability == Durability::OnDisk && ::fsync(m_fd) != 0 && errno != EINVAL)
        return fail(errno, failed);
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        return fail(errno, failed);
    if (m_inPlace) {
        m_inPlace = false;
        return true;
    }
    if (::rename(QFile::encodeName(m_tempPath).constData(), path.constData()) != 0)
        return fail(errno, Outcome::LeftAsItWas);
    m_tempPath.clear();
    if (m_durability == Durability::Temporary)
        return true;
    // The new name on disk too, so a stick pulled right after holds the file.
    const QFileInfo target(m_path);
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool replaceFile(const QString &path, const QByteArray &bytes, FileRights rights, QString *error,
                 Durability durability)
{
    ReplacingFile file(path, rights, durability);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool renameRefusedBySticky(const QString &path)
{
    const QFileInfo target(path);
    struct stat folder = {};
    struct stat file = {};
    const uid_t self = ::geteuid();
    return self != 0 && ::stat(QFile::encodeName(target.absolutePath()).constData(), &folder) == 0
           && (folder.st_mode & S_ISVTX) && folder.st_uid != self
           && ::lstat(QFile::encodeName(path).constData(), &file) == 0 && file.st_uid != self;
}

bool mayReplace(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0 && !renameRefusedBySticky(path);
}

bool makeSchoolFolder(const QString &path)
{
    QStringList made;
    for (QString missing = QDir(path).absolutePath(); !QFileInfo::exists(missing); missing = QFileInfo(missing).path())
        made.prepend(missing);
    if (!QDir().mkpath(path))
        return false;
    for (const QString &folder : std::as_const(made)) {
        const QByteArray name = QFile::encodeName(folder);
        struct stat above = {};
        struct stat own = {};
        if (::stat(QFile::encodeName(QFileInfo(folder).path()).constData(), &above) != 0
            || ::stat(name.constData(), &own) != 0 || own.st_uid != ::geteuid())
            continue;
        mode_t mode = own.st_mode & 07777;
        if (above.st_mode & S_IWGRP) {
            if (own.st_gid != above.st_gid)
                (void)::chown(name.constData(), uid_t(-1), above.st_gid);
            mode |= S_ISGID | S_IRWXG;
        }
        if (!(above.st_mode & S_IWOTH))
            mode &= ~mode_t(S_IRWXO);
        (void)::chmod(name.constData(), mode);
    }
    return true;
}

void letOversizedWritesFail()
{
    std::signal(SIGXFSZ, SIG_IGN);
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
