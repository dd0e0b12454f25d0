#include "foundation/helpers/xdos.h"
#include "foundation/homework/pupildat.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/homework/stickwriter.h"
#include "foundation/language/syllables.h"
#include "tests/support/otheraccount.h"
#include "tests/support/rowname.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace StickWriter;

namespace {

struct RecordedProgress : TProgress
{
    void SetActivity(const QString &text) override { activities << text; }
    void SetProgress(int value) override { values << value; }
    void FileDone(const QString &) override {}
    QStringList activities;
    QList<int> values;
};

// A product folder with the files a stick gets, and a drive to write on.
class StickDrive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_product.isValid() && m_drive.isValid());
        put(m_product.path(), HomeProgramName(), "ELF-lxhome-1");
        put(m_product.path(), u"info.ini"_s, "[info]\r\nname=lexvane\r\n");
        put(m_product.path(), u"lx.ini"_s, "[options]\r\n");
        put(m_product.path(), u"vowels.fon"_s, "oe\r\n");
        put(m_product.path(), u"consonan.fon"_s, "ch\r\n");
        put(m_product.path(), u"lxhome.hlp"_s, "help");
        m_syllables.OpenWith({{u"olifant"_s, u"o-li-fant"_s}});
        m_stick = PrepareStickFolder(m_drive.path());
    }
    static void put(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString &folder, const QString &name)
    {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString onStick(const QString &name) const { return QDir(m_stick).filePath(name); }
    // Runs the step as on a full stick: no file grows beyond 16 KiB.
    static void onFullStick(const std::function<void()> &step)
    {
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        struct rlimit full = limit;
        full.rlim_cur = 16 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        step();
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
    }
    static void setDate(const QString &path, const QDateTime &date)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
    }
    TStickContent content(std::optional<QString> words = u"olifant kat"_s) const
    {
        TStickContent c;
        c.Record.Name = u"Sanne"_s;
        c.Record.PupilNo = 7;
        c.Record.Ex7PercCorrect = 75;
        c.Record.HomeKind = 7;
        c.WordListText = std::move(words);
        return c;
    }
    void write(const TStickContent &c, TProgressSteps steps = {80, 85})
    {
        RecordedProgress progress;
        WriteStick(m_stick, m_product.path(), c, steps, progress, m_syllables);
        m_progress = progress.values;
    }

    QTemporaryDir m_product;
    QTemporaryDir m_drive;
    QString m_stick;
    TSyllables m_syllables;
    QList<int> m_progress;
};

TEST_F(StickDrive, FirstWriteMakesTheFolderWithWordListRecordProgramAndSettings)
{
    EXPECT_EQ(m_stick, QDir(m_drive.path()).filePath(u"lexvane"_s));
    write(content());
    QStringList lines;
    ASSERT_TRUE(StickFiles::ReadWordList(m_stick, lines));
    EXPECT_EQ(lines, (QStringList{u"o-li-fant"_s, u"k-a-t"_s}));
    const PupilDat::TPupilRecord record = PupilDat::ReadPupilDat(m_stick);
    EXPECT_EQ(record.Name, u"Sanne"_s);
    EXPECT_EQ(record.Ex7PercCorrect, 75);
    EXPECT_EQ(record.Checksum, XDos::WordListChecksum(lines));
    EXPECT_NE(record.Checksum, 0);
    for (const QString &name : {HomeProgramName(), u"info.ini"_s, u"lx.ini"_s, u"vowels.fon"_s, u"consonan.fon"_s,
                                u"lxhome.hlp"_s})
        EXPECT_EQ(read(m_stick, name), read(m_product.path(), name)) << name.toStdString();
    EXPECT_EQ(m_progress, (QList<int>{0, 25, 60, 80, 85, 90, 100}));
    EXPECT_EQ(GetHuiswerkIDStr(m_drive.path()), u"lexvane"_s);
}

TEST_F(StickDrive, LauncherStepsShowTheirOwnProgress)
{
    write(content(), {70, 80});
    EXPECT_EQ(m_progress, (QList<int>{0, 25, 60, 70, 80, 90, 100}));
}

TEST_F(StickDrive, AnExerciseWithoutWordListGivesNoWordListChecksumZeroAndNoProgram)
{
    put(m_stick, u"0.txt"_s, "oud\r\n");
    write(content(std::nullopt));
    EXPECT_FALSE(QFileInfo::exists(onStick(u"0.txt"_s)));
    EXPECT_EQ(PupilDat::ReadPupilDat(m_stick).Checksum, 0);
    EXPECT_FALSE(QFileInfo::exists(onStick(HomeProgramName())));
    EXPECT_EQ(m_progress, (QList<int>{0, 25, 85, 90, 100}));
}

TEST_F(StickDrive, SecondWriteRemovesOldLogAndCopiesOnlyWhatChanged)
{
    write(content());
    put(m_stick, u"results.txt"_s, "{h}Op en neer\r\n \r\n");
    put(m_stick, u"lxhome.hlp"_s, "own help");
    // Same date as the product's program: the stick's copy stays, whatever it holds.
    put(m_stick, HomeProgramName(), "ELF-stick");
    setDate(onStick(HomeProgramName()), QFileInfo(QDir(m_product.path()).filePath(HomeProgramName())).lastModified());
    write(content(u"kat"_s));
    EXPECT_FALSE(QFileInfo::exists(onStick(u"results.txt"_s)));
    EXPECT_EQ(read(m_stick, u"0.txt"_s), "k-a-t\r\n");
    EXPECT_EQ(read(m_stick, HomeProgramName()), "ELF-stick");
    EXPECT_EQ(read(m_stick, u"lxhome.hlp"_s), "own help");

    // A program of another date is replaced.
    setDate(onStick(HomeProgramName()), QDateTime::currentDateTime().addDays(-3));
    write(content(u"kat"_s));
    EXPECT_EQ(read(m_stick, HomeProgramName()), "ELF-lxhome-1");
}

TEST_F(StickDrive, ACopyThatFailsIsReportedWithTheFileName)
{
    // A folder where the program should go: the copy cannot be made.
    ASSERT_TRUE(QDir().mkpath(onStick(HomeProgramName())));
    RecordedProgress progress;
    try {
        WriteStick(m_stick, m_product.path(), content(), {80, 85}, progress, m_syllables);
        FAIL() << "the failed copy was not reported";
    } catch (const PupilDat::EStickFileError &error) {
        EXPECT_TRUE(error.message().contains(HomeProgramName())) << error.what();
    }
    EXPECT_FALSE(progress.values.contains(100));
}

