#include "tools/lxinstall/installer.h"

#include "foundation/homework/pupildat.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "tests/support/demoschool.h"
#include "tests/support/otheraccount.h"
#include "tests/support/rowname.h"
#include "tests/support/serversettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

TEST(LxInstall, LaysOutTheTreeWithEmptyTablesAndDefaults)
{
    QTemporaryDir dir;
    lx::install::Install({dir.path(), false, {}, {}});
    for (const QString &folder : {u"lxnet3/data"_s, u"lxnet3/spraak"_s, u"lxnet3/lst"_s, u"lxnet3/images"_s,
                                  u"lxnet3/export"_s, u"cdbzandor/data"_s, u"halvet"_s, u"dbsrvr"_s})
        EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir()) << folder.toStdString();
    EXPECT_EQ(lx::IniFile(dir.filePath(u"dbsrvr/dbsrvr.ini"_s)).readString(u"setup"_s, u"database"_s), u"local"_s);
    EXPECT_EQ(lx::IniFile(dir.filePath(u"cdbzandor/options.ini"_s)).readString(u"options"_s, u"canabort"_s), u"0"_s);

    lx::db::TSession session(u"check"_s);
    session.Database(u"Lexvane"_s).SetDirectory(dir.filePath(u"lxnet3/data"_s));
    session.Database(u"CDBZANDOR"_s).SetDirectory(dir.filePath(u"cdbzandor/data"_s));
    for (const auto &def : lx::schema::ProductTables()) {
        lx::db::TTable t(u"Lexvane"_s, def.name);
        t.SetSession(session);
        t.Open();
        EXPECT_EQ(t.FieldCount(), def.fields.size()) << def.name.toStdString();
    }
    lx::db::TTable counter(u"CDBZANDOR"_s, u"NEXTNO.DAT"_s);
    counter.SetSession(session);
    counter.Open();
    EXPECT_EQ(counter.RecordCount(), 1);
    EXPECT_EQ(counter.FieldByName(u"No"_s).AsInteger(), lx::schema::FirstCounterNo);

    // New pupils' settings come with the table's defaults, the required norms included.
    lx::db::TTable settings(u"Lexvane"_s, u"PSettings"_s);
    settings.SetSession(session);
    settings.Open();
    settings.Append();
    settings.FieldByName(u"PupilNo"_s).SetAsInteger(1);
    settings.Post();
    EXPECT_TRUE(settings.FieldByName(u"MakeReport"_s).AsBoolean());
    EXPECT_EQ(settings.FieldByName(u"Ex8PercCorrect"_s).AsInteger(), 80);
}

TEST(LxInstall, RunningAgainOverwritesNothing)
{
    QTemporaryDir dir;
    lx::install::Install({dir.path(), false, {}, {}});
    lx::db::TSession session(u"check"_s);
    session.Database(u"Lexvane"_s).SetDirectory(dir.filePath(u"lxnet3/data"_s));
    {
        lx::db::TTable counter(u"Lexvane"_s, u"NEXTNO.DAT"_s);
        counter.SetSession(session);
        counter.Open();
        counter.Edit();
        counter.FieldByName(u"No"_s).SetAsInteger(5555);
        counter.Post();
    }
    lx::IniFile ini(dir.filePath(u"dbsrvr/dbsrvr.ini"_s));
    ini.writeString(u"setup"_s, u"database"_s, u"remote"_s);
    ASSERT_TRUE(ini.save());
    QFile::remove(dir.filePath(u"lxnet3/data/gp.dat"_s));

    const QStringList report = lx::install::Install({dir.path(), false, {}, {}});
    EXPECT_EQ(report, QStringList{u"tabel gemaakt: gp in %1"_s.arg(QDir::toNativeSeparators(dir.filePath(u"lxnet3/data"_s)))});
    EXPECT_EQ(lx::IniFile(dir.filePath(u"dbsrvr/dbsrvr.ini"_s)).readString(u"setup"_s, u"database"_s), u"remote"_s);
    lx::db::TTable counter(u"Lexvane"_s, u"NEXTNO.DAT"_s);
    counter.SetSession(session);
    counter.Open();
    EXPECT_EQ(counter.FieldByName(u"No"_s).AsInteger(), 5555);
}

