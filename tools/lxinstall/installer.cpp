/*
 * Builds or completes an installation tree under a root folder. Install derives the four folder
 * paths, creates missing folders (giving them a group-writable root's group), and fills in ini
 * files and an empty stations.txt. For a server installation it then restricts the rights on
 * dbsrvr.ini. Next it copies newer programs, creates missing tables locally or on the server, and
 * finally runs the registered extra steps whose options were given. AddStep collects those steps
 * in a static list, which StepOptions and RunCommandLine read for the usage line and for argument
 * parsing. Every action appends a Dutch line to the report, which RunCommandLine prints.
 */
#include "tools/lxinstall/installer.h"
#include "tools/lxinstall/exercisescreens.h"

#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/text/inifile.h"
#include "platform/text/replacingfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lx::install {
namespace {

// One registered extra step: the command-line option that enables it, its description, and the
// function that is called with the context.
struct Step
{
    QString option;
    QString description;
    InstallStep run;
};

std::vector<Step> &steps()
{
    // A function-local static, so the list exists before any AddStep call, whatever the order of
    // static initialisation.
    static std::vector<Step> all;
    return all;
}

struct IniDefault
{
    QString section;
    QString key;
    QString value;
};

[[noreturn]] void fail(const QString &message)
{
    // Every failure becomes a std::runtime_error carrying the Dutch message, which RunCommandLine
    // prints.
    throw std::runtime_error(message.toStdString());
}

// An installation in a folder that the school's accounts share (one their group may write):
// what lxinstall makes there may be written by that group too, whatever the umask, and the
// folders it makes keep the folder's group for what is made in them later.
class GroupShare
{
public:
    explicit GroupShare(const QString &root)
    {
        QString existing = QDir(root).absolutePath();
        // The root may not exist yet, so the loop walks up to the nearest existing folder. It
        // stops at the top folder, whose parent path equals itself.
        while (!QFileInfo(existing).isDir() && existing != QFileInfo(existing).path())
            existing = QFileInfo(existing).path();
        struct stat folder = {};
        // If stat fails or the folder lacks group write, the share stays inactive, and neither the
        // umask nor any folder is touched.
        if (::stat(QFile::encodeName(existing).constData(), &folder) != 0 || !(folder.st_mode & S_IWGRP))
            return;
        m_active = true;
        m_group = folder.st_gid;
        // umask cannot be read without being set, so it is set to 0 to learn the old mask and then
        // set again to the old mask with the group bits cleared. For example, an old mask of 022
        // becomes 002.
        m_oldMask = ::umask(0);
        ::umask(m_oldMask & ~S_IRWXG);
    }
    ~GroupShare()
    {
        // The caller's umask is restored only when the constructor changed it.
        if (m_active)
            ::umask(m_oldMask);
    }
    GroupShare(const GroupShare &) = delete;
    GroupShare &operator=(const GroupShare &) = delete;