TEST_F(StickDrive, FilesTheProductFolderLacksAreLeftOut)
{
    QFile::remove(QDir(m_product.path()).filePath(u"lxhome.hlp"_s));
    write(content());
    EXPECT_FALSE(QFileInfo::exists(onStick(u"lxhome.hlp"_s)));
    EXPECT_EQ(m_progress.last(), 100);
}

struct OverwriteRow
{
    const char *name;
    bool hasRecord;
    int stickPupil;
    bool hasResults;
    const char *expectedStart; // "" when nothing is asked
    TAsking asking = TAsking::Teacher;
};

class OverwriteQuestions : public ::testing::TestWithParam<OverwriteRow>
{};

TEST_P(OverwriteQuestions, AskBeforeAnotherPupilsStickOrAResultsLogIsDestroyed)
{
    const OverwriteRow &row = GetParam();
    TStickState state;
    state.HasRecord = row.hasRecord;
    state.Record.Name = u"Daan"_s;
    state.Record.PupilNo = row.stickPupil;
    state.HasResults = row.hasResults;
    PupilDat::TPupilRecord record;
    record.Name = u"Sanne"_s;
    record.PupilNo = 7;
    const QString question = OverwriteQuestion(state, record, row.asking);
    if (QByteArray(row.expectedStart).isEmpty())
        EXPECT_TRUE(question.isEmpty()) << question.toStdString();
    else
        EXPECT_TRUE(question.startsWith(QString::fromUtf8(row.expectedStart))) << question.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sticks, OverwriteQuestions,
    ::testing::Values(OverwriteRow{"empty", false, 0, false, ""}, OverwriteRow{"own", true, 7, false, ""},
                      OverwriteRow{"ownWithResults", true, 7, true, "Op de usb-stick staan nog resultaten"},
                      OverwriteRow{"resultsWithoutRecord", false, 0, true, "Op de usb-stick staan nog resultaten"},
                      OverwriteRow{"otherPupil", true, 9, false, "Deze usb-stick is van Daan. Wilt u er het huiswerk van Sanne"},
                      OverwriteRow{"otherPupilWithResults", true, 9, true, "Deze usb-stick is van Daan en er staan nog resultaten"},
                      // No pupil has number 0: the demo stick of an earlier installation is nobody's.
                      OverwriteRow{"recordOfNobody", true, 0, false, ""},
                      OverwriteRow{"recordOfNobodyWithResults", true, 0, true, "Op de usb-stick staan nog resultaten"},
                      // The launcher speaks to the pupil as everywhere else: "je", never "u".
                      OverwriteRow{"otherPupilAskedByThePupil", true, 9, false,
                                   "Deze usb-stick is van Daan. Wil je er het huiswerk van Sanne op zetten?", TAsking::Pupil},
                      OverwriteRow{"otherPupilWithResultsAskedByThePupil", true, 9, true,
                                   "Deze usb-stick is van Daan en er staan nog resultaten van het huiswerk op. Als ik het "
                                   "huiswerk van Sanne erop zet, zijn die resultaten weg. Wil je doorgaan?", TAsking::Pupil},
                      OverwriteRow{"resultsAskedByThePupil", true, 7, true,
                                   "Op de usb-stick staan nog resultaten van het huiswerk. Als ik de usb-stick opnieuw "
                                   "maak, zijn die resultaten weg. Wil je doorgaan?", TAsking::Pupil}),
    lx::test::RowName());

TEST_F(StickDrive, InspectReadsIdentityOwnerAndResultsAndTakesADamagedRecordAsNone)
{
    TStickState state = InspectStick(m_stick);
    EXPECT_TRUE(state.Identity.isEmpty());
    EXPECT_FALSE(state.HasRecord);
    EXPECT_FALSE(state.HasResults);

    write(content());
    put(m_stick, u"results.txt"_s, "{h}Op en neer\r\n");
    state = InspectStick(m_stick);
    EXPECT_EQ(state.Identity, u"lexvane"_s);
    EXPECT_TRUE(state.HasRecord);
    EXPECT_EQ(state.Record.PupilNo, 7);
    EXPECT_TRUE(state.HasResults);

    put(m_stick, u"pupil.dat"_s, "kapot");
    EXPECT_FALSE(InspectStick(m_stick).HasRecord);
}

// A stick comes back from a home computer, where anything can be put on it. Each row puts one
// kind of link (or a folder) where the writer expects a plain file; the write must change nothing
// outside the stick and leave a plain file, or refuse with a Dutch message.
enum class LinkKind {
    ToOutsideFile,   // a link to a file of the school, such as the register's options.ini
    Dangling,        // a link to a name outside that does not exist yet
    Folder,          // a folder where a file belongs
    HardLink,        // a hard link to a file of the school, on a station that is a folder
};

struct LinkRow
{
    const char *name; // on the stick
    LinkKind kind;
    bool refused;     // the writer refuses rather than writing a plain file
};

void PrintTo(const LinkRow &row, std::ostream *os)
{
    *os << row.name << '/' << int(row.kind);
}