// Every exercise screen the suite runs has its row for the teacher's screen picker, praxmod_7's
// screens 9, 12 and 14 too. An installation made when rows were missing gets them on the next
// run, its own rows kept; a run after that changes nothing.
TEST(LxInstall, EveryExerciseScreenHasItsRowAndAnOldInstallationGetsTheMissingOnes)
{
    QTemporaryDir dir;
    lx::install::Install({dir.path(), false, {}, {}});
    lx::db::TSession session(u"check"_s);
    session.Database(u"Lexvane"_s).SetDirectory(dir.filePath(u"lxnet3/data"_s));
    lx::db::TTable pages(u"Lexvane"_s, u"EXERPAGE"_s);
    pages.SetSession(session);
    pages.SetIndexFieldNames(u"ExercisePageNo"_s);
    pages.Open();
    QList<int> screens;
    for (pages.First(); !pages.Eof(); pages.Next()) {
        screens << pages.FieldByName(u"ExercisePageNo"_s).AsInteger();
        const int kind = pages.FieldByName(u"ExerciseType"_s).AsInteger();
        EXPECT_TRUE(kind >= 10 && kind <= 49) << screens.last();
        EXPECT_FALSE(pages.FieldByName(u"Name"_s).AsString().isEmpty()) << screens.last();
        EXPECT_FALSE(pages.FieldByName(u"Remark"_s).AsString().isEmpty()) << screens.last();
    }
    EXPECT_EQ(screens, (QList<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));

    // The installation as delivered before: no rows for 9, 12 and 14, and a name of its own.
    for (const int missing : {9, 12, 14}) {
        ASSERT_TRUE(pages.Locate(u"ExercisePageNo"_s, missing));
        pages.Delete();
    }
    ASSERT_TRUE(pages.Locate(u"ExercisePageNo"_s, 7));
    pages.Edit();
    pages.FieldByName(u"Name"_s).SetAsString(u"Op en neer"_s);
    pages.Post();
    pages.Close();

    const QString where = QDir::toNativeSeparators(dir.filePath(u"lxnet3/data"_s));
    EXPECT_EQ(lx::install::Install({dir.path(), false, {}, {}}),
              (QStringList{u"oefenscherm toegevoegd: 9 Kaartjes door elkaar in "_s + where,
                           u"oefenscherm toegevoegd: 12 Welke lettergreep mist? in "_s + where,
                           u"oefenscherm toegevoegd: 14 Zoek de klinkers in "_s + where}));
    pages.Open();
    EXPECT_EQ(pages.RecordCount(), 13);
    ASSERT_TRUE(pages.Locate(u"ExercisePageNo"_s, 7));
    EXPECT_EQ(pages.FieldByName(u"Name"_s).AsString(), u"Op en neer"_s);
    ASSERT_TRUE(pages.Locate(u"ExercisePageNo"_s, 14));
    EXPECT_EQ(pages.FieldByName(u"ExerciseType"_s).AsInteger(), 30);
    pages.Close();
    EXPECT_TRUE(lx::install::Install({dir.path(), false, {}, {}}).isEmpty());
}

// A school shares its data folders among the accounts of one group: every table gets its lock
// file beside it, and both may be written by the folder's group; a lock file that went missing
// comes back on the next run.
TEST(LxInstall, LockFilesBesideEveryTableForTheFoldersGroup)
{
    QTemporaryDir dir;
    const QStringList folders{u"lxnet3/data"_s, u"lxnet3/spraak"_s, u"cdbzandor/data"_s};
    for (const QString &folder : folders) {
        ASSERT_TRUE(QDir().mkpath(dir.filePath(folder)));
        ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(folder)).constData(), 02775), 0);
    }
    lx::install::Install({dir.path(), false, {}, {}});
    QFile::remove(dir.filePath(u"lxnet3/data/results.lck"_s));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(u"lxnet3/data/results.dat"_s)).constData(), 0644), 0);
    lx::install::Install({dir.path(), false, {}, {}});

    int tables = 0;
    for (const QString &folder : folders) {
        const QStringList files = QDir(dir.filePath(folder)).entryList({u"*.dat"_s}, QDir::Files);
        for (const QString &file : files) {
            ++tables;
            const QString table = dir.filePath(folder) + u'/' + file;
            const QString lock = table.chopped(4) + u".lck"_s;
            struct stat st = {};
            ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &st), 0) << lock.toStdString();
            EXPECT_TRUE(st.st_mode & S_IWGRP) << lock.toStdString();
            ASSERT_EQ(::stat(QFile::encodeName(table).constData(), &st), 0);
            EXPECT_TRUE(st.st_mode & S_IWGRP) << table.toStdString();
        }
    }
    EXPECT_EQ(tables, int(lx::schema::ProductTables().size() + lx::schema::CentralTables().size()
                          + lx::schema::SpeechTables().size()));
}

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