    void adoptFolder(const QString &path) const
    {
        if (!m_active)
            return;
        const QByteArray name = QFile::encodeName(path);
        struct stat st = {};
        // Folders not owned by the effective user are skipped. Errors from chown and chmod are
        // ignored.
        if (::stat(name.constData(), &st) != 0 || st.st_uid != ::geteuid())
            return;
        if (st.st_gid != m_group)
            (void)::chown(name.constData(), uid_t(-1), m_group);
        (void)::chmod(name.constData(), (st.st_mode & 07777) | S_ISGID | S_IRWXG);
    }

private:
    bool m_active = false;
    gid_t m_group = 0;
    mode_t m_oldMask = 0;
};

void makeFolder(const QString &path, const GroupShare &share, QStringList &report)
{
    if (QFileInfo(path).isDir())
        return;
    QStringList made;
    // Every missing ancestor is recorded before mkpath creates them. This way each newly made
    // folder, not only the last one, gets the share's group, while folders that already existed
    // are not adopted.
    for (QString missing = QDir(path).absolutePath(); !QFileInfo(missing).exists();
         missing = QFileInfo(missing).path())
        made.prepend(missing);
    if (!QDir().mkpath(path))
        fail(u"De map %1 kan niet worden gemaakt."_s.arg(QDir::toNativeSeparators(path)));
    for (const QString &folder : std::as_const(made))
        share.adoptFolder(folder);
    report << u"map gemaakt: %1"_s.arg(QDir::toNativeSeparators(path));
}

// Adds the keys that are missing; what is there stays as it is.
void ensureIni(const QString &path, const QList<IniDefault> &defaults, QStringList &report)
{
    lx::IniFile ini(path);
    // A file that exists but cannot be read stops the installation instead of being overwritten.
    if (!ini.loadError().isEmpty())
        fail(ini.loadError());
    // A missing file counts as changed, so it is written even when the list of defaults is empty.
    bool changed = !ini.exists();
    for (const IniDefault &d : defaults) {
        if (!ini.hasKey(d.section, d.key)) {
            ini.writeString(d.section, d.key, d.value);
            changed = true;
        }
    }
    if (!changed)
        return;
    QString error;
    if (!ini.save(&error))
        fail(error);
    report << u"instellingen bijgewerkt: %1"_s.arg(QDir::toNativeSeparators(path));
}

// Sets every key to its value: what is there and differs is replaced.
void alignIni(const QString &path, const QList<IniDefault> &values, QStringList &report)
{
    lx::IniFile ini(path);
    if (!ini.loadError().isEmpty())
        fail(ini.loadError());
    bool changed = !ini.exists();
    for (const IniDefault &v : values) {
        // hasKey is checked as well, because readString's empty default could not tell a missing
        // key from one holding an empty wanted value.
        if (!ini.hasKey(v.section, v.key) || ini.readString(v.section, v.key, QString()) != v.value) {
            ini.writeString(v.section, v.key, v.value);
            changed = true;
        }
    }
    if (!changed)
        return;
    QString error;
    if (!ini.save(&error))
        fail(error);
    report << u"instellingen bijgewerkt: %1"_s.arg(QDir::toNativeSeparators(path));
}

void ensureFile(const QString &path, QStringList &report)
{
    if (QFileInfo::exists(path))
        return;
    QString error;
    // Creates an empty file with owner-and-group rights, and only when nothing exists at the path.
    if (!lx::replaceFile(path, {}, lx::FileRights::OwnerAndGroup, &error))
        fail(error);
    report << u"bestand gemaakt: %1"_s.arg(QDir::toNativeSeparators(path));
}

// Programs are copied when missing or when the built one is newer.
void copyProgram(const QString &from, const QString &to, QStringList &report)
{
    const QFileInfo source(from);
    // A program that was not built into the source folder is skipped silently.
    if (!source.isFile())
        return;
    const QFileInfo target(to);
    // The target is kept only if it is at least as new and the same size. A size difference forces
    // a copy even when the target is newer.
    if (target.exists() && target.lastModified() >= source.lastModified() && target.size() == source.size())
        return;
    // The copy goes to a ".new" file, which is then renamed over the target, so a failed copy
    // leaves the old program in place. A ".new" file left over from a cut-off run is removed
    // first.
    const QString tmp = to + u".new"_s;
    QFile::remove(tmp);
    if (!QFile::copy(from, tmp) || (target.exists() && !QFile::remove(to)) || !QFile::rename(tmp, to)) {
        QFile::remove(tmp);
        fail(u"Het programma %1 kan niet worden gekopieerd naar %2."_s.arg(source.fileName(),
                                                                             QDir::toNativeSeparators(to)));
    }
    report << u"programma geplaatst: %1"_s.arg(QDir::toNativeSeparators(to));
}

void copyPrograms(const InstallContext &ctx)
{
    const QString bin = ctx.options.programDir;
    if (bin.isEmpty())
        return;
    QStringList product{u"lxadmin"_s, u"lxpupil"_s, u"lxassistent"_s, u"lxhome"_s, u"sendora.so"_s};
    // LX_EXERCISE_MODULES is a comma-separated list fixed at build time. Each name gets ".so"
    // appended and is placed in the product folder.
    for (const QString &module : QStringLiteral(LX_EXERCISE_MODULES).split(u','))
        product << module + u".so"_s;
    for (const QString &name : std::as_const(product))
        copyProgram(bin + u'/' + name, ctx.productDir + u'/' + name, *ctx.report);
    // These two programs go into their own folders, not into the product folder.
    copyProgram(bin + u"/cdbzandor"_s, ctx.centralDir + u"/cdbzandor"_s, *ctx.report);
    copyProgram(bin + u"/halvet"_s, ctx.careDir + u"/halvet"_s, *ctx.report);
}

void writeSettings(const InstallContext &ctx)
{
    QStringList &r = *ctx.report;
    QList<IniDefault> remoteNames;
    // The product's database.ini receives each remote name's default, and only for keys that are
    // missing.
    for (const TRemoteDatabaseName &name : {RemoteNames::Central, RemoteNames::Product, RemoteNames::Speech})
        remoteNames.append({RemoteNames::Section, name.key, name.defaultName});
    ensureIni(ctx.productDir + u"/lx.ini"_s,
              {{u"reports"_s, u"savepwords"_s, u"true"_s},
               {u"reports"_s, u"saveworkreport"_s, u"true"_s},
               {u"options"_s, u"usedoublebuffer"_s, u"true"_s},
               {u"options"_s, u"flyinginfo"_s, u"true"_s},
               {u"options"_s, u"dohidedesktop"_s, u"true"_s}},
              r);
    ensureIni(ctx.productDir + u"/database.ini"_s, remoteNames, r);
    // The product's identity, copied onto every homework stick so the teacher recognises it.
    ensureIni(ctx.productDir + u"/info.ini"_s, {{u"info"_s, u"name"_s, u"lexvane"_s}}, r);
    ensureFile(ctx.productDir + u"/stations.txt"_s, r);
    ensureIni(ctx.centralDir + u"/options.ini"_s,
              {{u"options"_s, u"p"_s, QString()},
               {u"options"_s, u"canabort"_s, u"0"_s},
               {u"options"_s, u"edexpath"_s, QString()},
               {u"options"_s, u"extragroupoptions"_s, u"false"_s},
               {u"options"_s, u"extrapupiloptions"_s, u"false"_s}},
              r);
    // The product's names are the installation's: the central register's programs (the
    // register manager, the care overview) must reach the same server databases.
    QList<IniDefault> installedNames;
    // alignIni replaces values that differ, so a central database.ini set differently earlier is
    // brought back in line with the names RemoteDatabaseName gives for the product folder.
    // ensureIni would have kept those old values.
    for (const TRemoteDatabaseName &name : {RemoteNames::Central, RemoteNames::Product, RemoteNames::Speech})
        installedNames.append({RemoteNames::Section, name.key, RemoteDatabaseName(ctx.productDir, name)});
    alignIni(ctx.centralDir + u"/database.ini"_s, installedNames, r);
    ensureIni(ctx.centralDir + u"/mail.ini"_s,
              {{u"SetUp"_s, u"Host"_s, QString()},
               {u"SetUp"_s, u"Port"_s, u"25"_s},
               {u"SetUp"_s, u"UserName"_s, QString()},
               {u"SetUp"_s, u"Verificatie"_s, u"0"_s},
               {u"SetUp"_s, u"PassWord"_s, QString()}},
              r);
    // The server account is not written: its defaults live in the programs, and a school that
    // uses another account adds "Server User" and "Server Password" itself.
    ensureIni(ctx.dbsrvrDir + u"/dbsrvr.ini"_s,
              {{u"setup"_s, u"database"_s, u"local"_s},
               {u"Server Parameters"_s, u"Server Address"_s, u"localhost"_s},
               {u"Server Parameters"_s, u"Server Port"_s, u"12005"_s}},
              r);
}

// The server's password is in dbsrvr.ini: the school's group (the installation folder's) may read
// it, other accounts may not, however the administrator wrote it. A file others can read that
// this account may not change stops the installation before the password is used.
void keepServerAccountFromOthers(const InstallContext &ctx)
{
    const QString path = ctx.dbsrvrDir + u"/dbsrvr.ini"_s;
    struct stat root = {};
    // The wanted group is that of the root folder, which is the parent of dbsrvr.
    if (::stat(QFile::encodeName(QFileInfo(ctx.dbsrvrDir).path()).constData(), &root) != 0)
        fail(u"De map %1 kan niet worden gelezen."_s.arg(QDir::toNativeSeparators(QFileInfo(ctx.dbsrvrDir).path())));
    // O_NOFOLLOW refuses a symlink and O_NONBLOCK keeps a FIFO from blocking the open. The checks
    // and changes below then act through the descriptor, on the very file that was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        fail(u"%1 is geen gewoon bestand dat ik kan lezen; daarin hoort het account van de server."_s.arg(
            QDir::toNativeSeparators(path)));
    }
    // The wanted mode is 0640: owner read-write, group read, nothing for others.
    const mode_t wanted = S_IRUSR | S_IWUSR | S_IRGRP;
    // Each change is tried only when it is needed. A failing fchown or fchmod is not fatal by
    // itself.
    const bool groupSet = st.st_gid == root.st_gid || ::fchown(fd, uid_t(-1), root.st_gid) == 0;
    const bool modeSet = (st.st_mode & 07777) == wanted || ::fchmod(fd, wanted) == 0;
    ::close(fd);
    // The installation stops only when others can read the file and its mode could not be set. For
    // example, an unchangeable 0644 stops here, while an unchangeable 0600 is accepted.
    if (!modeSet && (st.st_mode & S_IROTH)) {
        const struct group *school = ::getgrgid(root.st_gid);
        const QString groupName = school ? QString::fromLocal8Bit(school->gr_name) : QString::number(root.st_gid);
        fail(u"Iedereen op deze computer kan het wachtwoord van de server lezen in %1, en ik mag dat niet "
             u"veranderen. Laat de eigenaar van het bestand of de beheerder het de groep %2 en de rechten 640 "
             u"geven (chgrp %2 %1 en chmod 640 %1) en start lxinstall dan opnieuw."_s.arg(
                 QDir::toNativeSeparators(path), groupName));
    }
    // The report line appears only when something actually changed and both the group and the mode
    // are now right.
    if (groupSet && modeSet && (st.st_gid != root.st_gid || (st.st_mode & 07777) != wanted))
        ctx.report->append(u"rechten gezet: %1 alleen voor de groep van de installatie"_s.arg(
            QDir::toNativeSeparators(path)));
}