class LinksOnTheStick : public StickDrive, public ::testing::WithParamInterface<LinkRow>
{
protected:
    void SetUp() override
    {
        StickDrive::SetUp();
        ASSERT_TRUE(m_outside.isValid());
        put(m_outside.path(), u"options.ini"_s, "[Lexvane]\r\nWachtwoord=geheim\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(outside(u"options.ini"_s)).constData(), 0660), 0);
    }
    QString outside(const QString &name) const { return QDir(m_outside.path()).filePath(name); }

    QTemporaryDir m_outside;
};

TEST_P(LinksOnTheStick, WritingChangesNothingOutsideTheStick)
{
    const LinkRow row = GetParam();
    const QString name = QString::fromUtf8(row.name);
    switch (row.kind) {
    case LinkKind::ToOutsideFile:
        ASSERT_TRUE(QFile::link(outside(u"options.ini"_s), onStick(name)));
        break;
    case LinkKind::Dangling:
        ASSERT_TRUE(QFile::link(outside(u"nieuw"_s), onStick(name)));
        break;
    case LinkKind::Folder:
        ASSERT_TRUE(QDir(m_stick).mkdir(name));
        break;
    case LinkKind::HardLink:
        QFile::remove(onStick(name));
        ASSERT_EQ(::link(QFile::encodeName(outside(u"options.ini"_s)).constData(), QFile::encodeName(onStick(name)).constData()), 0);
        break;
    }

    if (row.refused) {
        try {
            write(content());
            FAIL() << "the writer wrote past " << row.name;
        } catch (const PupilDat::EStickFileError &e) {
            EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
        }
    } else {
        write(content());
        const QFileInfo entry(onStick(name));
        EXPECT_FALSE(entry.isSymLink());
        // "results.txt" is removed by the writer; every other name is written anew.
        if (name != u"results.txt"_s) {
            EXPECT_TRUE(entry.isFile());
        }
    }
    EXPECT_EQ(read(m_outside.path(), u"options.ini"_s), QByteArray("[Lexvane]\r\nWachtwoord=geheim\r\n"));
    EXPECT_EQ(lx::test::ModeOf(outside(u"options.ini"_s)), mode_t(0660));
    EXPECT_EQ(QDir(m_outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{u"options.ini"_s});
}

std::string linkRowName(const ::testing::TestParamInfo<LinkRow> &info)
{
    static const char *const kinds[] = {"link_outside", "dangling_link", "folder", "hard_link"};
    QString name = QString::fromLatin1(info.param.name) + u'_' + QString::fromLatin1(kinds[int(info.param.kind)]);
    name.replace(u'.', u'_');
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinksOnTheStick, ::testing::Values(
    LinkRow{"pupil.dat", LinkKind::ToOutsideFile, false},
    LinkRow{"info.ini", LinkKind::ToOutsideFile, false},
    LinkRow{"lxhome", LinkKind::ToOutsideFile, false},
    LinkRow{"results.txt", LinkKind::ToOutsideFile, false},
    LinkRow{"0.txt", LinkKind::ToOutsideFile, false},
    LinkRow{"lx.ini", LinkKind::ToOutsideFile, false},
    LinkRow{"lxhome.hlp", LinkKind::ToOutsideFile, false},
    LinkRow{"pupil.dat", LinkKind::Dangling, false},
    LinkRow{"0.txt", LinkKind::Dangling, false},
    LinkRow{"lxhome", LinkKind::Dangling, false},
    LinkRow{"lxhome.hlp", LinkKind::Dangling, false},
    LinkRow{"vowels.fon", LinkKind::Dangling, false},
    LinkRow{"pupil.dat", LinkKind::Folder, true},
    LinkRow{"results.txt", LinkKind::Folder, true},
    LinkRow{"info.ini", LinkKind::HardLink, false},
    LinkRow{"lx.ini", LinkKind::HardLink, false},
    LinkRow{"vowels.fon", LinkKind::HardLink, false},
    LinkRow{"lxhome", LinkKind::HardLink, false},
    LinkRow{"pupil.dat", LinkKind::HardLink, false},
    LinkRow{"0.txt", LinkKind::HardLink, false},
    LinkRow{"results.txt", LinkKind::HardLink, false},
    LinkRow{"lxhome.hlp", LinkKind::HardLink, false}),
    linkRowName);

TEST_F(LinksOnTheStick, AStickFolderThatIsALinkIsRefused)
{
    QTemporaryDir drive;
    ASSERT_TRUE(QFile::link(m_outside.path(), QDir(drive.path()).filePath(u"lexvane"_s)));
    EXPECT_THROW(PrepareStickFolder(drive.path()), PupilDat::EStickFileError);
    EXPECT_THROW(PupilDat::ReadPupilDat(QDir(drive.path()).filePath(u"lexvane"_s)), PupilDat::EStickFileError);
    EXPECT_EQ(QDir(m_outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{u"options.ini"_s});
}

// The readers (the results viewer, lxhome) and lxhome's own writes at home: a link to a file
// outside is neither shown nor written through.
TEST_F(LinksOnTheStick, ReadersAndHomeWritesRefuseLinks)
{
    write(content());
    put(m_outside.path(), u"results.txt"_s, "[n]geheim\r\n");
    const QByteArray record = read(m_stick, u"pupil.dat"_s);
    put(m_outside.path(), u"pupil.dat"_s, record);
    put(m_outside.path(), u"0.txt"_s, read(m_stick, u"0.txt"_s));
    put(m_outside.path(), u"info.ini"_s, "[info]\r\nname=lexvane\r\n");
    for (const QString &name : {u"results.txt"_s, u"pupil.dat"_s, u"0.txt"_s, u"info.ini"_s}) {
        QFile::remove(onStick(name));
        ASSERT_TRUE(QFile::link(outside(name), onStick(name)));
    }

    QStringList lines;
    QString error;
    EXPECT_FALSE(StickFiles::ReadResults(m_stick, lines, &error));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(error.contains(u"geen gewoon bestand"_s)) << error.toStdString();
    error.clear();
    EXPECT_FALSE(StickFiles::ReadWordList(m_stick, lines, &error));
    EXPECT_TRUE(error.contains(u"geen gewoon bestand"_s)) << error.toStdString();
    EXPECT_THROW(PupilDat::ReadPupilDat(m_stick), PupilDat::EStickFileError);
    EXPECT_EQ(StickFiles::StickIdentity(m_stick), QString());

    EXPECT_THROW(StickFiles::AppendResults(m_stick, {u"[n]nieuw"_s}), PupilDat::EStickFileError);
    EXPECT_THROW(PupilDat::WritePupilDat(m_stick, content().Record), PupilDat::EStickFileError);
    EXPECT_THROW(StickFiles::WriteWordList(m_stick, {u"k-a-t"_s}), PupilDat::EStickFileError);
    EXPECT_EQ(read(m_outside.path(), u"results.txt"_s), QByteArray("[n]geheim\r\n"));
    EXPECT_EQ(read(m_outside.path(), u"pupil.dat"_s), record);
}

// At home the log and the record are written anew beside a hard link, never through it.
TEST_F(LinksOnTheStick, HomeWritesBreakHardLinks)
{
    write(content());
    put(m_outside.path(), u"results.txt"_s, "{h}oud\r\n");
    put(m_outside.path(), u"pupil.dat"_s, read(m_stick, u"pupil.dat"_s));
    for (const QString &name : {u"results.txt"_s, u"pupil.dat"_s}) {
        QFile::remove(onStick(name));
        ASSERT_EQ(::link(QFile::encodeName(outside(name)).constData(), QFile::encodeName(onStick(name)).constData()), 0);
    }
    const QByteArray record = read(m_outside.path(), u"pupil.dat"_s);
    StickFiles::AppendResults(m_stick, {u"{h}nieuw"_s});
    PupilDat::TPupilRecord next = content().Record;
    next.HomeKind = 9;
    PupilDat::WritePupilDat(m_stick, next);

    EXPECT_EQ(read(m_stick, u"results.txt"_s), QByteArray("{h}oud\r\n{h}nieuw\r\n"));
    EXPECT_EQ(PupilDat::ReadPupilDat(m_stick).HomeKind, 9);
    EXPECT_EQ(read(m_outside.path(), u"results.txt"_s), QByteArray("{h}oud\r\n"));
    EXPECT_EQ(read(m_outside.path(), u"pupil.dat"_s), record);
}

// A station that is a folder of the school, shared by the accounts of its group: the teacher's
// account made the stick there, and the pupil's account makes it again. Only a file's owner may
// set its date, yet no copy fails and no file is lost: each is written anew by the pupil's account.
TEST_F(StickDrive, AStationOfAnotherAccountIsWrittenWithoutLosingAFile)
{
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_product.path(), 0, 0, 0755));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_drive.path(), 0, lx::test::SchoolGroup, 02775));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_stick, 0, lx::test::SchoolGroup, 02775));
    {
        lx::test::AsAccount teacher(lx::test::TeacherAccount);
        ASSERT_TRUE(teacher.Active());
        write(content());
    }
    // As a group install leaves them: the group may write every file.
    const QStringList names = QDir(m_stick).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 8) << names.join(u' ').toStdString();
    for (const QString &name : names) {
        ASSERT_TRUE(lx::test::SetOwnerAndMode(onStick(name), lx::test::TeacherAccount, lx::test::SchoolGroup, 0664));
    }

    TStickContent again = content(u"kat"_s);
    again.Record.Name = u"Sanne de Vries"_s;
    {
        lx::test::AsAccount pupil(lx::test::PupilAccount);
        ASSERT_TRUE(pupil.Active());
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_NO_THROW(write(again)) << "attempt " << attempt;
    }
    EXPECT_EQ(QDir(m_stick).entryList(QDir::Files), names);
    for (const QString &name : {u"info.ini"_s, u"lx.ini"_s, u"consonan.fon"_s, u"vowels.fon"_s}) {
        EXPECT_EQ(read(m_stick, name), read(m_product.path(), name)) << name.toStdString();
        EXPECT_EQ(QFileInfo(onStick(name)).ownerId(), lx::test::PupilAccount) << name.toStdString();
        EXPECT_EQ(QFileInfo(onStick(name)).lastModified(),
                  QFileInfo(QDir(m_product.path()).filePath(name)).lastModified()) << name.toStdString();
    }
    EXPECT_EQ(read(m_stick, u"0.txt"_s), QByteArray("k-a-t\r\n"));
    EXPECT_EQ(PupilDat::ReadPupilDat(m_stick).Name, u"Sanne de Vries"_s);
}