struct ShareRow
{
    const char *name;
    mode_t rootMode;  // the folder the administrator installs into
    bool groupWrites; // what lxinstall makes there is the group's to write
};

class InstallRights : public ::testing::TestWithParam<ShareRow>
{
};

// The pupils' data and the files with passwords are kept from other accounts; in a folder the
// school's group may write, every folder and table lxinstall makes is the group's to write too,
// with the umask most systems have.
TEST_P(InstallRights, FoldersAndFilesGetTheRightsOfTheSchoolsGroup)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(u"school"_s);
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), GetParam().rootMode), 0);
    const mode_t mask = ::umask(022);
    lx::install::Install({root, false, {}, {}});
    EXPECT_EQ(::umask(mask), mode_t(022)) << "the umask is given back";

    for (const QString &folder : {u"lxnet3"_s, u"lxnet3/data"_s, u"lxnet3/spraak"_s, u"cdbzandor"_s,
                                  u"cdbzandor/data"_s, u"halvet"_s, u"dbsrvr"_s}) {
        const mode_t mode = modeOf(root + u'/' + folder);
        EXPECT_EQ(bool(mode & S_IWGRP), GetParam().groupWrites) << folder.toStdString() << " " << std::oct << mode;
        if (GetParam().groupWrites)
            EXPECT_TRUE(mode & S_ISGID) << folder.toStdString();
    }
    for (const QString &folder : {u"lxnet3/data"_s, u"cdbzandor/data"_s}) {
        for (const QString &file : QDir(root + u'/' + folder).entryList({u"*.dat"_s, u"*.lck"_s}, QDir::Files)) {
            const mode_t mode = modeOf(root + u'/' + folder + u'/' + file);
            EXPECT_EQ(mode & S_IRWXO, mode_t(0)) << file.toStdString() << " " << std::oct << mode;
            EXPECT_EQ(bool(mode & S_IWGRP), GetParam().groupWrites) << file.toStdString() << " " << std::oct << mode;
        }
    }
    for (const QString &file : {u"cdbzandor/mail.ini"_s, u"cdbzandor/options.ini"_s, u"dbsrvr/dbsrvr.ini"_s}) {
        const mode_t mode = modeOf(root + u'/' + file);
        EXPECT_EQ(mode & S_IRWXO, mode_t(0)) << file.toStdString() << " " << std::oct << mode;
        EXPECT_TRUE(mode & S_IRGRP) << file.toStdString();
    }
    // The homework stations are the teachers' to change together.
    const mode_t stations = modeOf(root + u"/lxnet3/stations.txt"_s);
    EXPECT_EQ(stations & S_IRWXO, mode_t(0)) << std::oct << stations;
    EXPECT_EQ(bool(stations & S_IWGRP), GetParam().groupWrites) << std::oct << stations;
}

INSTANTIATE_TEST_SUITE_P(Folders, InstallRights,
                         ::testing::Values(ShareRow{"OfOneAccount", 0755, false},
                                           ShareRow{"SharedByAGroup", 02775, true},
                                           ShareRow{"GroupWritableWithoutSetgid", 0775, true}),
                         lx::test::RowName());

