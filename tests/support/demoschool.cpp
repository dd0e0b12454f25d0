#include "tests/support/demoschool.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::test {

namespace {

// Says what failed and why, for a function that then returns false.
bool Failed(QString *error, const QString &what)
{
    *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// A file descriptor closed at the end of its scope.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool IsProgram(const QString &path, const struct stat &st)
{
    return (st.st_mode & S_IXUSR) || path.endsWith(QStringLiteral(".so"));
}

// Copies the bytes in the kernel, without passing them through the test.
bool CopyBytes(int in, int out, off_t size)
{
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // another file system or an older kernel: sendfile takes over where it stopped
        done += n;
    }
    while (done < size) {
        off_t at = done;
        const ssize_t n = ::sendfile(out, in, &at, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

enum class Programs
{
    Linked, // hard links where the file system cannot clone: the run's programs are far too big to copy for every test
    Own,
};

// A file of its own: a clone where the file system shares blocks copy-on-write, otherwise a copy,
// or for a program a hard link when asked. Programs keep their times, as lxinstall compares them
// with the built ones.
bool CopyOneFile(const QString &from, const QString &to, const struct stat &st, Programs programs, QString *error)
{
    const Fd in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return Failed(error, from);
    const QByteArray target = QFile::encodeName(to);
    const Fd out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return Failed(error, to);
    if (::ioctl(out.get(), FICLONE, in.get()) != 0) {
        if (programs == Programs::Linked && IsProgram(from, st) && ::unlink(target.constData()) == 0
            && ::link(QFile::encodeName(from).constData(), target.constData()) == 0)
            return true;
        if (!CopyBytes(in.get(), out.get(), st.st_size))
            return Failed(error, QStringLiteral("copying ") + from);
    }
    if (::fchmod(out.get(), st.st_mode & 07777) != 0)
        return Failed(error, to);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (IsProgram(from, st) && ::futimens(out.get(), times) != 0)
        return Failed(error, to);
    return true;
}

bool CopyEntry(const QString &from, const QString &to, Programs programs, QString *error)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(from).constData(), &st) != 0)
        return Failed(error, from);
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(QFile::encodeName(to).constData(), 0777) != 0 && errno != EEXIST)
            return Failed(error, to);
        for (const QString &name : QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot)) {
            if (!CopyEntry(from + u'/' + name, to + u'/' + name, programs, error))
                return false;
        }
        return true;
    }
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(st.st_size + 1, '\0');
        const ssize_t n = ::readlink(QFile::encodeName(from).constData(), target.data(), target.size());
        if (n < 0 || ::symlink(target.left(n).constData(), QFile::encodeName(to).constData()) != 0)
            return Failed(error, to);
        return true;
    }
    return CopyOneFile(from, to, st, programs, error);
}

// The shared school: one folder per build of lxinstall and day, made once under an exclusive
// lock and copied under a shared one, so that none is removed or made anew while it is copied.
struct Template
{
    QString cache = QStringLiteral(LX_BIN_DIR "/../demo-template");
    QString key;
    QString made() const { return cache + u'/' + key; }
    QString manifest() const { return made() + QStringLiteral("/.manifest"); }
    // Where a school found changed is kept for the test processes that copied it to look at.
    QString spoilt(const QByteArray &id) const { return cache + QStringLiteral("/spoilt-") + QString::fromLatin1(id); }
};

Template CurrentTemplate()
{
    const QFileInfo installer(QStringLiteral(LX_BIN_DIR "/lxinstall"));
    Template t;
    t.key = QStringLiteral("%1-%2-%3")
                .arg(installer.lastModified().toMSecsSinceEpoch())
                .arg(installer.size())
                .arg(QDate::currentDate().toString(Qt::ISODate));
    return t;
}