// A copy that fails halfway (a full stick) leaves the stick's old file whole and says which file
// it could not copy.
TEST_F(StickDrive, ACopyThatFailsKeepsTheOldFile)
{
    write(content());
    put(m_stick, HomeProgramName(), "ELF-stick-oud");
    setDate(onStick(HomeProgramName()), QDateTime::currentDateTime().addDays(-3));
    put(m_product.path(), HomeProgramName(), QByteArray(64 * 1024, 'x'));

    QString message;
    ASSERT_NO_FATAL_FAILURE(onFullStick([&] {
        try {
            write(content());
        } catch (const PupilDat::EStickFileError &error) {
            message = error.message();
        }
    }));

    EXPECT_TRUE(message.contains(HomeProgramName())) << message.toStdString();
    EXPECT_EQ(read(m_stick, HomeProgramName()), QByteArray("ELF-stick-oud"));
    EXPECT_EQ(QDir(m_stick).entryList(QDir::Files | QDir::Hidden).filter(u".lxhome"_s), QStringList());
}

// A word list that cannot be written (a full stick) leaves the pupil the list he had, whole:
// the old list goes only with the new one in its place.
TEST_F(StickDrive, AWordListThatCannotBeWrittenKeepsTheOldOne)
{
    write(content(u"kat"_s));
    const QByteArray oldList = read(m_stick, u"0.txt"_s);
    const QByteArray oldRecord = read(m_stick, u"pupil.dat"_s);
    ASSERT_FALSE(oldList.isEmpty());
    QString words;
    for (int i = 0; i < 4000; ++i)
        words += u"olifant "_s;

    bool failed = false;
    ASSERT_NO_FATAL_FAILURE(onFullStick([&] {
        try {
            write(content(words));
        } catch (const PupilDat::EStickFileError &) {
            failed = true;
        }
    }));

    EXPECT_TRUE(failed);
    EXPECT_EQ(read(m_stick, u"0.txt"_s), oldList);
    EXPECT_EQ(read(m_stick, u"pupil.dat"_s), oldRecord);
}

// A stick folder this account may not write in (another account's station, a write-protected
// stick) is named as such, not taken for a full or pulled stick; the stick keeps what it held.
TEST_F(StickDrive, AFolderThisAccountMayNotWriteIsNamed)
{
    write(content(u"kat"_s));
    const QStringList before = QDir(m_stick).entryList(QDir::Files);
    const QByteArray list = read(m_stick, u"0.txt"_s);
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_product.path(), 0, 0, 0755));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_drive.path(), 0, 0, 0755));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_stick, 0, 0, 0755));
    for (const QString &name : before)
        ASSERT_TRUE(lx::test::SetOwnerAndMode(onStick(name), 0, 0, 0644));
    QString message;
    {
        lx::test::AsAccount pupil(lx::test::PupilAccount);
        ASSERT_TRUE(pupil.Active());
        try {
            write(content(u"olifant"_s));
        } catch (const PupilDat::EStickFileError &error) {
            message = error.message();
        }
    }
    EXPECT_TRUE(message.startsWith(u"Ik mag niet schrijven in de map \"%1\" op de usb-stick"_s.arg(
        QDir::toNativeSeparators(m_stick))))
        << message.toStdString();
    EXPECT_EQ(QDir(m_stick).entryList(QDir::Files), before);
    EXPECT_EQ(read(m_stick, u"0.txt"_s), list);
}

struct RightsRow
{
    const char *name;
    gid_t folderGroup;
    mode_t folderMode;
    mode_t copy;    // of the settings and letter lists, the word list and the help file
    mode_t program; // of the home program
};

class StickRights : public StickDrive, public ::testing::WithParamInterface<RightsRow>
{};