// The pupils' data the demo school brings (the school administration's files with names, birth
// dates and addresses, the stand-ins' files of single pupils, the demo stick's record) is kept from
// other accounts; such files of an earlier run lose other accounts' rights when it runs again.
TEST(LxInstall, PupilsFilesOfTheDemoSchoolAreKeptFromOtherAccounts)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(dir.path()));
    QStringList files{dir.filePath(u"cdbzandor/edex/edexgr.txt"_s), dir.filePath(u"cdbzandor/edex/edexll.txt"_s),
                      dir.filePath(u"usb-stick/lexvane/pupil.dat"_s)};
    QDirIterator lists(dir.filePath(u"tmnet3/lst"_s), {u"*.lst"_s}, QDir::Files);
    while (lists.hasNext())
        files << lists.next();
    QDirIterator texts(dir.filePath(u"varnix3/gebruikers"_s), {u"*.txt"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (texts.hasNext())
        files << texts.next();
    ASSERT_EQ(files.size(), 6) << files.join(u' ').toStdString();
    for (const QString &file : std::as_const(files)) {
        const mode_t mode = modeOf(file);
        EXPECT_EQ(mode & S_IRWXO, mode_t(0)) << file.toStdString() << " " << std::oct << mode;
        EXPECT_TRUE(mode & S_IRGRP) << file.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
    }
    ASSERT_NO_FATAL_FAILURE(lx::test::detail::RunInstaller(dir.path(), {}));
    for (const QString &file : std::as_const(files))
        EXPECT_EQ(modeOf(file), mode_t(0660)) << file.toStdString();
}

// Every file of the demo stick is for its owner and the school's group, as every other file of the
// school: the settings and letter lists the stick writer copies as well as her record. Copies an
// earlier run left readable by all lose the others' rights when lxinstall runs again.
TEST(LxInstall, TheDemoSticksFilesAreForOwnerAndGroup)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(dir.path()));
    const QString stick = dir.filePath(u"usb-stick/lexvane"_s);
    const QStringList names{u"info.ini"_s, u"lx.ini"_s, u"vowels.fon"_s, u"consonan.fon"_s,
                            u"0.txt"_s,    u"pupil.dat"_s, u"lxhome"_s};
    for (const QString &name : names) {
        const mode_t mode = modeOf(QDir(stick).filePath(name));
        ASSERT_NE(mode, mode_t(-1)) << name.toStdString();
        EXPECT_EQ(mode & S_IRWXO, mode_t(0)) << name.toStdString() << " " << std::oct << mode;
        EXPECT_TRUE(mode & S_IRGRP) << name.toStdString() << " " << std::oct << mode;
    }
    EXPECT_TRUE(modeOf(QDir(stick).filePath(u"lxhome"_s)) & S_IXUSR);

    QString error;
    ASSERT_TRUE(lx::test::MakeProgramsOwn(dir.path(), &error)) << error.toStdString();
    for (const QString &name : names)
        ASSERT_EQ(::chmod(QFile::encodeName(QDir(stick).filePath(name)).constData(), name == u"lxhome"_s ? 0755 : 0644), 0);
    ASSERT_NO_FATAL_FAILURE(lx::test::detail::RunInstaller(dir.path(), {}));
    for (const QString &name : names)
        EXPECT_EQ(modeOf(QDir(stick).filePath(name)) & S_IRWXO, mode_t(0)) << name.toStdString();
}

// Every test copies the one demo school the run makes, and does what it likes with its copy: its
// rights, its content, its times, its programs once it made them its own. None of it reaches the
// school a later test copies.
TEST(DemoSchoolCopy, WhatATestDoesToItsCopyReachesNoLaterCopy)
{
    const auto files = [](const QString &root) {
        QMap<QString, struct stat> found;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st = {};
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
                found.insert(path.mid(root.size()), st);
        }
        return found;
    };
    QTemporaryDir first;
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(first.path()));
    QString error;
    ASSERT_TRUE(lx::test::MakeProgramsOwn(first.path(), &error)) << error.toStdString();
    const QMap<QString, struct stat> made = files(first.path());
    ASSERT_TRUE(made.contains(u"/usb-stick/lexvane/lxhome"_s));
    ASSERT_TRUE(made.contains(u"/lxnet3/lxpupil"_s));
    for (auto file = made.cbegin(); file != made.cend(); ++file) {
        const QByteArray path = QFile::encodeName(first.path() + file.key());
        ASSERT_EQ(::chmod(path.constData(), 0777), 0) << path.constData();
        QFile f(QFile::decodeName(path));
        ASSERT_TRUE(f.open(QIODevice::Append)) << path.constData();
        f.write("x");
    }

    QTemporaryDir second;
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(second.path()));
    const QMap<QString, struct stat> copied = files(second.path());
    ASSERT_EQ(copied.keys(), made.keys());
    for (auto file = copied.cbegin(); file != copied.cend(); ++file) {
        const struct stat &was = made.value(file.key());
        EXPECT_EQ(file->st_mode, was.st_mode) << file.key().toStdString();
        EXPECT_EQ(file->st_size, was.st_size) << file.key().toStdString();
        EXPECT_NE(file->st_ino, was.st_ino) << file.key().toStdString() << " is the first copy's";
    }
}

// The demo stick is Sanne's: her pupil number, group and level, as the school's stick writer
// stores them, so the launcher takes it for her own. A stick an earlier run left without her
// numbers gets them when lxinstall runs again, but only as that run left it: a stick she
// practised on stays as it is.
struct DemoStickRow
{
    const char *name;
    bool results;
    int homeKind;
    bool mended;
};

class DemoStickNumbers : public ::testing::TestWithParam<DemoStickRow>
{};