void reportTables(const QString &where, const QStringList &created, QStringList &report)
{
    for (const QString &t : created)
        report << u"tabel gemaakt: %1 in %2"_s.arg(t, where);
}

void createLocalTables(const InstallContext &ctx)
{
    // One session holds all three aliases, so the exercise screens are added to the same product
    // database whose tables were just created.
    lx::db::TSession session(u"lxinstall"_s);
    const struct
    {
        QString alias;
        QString folder;
        lx::schema::DatabaseKind kind;
    } databases[] = {
        {Aliases::Central, ctx.centralDir + u"/data"_s, lx::schema::DatabaseKind::Central},
        {Aliases::Product, ctx.productDir + u"/data"_s, lx::schema::DatabaseKind::Product},
        {Aliases::Speech, ctx.productDir + u"/spraak"_s, lx::schema::DatabaseKind::Speech},
    };
    for (const auto &db : databases) {
        lx::db::TDatabase &database = session.Database(db.alias);
        // Speech data lives in lxnet3/spraak, beside the product's data folder, not under
        // cdbzandor.
        database.SetDirectory(db.folder);
        reportTables(QDir::toNativeSeparators(db.folder), lx::schema::CreateMissingTables(database, db.kind), *ctx.report);
        if (db.kind == lx::schema::DatabaseKind::Product)
            AddExerciseScreens(session, QDir::toNativeSeparators(db.folder), *ctx.report);
    }
}