// Every file on the stick is for its owner and the school's group, as every other file of the
// school, not those of the product folder's files nor the umask's: in a station the group shares,
// the next teacher of the group writes them again.
TEST_P(StickRights, StickFilesAreForOwnerAndGroup)
{
    const RightsRow &row = GetParam();
    ASSERT_TRUE(lx::test::SetOwnerAndMode(QDir(m_product.path()).filePath(u"lx.ini"_s), 0, 0, 0604));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(QDir(m_product.path()).filePath(HomeProgramName()), 0, 0, 0705));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_stick, 0, row.folderGroup, row.folderMode));
    const mode_t mask = ::umask(022);
    write(content());
    StickFiles::AppendResults(m_stick, {u"{h}Op en neer"_s});
    ::umask(mask);
    for (const QString &name : {u"lx.ini"_s, u"info.ini"_s, u"vowels.fon"_s, u"consonan.fon"_s, u"0.txt"_s,
                                u"lxhome.hlp"_s, u"pupil.dat"_s, u"results.txt"_s})
        EXPECT_EQ(lx::test::ModeOf(onStick(name)), row.copy) << name.toStdString() << " " << std::oct
                                                             << lx::test::ModeOf(onStick(name));
    EXPECT_EQ(lx::test::ModeOf(onStick(HomeProgramName())), row.program)
        << std::oct << lx::test::ModeOf(onStick(HomeProgramName()));
}

INSTANTIATE_TEST_SUITE_P(Folders, StickRights, ::testing::Values(
    RightsRow{"a stick of one account", 0, 0755, 0640, 0750},
    RightsRow{"a station the group shares", lx::test::SchoolGroup, 02775, 0660, 0770}),
    lx::test::RowName());

// Everything in the stick folder, hidden files too unless asked otherwise: name, content, rights
// and owner, a line each.
std::string stickSnapshot(const QString &folder, bool hidden = true)
{
    QStringList entries;
    QDir dir(folder);
    const QDir::Filters filters = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | (hidden ? QDir::Hidden : QDir::Filters());
    for (const QFileInfo &entry : dir.entryInfoList(filters, QDir::Name)) {
        QFile file(entry.filePath());
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
        entries << u"%1 %2 %3 %4"_s.arg(entry.fileName())
                       .arg(lx::test::ModeOf(entry.filePath()), 0, 8)
                       .arg(entry.ownerId())
                       .arg(QString::fromLatin1(bytes.toHex()));
    }
    return entries.join(u'\n').toStdString();
}

// Pulls the stick out when the writer reaches a step.
struct PullingProgress : RecordedProgress
{
    QString pullAt;
    QString stick;
    void SetActivity(const QString &text) override
    {
        RecordedProgress::SetActivity(text);
        if (text == pullAt)
            ASSERT_TRUE(QDir().rename(stick, stick + u"-weg"_s));
    }
};

enum class Trouble { None, FullStick, Pulled };

struct SharedStationRow
{
    const char *name;
    uid_t writer;                                  // the teacher who makes the stick again
    std::function<void(const QString &stick)> prepare; // as root, after the first teacher made it
    Trouble trouble;
    const char *file;  // the file the message names; "" when the stick is made
    const char *cause; // what the message says of the cause
};

// A station the school's teachers share (the group's folder with the sticky bit): one teacher
// made Sanne's stick and she practised on it; another makes it again. Either the stick is made
// whole, or nothing on it changes (her results log neither) and the message names the file and
// the true cause: a file he may not change, a full stick, a stick pulled out.
class SharedStation : public StickDrive, public ::testing::WithParamInterface<SharedStationRow>
{};

TEST_P(SharedStation, TheStickIsMadeWholeOrLeftAsItWasWithTheCause)
{
    const SharedStationRow &row = GetParam();
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_product.path(), 0, 0, 0755));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_drive.path(), 0, lx::test::SchoolGroup, 0775));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_stick, 0, lx::test::SchoolGroup, 03770));
    {
        lx::test::AsAccount first(lx::test::TeacherAccount);
        ASSERT_TRUE(first.Active());
        write(content(u"kat"_s));
        StickFiles::AppendResults(m_stick, {u"{h}14-12-2026 \"Op en neer\""_s, u"kat"_s, u" "_s});
    }
    row.prepare(m_stick);
    // A stick pulled out keeps what was written on it before: the new files beside the old ones,
    // under hidden names, which nothing reads.
    const bool hidden = row.trouble != Trouble::Pulled;
    const std::string before = stickSnapshot(m_stick, hidden);

    QString words = u"olifant"_s;
    if (row.trouble == Trouble::FullStick) {
        for (int i = 0; i < 4000; ++i)
            words += u" olifant"_s;
    }
    PullingProgress progress;
    progress.stick = m_stick;
    if (row.trouble == Trouble::Pulled)
        progress.pullAt = u"Ik schrijf de informatie"_s;
    QString message;
    {
        lx::test::AsAccount second(row.writer);
        ASSERT_TRUE(second.Active());
        const auto run = [&] {
            try {
                WriteStick(m_stick, m_product.path(), content(words), {80, 85}, progress, m_syllables);
            } catch (const PupilDat::EStickFileError &error) {
                message = error.message();
            }
        };
        if (row.trouble == Trouble::FullStick)
            ASSERT_NO_FATAL_FAILURE(onFullStick(run));
        else
            run();
    }
    if (row.trouble == Trouble::Pulled)
        ASSERT_TRUE(QDir().rename(m_stick + u"-weg"_s, m_stick));

    if (QByteArray(row.file).isEmpty()) {
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_EQ(read(m_stick, u"0.txt"_s), QByteArray("o-li-fant\r\n"));
        EXPECT_EQ(PupilDat::ReadPupilDat(m_stick).Checksum, XDos::WordListChecksum({u"o-li-fant"_s}));
        QStringList results;
        StickFiles::ReadResults(m_stick, results);
        EXPECT_TRUE(results.isEmpty()) << results.join(u'|').toStdString();
        EXPECT_FALSE(InspectStick(m_stick).HasResults);
        for (const QString &name : {u"info.ini"_s, u"lx.ini"_s, u"vowels.fon"_s, u"consonan.fon"_s})
            EXPECT_EQ(read(m_stick, name), read(m_product.path(), name)) << name.toStdString();
        EXPECT_EQ(progress.values.last(), 100);
        // The next teacher of the group can write every file again.
        for (const QString &name : QDir(m_stick).entryList(QDir::Files))
            EXPECT_TRUE(lx::test::ModeOf(onStick(name)) & S_IWGRP) << name.toStdString();
        EXPECT_EQ(QDir(m_stick).entryList(QDir::Hidden | QDir::Files).filter(u".0.txt"_s), QStringList());
        return;
    }
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(onStick(QString::fromUtf8(row.file))))
                || QByteArray(row.file) == "*")
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(row.cause))) << message.toStdString();
    EXPECT_FALSE(message.contains(u"vol of eruit gehaald"_s)) << message.toStdString();
    EXPECT_EQ(stickSnapshot(m_stick, hidden), before);
    EXPECT_FALSE(progress.values.contains(100));
}