TEST_P(DemoStickNumbers, AreSannesAndAnEarlyUntouchedStickGetsThem)
{
    const DemoStickRow &row = GetParam();
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(dir.path()));
    const QString stick = dir.filePath(u"usb-stick/lexvane"_s);
    PupilDat::TPupilRecord sanne;
    {
        lx::db::TSession session(u"check"_s);
        session.Database(u"Lexvane"_s).SetDirectory(dir.filePath(u"lxnet3/data"_s));
        session.Database(u"CDBZANDOR"_s).SetDirectory(dir.filePath(u"cdbzandor/data"_s));
        lx::db::TTable pupils(u"CDBZANDOR"_s, u"pupils"_s);
        pupils.SetSession(session);
        pupils.Open();
        ASSERT_TRUE(pupils.Locate(u"FirstName"_s, u"Sanne"_s));
        sanne.PupilNo = pupils.FieldByName(u"PupilNo"_s).AsInteger();
        sanne.PupilMapNo = pupils.FieldByName(u"PupilMapNo"_s).AsInteger();
        lx::db::TTable settings(u"Lexvane"_s, u"PSettings"_s);
        settings.SetSession(session);
        settings.SetIndexFieldNames(u"PupilNo"_s);
        settings.Open();
        ASSERT_TRUE(settings.FindKey({sanne.PupilNo}));
        sanne.ExerciseMapNo = settings.FieldByName(u"ExerciseMapNo"_s).AsInteger();
        sanne.ExerciseNo = settings.FieldByName(u"ExerciseNo"_s).AsInteger();
    }
    const PupilDat::TPupilRecord made = PupilDat::ReadPupilDat(stick);
    ASSERT_GT(sanne.PupilNo, 0);
    EXPECT_EQ(made.Name, u"Sanne"_s);
    EXPECT_EQ(made.PupilNo, sanne.PupilNo);
    EXPECT_EQ(made.PupilMapNo, sanne.PupilMapNo);
    EXPECT_EQ(made.ExerciseMapNo, sanne.ExerciseMapNo);
    EXPECT_EQ(made.ExerciseNo, sanne.ExerciseNo);

    // The stick as an earlier run left it, practised on or not.
    PupilDat::TPupilRecord early = made;
    early.PupilNo = early.PupilMapNo = early.ExerciseMapNo = early.ExerciseNo = 0;
    early.HomeKind = std::int16_t(row.homeKind);
    PupilDat::WritePupilDat(stick, early);
    if (row.results) {
        QFile results(QDir(stick).filePath(u"results.txt"_s));
        ASSERT_TRUE(results.open(QIODevice::WriteOnly));
        results.write("{h}14-12-2026 \"Op en neer\"\r\n \r\n");
    }
    ASSERT_NO_FATAL_FAILURE(lx::test::detail::RunInstaller(dir.path(), {}));
    PupilDat::TPupilRecord expected = row.mended ? made : early;
    expected.HomeKind = std::int16_t(row.homeKind);
    EXPECT_EQ(PupilDat::ReadPupilDat(stick), expected);
}

INSTANTIATE_TEST_SUITE_P(Sticks, DemoStickNumbers,
                         ::testing::Values(DemoStickRow{"untouched", false, 7, true},
                                           DemoStickRow{"withResults", true, 7, false},
                                           DemoStickRow{"practised", false, 9, false}),
                         lx::test::RowName());

// A run stopped while it writes the demo stick (here: by a folder where "lx.ini" should go) leaves
// no record on it, so the next run writes the stick again and makes it whole, after it removed the
// hidden files a run cut off in the middle of a file left.
TEST(LxInstall, ADemoStickWhoseRunStoppedIsMadeWholeByTheNextRun)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(dir.path()));
    const QDir stick(dir.filePath(u"usb-stick/lexvane"_s));
    const PupilDat::TPupilRecord made = PupilDat::ReadPupilDat(stick.path());
    const QStringList names{u"0.txt"_s,        u"pupil.dat"_s,  u"info.ini"_s, u"lx.ini"_s,
                            u"consonan.fon"_s, u"vowels.fon"_s, u"lxhome"_s};
    // Removing the template's links leaves the template as it is.
    for (const QString &name : names)
        ASSERT_TRUE(QFile::remove(stick.filePath(name))) << name.toStdString();
    ASSERT_TRUE(stick.mkdir(u"lx.ini"_s));

    QProcess stopped;
    stopped.start(QStringLiteral(LX_INSTALL_PROGRAM), {u"--demo"_s, dir.path()});
    ASSERT_TRUE(stopped.waitForFinished(240000));
    ASSERT_NE(stopped.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(stick.filePath(u"pupil.dat"_s)));

    ASSERT_TRUE(stick.rmdir(u"lx.ini"_s));
    const QStringList leftovers{u".lxhome.a1B2c3"_s, u".pupil.dat.Xy7Zq0"_s};
    for (const QString &name : leftovers) {
        QFile file(stick.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
    }
    ASSERT_NO_FATAL_FAILURE(lx::test::detail::RunInstaller(dir.path(), {}));
    for (const QString &name : names)
        EXPECT_TRUE(QFileInfo(stick.filePath(name)).isFile()) << name.toStdString();
    EXPECT_EQ(PupilDat::ReadPupilDat(stick.path()), made);
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(stick.filePath(name))) << name.toStdString();
}