// The cache's lock, taken (shared or exclusive) for the life of the object; a dead holder's lock
// goes with it.
class CacheLock
{
public:
    CacheLock(const QString &cache, int how)
        : m_fd(::open(QFile::encodeName(cache + QStringLiteral("/.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        QElapsedTimer waited;
        waited.start();
        while (m_fd.get() >= 0 && waited.elapsed() < 600000) {
            if (::flock(m_fd.get(), how | LOCK_NB) == 0) {
                m_taken = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            QThread::msleep(20);
        }
    }
    bool Taken() const { return m_taken; }

private:
    Fd m_fd;
    bool m_taken = false;
};

// One line per entry below the school's folder: what a test could change about it. The change
// time is among them: every write, chmod, chown, link or rename sets it, and no test can set it
// back.
QByteArray EntryLine(const QString &root, const QString &path, const struct stat &st, bool withContent)
{
    QByteArray line = QFile::encodeName(path.mid(root.size() + 1));
    line += '\t' + QByteArray::number(uint(st.st_mode), 8) + ' ' + QByteArray::number(st.st_uid) + ':'
            + QByteArray::number(st.st_gid) + " size " + QByteArray::number(qint64(st.st_size)) + " inode "
            + QByteArray::number(quint64(st.st_ino)) + " mtime " + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
            + QByteArray::number(st.st_mtim.tv_nsec);
    // A linked program's links and change time move with every copy made and removed; a write to it
    // moves its time, and reading it all at every check would take longer than the test.
    if (S_ISREG(st.st_mode) && IsProgram(path, st))
        return line;
    line += " links " + QByteArray::number(qint64(st.st_nlink)) + " ctime " + QByteArray::number(qint64(st.st_ctim.tv_sec))
            + '.' + QByteArray::number(st.st_ctim.tv_nsec);
    if (withContent && S_ISREG(st.st_mode)) {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Md5);
        line += " md5 " + (file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex()
                                                                                 : QByteArray("unreadable"));
    }
    return line;
}

void ListEntries(const QString &root, const QString &dir, bool withContent, QMap<QByteArray, QByteArray> &lines)
{
    for (const QString &name :
         QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir + u'/' + name;
        if (dir == root && name == QStringLiteral(".manifest"))
            continue;
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        const QByteArray line = EntryLine(root, path, st, withContent);
        lines.insert(QFile::encodeName(path.mid(root.size() + 1)), line);
        if (S_ISDIR(st.st_mode))
            ListEntries(root, path, withContent, lines);
    }
}

struct Manifest
{
    QByteArray id;
    QMap<QByteArray, QByteArray> lines;  // by path
};

bool ReadManifest(const QString &file, Manifest &manifest)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    manifest.id = f.readLine().trimmed();
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().chopped(1);
        manifest.lines.insert(line.left(line.indexOf('\t')), line);
    }
    return !manifest.id.isEmpty();
}

bool WriteManifest(const QString &root, const QString &file)
{
    QMap<QByteArray, QByteArray> lines;
    ListEntries(root, root, true, lines);
    QFile f(file + QStringLiteral(".new"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '\n');
    for (const QByteArray &line : std::as_const(lines))
        f.write(line + '\n');
    return f.flush() && f.error() == QFile::NoError && QFile::rename(f.fileName(), file);
}

// What differs between the school as it is and its manifest, a line each; the content only when
// asked, as reading it all takes longer than the rest.
QStringList Changes(const QString &root, const Manifest &manifest, bool withContent)
{
    QMap<QByteArray, QByteArray> now;
    ListEntries(root, root, withContent, now);
    QStringList changes;
    for (auto was = manifest.lines.cbegin(); was != manifest.lines.cend(); ++was) {
        const QByteArray is = now.value(was.key());
        const qsizetype content = was.value().indexOf(" md5 ");
        const QByteArray expected = withContent || content < 0 ? was.value() : was.value().first(content);
        if (is.isEmpty())
            changes << QStringLiteral("gone: ") + QString::fromLocal8Bit(was.value());
        else if (is != expected)
            changes << QStringLiteral("was: ") + QString::fromLocal8Bit(was.value()) + QStringLiteral("\n  is:  ")
                           + QString::fromLocal8Bit(is);
    }
    for (auto is = now.cbegin(); is != now.cend(); ++is) {
        if (!manifest.lines.contains(is.key()))
            changes << QStringLiteral("new: ") + QString::fromLocal8Bit(is.value());
    }
    return changes;
}

QString Install(const QString &root)
{
    QProcess install;
    install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), {QStringLiteral("--demo"), root});
    if (!install.waitForFinished(240000))
        return QStringLiteral("lxinstall --demo did not finish within 240 s");
    if (install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
        return QStringLiteral("lxinstall --demo failed: ") + QString::fromLocal8Bit(install.readAllStandardError());
    return {};
}

// Makes the school under the exclusive lock, when it is still missing or was found changed. A
// changed one is kept aside for the processes that copied it; a missing one is a new build or
// day, and every older school goes.
QString MakeTemplate(const Template &t)
{
    const CacheLock lock(t.cache, LOCK_EX);
    if (!lock.Taken())
        return QStringLiteral("no demo school template: its lock stays taken");
    Manifest manifest;
    if (ReadManifest(t.manifest(), manifest)) {
        if (Changes(t.made(), manifest, false).isEmpty())
            return {};
        QDir(t.spoilt(manifest.id)).removeRecursively();
        if (!QDir().rename(t.made(), t.spoilt(manifest.id)))
            return QStringLiteral("the changed demo school cannot be put aside: ") + t.made();
    } else {
        for (const QString &old : QDir(t.cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(t.cache + u'/' + old).removeRecursively();
    }
    if (!QDir().mkpath(t.made()))
        return QStringLiteral("the demo school template cannot be made: ") + t.made();
    if (const QString fault = Install(t.made()); !fault.isEmpty())
        return fault;
    return WriteManifest(t.made(), t.manifest()) ? QString()
                                                 : QStringLiteral("no manifest of the demo school: ") + t.manifest();
}

// What this process copied, for the check at its end.
struct Copied
{
    Template from;
    Manifest manifest;
};

Copied *&CopiedByThisProcess()
{
    static Copied *copied = nullptr;
    return copied;
}

} // namespace

namespace detail {

bool CopyInstallation(const QString &from, const QString &to, QString *error)
{
    if (!QDir().mkpath(to))
        return Failed(error, to);
    for (const QString &name :
         QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name != QStringLiteral(".manifest")
            && !CopyEntry(from + u'/' + name, to + u'/' + name, Programs::Linked, error))
            return false;
    }
    return true;
}

QString CopyDemoSchool(const QString &root)
{
    const Template t = CurrentTemplate();
    if (!QDir().mkpath(t.cache))
        return QStringLiteral("no folder for the demo school template: ") + t.cache;
    QString found;
    for (int attempt = 0; attempt < 3; ++attempt) {
        {
            const CacheLock lock(t.cache, LOCK_SH);
            if (!lock.Taken())
                return QStringLiteral("no demo school template: its lock stays taken");
            Manifest manifest;
            if (ReadManifest(t.manifest(), manifest)) {
                const QStringList changes = Changes(t.made(), manifest, false);
                if (changes.isEmpty()) {
                    QString error;
                    if (!CopyInstallation(t.made(), root, &error))
                        return QStringLiteral("the demo school could not be copied to %1: %2").arg(root, error);
                    if (!CopiedByThisProcess())
                        CopiedByThisProcess() = new Copied{t, manifest};
                    return found;
                }
                found = QStringLiteral("The demo school template %1 was changed after it was made, before this "
                                       "test copied it: another test changed it, one that ran before this one or "
                                       "runs beside it. It is made anew. What changed:\n")
                            .arg(t.made())
                        + changes.join(u'\n');
            }
        }
        if (const QString fault = MakeTemplate(t); !fault.isEmpty())
            return fault;
    }
    return QStringLiteral("the demo school template keeps changing: ") + found;
}

} // namespace detail

bool MakeProgramsOwn(const QString &root, QString *error)
{
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink == 1)
            continue;
        const QString own = path + QStringLiteral(".own");
        QFile::remove(own);
        if (!CopyOneFile(path, own, st, Programs::Own, error))
            return false;
        if (::rename(QFile::encodeName(own).constData(), QFile::encodeName(path).constData()) != 0)
            return Failed(error, path);
    }
    return true;
}

std::string DemoSchoolChanges()
{
    const Copied *copied = CopiedByThisProcess();
    if (!copied)
        return {};
    const CacheLock lock(copied->from.cache, LOCK_SH);
    Manifest now;
    // Found changed by a later copy, the school was put aside for this check.
    const QString where = ReadManifest(copied->from.manifest(), now) && now.id == copied->manifest.id
                              ? copied->from.made()
                              : copied->from.spoilt(copied->manifest.id);
    // A school of an earlier day is removed once a new one is made: nothing to check then.
    if (!QFileInfo::exists(where))
        return {};
    const QStringList changes = Changes(where, copied->manifest, true);
    if (changes.isEmpty())
        return {};
    return QStringLiteral("The demo school template %1 changed after this process copied it; a test of this "
                          "process, or one running beside it, changed it. What changed:\n")
               .arg(copied->from.made())
               .toStdString()
           + changes.join(u'\n').toStdString() + '\n';
}

} // namespace lx::test