void chmodOnStick(const QString &stick, const char *name, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(QDir(stick).filePath(QString::fromUtf8(name))).constData(), mode), 0);
}

INSTANTIATE_TEST_SUITE_P(Refusals, SharedStation, ::testing::Values(
    SharedStationRow{"another teacher of the group makes it again", lx::test::PupilAccount, [](const QString &) {},
                     Trouble::None, "", ""},
    SharedStationRow{"the same teacher makes it again", lx::test::TeacherAccount, [](const QString &) {},
                     Trouble::None, "", ""},
    // As the copies were left before: for their owner to write only.
    SharedStationRow{"settings only their owner may write", lx::test::PupilAccount,
                     [](const QString &s) { chmodOnStick(s, "info.ini", 0644); }, Trouble::None, "info.ini",
                     "van een andere gebruiker"},
    SharedStationRow{"a word list made read-only", lx::test::PupilAccount,
                     [](const QString &s) { chmodOnStick(s, "0.txt", 0440); }, Trouble::None, "0.txt",
                     "van een andere gebruiker"},
    SharedStationRow{"a record made read-only", lx::test::PupilAccount,
                     [](const QString &s) { chmodOnStick(s, "pupil.dat", 0440); }, Trouble::None, "pupil.dat",
                     "van een andere gebruiker"},
    SharedStationRow{"a results log only its owner may write", lx::test::PupilAccount,
                     [](const QString &s) { chmodOnStick(s, "results.txt", 0640); }, Trouble::None, "results.txt",
                     "niet van de usb-stick verwijderen"},
    SharedStationRow{"a full stick, another teacher's files", lx::test::PupilAccount, [](const QString &) {},
                     Trouble::FullStick, "0.txt", "het bestand wordt te groot"},
    SharedStationRow{"a full stick, the teacher's own files", lx::test::TeacherAccount, [](const QString &) {},
                     Trouble::FullStick, "0.txt", "het bestand wordt te groot"},
    SharedStationRow{"a stick pulled out", lx::test::TeacherAccount, [](const QString &) {}, Trouble::Pulled, "*",
                     "De usb-stick is eruit gehaald"}),
    lx::test::RowName());

// ---- A stick pulled out while it is made -------------------------------------------------------

// The moment a make is cut off: the n-th time the writer is done with a file (written beside its
// name, put in its place, removed).
struct CutAt
{
    const char *file;
    int time = 1;
};

// Stops the writer at a moment, as a stick pulled out or a program killed there: the test takes
// the stick's image first, hidden files and all, or pulls the stick out.
struct CuttingProgress : RecordedProgress
{
    struct CutOff {};
    CutAt at;
    QString stick;
    QString imageFolder; // the image is taken here and the writer stops; else the stick is pulled out
    QStringList steps;
    void FileDone(const QString &name) override
    {
        steps << name;
        if (name != QString::fromUtf8(at.file) || steps.count(name) != at.time)
            return;
        if (imageFolder.isEmpty()) {
            ASSERT_TRUE(QDir().rename(stick, stick + u"-weg"_s));
            return;
        }
        ASSERT_TRUE(QDir().mkpath(imageFolder));
        for (const QFileInfo &entry : QDir(stick).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            ASSERT_TRUE(QFile::copy(entry.filePath(), QDir(imageFolder).filePath(entry.fileName())));
        throw CutOff();
    }
};

enum class Reads { Old, New };

struct CutRow
{
    const char *name;
    CutAt at;
    Reads reads;
    bool oldResults; // the old results log is still on the stick
    const char *left; // what the message of a stick pulled out there says is left; "" when made
};

void PrintTo(const CutRow &row, std::ostream *os)
{
    *os << row.name;
}

// Sanne's stick with the results of her run is made again with a new list; a program that is older
// on the stick than at school is copied too.
class CutOffMake : public StickDrive, public ::testing::WithParamInterface<CutRow>
{
protected:
    void SetUp() override
    {
        StickDrive::SetUp();
        write(oldContent());
        m_oldRecord = PupilDat::ReadPupilDat(m_stick);
        ASSERT_TRUE(StickFiles::ReadWordList(m_stick, m_oldList));
        StickFiles::AppendResults(m_stick, m_results);
        setDate(onStick(HomeProgramName()), QDateTime::currentDateTime().addDays(-3));
    }
    TStickContent oldContent() const { return content(u"kat"_s); }
    TStickContent newContent() const
    {
        TStickContent c = content(u"olifant kat"_s);
        c.Record.Ex7PercCorrect = 80;
        return c;
    }
    // lxhome's reading of a stick: its record and the word list that goes with it.
    static std::pair<PupilDat::TPupilRecord, QStringList> homeReads(const QString &folder)
    {
        const PupilDat::TPupilRecord record = PupilDat::ReadPupilDat(folder);
        QStringList lines;
        EXPECT_EQ(StickFiles::ReadWordListOf(folder, record, lines), StickFiles::TWordListRead::Found);
        return {record, lines};
    }
    static QStringList hidden(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression(u"^\\."_s));
    }
    QString image() const { return QDir(m_drive.path()).filePath(u"beeld/lexvane"_s); }
    // Makes the new stick, cut off at the row's moment: the image of the stick then.
    void cutOff(const CutAt &at, const TStickContent &c)
    {
        CuttingProgress progress;
        progress.at = at;
        progress.stick = m_stick;
        progress.imageFolder = image();
        try {
            WriteStick(m_stick, m_product.path(), c, {80, 85}, progress, m_syllables);
        } catch (const CuttingProgress::CutOff &) {
        }
        ASSERT_TRUE(QFileInfo(image()).isDir()) << "never came to " << at.file << " " << at.time;
    }

    PupilDat::TPupilRecord m_oldRecord;
    QStringList m_oldList;
    const QStringList m_results{u"{h}14-12-2026 \"Op en neer\""_s, u"{b}kat"_s, u" "_s};
};

TEST_F(CutOffMake, TheStepsComeInTheOrderOfTheTable)
{
    CuttingProgress steps;
    steps.at = {"nothing"};
    WriteStick(m_stick, m_product.path(), newContent(), {80, 85}, steps, m_syllables);
    EXPECT_EQ(steps.steps.join(u' '),
              u".0.txt.oud 0.txt lxhome pupil.dat info.ini lx.ini consonan.fon vowels.fon "
              u".0.txt.oud 0.txt lxhome info.ini lx.ini consonan.fon vowels.fon results.txt pupil.dat .0.txt.oud"_s);
}

