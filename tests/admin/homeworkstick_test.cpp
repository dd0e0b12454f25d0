/*
 * Tests the homework stick from both sides: the teacher program and the pupil launcher write it,
 * and lxhome and the teacher's report read it back. SetUp makes a fresh temporary directory the
 * only drive, so each stick lands in its lexvane subfolder. The HomeworkStick fixture seeds
 * central and product rows through add and addPupil, and drives the writers through teacherWrites
 * or launcherCursors with MakeHomeworkStick. ScriptedBoxes records every message box and answers
 * queued questions, while OnModal guards or polling timers close the drive dialogs. Parameterised
 * suites cover refusals, unusable levels, makes cut off through StickWriter's progress and step
 * hooks, the log line and the progress texts.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"

#include "admin/homework/homediskbyteacher.h"
#include "exercises/support/vserror.h"
#include "admin/homework/huiswerkverslag.h"
#include "admin/widgets/groupgrids.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/central/centralregister.h"
#include "foundation/homework/insertdisk.h"
#include "foundation/homework/pupildat.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/homework/stickwriter.h"
#include "foundation/homework/writinghuiswerkdisk.h"
#include "foundation/language/syllables.h"
#include "platform/ui/messagebox.h"
#include "pupil/home/mainform.h"
#include "pupil/launcher/homeworkstick.h"
#include "tests/support/rowname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using lx::admin::THomeDiskByTeacherForm;
using lx::admin::THuiswerkTekstVerslagForm;
using lx::admin::THuiswerkVerslagForm;
using lx::db::TTable;
using lx::ui::Answer;

namespace {

// A pupil of his own group with a level in a folder of his own, on the demo school.
struct StickPupil
{
    // Record numbers that addPupil draws from one counter, so each pupil gets a group, exercise
    // folder and exercise of his own.
    int group = 0;
    int pupil = 0;
    int folder = 0;
    int exercise = 0;
};

// Fixture on the demo school. After SetUp the drive list holds only m_drive, and every helper
// below reads and writes under that directory.
class HomeworkStick : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        // Wrapped so that a fatal failure in the base setup stops this SetUp before the drive
        // source is changed.
        ASSERT_NO_FATAL_FAILURE(lx::test::AdminSchool::SetUp());
        // Loads the syllable data from the product folder into the default session before any
        // stick is written; the stick's word lists are stored split into syllables, as "k-a-t".
        SetUpSyllables(ProductDir(), lx::db::TSession::Default());
        ASSERT_TRUE(m_drive.isValid());
        // The path is copied into the lambda, so the drive source does not reach into the fixture
        // while it answers.
        const QString drive = m_drive.path();
        SetDriveSource([drive] { return QStringList{drive}; });
    }
    void TearDown() override
    {
        // Clears the drive source before the base teardown, so no later code lists a directory
        // that QTemporaryDir is about to remove.
        SetDriveSource(nullptr);
        lx::test::AdminSchool::TearDown();
    }

    // Appends one row to the table, sets each map key as a field name to its value, and posts the
    // row. QVariantMap iterates in key order, so fields are set alphabetically.
    void add(const QString &alias, const QString &name, const QVariantMap &values)
    {
        auto t = table(alias, name);
        t->Append();
        for (auto it = values.begin(); it != values.end(); ++it)
            t->FieldByName(it.key()).SetValue(it.value());
        t->Post();
    }
    // Page: the exercise's ExercisePageNo; words: its word list, none when empty.
    StickPupil addPupil(const QString &first, int exercisePageNo = 5, const QString &words = u"olifant kat"_s,
                        int tag = 0)
    {
        // Static, so numbers keep rising across every test in the process and rows from earlier
        // tests never share a number. A braced list evaluates left to right: the first call gives
        // group 90001, pupil 90002, folder 90003, exercise 90004 and word list 90005.
        static int next = 90000;
        StickPupil p{++next, ++next, ++next, ++next};
        const int list = ++next;
        // The group's own number doubles as its sort order, which keeps each new group after the
        // demo ones.
        add(Aliases::Central, u"pmaps"_s, {{u"PupilMapNo"_s, p.group}, {u"OrderNo"_s, p.group}, {u"Name"_s, u"Stickgroep %1"_s.arg(p.group)}});
        add(Aliases::Central, u"pupils"_s, {{u"PupilNo"_s, p.pupil}, {u"PupilMapNo"_s, p.group}, {u"FirstName"_s, first},
                                           {u"InBetween"_s, u"van"_s}, {u"LastName"_s, u"Dijk"_s}});
        // An empty words string adds no LISTS row, and the exercise below then names word list 0.
        if (!words.isEmpty())
            add(Aliases::Product, u"LISTS"_s, {{u"WordListNo"_s, list}, {u"Name"_s, u"stick"_s}, {u"Lines"_s, words}});
        add(Aliases::Product, u"EMAPS"_s, {{u"ExerciseMapNo"_s, p.folder}, {u"OrderNo"_s, p.folder}, {u"Name"_s, u"Map"_s}});
        add(Aliases::Product, u"Exer"_s, {{u"ExerciseNo"_s, p.exercise}, {u"ExerciseMapNo"_s, p.folder}, {u"Page"_s, 4},
                                         {u"Name"_s, u"Oefening"_s}, {u"ExercisePageNo"_s, exercisePageNo},
                                         {u"WordListNo"_s, words.isEmpty() ? 0 : list}});
        // The settings row makes this exercise the pupil's level. Tag 1 is what the refusal tests
        // use for a pupil who has finished, and the two norms come back as 65 in the stick record
        // and 90% on the report.
        add(Aliases::Product, u"PSettings"_s, {{u"PupilNo"_s, p.pupil}, {u"ExerciseMapNo"_s, p.folder},
                                              {u"ExerciseNo"_s, p.exercise}, {u"Tag"_s, tag}, {u"Ex7PercCorrect"_s, 65},
                                              {u"Ex8PercCorrect"_s, 90}});
        return p;
    }

    // The launcher's cursors on the pupil: his row, with the full name, and his settings row.
    static std::pair<std::unique_ptr<TTable>, std::unique_ptr<TTable>> launcherCursors(int pupil)
    {
        // The pupils cursor gets the computed full name before it opens, which is how the
        // launcher's stick record carries "Mila van Dijk" where the teacher's carries only the
        // first name.
        auto pupils = std::make_unique<TTable>(Aliases::Central, u"pupils"_s);
        Zandor::AddFullNameField(*pupils);
        pupils->SetIndexFieldNames(u"PupilNo"_s);
        pupils->Open();
        // EXPECT and not ASSERT, because ASSERT only works in functions returning void; a missing
        // key fails the test but still hands back both cursors.
        EXPECT_TRUE(pupils->FindKey({pupil}));
        // Settings are indexed by pupil only, so FindKey lands on the pupil's first settings row.
        auto settings = std::make_unique<TTable>(Aliases::Product, u"PSettings"_s);
        settings->SetIndexFieldNames(u"PupilNo"_s);
        settings->Open();
        EXPECT_TRUE(settings->FindKey({pupil}));
        return {std::move(pupils), std::move(settings)};
    }

    // The stick is the lexvane folder on the drive; onStick names a file inside it.
    QString stick() const { return QDir(m_drive.path()).filePath(u"lexvane"_s); }
    QString onStick(const QString &name) const { return QDir(stick()).filePath(name); }
    void put(const QString &name, const QByteArray &bytes)
    {
        // Creates the stick folder first, so a test can put a file on a stick that no writer has
        // made yet.
        QDir().mkpath(stick());
        QFile file(onStick(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList stickFiles() const
    {
        // Lists only visible plain files, sorted by name; hidden files stay out, so the cut-off
        // tests use hiddenOnStick for those.
        return QDir(stick()).entryList(QDir::Files, QDir::Name);
    }

    // The teacher writes the pupil's stick from the form; the drive dialog is answered with OK.
    void teacherWrites(const StickPupil &p, bool expectDriveDialog = true)
    {
        THomeDiskByTeacherForm form;
        // Both lookups must succeed before the make, since btMakeDiskClick works on the pupil
        // selected in the grids.
        ASSERT_TRUE(form.Grids->LocateGroup(p.group));
        ASSERT_TRUE(form.Grids->LocatePupil(p.pupil));
        std::optional<lx::test::ModalGuard> drive;
        // The guard lives in the optional until the function returns, so it watches only for the
        // drive dialog of this one make.
        if (expectDriveDialog)
            drive.emplace(lx::test::OnModal<TInsertDisk2Form>([](TInsertDisk2Form *d) { d->OpenButton->click(); }));
        // Runs the whole make synchronously: the drive dialog, any questions, the writing and the
        // final message are all over when it returns.
        form.btMakeDiskClick();
    }

    // Created empty for each test and removed with the fixture, so no stick survives from one test
    // into the next.
    QTemporaryDir m_drive;
};

TEST_F(HomeworkStick, TeacherWritesTheStickAndTheViewersReadItBackUnchanged)
{
    // Default level: screen 5 with the two words "olifant kat", norms 65 and 90, tag 0.
    const StickPupil p = addPupil(u"Sanne"_s);
    lx::ui::ScriptedBoxes boxes;
    teacherWrites(p);
    EXPECT_EQ(boxes.texts(), QStringList{u"De huiswerk usb-stick is klaar"_s});
    // The drive chosen in the dialog is remembered as the last drive, which the report later opens
    // by default.
    EXPECT_EQ(CFG.LastDrive, m_drive.path());
    const PupilDat::TPupilRecord record = PupilDat::ReadPupilDat(stick());
    EXPECT_EQ(record.Name, u"Sanne"_s); // the teacher program stores the first name
    EXPECT_EQ(record.PupilNo, p.pupil);
    EXPECT_EQ(record.ExerciseNo, p.exercise);
    EXPECT_EQ(record.Ex7PercCorrect, 65);
    // Kind 7 is the starting kind of a fresh stick; ProgressTexts shows it reads as "nog geen
    // oefening afgemaakt".
    EXPECT_EQ(record.HomeKind, 7);
    QStringList words;
    ASSERT_TRUE(StickFiles::ReadWordList(stick(), words));
    // The record's checksum must match the list actually written, as the list is read back from
    // the stick.
    EXPECT_EQ(record.Checksum, XDos::WordListChecksum(words));
    EXPECT_TRUE(QFileInfo::exists(onStick(u"lxhome"_s)));
    EXPECT_EQ(StickFiles::StickIdentity(stick()), u"lexvane"_s);

    // Back at school with a run in its log: the report and the results list, nothing written.
    put(u"results.txt"_s, "{h}Op en neer\r\n{b}olifant\r\n{w}olifand\r\n \r\n");
    // File list and pupil.dat date are taken before reading, to prove that viewing the results
    // writes nothing.
    const QStringList before = stickFiles();
    const QDateTime written = QFileInfo(onStick(u"pupil.dat"_s)).lastModified();
    boxes.clear();
    QStringList shownLines;
    QString progress;
    QString norm15;
    // Answers the drive dialog that ViewHomeworkStickResults opens first; the guard stays for the
    // rest of the test.
    auto onInsertDisk2Form2 = lx::test::OnModal<TInsertDisk2Form>([](TInsertDisk2Form *d) { d->OpenButton->click(); });
    // Runs while the report is modal: it reads its labels, checks their layout, opens the results
    // list from inside and closes the report with BitBtn2, which ends ViewHomeworkStickResults.
    auto onHuiswerkVerslagForm = lx::test::OnModal<THuiswerkVerslagForm>([&](THuiswerkVerslagForm *report) {
        progress = report->lbVooruitgang->text();
        norm15 = report->lbNorm15->text();
        // Every row stands whole in the window, the last norm and the buttons included.
        for (QWidget *w : std::initializer_list<QWidget *>{report->lbVooruitgang, report->lbNorm15, report->BitBtn2}) {
            // Each widget's rectangle in report coordinates must lie inside the report; a
            // word-wrapped label must also be at least as tall as its text needs at its width, or
            // its last line would be cut.
            const QRect r(w->mapTo(report, QPoint()), w->size());
            EXPECT_TRUE(report->rect().contains(r)) << w->objectName().toStdString();
            if (w->hasHeightForWidth()) {
                EXPECT_GE(w->height(), w->heightForWidth(w->width())) << w->objectName().toStdString();
            }
        }
        // Registered before the click, because the results list opens as a modal of its own while
        // the report is still showing.
        auto onHuiswerkTekstVerslagForm = lx::test::OnModal<THuiswerkTekstVerslagForm>([&](THuiswerkTekstVerslagForm *list) {
            for (int i = 0; i < list->lbResults->count(); ++i)
                shownLines << list->lbResults->item(i)->text();
            list->btOK->click();
        });
        report->btResultaten->click();
        EXPECT_TRUE(onHuiswerkTekstVerslagForm.Wait()); // the form opens once the click is over
        report->BitBtn2->click();
    });
    // Blocks until the report handler above has closed the report.
    lx::admin::ViewHomeworkStickResults(nullptr);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    // HomeKind 7 gives the "no exercise finished" text, and 90 is the Ex8PercCorrect that addPupil
    // set.
    EXPECT_EQ(progress, u"Sanne heeft nog geen oefening afgemaakt"_s);
    EXPECT_EQ(norm15, u"90%"_s);
    // The list shows the log's lines as stored, the closing single-space line included.
    EXPECT_EQ(shownLines, (QStringList{u"{h}Op en neer"_s, u"{b}olifant"_s, u"{w}olifand"_s, u" "_s}));
    EXPECT_EQ(stickFiles(), before);
    EXPECT_EQ(QFileInfo(onStick(u"pupil.dat"_s)).lastModified(), written);
}

// One pupil the teacher form must refuse: name labels the test, settings says whether the pupil
// keeps his settings row, and message is the one box expected.
struct RefusalRow
{
    const char *name;
    int exercisePageNo;
    int tag;
    bool settings;
    const char *message;
};

class TeacherRefusals : public HomeworkStick, public ::testing::WithParamInterface<RefusalRow>
{};

TEST_P(TeacherRefusals, SayWhyAndWriteNothing)
{
    const RefusalRow &row = GetParam();
    const StickPupil p = addPupil(u"Bram"_s, row.exercisePageNo, u"olifant"_s, row.tag);
    // Deleting the settings row takes the pupil's level away, so he has none.
    if (!row.settings) {
        auto settings = settingsOf(p.pupil);
        ASSERT_TRUE(settings);
        settings->Delete();
    }
    lx::ui::ScriptedBoxes boxes;
    THomeDiskByTeacherForm form;
    ASSERT_TRUE(form.Grids->LocateGroup(p.group));
    if (row.settings) {
        // With a level the pupil can be chosen, and the refusal comes as exactly one box when the
        // button is pressed.
        ASSERT_TRUE(form.Grids->LocatePupil(p.pupil));
        form.btMakeDiskClick();
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(row.message)});
    } else {
        // Only pupils with a level are listed: this one cannot be chosen at all.
        EXPECT_FALSE(form.Grids->LocatePupil(p.pupil));
        EXPECT_FALSE(form.btMakeDisk->isEnabled());
    }
    // In every row the stick folder is never created, so the refusal comes before any drive is
    // chosen or written.
    EXPECT_FALSE(QFileInfo::exists(stick()));
}

// Tag 1 marks a finished pupil; screens 1 and 3 are sorting screens, whose lists cannot go on a
// stick. The noLevel message is never compared, since that row takes the other branch.
INSTANTIATE_TEST_SUITE_P(
    Pupils, TeacherRefusals,
    ::testing::Values(RefusalRow{"noLevel", 5, 0, false, ""},
                      RefusalRow{"finished", 5, 1, true,
                                 "Bram is bent klaar met dit programma, ik kan dus geen huiswerk usb-stick maken."},
                      RefusalRow{"pageOne", 1, 0, true,
                                 "Met woordenlijst van deze oefening kan ik geen huiswerk usb-stick maken."},
                      RefusalRow{"pageThree", 3, 0, true,
                                 "Met woordenlijst van deze oefening kan ik geen huiswerk usb-stick maken."}),
    lx::test::RowName());

TEST_F(HomeworkStick, TeacherLeavesAStickOfAnotherProductUntouchedWithoutAWord)
{
    const StickPupil p = addPupil(u"Fleur"_s);
    // A stick whose info.ini names another product.
    put(u"info.ini"_s, "[info]\r\nname=tormina\r\n");
    lx::ui::ScriptedBoxes boxes;
    // The drive dialog still comes; after it the teacher program stops without a box and writes
    // nothing, not even its own folder contents.
    teacherWrites(p);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(stickFiles(), QStringList{u"info.ini"_s});
}

TEST_F(HomeworkStick, AnotherPupilsResultsAreOnlyDestroyedWhenTheTeacherSaysSo)
{
    const StickPupil first = addPupil(u"Daan"_s);
    const StickPupil second = addPupil(u"Lotte"_s);
    {
        // Scoped so the first make's boxes are recorded and dropped before the second make is
        // scripted.
        lx::ui::ScriptedBoxes boxes;
        teacherWrites(first);
    }
    put(u"results.txt"_s, "{h}Op en neer\r\n \r\n");

    lx::ui::ScriptedBoxes boxes;
    // The answer No must leave Daan's record and his results on the stick.
    boxes.queue(Answer::No);
    teacherWrites(second);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, lx::ui::BoxKind::Question);
    // A single Question box names the stick's owner before his results would be lost.
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(u"Deze usb-stick is van Daan en er staan nog resultaten"_s));
    EXPECT_EQ(PupilDat::ReadPupilDat(stick()).PupilNo, first.pupil);
    EXPECT_TRUE(QFileInfo::exists(onStick(u"results.txt"_s)));

    boxes.clear();
    // Yes replaces the record with the second pupil's and deletes results.txt.
    boxes.queue(Answer::Yes);
    teacherWrites(second);
    EXPECT_EQ(boxes.texts().last(), u"De huiswerk usb-stick is klaar"_s);
    EXPECT_EQ(PupilDat::ReadPupilDat(stick()).PupilNo, second.pupil);
    EXPECT_FALSE(QFileInfo::exists(onStick(u"results.txt"_s)));
}

TEST_F(HomeworkStick, AFailingCopyIsReportedInsteadOfReady)
{
    const StickPupil p = addPupil(u"Noor"_s);
    // A folder with the program's file name makes the copy of lxhome fail.
    QDir().mkpath(onStick(u"lxhome"_s)); // the program cannot be copied over a folder
    lx::ui::ScriptedBoxes boxes;
    teacherWrites(p);
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_FALSE(boxes.texts().contains(u"De huiswerk usb-stick is klaar"_s));
    // The last box is an error naming the file, and the ready message never appears.
    EXPECT_EQ(boxes.shown().back().kind, lx::ui::BoxKind::Error);
    EXPECT_TRUE(boxes.texts().back().contains(u"lxhome"_s)) << boxes.texts().back().toStdString();
}

TEST_F(HomeworkStick, LauncherWritesTheFullNameLogsItAndCannotStartTwiceWhileWriting)
{
    const StickPupil p = addPupil(u"Mila"_s);
    auto [pupils, settings] = launcherCursors(p.pupil);

    // While the progress window shows, the button is pressed again.
    int secondStarts = 0;
    bool sawWriting = false;
    QTimer again;
    // A zero-interval timer fires on every pass of the event loop, so it also runs inside the
    // progress window's loop while the stick is being written. sawWriting lets it start a second
    // make only once, at the first pass where Writing() is true.
    QObject::connect(&again, &QTimer::timeout, [&] {
        if (!StickWriter::Writing() || sawWriting)
            return;
        sawWriting = true;
        ++secondStarts;
        lx::pupil::MakeHomeworkStick(nullptr, *pupils, *settings);
    });
    again.start(0);
    lx::ui::ScriptedBoxes boxes;
    auto onInsertDiskForm = lx::test::OnModal<TInsertDiskForm>([](TInsertDiskForm *d) { d->OpenButton->click(); });
    // The second start, made from inside this one, must show no box and write nothing: only one
    // ready message is expected.
    lx::pupil::MakeHomeworkStick(nullptr, *pupils, *settings);
    again.stop();
    EXPECT_TRUE(sawWriting);
    EXPECT_EQ(boxes.texts(), QStringList{u"De huiswerk usb-stick is klaar"_s});
    // The launcher stores the full name from the cursor's computed field, not only the first name.
    EXPECT_EQ(PupilDat::ReadPupilDat(stick()).Name, u"Mila van Dijk"_s);

    auto log = table(Aliases::Central, u"log.dat"_s);
    int rows = 0;
    // Exactly one log row for this pupil, so the nested start logged nothing; its Action is the
    // text StickMadeAction builds for this drive.
    for (log->First(); !log->Eof(); log->Next()) {
        if (log->FieldByName(u"PupilNo"_s).AsInteger() == p.pupil) {
            ++rows;
            EXPECT_EQ(log->FieldByName(u"Action"_s).AsString(), lx::pupil::StickMadeAction(m_drive.path()));
        }
    }
    EXPECT_EQ(rows, 1);
}

// Answers every drive dialog with OK and counts them, so a dialog that should not have come
// shows in the count instead of holding the test up.
class DriveDialogs : public QObject
{
public:
    // Polls every 20 ms; any visible modal drive dialog of either kind is counted and answered
    // with OK. A dialog that comes unasked shows in the count instead of holding the test up.
    DriveDialogs()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<TInsertDiskBase *>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                ++shown;
                dialog->OpenButton->click();
            }
        });
        m_timer.start(20);
    }
    // Number of drive dialogs answered so far.
    int shown = 0;

private:
    QTimer m_timer;
};

// A pupil's current level that cannot go on a stick as it is: an exercise without its screen
// ("Nieuwe oefening", as "Nieuw" leaves it), one whose word list is missing, empty or holds only
// section headings, and a sorting level (screen 1 or 3), whose list the home program cannot
// practise. Both writers pass over the first kinds to the next level of his list that can go, as
// the launcher passes over an unfinished one; with none left, and for a sorting level, they
// refuse before the drive is chosen, and the stick keeps its word list and record.
enum class CurrentLevel { Unfinished, MissingList, EmptyList, HeadingsOnly, Sorting, Gone };

// One case of the level suite: which writer makes the stick, what the pupil's current level is,
// and whether a level that can go follows it in his list.
struct LevelRow
{
    const char *name;
    bool byTeacher;
    CurrentLevel current;
    bool nextLevelCanRun;
};

class LevelOnTheStick : public HomeworkStick, public ::testing::WithParamInterface<LevelRow>
{
protected:
    // The current exercise of the row's kind, in the folder of the pupil's runnable one.
    int addCurrent(const StickPupil &p, CurrentLevel kind)
    {
        // Numbers derived from the runnable exercise: exercise 90004 gives current exercise 91004
        // and word list 92004.
        const int exercise = p.exercise + 1000;
        const int list = p.exercise + 2000;
        const auto addList = [&](const QString &lines) {
            add(Aliases::Product, u"LISTS"_s, {{u"WordListNo"_s, list}, {u"Name"_s, u"huidig"_s}, {u"Lines"_s, lines}});
        };
        QString name = u"Huidige oefening"_s;
        int page = 5;
        int wordList = list;
        switch (kind) {
        // An exercise left as "Nieuw" makes it: no screen and no word list.
        case CurrentLevel::Unfinished:
            name = u"Nieuwe oefening"_s;
            page = 0;
            wordList = 0;
            break;
        case CurrentLevel::MissingList:
            break; // the list it names is not there
        case CurrentLevel::EmptyList:
            addList(QString());
            break;
        // Only bracketed section headings, so no word is left to practise.
        case CurrentLevel::HeadingsOnly:
            addList(u"[alleen] [koppen]"_s);
            break;
        case CurrentLevel::Sorting:
            // Screen 1 is a sorting screen, with a usable list of headings and words.
            page = 1;
            addList(u"[ei] trein klei [ij] wijn pijl"_s);
            break;
        case CurrentLevel::Gone:
            // No Exer row at all: the settings point at an exercise number the folder does not
            // have.
            return exercise; // taken out of the folder after it was set as his level
        }
        add(Aliases::Product, u"Exer"_s, {{u"ExerciseNo"_s, exercise}, {u"ExerciseMapNo"_s, p.folder}, {u"Page"_s, 5},
                                         {u"Name"_s, name}, {u"ExercisePageNo"_s, page}, {u"WordListNo"_s, wordList}});
        return exercise;
    }
};

TEST_P(LevelOnTheStick, IsPassedOverOrRefusedBeforeTheStickIsTouched)
{
    const LevelRow &row = GetParam();
    // The exercise that can go on a stick, with its word list, and the current one in the same folder.
    const StickPupil p = addPupil(u"Kees"_s, 5, u"olifant kat"_s);
    const int currentNo = addCurrent(p, row.current);
    // ExerciseList entries as the settings store them, one per line: number|name|0|page|1|. The
    // page field matches each exercise's Page.
    const QString runnable = u"%1|Oefening|0|4|1|"_s.arg(p.exercise);
    const QString current = u"%1|Huidige oefening|0|5|1|"_s.arg(currentNo);
    setSettings(p.pupil, u"ExerciseNo"_s, currentNo);
    // With a next level the current entry comes first and the runnable one after it; otherwise the
    // runnable one is first and nothing follows the current one.
    setSettings(p.pupil, u"ExerciseList"_s,
                (row.nextLevelCanRun ? QStringList{current, runnable} : QStringList{runnable, current}).join(u"\r\n"_s)
                    + u"\r\n"_s);

    // The stick as the pupil's earlier homework left it.
    PupilDat::TPupilRecord earlier;
    earlier.Name = u"Kees"_s;
    earlier.PupilNo = p.pupil;
    earlier.ExerciseNo = p.exercise;
    // An earlier stick with kind 9 and list k-a-t, so a refusal can be shown to leave it byte for
    // byte.
    earlier.HomeKind = 9;
    put(u"0.txt"_s, "k-a-t\r\n");
    earlier.Checksum = XDos::WordListChecksum({u"k-a-t"_s});
    PupilDat::WritePupilDat(stick(), earlier);
    // The raw bytes of the record, read back as written; empty if the file cannot be opened, which
    // the comparison would then catch.
    const QByteArray earlierRecord = [&] {
        QFile file(onStick(u"pupil.dat"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    lx::ui::ScriptedBoxes boxes;
    // Installed before either writer runs, so a drive dialog that comes for a refused level is
    // counted rather than blocking.
    DriveDialogs drives;
    if (row.byTeacher) {
        THomeDiskByTeacherForm form;
        ASSERT_TRUE(form.Grids->LocateGroup(p.group));
        ASSERT_TRUE(form.Grids->LocatePupil(p.pupil));
        form.btMakeDiskClick();
    } else {
        auto [pupils, settings] = launcherCursors(p.pupil);
        lx::pupil::MakeHomeworkStick(nullptr, *pupils, *settings);
    }

    QStringList words;
    const bool sorting = row.current == CurrentLevel::Sorting;
    // A sorting level is refused even when a runnable level follows it, as in
    // teacherRefusesSorting.
    if (row.nextLevelCanRun && !sorting) {
        // The writer passed over the current level: one drive dialog, the ready message, the
        // runnable exercise in the record, its two words, and a checksum that fits them.
        EXPECT_EQ(drives.shown, 1);
        EXPECT_EQ(boxes.texts(), QStringList{u"De huiswerk usb-stick is klaar"_s});
        const PupilDat::TPupilRecord record = PupilDat::ReadPupilDat(stick());
        EXPECT_EQ(record.ExerciseNo, p.exercise);
        ASSERT_TRUE(StickFiles::ReadWordList(stick(), words));
        EXPECT_EQ(words.size(), 2);
        EXPECT_EQ(record.Checksum, XDos::WordListChecksum(words));
        // The school's settings keep his level.
        EXPECT_EQ(settingsOf(p.pupil)->FieldByName(u"ExerciseNo"_s).AsInteger(), currentNo);
    } else {
        // Refused before the drive was chosen: no dialog, one box, and the earlier stick's list
        // and record unchanged.
        EXPECT_EQ(drives.shown, 0);
        ASSERT_EQ(boxes.texts().size(), 1);
        if (sorting) {
            EXPECT_EQ(boxes.texts()[0], u"Met woordenlijst van deze oefening kan ik geen huiswerk usb-stick maken."_s);
        } else {
            EXPECT_TRUE(boxes.texts()[0].startsWith(u"De oefening van Kees is nog niet "_s))
                << boxes.texts()[0].toStdString();
        }
        ASSERT_TRUE(StickFiles::ReadWordList(stick(), words));
        EXPECT_EQ(words, QStringList{u"k-a-t"_s});
        QFile record(onStick(u"pupil.dat"_s));
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        EXPECT_EQ(record.readAll(), earlierRecord);
    }
}

// Each row's name says what it expects; sorting rows expect refusal whatever nextLevelCanRun says,
// since the test checks sorting first.
INSTANTIATE_TEST_SUITE_P(
    Writers, LevelOnTheStick,
    ::testing::Values(LevelRow{"teacherPassesOverUnfinished", true, CurrentLevel::Unfinished, true},
                      LevelRow{"teacherRefusesUnfinished", true, CurrentLevel::Unfinished, false},
                      LevelRow{"launcherPassesOverUnfinished", false, CurrentLevel::Unfinished, true},
                      LevelRow{"launcherRefusesUnfinished", false, CurrentLevel::Unfinished, false},
                      LevelRow{"teacherPassesOverMissingList", true, CurrentLevel::MissingList, true},
                      LevelRow{"teacherRefusesMissingList", true, CurrentLevel::MissingList, false},
                      LevelRow{"launcherPassesOverMissingList", false, CurrentLevel::MissingList, true},
                      LevelRow{"launcherRefusesMissingList", false, CurrentLevel::MissingList, false},
                      LevelRow{"teacherPassesOverEmptyList", true, CurrentLevel::EmptyList, true},
                      LevelRow{"teacherRefusesEmptyList", true, CurrentLevel::EmptyList, false},
                      LevelRow{"launcherPassesOverEmptyList", false, CurrentLevel::EmptyList, true},
                      LevelRow{"launcherRefusesEmptyList", false, CurrentLevel::EmptyList, false},
                      LevelRow{"launcherPassesOverHeadingsOnly", false, CurrentLevel::HeadingsOnly, true},
                      LevelRow{"teacherRefusesHeadingsOnly", true, CurrentLevel::HeadingsOnly, false},
                      LevelRow{"teacherRefusesSorting", true, CurrentLevel::Sorting, true},
                      LevelRow{"launcherRefusesSorting", false, CurrentLevel::Sorting, true},
                      LevelRow{"launcherRefusesSortingWithNoLevelAfter", false, CurrentLevel::Sorting, false},
                      LevelRow{"teacherPassesOverGoneExercise", true, CurrentLevel::Gone, true},
                      LevelRow{"launcherRefusesGoneExercise", false, CurrentLevel::Gone, false}),
    lx::test::RowName());

// A sorting list of a screen the home program can practise goes on the stick as its words: the
// section headings are no words.
TEST_F(HomeworkStick, ASortingListGoesOnTheStickWithoutItsHeadings)
{
    // Screen 13 with headings [aa] and [ee] around three words.
    const StickPupil p = addPupil(u"Ruben"_s, 13, u"[aa] maan schaap [ee] been"_s);
    lx::ui::ScriptedBoxes boxes;
    teacherWrites(p);
    EXPECT_EQ(boxes.texts(), QStringList{u"De huiswerk usb-stick is klaar"_s});
    QStringList words;
    ASSERT_TRUE(StickFiles::ReadWordList(stick(), words));
    // Words are stored split into syllables; the hyphens go before comparing, leaving the three
    // words without the headings.
    for (QString &word : words)
        word.remove(u'-');
    EXPECT_EQ(words, (QStringList{u"maan"_s, u"schaap"_s, u"been"_s}));
}

// The demo stick is Sanne's: making her homework on it in the launcher asks her nothing.
TEST_F(HomeworkStick, LauncherAsksSanneNothingAboutTheDemoStickThatIsHers)
{
    // The demo stick shipped beside the product folder; every file in it is copied onto the empty
    // stick.
    const QString demoStick = QDir(ProductDir()).filePath(u"../usb-stick/lexvane"_s);
    ASSERT_TRUE(QDir().mkpath(stick()));
    for (const QString &name : QDir(demoStick).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(demoStick).filePath(name), onStick(name))) << name.toStdString();
    const int sanne = pupilNo(u"Sanne"_s);
    // The copied record must belong to the demo school's Sanne, or the test would not be about her
    // own stick.
    ASSERT_EQ(PupilDat::ReadPupilDat(stick()).PupilNo, sanne);

    auto [pupils, settings] = launcherCursors(sanne);
    lx::ui::ScriptedBoxes boxes;
    DriveDialogs drives;
    lx::pupil::MakeHomeworkStick(nullptr, *pupils, *settings);
    // Only the ready message: the stick is hers, so no question about another owner or about
    // results comes first.
    EXPECT_EQ(boxes.texts(), QStringList{u"De huiswerk usb-stick is klaar"_s});
    EXPECT_EQ(PupilDat::ReadPupilDat(stick()).Name, u"Sanne de Vries"_s);
}

// The log line names the station by its short name, whole within the log's 40 characters,
// however deep the station's folder lies; never a path cut off in the middle.
// The make of Sanne's stick is cut off (the stick pulled out, the program killed) at a moment;
// then her stick is made again, by the teacher program or by the launcher. That make removes what
// the cut-off one left hidden on the stick, and asks before her results go.
enum class Maker { Teacher, Launcher };

// One moment at which a make is cut off, and which writer makes the stick after it.
struct NextMakeRow
{
    const char *name;
    Maker maker;
    const char *cutAt; // the file the cut-off make was done with, ...
    int time;          // ... for the n-th time: written beside its name, put in place, removed
    int readNorm;      // the norm of the stick lxhome reads after the cut: the old one 65, the new one 80
};

class NextMake : public HomeworkStick, public ::testing::WithParamInterface<NextMakeRow>
{
protected:
    // Takes the stick's image, hidden files and all, when the writer is done with a file.
    struct CuttingProgress : StickWriter::TProgress
    {
        // Thrown out of WriteStick to end the make at once, as if the stick were pulled out.
        struct CutOff {};
        QString file;
        int time = 0;
        QString stick;
        QString image;
        int seen = 0;
        void SetActivity(const QString &) override {}
        void SetProgress(int) override {}
        // Because of short-circuiting, seen counts only calls for the watched file: with file
        // 0.txt and time 2, the first 0.txt call returns and the second takes the image and
        // throws.
        void FileDone(const QString &name) override
        {
            if (name != file || ++seen != time)
                return;
            // Hidden and system files are copied too, so the image keeps whatever the unfinished
            // make left hidden.
            ASSERT_TRUE(QDir().mkpath(image));
            for (const QFileInfo &entry : QDir(stick).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
                ASSERT_TRUE(QFile::copy(entry.filePath(), QDir(image).filePath(entry.fileName())));
            throw CutOff();
        }
    };
    QStringList hiddenOnStick() const
    {
        // Hidden files are those whose name starts with a dot.
        return QDir(stick()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression(u"^\\."_s));
    }
};

TEST_P(NextMake, ClearsWhatTheCutOffMakeLeftAndAsksBeforeResultsGo)
{
    const NextMakeRow &row = GetParam();
    const StickPupil p = addPupil(u"Sanne"_s);
    {
        lx::ui::ScriptedBoxes boxes;
        // A normal first make for Sanne, whose list becomes the expected one after the remake.
        teacherWrites(p);
    }
    QStringList firstList;
    ASSERT_TRUE(StickFiles::ReadWordList(stick(), firstList));
    // Results on the stick, so the remake has results to ask about or to find gone.
    put(u"results.txt"_s, "{h}Op en neer\r\n{b}olifant\r\n \r\n");
    {
        QFile program(onStick(u"lxhome"_s));
        ASSERT_TRUE(program.open(QIODevice::ReadWrite));
        // The program on the stick is dated three days back, so the cut-off make copies it again
        // and the lxhome row has something to cut at.
        ASSERT_TRUE(program.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    // Content for a newer make: her record with norm 80 and the words "vis boom".
    StickWriter::TStickContent newer;
    newer.Record = PupilDat::ReadPupilDat(stick());
    newer.Record.Ex7PercCorrect = 80;
    newer.WordListText = u"vis boom"_s;
    CuttingProgress cut;
    cut.file = QString::fromUtf8(row.cutAt);
    cut.time = row.time;
    cut.stick = stick();
    cut.image = QDir(m_drive.path()).filePath(u"beeld"_s);
    // The thrown CutOff is swallowed; the stick as the make left it is then replaced by the image
    // taken at the cut.
    try {
        StickWriter::WriteStick(stick(), XDos::MainDir(), newer, {80, 85}, cut, Syllables());
    } catch (const CuttingProgress::CutOff &) {
    }
    ASSERT_TRUE(QDir(stick()).removeRecursively());
    ASSERT_TRUE(QDir().rename(cut.image, stick()));
    // The cut must have left hidden files, otherwise the check that the remake clears them would
    // prove nothing.
    ASSERT_FALSE(hiddenOnStick().isEmpty());
    const PupilDat::TPupilRecord cutRecord = PupilDat::ReadPupilDat(stick());
    QStringList lines;
    // Whichever record the cut left, its word list must still be found.
    EXPECT_EQ(StickFiles::ReadWordListOf(stick(), cutRecord, lines), StickFiles::TWordListRead::Found);
    EXPECT_EQ(cutRecord.Ex7PercCorrect, row.readNorm);

    lx::ui::ScriptedBoxes boxes;
    boxes.queue(Answer::Yes);
    if (row.maker == Maker::Teacher) {
        teacherWrites(p);
    } else {
        auto [pupils, settings] = launcherCursors(p.pupil);
        auto onInsertDiskForm = lx::test::OnModal<TInsertDiskForm>([](TInsertDiskForm *d) { d->OpenButton->click(); });
        lx::pupil::MakeHomeworkStick(nullptr, *pupils, *settings);
    }
    // Her results went before the new record came: with it on the stick there is nothing to ask.
    if (row.readNorm == 80) {
        EXPECT_EQ(boxes.texts(), QStringList{u"De huiswerk usb-stick is klaar"_s});
    } else {
        ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u" / "_s).toStdString();
        EXPECT_EQ(boxes.shown()[0].kind, lx::ui::BoxKind::Question);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(u"Op de usb-stick staan nog resultaten"_s))
            << boxes.texts()[0].toStdString();
        EXPECT_EQ(boxes.texts()[1], u"De huiswerk usb-stick is klaar"_s);
    }
    // The remake leaves no hidden files and no results, restores norm 65 from the school's
    // settings and her first word list.
    EXPECT_EQ(hiddenOnStick(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(onStick(u"results.txt"_s)));
    const PupilDat::TPupilRecord made = PupilDat::ReadPupilDat(stick());
    EXPECT_EQ(made.Ex7PercCorrect, 65);
    EXPECT_EQ(StickFiles::ReadWordListOf(stick(), made, lines), StickFiles::TWordListRead::Found);
    EXPECT_EQ(lines, firstList);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, NextMake,
    ::testing::Values(NextMakeRow{"teacher after the program was copied", Maker::Teacher, "lxhome", 1, 65},
                      NextMakeRow{"launcher after the program was copied", Maker::Launcher, "lxhome", 1, 65},
                      NextMakeRow{"teacher after the new list was put in place", Maker::Teacher, "0.txt", 2, 65},
                      NextMakeRow{"launcher after the new list was put in place", Maker::Launcher, "0.txt", 2, 65},
                      NextMakeRow{"teacher after the new record was put in place", Maker::Teacher, "pupil.dat", 2, 80},
                      NextMakeRow{"launcher after the new record was put in place", Maker::Launcher, "pupil.dat", 2, 80}),
    lx::test::RowName());

// ---- A stick made for another pupil, and that make cut off at every step ----------------------

// Reads the results list the teacher's stick report opens, and lxhome's message windows, and
// closes them.
class WindowsRead : public QObject
{
public:
    // Polls every 10 ms; it reads and closes the teacher's results list and accepts lxhome's
    // spelling-error popups, recording their text. Other modal windows are left alone.
    WindowsRead()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto *list = qobject_cast<THuiswerkTekstVerslagForm *>(modal)) {
                for (int i = 0; i < list->lbResults->count(); ++i)
                    resultsList << list->lbResults->item(i)->text();
                list->btOK->click();
            } else if (auto *popup = qobject_cast<lx::exercise::TViewSpellingErrorForm *>(modal)) {
                popups << popup->ErrorStrLabel->text();
                popup->accept();
            }
        });
        m_timer.start(10);
    }
    QStringList resultsList;
    QStringList popups;

private:
    QTimer m_timer;
};

// What a stick reads as in the programs that read it.
struct StickReading
{
    int owner = 0;             // the pupil of its record
    QStringList words;         // the list lxhome practises
    QStringList homeResults;   // lxhome's results page; empty when it says he must practise first
    QString reportName;        // the name on the teacher's stick report
    QStringList reportResults; // its results list; empty when it says nobody practised
};

// Daan's stick, with his run in its log, is made for Lotte: by the teacher program or by the
// launcher. At every moment of that make, the stick reads as Daan's or as Lotte's, and results
// only ever as those of the pupil who made them.
class StickForAnotherPupil : public HomeworkStick, public ::testing::WithParamInterface<Maker>
{
protected:
    void SetUp() override
    {
        // Daan gets two words and Lotte three, so the word count alone tells whose list the stick
        // holds.
        ASSERT_NO_FATAL_FAILURE(HomeworkStick::SetUp());
        daan = addPupil(u"Daan"_s, 5, u"olifant kat"_s);
        lotte = addPupil(u"Lotte"_s, 5, u"vis boom roos"_s);
    }
    void TearDown() override
    {
        // Clears the step watch, so a test that stops early does not leave the writer calling a
        // lambda over finished locals.
        StickWriter::SetStepWatch({});
        HomeworkStick::TearDown();
    }

    // The make of the pupil's stick as the maker does it, every question answered with yes.
    void make(Maker maker, const StickPupil &p)
    {
        if (maker == Maker::Teacher) {
            teacherWrites(p);
            return;
        }
        auto [pupils, settings] = launcherCursors(p.pupil);
        // The guard answers the launcher's drive dialog only for this make.
        auto drive = lx::test::OnModal<TInsertDiskForm>([](TInsertDiskForm *d) { d->OpenButton->click(); });
        lx::pupil::MakeHomeworkStick(nullptr, *pupils, *settings);
    }

    static void click(lx::cells::TWordBankCell *cell)
    {
        ASSERT_TRUE(cell->isEnabled()) << cell->objectName().toStdString();
        // Clicks the middle of the cell; sendPostedEvents then delivers what the click posted
        // before the caller looks at the form.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(cell->width() / 2, cell->height() / 2));
        QCoreApplication::sendPostedEvents();
    }

    // lxhome on the stick: it runs from the stick folder, which is its program folder.
    void withHome(const std::function<void(lx::home::TMainForm &)> &use)
    {
        // lxhome takes its program folder from the main dir, so the form must be built after the
        // switch. The guard is declared before the form, so the form is destroyed first and the
        // main dir restored after, even when use fails.
        const QString productDir = XDos::MainDir();
        XDos::SetMainDir(stick());
        const auto back = qScopeGuard([&] { XDos::SetMainDir(productDir); });
        lx::home::TMainForm home;
        home.show();
        use(home);
    }

    StickReading read()
    {
        StickReading r;
        // Owner and word list come straight from the stick's files; the list must be found whoever
        // owns it.
        const PupilDat::TPupilRecord record = PupilDat::ReadPupilDat(stick());
        r.owner = record.PupilNo;
        EXPECT_EQ(StickFiles::ReadWordListOf(stick(), record, r.words), StickFiles::TWordListRead::Found);
        {
            lx::ui::ScriptedBoxes boxes;
            withHome([&](lx::home::TMainForm &home) {
                click(home.btProgress);
                // The progress button shows the results page only when there are results;
                // otherwise the one box below must tell the pupil to practise first.
                if (home.Notebook->currentWidget() == home.pgResults) {
                    for (int i = 0; i < home.lbResults->count(); ++i)
                        r.homeResults << home.lbResults->item(i)->text();
                }
            });
            if (r.homeResults.isEmpty()) {
                EXPECT_EQ(boxes.texts(), QStringList{u"Je moet eerst oefenen. Daarna kan je de resultaten bekijken."_s});
            }
        }
        {
            // The report opens the last drive, which is set to this test's drive before the form
            // is built.
            CFG.LastDrive = m_drive.path();
            lx::ui::ScriptedBoxes boxes;
            WindowsRead windows;
            THuiswerkVerslagForm report;
            report.show();
            r.reportName = report.lbNaam->text();
            // The results list opens as a modal; WindowsRead's timer reads and closes it while
            // this call waits. With no results the report says so in one box instead.
            report.btResultatenClick();
            r.reportResults = windows.resultsList;
            if (r.reportResults.isEmpty()) {
                EXPECT_EQ(boxes.texts(), QStringList{u"Er is nog niet geoefend met deze huiswerk usb-stick"_s});
            }
        }
        return r;
    }

    // Every file of a stick folder, hidden ones too, with its date.
    static void copyStick(const QString &from, const QString &to)
    {
        ASSERT_TRUE(QDir().mkpath(to));
        // Each copy gets its source's modification time, so a backdated lxhome is still older in
        // the copy and the next make copies it again.
        for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString copy = QDir(to).filePath(entry.fileName());
            ASSERT_TRUE(QFile::copy(entry.filePath(), copy)) << entry.fileName().toStdString();
            QFile file(copy);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(entry.lastModified(), QFileDevice::FileModificationTime));
        }
    }
    void stickBecomes(const QString &folder)
    {
        // Replaces the stick entirely with the folder's contents, hidden files included.
        ASSERT_TRUE(QDir(stick()).removeRecursively());
        ASSERT_NO_FATAL_FAILURE(copyStick(folder, stick()));
    }
    QStringList hiddenOnStick() const
    {
        return QDir(stick()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression(u"^\\."_s));
    }

    StickPupil daan;
    StickPupil lotte;
    // The run that AppendResults puts on Daan's stick, ending with the single-space line that
    // closes a run.
    const QStringList daansRun{u"{h}14-12-2026 \"Op en neer\""_s, u"{b}olifant"_s, u"{w}olifand"_s,
                               u"Deze oefening doe ik volgende keer nog eens met Daan"_s, u" "_s};
};

// The plain use: Daan's stick is made, he practises at home, the teacher reads it back, and the
// launcher makes it Lotte's.
TEST_F(StickForAnotherPupil, MadePractisedReadBackAndMadeForTheNext)
{
    {
        lx::ui::ScriptedBoxes boxes;
        teacherWrites(daan);
        // Daan's stick is made by the teacher program, so the report later shows his first name
        // only.
        ASSERT_EQ(boxes.texts(), QStringList{u"De huiswerk usb-stick is klaar"_s});
    }
    QStringList practised;
    {
        lx::ui::ScriptedBoxes boxes;
        WindowsRead windows;
        withHome([&](lx::home::TMainForm &home) {
            // Starting and leaving the exercise is enough for lxhome to log a run and show its
            // popup.
            click(home.btPractice);
            ASSERT_TRUE(home.Running) << boxes.texts().join(u" / "_s).toStdString();
            click(home.btExitExercise);
            EXPECT_FALSE(home.Running);
        });
        EXPECT_TRUE(windows.popups.contains(u"Volgende keer doen we deze oefening nog eens, Daan."_s))
            << windows.popups.join(u" / "_s).toStdString();
        ASSERT_TRUE(StickFiles::ReadResults(stick(), practised));
        // The stored run ends with the single-space closing line.
        EXPECT_EQ(practised.last(), u" "_s);
        EXPECT_TRUE(practised.contains(u"Deze oefening doe ik volgende keer nog eens met Daan"_s));
    }
    const StickReading daans = read();
    EXPECT_EQ(daans.owner, daan.pupil);
    EXPECT_EQ(daans.words.size(), 2);
    EXPECT_EQ(daans.homeResults, practised);
    EXPECT_EQ(daans.reportName, u"Daan"_s);
    EXPECT_EQ(daans.reportResults, practised);

    {
        lx::ui::ScriptedBoxes boxes;
        boxes.queue(Answer::Yes);
        make(Maker::Launcher, lotte);
        // The launcher asks first, naming Lotte in full and the pupil informally ("Wil je"), then
        // reports ready.
        ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u" / "_s).toStdString();
        EXPECT_EQ(boxes.texts()[0], u"Deze usb-stick is van Daan en er staan nog resultaten van het huiswerk op. Als ik "
                                    u"het huiswerk van Lotte van Dijk erop zet, zijn die resultaten weg. Wil je doorgaan?"_s);
        EXPECT_EQ(boxes.texts()[1], u"De huiswerk usb-stick is klaar"_s);
    }
    const StickReading lottes = read();
    EXPECT_EQ(lottes.owner, lotte.pupil);
    EXPECT_EQ(lottes.words.size(), 3);
    // Lotte's stick shows no results anywhere: lxhome asks her to practise first and the report
    // says nobody practised.
    EXPECT_EQ(lottes.homeResults, QStringList());
    EXPECT_EQ(lottes.reportName, u"Lotte van Dijk"_s);
    EXPECT_EQ(lottes.reportResults, QStringList());
}

TEST_P(StickForAnotherPupil, CutOffAtAnyStepReadsAsDaansOrLottesWithOnlyTheirOwnResults)
{
    const Maker maker = GetParam();
    const QString daansStick = QDir(m_drive.path()).filePath(u"daan"_s);
    const QString image = QDir(m_drive.path()).filePath(u"beeld"_s);
    {
        lx::ui::ScriptedBoxes boxes;
        teacherWrites(daan);
    }
    // Daan's run is added directly, and the stick with his results is kept as daansStick for every
    // pass below.
    StickFiles::AppendResults(stick(), daansRun);
    {
        // An older program on the stick: the make copies it too.
        QFile program(onStick(u"lxhome"_s));
        ASSERT_TRUE(program.open(QIODevice::ReadWrite));
        ASSERT_TRUE(program.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    ASSERT_NO_FATAL_FAILURE(copyStick(stick(), daansStick));
    // read() must show Daan's run both in lxhome and in the report before any cut is tried.
    const StickReading daans = read();
    ASSERT_EQ(daans.homeResults, daansRun);
    {
        lx::ui::ScriptedBoxes boxes;
        boxes.queue(Answer::Yes);
        // An uncut make for Lotte, which gives the words and name every cut stick must match when
        // it reads as hers.
        make(maker, lotte);
        ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u" / "_s).toStdString();
    }
    const StickReading lottes = read();
    ASSERT_EQ(lottes.owner, lotte.pupil);

    int cut = 0;
    // Pass n makes Lotte's stick from Daan's and takes the image at the writer's n-th step. The
    // make itself always runs to the end; only the image is read as the stick a cut would leave.
    for (;; ++cut) {
        SCOPED_TRACE(u"cut off after step %1"_s.arg(cut).toStdString());
        ASSERT_NO_FATAL_FAILURE(stickBecomes(daansStick));
        ASSERT_TRUE(!QFileInfo::exists(image) || QDir(image).removeRecursively());
        // Step 0 is the untouched stick: the watch never matches 0, so the image is taken
        // beforehand.
        if (cut == 0) {
            ASSERT_NO_FATAL_FAILURE(copyStick(stick(), image));
        }
        int steps = 0;
        QString step;
        // Counts every step the writer reports and copies the stick into the image at the watched
        // one.
        StickWriter::SetStepWatch([&](const QString &name) {
            if (++steps != cut)
                return;
            step = name;
            copyStick(stick(), image);
        });
        {
            lx::ui::ScriptedBoxes boxes;
            boxes.queue(Answer::Yes);
            make(maker, lotte);
            ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u" / "_s).toStdString();
        }
        StickWriter::SetStepWatch({});
        // With, say, 20 steps, cut 20 still matches and cut 21 ends the loop, so cut ends at the
        // step count plus one.
        if (steps < cut)
            break; // the make was through before this step: it was cut off at every one
        SCOPED_TRACE(u"the step of %1"_s.arg(step).toStdString());
        ASSERT_NO_FATAL_FAILURE(stickBecomes(image));

        const StickReading r = read();
        const QStringList none;
        // A stick read as Daan's keeps his words and name, and shows either his whole run or none,
        // the same in lxhome and the report.
        if (r.owner == daan.pupil) {
            EXPECT_EQ(r.words, daans.words);
            EXPECT_EQ(r.reportName, daans.reportName);
            EXPECT_TRUE(r.homeResults == daansRun || r.homeResults == none) << r.homeResults.join(u'|').toStdString();
            EXPECT_EQ(r.reportResults, r.homeResults);
        } else {
            // A stick read as Lotte's must show no results at all, so Daan's run never appears
            // under her name.
            ASSERT_EQ(r.owner, lotte.pupil);
            EXPECT_EQ(r.words, lottes.words);
            EXPECT_EQ(r.reportName, lottes.reportName);
            EXPECT_EQ(r.homeResults, none) << "lxhome lists results that are not Lotte's";
            EXPECT_EQ(r.reportResults, none) << "the report shows results under Lotte's name that are not hers";
        }

        // The next make asks about Daan's stick as his, and about no results as Lotte's.
        lx::ui::ScriptedBoxes boxes;
        boxes.queue(Answer::Yes);
        teacherWrites(lotte);
        QStringList expected;
        // The teacher's next make asks about results only when Daan's stick still shows them, asks
        // about the owner alone when it shows none, and asks nothing when the stick is already
        // Lotte's.
        if (r.owner == daan.pupil && !r.homeResults.isEmpty())
            expected << u"Deze usb-stick is van Daan en er staan nog resultaten van het huiswerk op. Als ik het huiswerk "
                        u"van Lotte erop zet, zijn die resultaten weg. Wilt u doorgaan?"_s;
        else if (r.owner == daan.pupil)
            expected << u"Deze usb-stick is van Daan. Wilt u er het huiswerk van Lotte op zetten?"_s;
        expected << u"De huiswerk usb-stick is klaar"_s;
        EXPECT_EQ(boxes.texts(), expected);
        // Whatever the cut left, the next make clears the hidden files and leaves Lotte's stick
        // with her words and no results.
        EXPECT_EQ(hiddenOnStick(), QStringList());
        const StickReading made = read();
        EXPECT_EQ(made.owner, lotte.pupil);
        EXPECT_EQ(made.words, lottes.words);
        EXPECT_EQ(made.homeResults, none);
    }
    // At least 15 passes means the make reported at least 14 steps.
    EXPECT_GE(cut, 15) << "the make took fewer steps than it writes files";
}

INSTANTIATE_TEST_SUITE_P(Makers, StickForAnotherPupil, ::testing::Values(Maker::Teacher, Maker::Launcher),
                         lx::test::NamedBy([](Maker m) { return m == Maker::Teacher ? u"teacher"_s : u"launcher"_s; }));

struct StationRow
{
    const char *name;
    QString drive;
    QString action;
};

class StickLogLine : public ::testing::TestWithParam<StationRow> {};

TEST_P(StickLogLine, NamesTheStationWhole)
{
    // The log text must equal the row's and fit in 40 characters.
    const QString action = lx::pupil::StickMadeAction(GetParam().drive);
    EXPECT_EQ(action, GetParam().action);
    EXPECT_LE(action.size(), 40);
}

// A bare letter gets a colon; a path gives its last component after ".." and a trailing slash are
// resolved. The prefix is 30 characters, so the 16-character HUISWERK_GROEP_5 is cut to 9
// characters plus an ellipsis, 40 in all.
INSTANTIATE_TEST_SUITE_P(
    Stations, StickLogLine,
    ::testing::Values(
        StationRow{"letter", u"e"_s, u"huiswerk usb-stick gemaakt op e:"_s},
        StationRow{"windowsDrive", u"f:"_s, u"huiswerk usb-stick gemaakt op f:"_s},
        StationRow{"deepStation", u"/srv/school/lexvane/demo/../usb-stick"_s, u"huiswerk usb-stick gemaakt op usb-stick"_s},
        StationRow{"trailingSlash", u"/srv/school/stations/stick3/"_s, u"huiswerk usb-stick gemaakt op stick3"_s},
        StationRow{"longName", u"/media/juf/HUISWERK_GROEP_5"_s, u"huiswerk usb-stick gemaakt op HUISWERK_\u2026"_s}),
    lx::test::RowName());

TEST_F(HomeworkStick, LauncherRefusesAFinishedPupilAndSaysWhenTheStickIsAnotherProducts)
{
    lx::ui::ScriptedBoxes boxes;
    {
        // Tag 1 marks Olaf as finished; the launcher refuses with its own text, with no drive
        // dialog and no stick folder created.
        auto [pupils, settings] = launcherCursors(addPupil(u"Olaf"_s, 5, u"kat"_s, 1).pupil);
        lx::pupil::MakeHomeworkStick(nullptr, *pupils, *settings);
        EXPECT_EQ(boxes.texts(), QStringList{u"Olaf is klaar met dit programma, ik kan dus geen huiswerk usb-stick maken."_s});
        EXPECT_FALSE(QFileInfo::exists(stick()));
    }
    // A stick of another product: unlike the teacher program, the launcher says so in one box and
    // leaves the stick as it is.
    put(u"info.ini"_s, "[info]\r\nname=pelmo\r\n");
    boxes.clear();
    auto [pupils, settings] = launcherCursors(addPupil(u"Pien"_s).pupil);
    auto onInsertDiskForm2 = lx::test::OnModal<TInsertDiskForm>([](TInsertDiskForm *d) { d->OpenButton->click(); });
    lx::pupil::MakeHomeworkStick(nullptr, *pupils, *settings);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(u"Op deze usb-stick staat het huiswerk van een ander programma."_s));
    EXPECT_EQ(stickFiles(), QStringList{u"info.ini"_s});
}

TEST_F(HomeworkStick, ReadingAStickWithoutFolderOrRecordSaysSoAndCreatesNothing)
{
    lx::ui::ScriptedBoxes boxes;
    auto onInsertDisk2Form3 = lx::test::OnModal<TInsertDisk2Form>([](TInsertDisk2Form *d) { d->OpenButton->click(); });
    // With no stick folder on the drive, the reader says the stick is not available and creates
    // nothing.
    lx::admin::ViewHomeworkStickResults(nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{u"De usb-stick is niet beschikbaar."_s});
    EXPECT_FALSE(QFileInfo::exists(stick()));

    // A lexvane stick with no pupil.dat: the reader says it cannot find the pupil data, and the
    // file list stays as it was.
    put(u"info.ini"_s, "[info]\r\nname=lexvane\r\n");
    boxes.clear();
    auto onInsertDisk2Form4 = lx::test::OnModal<TInsertDisk2Form>([](TInsertDisk2Form *d) { d->OpenButton->click(); });
    lx::admin::ViewHomeworkStickResults(nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{u"Ik kan de leerlinggegevens niet vinden op de usb-stick"_s});
    EXPECT_EQ(stickFiles(), QStringList{u"info.ini"_s});
}

TEST_F(HomeworkStick, AStickWithoutResultsSaysNobodyPractisedAndADamagedRecordIsReported)
{
    const StickPupil p = addPupil(u"Jens"_s);
    {
        lx::ui::ScriptedBoxes boxes;
        teacherWrites(p);
    }
    lx::ui::ScriptedBoxes boxes;
    {
        THuiswerkVerslagForm report;
        report.show();
        report.btResultatenClick();
    }
    EXPECT_EQ(boxes.texts(), QStringList{u"Er is nog niet geoefend met deze huiswerk usb-stick"_s});

    // A record too short to be read.
    put(u"pupil.dat"_s, "kapot");
    boxes.clear();
    THuiswerkVerslagForm damaged;
    damaged.show();
    // The damage is reported while the form is shown, in one box, and the name label falls back to
    // "-".
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.texts()[0].contains(u"beschadigd"_s));
    EXPECT_EQ(damaged.lbNaam->text(), u"-"_s);
}

struct ProgressRow
{
    int kind;
    int allDone;
    const char *text;
};

class ProgressTexts : public ::testing::TestWithParam<ProgressRow>
{};

TEST_P(ProgressTexts, FollowTheKindStillToDo)
{
    PupilDat::TPupilRecord record;
    record.Name = u"Sanne"_s;
    // HomeKind is the kind still to do; AllDone only changes the text at kind 15.
    record.HomeKind = std::int16_t(GetParam().kind);
    record.AllDone = GetParam().allDone;
    EXPECT_EQ(lx::admin::ProgressText(record), u"Sanne"_s + QString::fromUtf8(GetParam().text));
}

// Kind 7 gives no exercise finished even when AllDone is set; kinds 9, 12 and 14 give 1, 2 and 3;
// kind 15 gives 4, or all finished when AllDone is set.
INSTANTIATE_TEST_SUITE_P(Kinds, ProgressTexts,
                         ::testing::Values(ProgressRow{7, 0, " heeft nog geen oefening afgemaakt"},
                                           ProgressRow{7, 1, " heeft nog geen oefening afgemaakt"},
                                           ProgressRow{9, 0, " heeft 1 oefening afgemaakt"},
                                           ProgressRow{12, 0, " heeft 2 oefeningen afgemaakt"},
                                           ProgressRow{14, 0, " heeft 3 oefeningen afgemaakt"},
                                           ProgressRow{15, 0, " heeft 4 oefeningen afgemaakt"},
                                           ProgressRow{15, 1, " is klaar met alle oefeningen"}),
    lx::test::NamedBy([](const ProgressRow &r) {
        // Names each case by kind with " all done" when set, as "kind 15 all done".
        return u"kind %1%2"_s.arg(r.kind).arg(r.allDone ? u" all done"_s : QString());
    }));

} // namespace