void createRemoteTables(const InstallContext &ctx)
{
    const TServerSettings server = ReadServerSettings(ctx.productDir);
    lx::db::TSession session(u"lxinstall"_s);
    session.SetRemoteAccount(server.account);
    const struct
    {
        QString alias;
        QString name;
        lx::schema::DatabaseKind kind;
    } databases[] = {
        {Aliases::Central, RemoteDatabaseName(ctx.productDir, RemoteNames::Central), lx::schema::DatabaseKind::Central},
        {Aliases::Product, RemoteDatabaseName(ctx.productDir, RemoteNames::Product), lx::schema::DatabaseKind::Product},
        {Aliases::Speech, RemoteDatabaseName(ctx.productDir, RemoteNames::Speech), lx::schema::DatabaseKind::Speech},
    };
    for (const auto &db : databases) {
        // CreateRemoteDatabase is called for each of the three names on every run, before the
        // alias is pointed at that database.
        lx::db::CreateRemoteDatabase(server.account, db.name);
        lx::db::TDatabase &database = session.Database(db.alias);
        database.SetRemoteDatabase(db.name);
        reportTables(database.Location(), lx::schema::CreateMissingTables(database, db.kind), *ctx.report);
        // On the server no local "syllable.dat" beside the programs exists, so every program
        // reads the syllable table of the central register's database: it must be there.
        if (db.kind == lx::schema::DatabaseKind::Central
            && database.CreateTable(*lx::schema::FindTable(lx::schema::DatabaseKind::Product, u"SYLLABLE"_s)))
            reportTables(database.Location(), {u"SYLLABLE"_s}, *ctx.report);
        if (db.kind == lx::schema::DatabaseKind::Product)
            AddExerciseScreens(session, database.Location(), *ctx.report);
    }
}

} // namespace