// At every moment of the make, lxhome reads the old stick (with its results) or the new one; the
// next make leaves no hidden file, and asks before results go.
TEST_P(CutOffMake, LxhomeReadsTheOldOrTheNewStickAndTheNextMakeClearsIt)
{
    const CutRow &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(cutOff(row.at, newContent()));
    const auto [record, lines] = homeReads(image());
    QStringList results;
    StickFiles::ReadResults(image(), results);
    if (row.reads == Reads::Old) {
        EXPECT_EQ(record, m_oldRecord);
        EXPECT_EQ(lines, m_oldList);
    } else {
        EXPECT_EQ(record.Ex7PercCorrect, 80);
        EXPECT_EQ(lines, (QStringList{u"o-li-fant"_s, u"k-a-t"_s}));
    }
    EXPECT_EQ(results, row.oldResults ? m_results : QStringList());
    EXPECT_EQ(InspectStick(image()).HasResults, row.oldResults);

    // The next make on that stick.
    RecordedProgress progress;
    WriteStick(image(), m_product.path(), content(u"vis"_s), {80, 85}, progress, m_syllables);
    EXPECT_EQ(hidden(image()), QStringList());
    EXPECT_EQ(homeReads(image()).second, QStringList{u"v-i-s"_s});
}

// The school's message when the stick is pulled out at that moment says what is left on it.
TEST_P(CutOffMake, AStickPulledOutThereIsNamedWithWhatIsLeft)
{
    const CutRow &row = GetParam();
    CuttingProgress progress;
    progress.at = row.at;
    progress.stick = m_stick;
    QString message;
    try {
        WriteStick(m_stick, m_product.path(), newContent(), {80, 85}, progress, m_syllables);
    } catch (const PupilDat::EStickFileError &error) {
        message = error.message();
    }
    ASSERT_TRUE(QDir().rename(m_stick + u"-weg"_s, m_stick));
    if (QByteArray(row.left).isEmpty()) {
        EXPECT_EQ(message, QString());
        return;
    }
    EXPECT_TRUE(message.startsWith(u"De usb-stick is eruit gehaald voordat alles erop stond. "_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(row.left))) << message.toStdString();
    EXPECT_EQ(homeReads(m_stick).first.Ex7PercCorrect, row.reads == Reads::Old ? 75 : 80);
}

INSTANTIATE_TEST_SUITE_P(Moments, CutOffMake, ::testing::Values(
    CutRow{"old list kept written", {".0.txt.oud", 1}, Reads::Old, true, "Er is niets op de usb-stick veranderd."},
    CutRow{"new list written", {"0.txt", 1}, Reads::Old, true, "Er is niets op de usb-stick veranderd."},
    CutRow{"program copied", {"lxhome", 1}, Reads::Old, true, "Er is niets op de usb-stick veranderd."},
    CutRow{"record written", {"pupil.dat", 1}, Reads::Old, true, "Er is niets op de usb-stick veranderd."},
    CutRow{"settings written", {"info.ini", 1}, Reads::Old, true, "Er is niets op de usb-stick veranderd."},
    CutRow{"letter lists written", {"vowels.fon", 1}, Reads::Old, true, "Er is niets op de usb-stick veranderd."},
    CutRow{"old list kept", {".0.txt.oud", 2}, Reads::Old, true,
           "Het oude huiswerk staat er nog op, met de resultaten ervan."},
    CutRow{"new list in place", {"0.txt", 2}, Reads::Old, true,
           "Het oude huiswerk staat er nog op, met de resultaten ervan."},
    CutRow{"program in place", {"lxhome", 2}, Reads::Old, true,
           "Het oude huiswerk staat er nog op, met de resultaten ervan."},
    CutRow{"settings in place", {"info.ini", 2}, Reads::Old, true,
           "Het oude huiswerk staat er nog op, met de resultaten ervan."},
    CutRow{"letter lists in place", {"vowels.fon", 2}, Reads::Old, true,
           "Het oude huiswerk staat er nog op, met de resultaten ervan."},
    // The old results go before the new record: the new homework never stands beside them.
    CutRow{"results removed", {"results.txt", 1}, Reads::Old, false,
           "Het oude huiswerk staat er nog op, maar de resultaten ervan zijn weg."},
    CutRow{"record in place", {"pupil.dat", 2}, Reads::New, false, "Het nieuwe huiswerk staat erop."},
    CutRow{"kept list removed", {".0.txt.oud", 3}, Reads::New, false, ""}),
    lx::test::RowName());

// Takes the stick's image, hidden files and all, each time the writer is done with a file.
struct ImagingProgress : RecordedProgress
{
    QString stick;
    QString images;
    QStringList steps;
    void FileDone(const QString &name) override
    {
        steps << name;
        const QString image = QDir(images).filePath(QString::number(steps.size()));
        ASSERT_TRUE(QDir().mkpath(image));
        for (const QFileInfo &entry : QDir(stick).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            ASSERT_TRUE(QFile::copy(entry.filePath(), QDir(image).filePath(entry.fileName())));
    }
};

// On a station the school's teachers share (the group's folder with the sticky bit), Daan's results
// log that another teacher's account wrote cannot be removed, only emptied in place: that too is
// done before Lotte's record comes. At no step does the stick hold his results beside her record.
TEST_F(StickDrive, ALogOnlyEmptiedInPlaceIsEmptiedBeforeAnotherPupilsRecordComes)
{
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_product.path(), 0, 0, 0755));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_drive.path(), 0, lx::test::SchoolGroup, 0775));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_stick, 0, lx::test::SchoolGroup, 03770));
    TStickContent daan = content(u"kat"_s);
    daan.Record.Name = u"Daan"_s;
    daan.Record.PupilNo = 9;
    const QStringList daansRun{u"{h}14-12-2026 \"Op en neer\""_s, u"{b}kat"_s, u" "_s};
    {
        lx::test::AsAccount first(lx::test::TeacherAccount);
        ASSERT_TRUE(first.Active());
        write(daan);
        StickFiles::AppendResults(m_stick, daansRun);
    }
    ASSERT_TRUE(lx::test::SetOwnerAndMode(onStick(u"results.txt"_s), lx::test::TeacherAccount, lx::test::SchoolGroup, 0660));
    const QString images = QDir(m_drive.path()).filePath(u"beelden"_s);
    ASSERT_TRUE(QDir().mkpath(images));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(images, 0, 0, 0777));
    ImagingProgress progress;
    progress.stick = m_stick;
    progress.images = images;
    {
        lx::test::AsAccount second(lx::test::PupilAccount);
        ASSERT_TRUE(second.Active());
        WriteStick(m_stick, m_product.path(), content(u"olifant"_s), {80, 85}, progress, m_syllables);
    }
    ASSERT_TRUE(progress.steps.contains(u"results.txt"_s)) << progress.steps.join(u' ').toStdString();
    for (int step = 1; step <= progress.steps.size(); ++step) {
        const QString image = QDir(images).filePath(QString::number(step));
        SCOPED_TRACE(u"after %1, step %2"_s.arg(progress.steps[step - 1]).arg(step).toStdString());
        const PupilDat::TPupilRecord record = PupilDat::ReadPupilDat(image);
        QStringList results;
        StickFiles::ReadResults(image, results);
        if (record.PupilNo == 9) {
            EXPECT_TRUE(results == daansRun || results.isEmpty()) << results.join(u'|').toStdString();
        } else {
            EXPECT_EQ(record.PupilNo, 7);
            EXPECT_EQ(results, QStringList()) << "Daan's results beside Sanne's record";
            EXPECT_FALSE(InspectStick(image).HasResults);
        }
    }
    EXPECT_EQ(PupilDat::ReadPupilDat(m_stick).PupilNo, 7);
    EXPECT_EQ(read(m_stick, u"results.txt"_s), QByteArray());
}