// A counter that is made again on a database that holds keys starts above all of them, so it
// never hands out a number that is already in use.
TEST(LxInstall, ACounterMadeAgainStartsAboveEveryKeyItGuards)
{
    struct Row
    {
        const char *what;
        QString alias;
        QString folder;
        QString table;
        QString field;
        int key;
        bool removeFile; // the whole counter table is gone, not only its row
    };
    const Row rows[] = {
        {"exercise number", u"Lexvane"_s, u"lxnet3/data"_s, u"Exer"_s, u"ExerciseNo"_s, 4321, false},
        {"word-list order number", u"Lexvane"_s, u"lxnet3/data"_s, u"LISTS"_s, u"OrderNo"_s, 2500, true},
        {"pupil number", u"CDBZANDOR"_s, u"cdbzandor/data"_s, u"pupils"_s, u"PupilNo"_s, 7000, false},
        {"group order number", u"CDBZANDOR"_s, u"cdbzandor/data"_s, u"pmaps"_s, u"OrderNo"_s, 1500, true},
    };
    for (const Row &row : rows) {
        QTemporaryDir dir;
        lx::install::Install({dir.path(), false, {}, {}});
        {
            lx::db::TSession session(u"check"_s);
            session.Database(row.alias).SetDirectory(dir.filePath(row.folder));
            lx::db::TTable t(row.alias, row.table);
            t.SetSession(session);
            t.Open();
            t.Append();
            t.FieldByName(row.field).SetAsInteger(row.key);
            t.Post();
            lx::db::TTable counter(row.alias, u"NEXTNO.DAT"_s);
            counter.SetSession(session);
            counter.Open();
            counter.Delete();
        }
        if (row.removeFile) {
            ASSERT_TRUE(QFile::remove(dir.filePath(row.folder + u"/nextno.dat"_s)));
            QFile::remove(dir.filePath(row.folder + u"/nextno.lck"_s));
        }
        lx::install::Install({dir.path(), false, {}, {}});
        lx::db::TSession session(u"check"_s);
        session.Database(row.alias).SetDirectory(dir.filePath(row.folder));
        lx::db::TTable counter(row.alias, u"NEXTNO.DAT"_s);
        counter.SetSession(session);
        counter.Open();
        ASSERT_EQ(counter.RecordCount(), 1) << row.what;
        EXPECT_EQ(counter.FieldByName(u"No"_s).AsInteger(), row.key + 1) << row.what;
    }
}

TEST(LxInstall, AddedStepsRunOnlyWithTheirOption)
{
    int runs = 0;
    lx::install::AddStep(u"--proef"_s, u"proefstap"_s, [&](const lx::install::InstallContext &ctx) {
        ++runs;
        EXPECT_TRUE(QFileInfo(ctx.productDir + u"/data/pupils.dat"_s).exists() ||
                    QFileInfo(ctx.centralDir + u"/data/pupils.dat"_s).exists());
    });
    QTemporaryDir dir;
    lx::install::Install({dir.path(), false, {}, {}});
    EXPECT_EQ(runs, 0);
    lx::install::Install({dir.path(), false, {u"--proef"_s}, {}});
    EXPECT_EQ(runs, 1);
}