void AddStep(const QString &option, const QString &description, InstallStep step)
{
    // Steps keep the order in which they were added. Install runs them in that order.
    steps().push_back({option, description, std::move(step)});
}

QStringList StepOptions()
{
    QStringList options;
    for (const Step &s : steps())
        options << s.option;
    return options;
}

QStringList Install(const InstallOptions &options)
{
    // A root made only of whitespace counts as no root.
    if (options.root.trimmed().isEmpty())
        fail(u"Geef de map van de installatie op."_s);
    QStringList report;
    InstallContext ctx;
    ctx.options = options;
    // A relative root is made absolute against the current folder, so every folder in the context
    // is absolute.
    const QString root = QDir(options.root).absolutePath();
    ctx.productDir = root + u"/lxnet3"_s;
    ctx.centralDir = root + u"/cdbzandor"_s;
    ctx.careDir = root + u"/halvet"_s;
    ctx.dbsrvrDir = root + u"/dbsrvr"_s;
    ctx.report = &report;
    // The share lives for the whole installation, so everything made below gets the group-friendly
    // umask. The old umask is restored when Install returns or throws.
    const GroupShare share(root);
    for (const QString &folder : {ctx.productDir, ctx.productDir + u"/data"_s, ctx.productDir + u"/spraak"_s,
                                  ctx.productDir + u"/lst"_s, ctx.productDir + u"/images"_s,
                                  ctx.productDir + u"/export"_s, ctx.centralDir, ctx.centralDir + u"/data"_s,
                                  ctx.careDir, ctx.dbsrvrDir})
        makeFolder(folder, share, report);
    // Settings are written first, so dbsrvr.ini exists when its rights are checked. The rights are
    // set before createRemoteTables reads the server account.
    writeSettings(ctx);
    if (options.remote)
        keepServerAccountFromOthers(ctx);
    copyPrograms(ctx);
    if (options.remote)
        createRemoteTables(ctx);
    else
        createLocalTables(ctx);
    // Extra steps run after the base installation, each only if its option was given.
    for (const Step &s : steps()) {
        if (options.extraOptions.contains(s.option))
            s.run(ctx);
    }
    return report;
}

int RunCommandLine(const QStringList &arguments)
{
    lx::letOversizedWritesFail();
    InstallOptions options;
    // The programs to place are the ones built beside lxinstall.
    if (QCoreApplication::instance())
        options.programDir = QCoreApplication::applicationDirPath();
    QStringList rest = arguments.mid(1);
    // For example, with a single step "--demo" registered, the usage line reads "Gebruik:
    // lxinstall [--remote] [--demo] MAP".
    const QString usage = u"Gebruik: lxinstall [--remote] %1 MAP"_s.arg(
        StepOptions().isEmpty() ? QString() : u"["_s + StepOptions().join(u"] ["_s) + u"]"_s);
    for (const QString &arg : std::as_const(rest)) {
        if (arg == u"--remote"_s) {
            options.remote = true;
        } else if (StepOptions().contains(arg)) {
            options.extraOptions << arg;
        } else if (arg.startsWith(u"--"_s) || !options.root.isEmpty()) {
            std::fprintf(stderr, "%s\n", usage.toLocal8Bit().constData());
            return 2;
        } else {
            options.root = arg;
        }
    }
    if (options.root.isEmpty()) {
        std::fprintf(stderr, "%s\n", usage.toLocal8Bit().constData());
        return 2;
    }
    try {
        const QStringList report = Install(options);
        for (const QString &line : report)
            std::printf("%s\n", line.toLocal8Bit().constData());
        // An empty report means nothing was missing, so a short notice is printed in its place.
        if (report.isEmpty())
            std::printf("%s\n", "Er ontbrak niets; niets gewijzigd.");
        return 0;
    } catch (const lx::db::EDBEngineError &e) {
        std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}

} // namespace lx::install