// A make without a word list (its exercise lost its list meanwhile) removes the old list only
// after the new record is on the stick. Between the two, an old list whose one-byte sum happens to
// be 0 is not read as the list of the new record, whose checksum is 0 for no list.
TEST_F(StickDrive, ARecordWithoutListNeverReadsTheOldList)
{
    QStringList old;
    for (int n = 1; n < 600 && old.isEmpty(); ++n) {
        if (XDos::WordListChecksum({u"k-a-t"_s, QString(n, u'a')}) == 0)
            old = QStringList{u"k-a-t"_s, QString(n, u'a')};
    }
    ASSERT_FALSE(old.isEmpty());
    // The old stick, with that list.
    write(content(u"kat"_s));
    PupilDat::TPupilRecord oldRecord = PupilDat::ReadPupilDat(m_stick);
    oldRecord.Checksum = StickFiles::WriteWordList(m_stick, old);
    oldRecord.WordListCrc = StickFiles::WordListCrc(old);
    PupilDat::WritePupilDat(m_stick, oldRecord);

    const QString images = QDir(m_drive.path()).filePath(u"beelden"_s);
    ImagingProgress progress;
    progress.stick = m_stick;
    progress.images = images;
    TStickContent without = content(std::nullopt);
    without.Record.Ex7PercCorrect = 80;
    WriteStick(m_stick, m_product.path(), without, {80, 85}, progress, m_syllables);
    for (int step = 1; step <= progress.steps.size(); ++step) {
        const QString image = QDir(images).filePath(QString::number(step));
        SCOPED_TRACE(u"after %1, step %2"_s.arg(progress.steps[step - 1]).arg(step).toStdString());
        const PupilDat::TPupilRecord record = PupilDat::ReadPupilDat(image);
        QStringList lines;
        const StickFiles::TWordListRead read = StickFiles::ReadWordListOf(image, record, lines);
        if (record.Ex7PercCorrect == 80) {
            EXPECT_NE(read, StickFiles::TWordListRead::Found) << lines.join(u'|').toStdString();
        } else {
            EXPECT_EQ(read, StickFiles::TWordListRead::Found);
            EXPECT_EQ(lines, old);
        }
    }
}

// The old and the new list hold the same words in another order: their one-byte sums are the
// same, yet while the new list stands beside the old record, lxhome reads the old list.
TEST_F(CutOffMake, AReorderedListIsToldApartFromTheOldOne)
{
    write(content(u"olifant kat"_s));
    m_oldRecord = PupilDat::ReadPupilDat(m_stick);
    ASSERT_TRUE(StickFiles::ReadWordList(m_stick, m_oldList));
    TStickContent reordered = content(u"kat olifant"_s);
    reordered.Record.Ex7PercCorrect = 80;
    ASSERT_NO_FATAL_FAILURE(cutOff({"0.txt", 2}, reordered));
    QStringList onImage;
    ASSERT_TRUE(StickFiles::ReadWordList(image(), onImage));
    ASSERT_EQ(XDos::WordListChecksum(onImage), m_oldRecord.Checksum);
    ASSERT_NE(onImage, m_oldList);
    EXPECT_EQ(homeReads(image()).first, m_oldRecord);
    EXPECT_EQ(homeReads(image()).second, m_oldList);
}

// What a make of an earlier writer left when the stick was pulled during its renames: the new
// list beside the old record, five hidden files, the results gone. lxhome says the stick was not
// made whole; the next make clears the hidden files; a record whose list was changed afterwards
// is still "problemen bij het inlezen".
TEST_F(StickDrive, AnUnfinishedMakeOfAnEarlierWriterIsToldFromAChangedList)
{
    write(content(u"kat"_s));
    const PupilDat::TPupilRecord old = PupilDat::ReadPupilDat(m_stick);
    PupilDat::TPupilRecord withoutCrc = old;
    withoutCrc.WordListCrc.reset();
    PupilDat::WritePupilDat(m_stick, withoutCrc);
    QStringList lines;
    EXPECT_EQ(StickFiles::ReadWordListOf(m_stick, withoutCrc, lines), StickFiles::TWordListRead::Found)
        << "a stick of an earlier writer has no CRC";
    put(m_stick, u"0.txt"_s, "o-li-fant\r\nk-a-t\r\n");
    EXPECT_EQ(StickFiles::ReadWordListOf(m_stick, withoutCrc, lines), StickFiles::TWordListRead::NotOfRecord);
    for (const char *name : {".lxhome.aB3dE9", ".pupil.dat.Qx81Zz", ".info.ini.000000", ".lx.ini.zzzzzz", ".vowels.fon.a1b2c3"})
        put(m_stick, QString::fromLatin1(name), QByteArray(1000, 'x'));
    put(m_stick, u".mijn.eigen.bestand"_s, "van de leerling");
    EXPECT_EQ(StickFiles::ReadWordListOf(m_stick, withoutCrc, lines), StickFiles::TWordListRead::Unfinished);

    write(content(u"vis"_s));
    EXPECT_EQ(QDir(m_stick).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(u"^\\."_s)),
              QStringList{u".mijn.eigen.bestand"_s});
    const PupilDat::TPupilRecord made = PupilDat::ReadPupilDat(m_stick);
    EXPECT_EQ(StickFiles::ReadWordListOf(m_stick, made, lines), StickFiles::TWordListRead::Found);
    EXPECT_EQ(lines, QStringList{u"v-i-s"_s});
}

} // namespace