TEST(LxInstall, TheProgramMakesTablesTheSqliteShellReads)
{
    const QString shell = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (shell.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    QTemporaryDir dir;
    QProcess install;
    install.start(QStringLiteral(LX_INSTALL_PROGRAM), {dir.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    QProcess sqlite;
    sqlite.start(shell, {dir.filePath(u"lxnet3/data/results.dat"_s), u"PRAGMA table_info(results);"_s});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    const QString columns = QString::fromUtf8(sqlite.readAllStandardOutput());
    for (const QString &field : {u"PupilNo"_s, u"ResultNo"_s, u"ExerciseName"_s, u"WorkedTime"_s, u"Report"_s,
                                 u"PercCorrect"_s, u"ResultsOK"_s, u"ExerciseMapNo"_s})
        EXPECT_TRUE(columns.contains(u'|' + field + u'|')) << field.toStdString();

    QProcess bad;
    bad.start(QStringLiteral(LX_INSTALL_PROGRAM), {u"--onbekend"_s, dir.path()});
    ASSERT_TRUE(bad.waitForFinished(30000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(QString::fromLocal8Bit(bad.readAllStandardError()).startsWith(u"Gebruik: lxinstall"_s));
}

TEST(LxInstall, RemoteInstallCreatesTheDatabasesOnTheServer)
{
    if (qEnvironmentVariableIsEmpty("LX_PG_HOST"))
        GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server";
    QTemporaryDir dir;
    const QString suffix = lx::test::ProcessTag();
    lx::IniFile server(dir.filePath(u"dbsrvr/dbsrvr.ini"_s));
    QDir().mkpath(dir.filePath(u"dbsrvr"_s));
    server.writeString(u"setup"_s, u"database"_s, u"remote"_s);
    server.writeString(u"Server Parameters"_s, u"Server Address"_s, qEnvironmentVariable("LX_PG_HOST"));
    server.writeString(u"Server Parameters"_s, u"Server Port"_s, qEnvironmentVariable("LX_PG_PORT"));
    server.writeString(u"Server Parameters"_s, u"Server User"_s, qEnvironmentVariable("LX_PG_USER"));
    server.writeString(u"Server Parameters"_s, u"Server Password"_s, qEnvironmentVariable("LX_PG_PASSWORD"));
    ASSERT_TRUE(server.save());
    QDir().mkpath(dir.filePath(u"lxnet3"_s));
    lx::IniFile names(dir.filePath(u"lxnet3/database.ini"_s));
    names.writeString(u"remotedatabase"_s, u"cdbzandor"_s, u"Centraal "_s + suffix);
    names.writeString(u"remotedatabase"_s, u"pupils"_s, u"Lexvane "_s + suffix);
    names.writeString(u"remotedatabase"_s, u"spraak"_s, u"Spraak "_s + suffix);
    ASSERT_TRUE(names.save());
    // An earlier install left the default name for the register beside the register manager.
    QDir().mkpath(dir.filePath(u"cdbzandor"_s));
    lx::IniFile stale(dir.filePath(u"cdbzandor/database.ini"_s));
    stale.writeString(u"remotedatabase"_s, u"cdbzandor"_s, RemoteNames::Central.defaultName);
    ASSERT_TRUE(stale.save());

    lx::install::Install({dir.path(), true, {}, {}});
    // Every program of the installation reads the names the tables were made under.
    for (const TRemoteDatabaseName &name : {RemoteNames::Central, RemoteNames::Product, RemoteNames::Speech})
        EXPECT_EQ(RemoteDatabaseName(dir.filePath(u"cdbzandor"_s), name),
                  RemoteDatabaseName(dir.filePath(u"lxnet3"_s), name))
            << name.key.toStdString();
    EXPECT_EQ(RemoteDatabaseName(dir.filePath(u"cdbzandor"_s), RemoteNames::Central), u"Centraal "_s + suffix);
    const QStringList again = lx::install::Install({dir.path(), true, {}, {}});
    EXPECT_TRUE(again.isEmpty()) << again.join(u'\n').toStdString();

    lx::db::TSession session(u"check"_s);
    session.SetRemoteAccount({qEnvironmentVariable("LX_PG_HOST"), qEnvironmentVariableIntValue("LX_PG_PORT"),
                              qEnvironmentVariable("LX_PG_USER"), qEnvironmentVariable("LX_PG_PASSWORD")});
    session.Database(u"Lexvane"_s).SetRemoteDatabase(u"Lexvane "_s + suffix);
    lx::db::TTable counter(u"Lexvane"_s, u"NEXTNO.DAT"_s);
    counter.SetSession(session);
    counter.Open();
    EXPECT_EQ(counter.RecordCount(), 1);
    EXPECT_EQ(counter.FieldByName(u"No"_s).AsInteger(), lx::schema::FirstCounterNo);
    // Without a local syllable table the programs read the central register's one on the server.
    session.Database(u"CDBZANDOR"_s).SetRemoteDatabase(u"Centraal "_s + suffix);
    EXPECT_TRUE(session.Database(u"CDBZANDOR"_s).TableExists(u"syllable.dat"_s));

    // The register manager, set up from its own folder, finds the register's tables.
    lx::db::TSession manager(u"manager"_s);
    SetUpDatabases(dir.filePath(u"cdbzandor"_s), manager);
    EXPECT_TRUE(manager.Database(Aliases::Central).TableExists(u"pupils"_s));
}

// dbsrvr.ini holds the server's password, written by the administrator as her editor leaves it
// (open to all). The remote installation gives it to the school's group (the installation
// folder's) for reading only, before the password is used; a file others can read that the
// installing account may not change stops it, in Dutch. The server here does not answer: what
// counts is what happens before.
struct ServerIniRow
{
    const char *name;
    uid_t owner; // of dbsrvr.ini
    gid_t group;
    mode_t mode;
    uid_t installer; // 0: root
    bool refused;
    mode_t modeAfter;
    gid_t groupAfter;
};

class ServerPassword : public ::testing::TestWithParam<ServerIniRow>
{
};

TEST_P(ServerPassword, IsForTheSchoolsGroupOnlyOrTheRemoteInstallRefuses)
{
    using namespace lx::test;
    const ServerIniRow &row = GetParam();
    QTemporaryDir dir;
    const QString root = dir.filePath(u"school"_s);
    const QString ini = root + u"/dbsrvr/dbsrvr.ini"_s;
    ASSERT_TRUE(QDir().mkpath(root + u"/dbsrvr"_s));
    ASSERT_TRUE(SetOwnerAndMode(dir.path(), 0, 0, 0755));
    ASSERT_TRUE(SetOwnerAndMode(root, 0, SchoolGroup, 02775));
    ASSERT_TRUE(SetOwnerAndMode(root + u"/dbsrvr"_s, 0, SchoolGroup, 02775));
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[setup]\r\ndatabase=remote\r\n\r\n[Server Parameters]\r\nServer Address=127.0.0.1\r\n"
                   "Server Port=1\r\nServer User=Lexvane\r\nServer Password=geheim van de school\r\n");
    }
    ASSERT_TRUE(SetOwnerAndMode(ini, row.owner, row.group, row.mode));

    QString message;
    {
        std::optional<AsAccount> account;
        if (row.installer != 0) {
            account.emplace(row.installer);
            ASSERT_TRUE(account->Active());
        }
        try {
            lx::install::Install({root, true, {}, {}});
        } catch (const lx::db::EDBEngineError &e) {
            message = e.Message();
        } catch (const std::exception &e) {
            message = QString::fromLocal8Bit(e.what());
        }
    }
    const QString refusal = u"Iedereen op deze computer kan het wachtwoord van de server lezen in %1, en ik mag dat "
                            u"niet veranderen."_s.arg(QDir::toNativeSeparators(ini));
    EXPECT_EQ(message.startsWith(refusal), row.refused) << message.toStdString();
    EXPECT_EQ(modeOf(ini), row.modeAfter) << std::oct << modeOf(ini);
    EXPECT_EQ(QFileInfo(ini).groupId(), row.groupAfter);
    if (row.refused)
        return;
    AsAccount outsider(OutsiderAccount);
    ASSERT_TRUE(outsider.Active());
    QFile file(ini);
    EXPECT_FALSE(file.open(QIODevice::ReadOnly)) << "an account outside the school reads the password";
}

INSTANTIATE_TEST_SUITE_P(Files, ServerPassword, ::testing::Values(
    ServerIniRow{"the administrators file open to all", 0, 0, 0644, 0, false, 0640, lx::test::SchoolGroup},
    ServerIniRow{"her own file open to all", lx::test::TeacherAccount, lx::test::SchoolGroup, 0666,
                 lx::test::TeacherAccount, false, 0640, lx::test::SchoolGroup},
    ServerIniRow{"another accounts file open to all", lx::test::PupilAccount, lx::test::SchoolGroup, 0644,
                 lx::test::TeacherAccount, true, 0644, lx::test::SchoolGroup},
    ServerIniRow{"another accounts file kept from others", lx::test::PupilAccount, lx::test::SchoolGroup, 0640,
                 lx::test::TeacherAccount, false, 0640, lx::test::SchoolGroup}),
    lx::test::RowName());

} // namespace
