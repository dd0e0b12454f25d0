/*
 * Tests the home practice program in two layers. The first is plain rule functions: scores, the
 * order and settings of the five exercise kinds, syllable patterns and vowel masks. The second is
 * the real TMainForm, run against a temporary folder that stands as the stick. The HomeStick
 * fixture points the main directory at that folder, writes the phoneme and ini files, fixes the
 * random numbers and the clock, and writes a word list and pupil record. Tests then click and type
 * as a pupil would, while ScriptedBoxes records every message box and PopupAnswerer closes
 * spelling popups. Results are read back from the record and the results log, and several tests
 * break writing by renaming the folder, changing its owner and mode, or lowering the file size
 * limit.
 */
#include "exercises/support/spelexer.h"
#include "tests/support/modal.h"
#include "exercises/support/vserror.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/homework/pupildat.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/language/fonemparser.h"
#include "platform/base/clock.h"
#include "platform/base/random.h"
#include "platform/desktop/drives.h"
#include "platform/text/numbers.h"
#include "platform/ui/messagebox.h"
#include "pupil/home/brpupil.h"
#include "pupil/home/homework.h"
#include "pupil/home/mainform.h"
#include "tests/support/demoschool.h"
#include "tests/support/otheraccount.h"
#include "tests/support/rowname.h"
#include "tests/support/sessionend.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using lx::home::TMainForm;
using PupilDat::TPupilRecord;

namespace {

// ---- The rules without the window -------------------------------------------------------------

struct ScoreRow
{
    // Words answered right at the first attempt.
    int right;
    // Words on the sheet.
    int sheet;
    // Expected whole percentage.
    int score;
};

class RunScores : public ::testing::TestWithParam<ScoreRow> {};

// RunScore gives right over sheet as a whole percent, with an exact half going to the even
// neighbour. 5 of 8 is 62.5 and gives 62, 3 of 8 is 37.5 and gives 38, and 7 of 8 is 87.5 and
// gives 88. 0 of 0 gives 0.
TEST_P(RunScores, HalvesGoToTheEvenNeighbour)
{
    EXPECT_EQ(lx::home::RunScore(GetParam().right, GetParam().sheet), GetParam().score);
}

INSTANTIATE_TEST_SUITE_P(Rows, RunScores, ::testing::Values(
    ScoreRow{5, 8, 62}, ScoreRow{7, 8, 88}, ScoreRow{3, 8, 38}, ScoreRow{0, 8, 0}, ScoreRow{10, 10, 100},
    ScoreRow{1, 3, 33}, ScoreRow{0, 0, 0}),
    lx::test::NamedBy([](const ScoreRow &r) { return u"%1 of %2"_s.arg(r.right).arg(r.sheet); }));

// The kinds 7, 9, 12, 14 and 15 are pages 1 to 5. Kind 15 reads its norm and skip count from the
// Ex8 fields. NextKind of the last kind is that kind itself.
TEST(HomeKinds, OrderNamesAndSettingsOfTheRecord)
{
    TPupilRecord r;
    // Each field gets its own value so every lookup shows which field it reads.
    r.Ex7PercCorrect = 1, r.Ex9PercCorrect = 2, r.Ex12PercCorrect = 3, r.Ex14PercCorrect = 4, r.Ex8PercCorrect = 5;
    r.Ex7SkipWordCount = 6, r.Ex9SkipWordCount = 7, r.Ex12SkipWordCount = 8, r.Ex14SkipWordCount = 9,
    r.Ex8SkipWordCount = 10;
    const int kinds[] = {7, 9, 12, 14, 15};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lx::home::KindPage(kinds[i]), i + 1);
        EXPECT_EQ(lx::home::KindNorm(r, kinds[i]), i + 1);
        EXPECT_EQ(lx::home::KindSkipCount(r, kinds[i]), i + 6);
        EXPECT_EQ(lx::home::NextKind(kinds[i]), kinds[std::min(i + 1, 4)]);
    }
    EXPECT_EQ(lx::home::KindName(12), u"Waar is de lettergreep"_s);
    // The first word of the full name is the one the program uses.
    EXPECT_EQ(lx::home::FirstName(u"Sanne de Vries"_s), u"Sanne"_s);
}

TEST(HomePatterns, SyllablePatternsAndVowelMasks)
{
    const QStringList list{u"tak-ken"_s, u"bak-ken"_s, u"bak-ker"_s};
    // The pattern is the word with the given syllable blanked but its hyphen kept: syllable 1 of
    // takken gives -ken and syllable 2 of bakker gives bak-. A syllable number past the last
    // syllable gives an empty text.
    EXPECT_EQ(lx::home::SyllablePattern(list, u"takken"_s, 1), u"-ken"_s);
    EXPECT_EQ(lx::home::SyllablePattern(list, u"bakker"_s, 1), u"-ker"_s);
    EXPECT_EQ(lx::home::SyllablePattern(list, u"bakker"_s, 2), u"bak-"_s);
    EXPECT_EQ(lx::home::SyllablePattern(list, u"takken"_s, 3), QString());
    // A word of 121 syllables still gives a pattern for syllable 101.
    QString huge = u"la"_s;
    for (int i = 0; i < 120; ++i)
        huge += u"-la"_s;
    EXPECT_FALSE(lx::home::SyllablePattern({huge}, QString(huge).remove(u'-'), 101).isEmpty());

    // Each vowel becomes the glyph, and ij takes two glyphs here. So kijken masks to k..k.n and
    // kaken to k.k.n, which differ, while Amy stays as it is.
    const lx::exercise::TVowelGlyphs glyphs{u'.', 2};
    EXPECT_EQ(lx::home::VowelMask(u"kijken"_s, glyphs), u"k..k.n"_s);
    EXPECT_EQ(lx::home::VowelMask(u"kaken"_s, glyphs), u"k.k.n"_s);
    EXPECT_EQ(lx::home::VowelMask(u"Amy"_s, glyphs), u"Amy"_s);

    auto mask = [&](const QString &w) { return lx::home::VowelMask(w, glyphs); };
    const QStringList sheet{u"kijken"_s, u"kaken"_s, u"bal"_s, u"bel"_s};
    // Another word is accepted only if it is on the sheet and masks the same as the expected word.
    // bal and bel both give b.l, kijken and kaken differ, and bol is not on the sheet.
    EXPECT_TRUE(lx::home::AcceptedSheetWord(sheet, u"bal"_s, u"bel"_s, mask));
    EXPECT_FALSE(lx::home::AcceptedSheetWord(sheet, u"kijken"_s, u"kaken"_s, mask));
    EXPECT_FALSE(lx::home::AcceptedSheetWord(sheet, u"bal"_s, u"bol"_s, mask)) << "not on the sheet";
}

// ---- lxhome on a stick folder -----------------------------------------------------------------

// Closes every spelling popup and message window lxhome shows, noting its text.
class PopupAnswerer : public QObject
{
public:
    // A 10 ms timer polls for the popup. The popup runs its own modal loop inside the code under
    // test, so only a timer can reach it while it shows.
    PopupAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(10);
    }
    QStringList texts;
    // Called while the popup shows, with its text.
    std::function<void(const QString &)> onShown;

private:
    void answer()
    {
        auto *popup = qobject_cast<lx::exercise::TViewSpellingErrorForm *>(QApplication::activeModalWidget());
        // Between popups, or while some other modal widget is up, a tick does nothing.
        if (!popup || !popup->isVisible())
            return;
        texts << popup->ErrorStrLabel->text();
        // onShown runs before accept(), so a test can read the stick while the popup is still up.
        if (onShown)
            onShown(texts.last());
        // Accepting ends the popup's modal loop and hands control back to the form.
        popup->accept();
    }
    QTimer m_timer;
};

struct StickSetup
{
    QStringList lines;       // of "0.txt"
    // Exercise kind the record starts at.
    int kind = 7;
    // Norm percentage, the same for all five kinds.
    int norm = 60;
    // Number of wrong answers after which a word is skipped.
    int skip = 3;
    // Flash time for the dictation, in seconds.
    double flashTime = 0.1;
};

class HomeStick : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The main directory is global, so it is saved here and restored in TearDown so other
        // tests do not see the temporary folder.
        m_mainDir = XDos::MainDir();
        XDos::SetMainDir(m_dir.path());
        writeFile(u"vowels.fon"_s, "oe\r\nie\r\nij\r\nei\r\n");
        writeFile(u"consonan.fon"_s, "ch\r\nng\r\n");
        writeFile(u"lx.ini"_s, "[Configuratie]\r\nijWidth=2\r\nVowelCharacter=.\r\n");
        writeFile(u"info.ini"_s, "[info]\r\nname=lexvane\r\n");
        // The phoneme strings are read only after the files above exist. TearDown rereads them
        // from a path holding no files, so these phonemes do not carry over.
        Fonems::ReadFonemStrings(m_dir.path());
        // The fixed seed and fixed mode make the word order and the puzzles the same on every run.
        lx::Random::seed(5);
        lx::Random::setFixed(true);
        // A clock on a fixed day whose time runs on, so flashed words disappear.
        const QDateTime start(QDate(2026, 12, 14), QTime(10, 0));
        auto elapsed = std::make_shared<QElapsedTimer>();
        elapsed->start();
        // The lambda captures start and the shared timer by value, so it stays valid after SetUp
        // returns. Every heading in the log therefore carries 14-12-2026.
        lx::Clock::setSource([start, elapsed] { return start.addMSecs(elapsed->elapsed()); });
    }
    void TearDown() override
    {
        // With no source the clock goes back to real time.
        lx::Clock::setSource(nullptr);
        lx::Random::setFixed(false);
        XDos::SetMainDir(m_mainDir);
        Fonems::ReadFonemStrings(m_dir.path() + u"/none"_s);
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray readFile(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the school's stick writer leaves: the word list and the pupil record.
    void writeStick(const StickSetup &setup)
    {
        TPupilRecord r;
        r.Name = u"Sanne de Vries"_s;
        r.PupilMapNo = 1;
        r.PupilNo = 12;
        r.ExerciseMapNo = 3;
        r.ExerciseNo = 4;
        // WriteWordList returns the checksum the record must carry; a list changed later no longer
        // matches it, as the EditedWordList row shows.
        r.Checksum = StickFiles::WriteWordList(m_dir.path(), setup.lines);
        r.Ex7PercCorrect = r.Ex9PercCorrect = r.Ex12PercCorrect = r.Ex14PercCorrect = r.Ex8PercCorrect = setup.norm;
        r.Ex7SkipWordCount = r.Ex9SkipWordCount = r.Ex12SkipWordCount = r.Ex14SkipWordCount =
            r.Ex8SkipWordCount = setup.skip;
        r.Ex8FlashTime = setup.flashTime;
        r.HomeKind = static_cast<std::int16_t>(setup.kind);
        PupilDat::WritePupilDat(m_dir.path(), r);
    }
    TPupilRecord record() const { return PupilDat::ReadPupilDat(m_dir.path()); }
    QStringList results() const
    {
        QStringList lines;
        StickFiles::ReadResults(m_dir.path(), lines);
        return lines;
    }

    static void click(lx::cells::TWordBankCell *cell)
    {
        // A disabled cell would drop the click silently, so the failure names the cell instead.
        ASSERT_TRUE(cell->isEnabled()) << cell->objectName().toStdString();
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(cell->width() / 2, cell->height() / 2));
        QCoreApplication::sendPostedEvents(); // its task runs once the click is over
    }
    static void clickSlot(TMainForm &form, int slot)
    {
        QTest::mouseClick(form.Slots[slot], Qt::LeftButton, {}, QPoint(3, 3));
        QCoreApplication::sendPostedEvents();
    }
    // The word the puzzle of the run shows, as the pupil reads it.
    static QString shownWord(TMainForm &form)
    {
        // Kinds 7, 9, 12 and 14 each have their own puzzle widget; any other kind, the dictation,
        // shows its word in the flash panel.
        switch (form.Kind()) {
        case 7: return form.UpAndDown->WordStr();
        case 9: return form.FindTheWord->WordStr();
        case 12: return form.FindThisSyllable->WordStr();
        case 14: return form.FindTheVowels->WordStr();
        default: return form.FlashPanel->text();
        }
    }
    // Types like a pupil: waits while a word is flashed, erases what the slot holds, then the
    // keys and Enter.
    static void type(TMainForm &form, const QString &text, bool enter = true)
    {
        // During the dictation the word is shown only while the flash timer runs. Typing starts
        // only after it stops, and the wait gives up after 10 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.FlashTimer->isActive(); }, 10000));
        while (!form.pnInput->text().isEmpty())
            QTest::keyClick(&form, Qt::Key_Backspace);
        for (const QChar c : text) {
            // Characters above ASCII have no key code, so they are sent as key events that carry
            // only the text.
            if (c.unicode() < 128)
                QTest::keyClick(&form, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::KeyAction::Click, &form, Qt::Key_unknown, QString(c), {});
        }
        if (enter)
            QTest::keyClick(&form, Qt::Key_Return);
    }
    // Answers the current slot with the shown word; returns the word.
    static QString answerRight(TMainForm &form)
    {
        const QString word = shownWord(form);
        type(form, word);
        return word;
    }
    static void playRight(TMainForm &form)
    {
        // The guard stops after 20 answers, so a form that never ends its run fails the check
        // instead of looping.
        int guard = 0;
        while (form.Running && ++guard <= 20)
            answerRight(form);
        EXPECT_FALSE(form.Running);
    }

    QTemporaryDir m_dir;
    QString m_mainDir;
    // As members, the script and the popup answerer are active from SetUp to TearDown in every
    // fixture test.
    lx::ui::ScriptedBoxes m_boxes;
    PopupAnswerer m_popups;
};

// Hyphens split the units of a word. The form shows each word joined: boek, takken, zingen and
// vis.
const QStringList FourWords{u"b-oe-k"_s, u"tak-ken"_s, u"zin-gen"_s, u"vis"_s};

// Each click on Beginnen starts the kind the record names. A run with every answer right passes
// the norm of 60 and moves the record to the next kind. At kind 15 the record stays 15 and AllDone
// is set.
TEST_F(HomeStick, FiveKindsInTheirOrderFromStartToJeBentKlaar)
{
    writeStick({FourWords, 7, 60, 3, 0.5});
    TMainForm form;
    form.show();
    const int kinds[] = {7, 9, 12, 14, 15};
    for (const int kind : kinds) {
        SCOPED_TRACE(kind);
        click(form.btPractice);
        ASSERT_TRUE(form.Running);
        EXPECT_EQ(form.lbPageNum->text(), QString::number(lx::home::KindPage(kind)));
        EXPECT_EQ(form.SheetWordCount(), 4);
        playRight(form);
        EXPECT_EQ(record().HomeKind, kind == 15 ? 15 : lx::home::NextKind(kind));
    }
    EXPECT_EQ(record().AllDone, 1);
    EXPECT_TRUE(m_popups.texts.contains(u"Dat ging goed, Sanne volgende keer doen we een nieuwe oefening."_s));
    EXPECT_EQ(m_popups.texts.last(), u"Dat ging goed, Sanne je bent klaar met je oefeningen."_s);
    EXPECT_TRUE(m_popups.texts.contains(u"Ik laat heel even een woord zien.\rJij typt het woord na."_s));

    const QStringList lines = results();
    QStringList headings;
    for (const QString &line : lines) {
        if (line.startsWith(u"{h}"_s))
            headings << line;
    }
    // One heading per run, in kind order, dated from the fixed clock.
    EXPECT_EQ(headings, (QStringList{u"{h}14-12-2026 \"Op en neer\""_s, u"{h}14-12-2026 \"Zoek het woord\""_s,
                                     u"{h}14-12-2026 \"Waar is de lettergreep\""_s,
                                     u"{h}14-12-2026 \"Vul de klinkers in\""_s,
                                     u"{h}14-12-2026 \"Typ de woorden na\""_s}));
    // Each passing run ends with its passing line followed by a line holding one space.
    EXPECT_EQ(lines.count(u"Deze oefening is voldoende gemaakt"_s), 5);
    EXPECT_EQ(lines.count(u" "_s), 5);

    // With every kind done, Beginnen starts nothing, says so in one popup and shows the start
    // panel again.
    m_popups.texts.clear();
    click(form.btPractice);
    EXPECT_FALSE(form.Running);
    EXPECT_EQ(m_popups.texts, QStringList{u"Je hebt alle oefeningen van deze stick gedaan. Je bent klaar."_s});
    EXPECT_FALSE(form.pnStartHere->isHidden());
}

// Skip count 2. The first word is wrong once and then right. The second word is wrong twice and
// skipped. Nothing was right at the first attempt, so 0 % stays below the norm of 60.
TEST_F(HomeStick, ResultsLinesOfARetryAndASkip)
{
    writeStick({{u"b-oe-k"_s, u"vis"_s}, 7, 60, 2});
    TMainForm form;
    form.show();
    click(form.btPractice);
    const QString first = shownWord(form);
    type(form, u"xyz"_s);                 // wrong: once more
    EXPECT_EQ(form.CurrentSlot, 1);
    answerRight(form);
    const QString second = shownWord(form);
    type(form, u"qq"_s);
    // The second wrong answer reaches the skip count: the word is struck out and, being the last,
    // ends the run.
    type(form, u"qqq"_s);                 // second wrong answer: skipped
    EXPECT_FALSE(form.Running);
    // Slots count from 1, so Slots[2] is the second word.
    EXPECT_TRUE(form.Slots[2]->font().strikeOut());
    // A retry logs {b} and the word, {w} and the wrong text, {b} and the word again, then the word
    // alone once it is right. A skip logs the word after {w} with (overgeslagen).
    EXPECT_EQ(results(), (QStringList{u"{h}14-12-2026 \"Op en neer\""_s, u"{b}"_s + first, u"{w}xyz"_s,
                                      u"{b}"_s + first, first, u"{b}"_s + second, u"{w}qq"_s,
                                      u"{b}"_s + second, u"{w}"_s + second + u" (overgeslagen)"_s,
                                      u"Deze oefening doe ik volgende keer nog eens met Sanne"_s, u" "_s}));
    EXPECT_TRUE(m_popups.texts.contains(u"Je hebt een fout gemaakt"_s));
    EXPECT_TRUE(m_popups.texts.contains(u"Dat woord slaan we maar even over"_s));
    EXPECT_TRUE(m_popups.texts.contains(u"Volgende keer doen we deze oefening nog eens, Sanne."_s));
    EXPECT_EQ(record().HomeKind, 7) << "a run below the norm leaves the record alone";
}

// The log and the record are on the stick before the closing message shows, so a stick pulled
// while it shows keeps the run.
TEST_F(HomeStick, TheRunIsWrittenBeforeItsClosingMessage)
{
    writeStick({FourWords, 7, 60, 3});
    QStringList resultsWhileShown;
    int kindWhileShown = 0;
    m_popups.onShown = [&](const QString &text) {
        // This catches the closing popup of a passing run and of a failing one.
        if (text.startsWith(u"Dat ging goed"_s) || text.startsWith(u"Volgende keer"_s)) {
            resultsWhileShown = results();
            kindWhileShown = record().HomeKind;
        }
    };
    TMainForm form;
    form.show();
    click(form.btPractice);
    playRight(form);
    // The log read while the popup showed equals the log after it, so nothing is written once the
    // popup is answered.
    EXPECT_EQ(resultsWhileShown, results());
    EXPECT_EQ(resultsWhileShown.value(resultsWhileShown.size() - 2), u"Deze oefening is voldoende gemaakt"_s);
    // The record already named kind 9 while the popup showed.
    EXPECT_EQ(kindWhileShown, 9);

    // A run below the norm: its log is there too.
    click(form.btPractice);
    // The second run is kind 9. Two wrong answers on the first word and then Stoppen score 0 %, so
    // onShown sees the failing line and the record stays at 9.
    type(form, u"xyz"_s);
    type(form, u"xyz"_s);
    click(form.btExitExercise);
    EXPECT_EQ(resultsWhileShown.value(resultsWhileShown.size() - 2),
              u"Deze oefening doe ik volgende keer nog eens met Sanne"_s);
    EXPECT_EQ(kindWhileShown, 9);
}

// A stick pulled during the run: the run is kept, the pupil is told in plain Dutch, and it is
// written when the stick is back and the pupil starts again.
TEST_F(HomeStick, ARunTheStickCouldNotTakeIsWrittenAtTheNextStart)
{
    writeStick({FourWords, 7, 60, 3});
    TMainForm form;
    form.show();
    click(form.btPractice);
    // Three of the four words are answered; the fourth will end the run.
    for (int i = 0; i < 3; ++i)
        answerRight(form);
    ASSERT_TRUE(form.Running);
    const QString stick = m_dir.path();
    const QString pulled = stick + u"-weg"_s;
    // Renaming the folder makes the stick look pulled out. The scope guard renames it back if an
    // assertion returns early.
    ASSERT_TRUE(QDir().rename(stick, pulled));
    auto putBack = qScopeGuard([&] { QDir().rename(pulled, stick); });
    // The last answer ends the run while the stick is gone. One box tells the pupil, and the
    // passing popup still follows because the run itself passed.
    answerRight(form);
    EXPECT_FALSE(form.Running);
    const QString stickGone = u"Ik kan je oefening niet op de stick bewaren. Is de stick eruit gehaald? Stop de stick "
                              u"er weer in en klik op Beginnen: dan bewaar ik je oefening eerst."_s;
    EXPECT_EQ(m_boxes.texts(), QStringList{stickGone});
    EXPECT_TRUE(m_popups.texts.contains(u"Dat ging goed, Sanne volgende keer doen we een nieuwe oefening."_s));

    // Still gone: nothing starts, the run stays kept.
    click(form.btPractice);
    // With the stick still gone, Beginnen first tries to write the kept run, shows the same box
    // again and starts nothing.
    EXPECT_FALSE(form.Running);
    EXPECT_EQ(m_boxes.texts(), (QStringList{stickGone, stickGone}));

    // Dismissed so the guard does not try the rename a second time.
    putBack.dismiss();
    ASSERT_TRUE(QDir().rename(pulled, stick));
    EXPECT_TRUE(results().isEmpty());
    // The next Beginnen writes the kept run first: its log, with one passing line, and the record
    // at kind 9. It then starts kind 9, as the page number shows.
    click(form.btPractice);
    EXPECT_TRUE(form.Running);
    EXPECT_EQ(record().HomeKind, 9);
    const QStringList lines = results();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), u"{h}14-12-2026 \"Op en neer\""_s);
    EXPECT_EQ(lines.count(u"Deze oefening is voldoende gemaakt"_s), 1);
    EXPECT_EQ(form.lbPageNum->text(), QString::number(lx::home::KindPage(9)));
}

// The end of the desktop session (a logout, a shutdown) writes a run the stick could not take, as
// closing does, once the stick is back; with the stick still away the program ends all the same,
// without a question nobody could answer, and the run stays unwritten.
TEST_F(HomeStick, TheEndOfTheSessionWritesAKeptRunAsClosingDoes)
{
    const QString stick = m_dir.path();
    const QString pulled = stick + u"-weg"_s;
    // The same case runs twice: once with the stick left away and once with it put back before the
    // session ends.
    for (const bool stickBack : {false, true}) {
        SCOPED_TRACE(stickBack ? "stick back" : "stick away");
        writeStick({FourWords, 7, 60, 3});
        // The second pass reuses the folder, so it starts from a fresh record and log and an empty
        // list of boxes.
        QFile::remove(m_dir.filePath(u"results.txt"_s));
        m_boxes.clear();
        TMainForm form;
        form.show();
        click(form.btPractice);
        for (int i = 0; i < 3; ++i)
            answerRight(form);
        ASSERT_TRUE(QDir().rename(stick, pulled));
        // away says whether the folder is still renamed, so the guard and the later rename each
        // move it back only once.
        bool away = true;
        const auto putBack = qScopeGuard([&] {
            if (away)
                QDir().rename(pulled, stick);
        });
        answerRight(form);
        ASSERT_FALSE(form.Running);
        ASSERT_EQ(m_boxes.texts().size(), 1);  // the stick is away: the run is kept
        if (stickBack) {
            ASSERT_TRUE(QDir().rename(pulled, stick));
            away = false;
        }
        // Ending the session closes the form without another box; the count stays at the one box
        // from the run.
        EXPECT_TRUE(lx::test::RunToSessionEnd([] { lx::test::EndSession(); }));
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(m_boxes.texts().size(), 1) << m_boxes.texts().join(u'\n').toStdString();
        if (away) {
            ASSERT_TRUE(QDir().rename(pulled, stick));
            away = false;
        }
        const QStringList lines = results();
        // Only with the stick back is the kept run written: one passing line and the record at
        // kind 9. Otherwise the log has no passing line and the record stays at 7.
        EXPECT_EQ(lines.count(u"Deze oefening is voldoende gemaakt"_s), stickBack ? 1 : 0);
        EXPECT_EQ(record().HomeKind, stickBack ? 9 : 7);
    }
}

// A stick whose log is a link (put there on another computer): the run cannot be stored there.
// The pupil is told that the stick holds a file lxhome may not use and that the teacher should
// make the stick again, not that the stick was pulled; the run is kept as for a stick that is out,
// and written once the name holds no link.
TEST_F(HomeStick, ALinkedResultsLogIsNamedAndTheRunKept)
{
    writeStick({FourWords, 7, 60, 3});
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(u"log.txt"_s);
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("geheim\r\n");
    }
    // results.txt becomes a symbolic link to a file outside the stick folder.
    ASSERT_TRUE(QFile::link(outside, m_dir.filePath(u"results.txt"_s)));
    TMainForm form;
    form.show();
    click(form.btPractice);
    ASSERT_TRUE(form.Running);
    playRight(form);
    const QString unusable = u"Op de stick staat een bestand dat ik niet mag gebruiken: \"results.txt\". Daarom kan "
                             u"ik je oefening niet op de stick bewaren. Laat de leerkracht de huiswerk usb-stick "
                             u"opnieuw maken."_s;
    // One box names the file, the record stays at 7, and a second Beginnen repeats the same box
    // and starts nothing.
    EXPECT_EQ(m_boxes.texts(), QStringList{unusable});
    EXPECT_EQ(record().HomeKind, 7);

    click(form.btPractice);
    EXPECT_FALSE(form.Running);
    EXPECT_EQ(m_boxes.texts(), (QStringList{unusable, unusable}));
    // Closing asks first, with the same reason.
    m_boxes.queue(lx::ui::Answer::No);
    // The queued No refuses the close question, so close() returns false. The question carries the
    // same reason.
    EXPECT_FALSE(form.close());
    EXPECT_EQ(m_boxes.texts().last(),
              u"Je laatste oefening is nog niet bewaard. "_s + unusable + u" Wil je stoppen zonder je oefening te bewaren?"_s);

    // With the link gone, the next start writes the kept run and begins kind 9.
    ASSERT_TRUE(QFile::remove(m_dir.filePath(u"results.txt"_s)));
    click(form.btPractice);
    EXPECT_TRUE(form.Running);
    EXPECT_EQ(record().HomeKind, 9);
    EXPECT_EQ(results().count(u"Deze oefening is voldoende gemaakt"_s), 1);
    // The file the link pointed at still holds exactly its own bytes.
    QFile log(outside);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("geheim\r\n"));
}

// A stick folder this account may not write in (made for another account, or write-protected):
// the pupil is told so, and that the teacher should make the stick again, not that the stick was
// pulled out. Every write says it: the run, the kept run at the next start and at closing, and
// the flash time. Once the folder may be written again, the kept run is stored.
TEST_F(HomeStick, AFolderItMayNotWriteIsNamedNotTakenForAPulledStick)
{
    writeStick({FourWords, 7, 60, 3});
    const QString stick = m_dir.path();
    // The school's group may read the stick, only its owner may write.
    for (const QString &name : QDir(stick).entryList(QDir::Files))
        ASSERT_TRUE(lx::test::SetOwnerAndMode(m_dir.filePath(name), 0, lx::test::SchoolGroup, 0640));
    // The folder and its files belong to user 0. The group may read the folder and enter it (0750)
    // and read the files (0640), but not write.
    ASSERT_TRUE(lx::test::SetOwnerAndMode(stick, 0, lx::test::SchoolGroup, 0750));
    // The message names the stick folder with native separators and the thing that could not be
    // stored.
    const auto refused = [&](const QString &what) {
        return u"Ik mag niet schrijven in de map \"%1\" op de stick. Daarom kan ik %2 niet op de stick bewaren. "
               u"Laat de leerkracht de huiswerk usb-stick opnieuw maken."_s
            .arg(QDir::toNativeSeparators(stick), what);
    };
    const QString run = refused(u"je oefening"_s);
    TMainForm form;
    form.show();
    {
        // Inside this scope the test acts as the pupil account. That account can read the stick,
        // as the run's start shows, but not write it.
        lx::test::AsAccount pupil(lx::test::PupilAccount);
        ASSERT_TRUE(pupil.Active());
        click(form.btPractice);
        ASSERT_TRUE(form.Running) << m_boxes.texts().join(u" / "_s).toStdString();
        playRight(form);
        EXPECT_EQ(m_boxes.texts(), QStringList{run});

        click(form.btPractice);
        EXPECT_FALSE(form.Running);
        EXPECT_EQ(m_boxes.texts(), (QStringList{run, run}));
        m_boxes.queue(lx::ui::Answer::No);
        EXPECT_FALSE(form.close());
        EXPECT_EQ(m_boxes.texts().last(),
                  u"Je laatste oefening is nog niet bewaard. "_s + run + u" Wil je stoppen zonder je oefening te bewaren?"_s);

        // OnModal handles the next settings window: it sets a new flash time and presses OK. Wait
        // reports whether the handler ran.
        auto answer = lx::test::OnModal<lx::home::TBrPupilForm>([](lx::home::TBrPupilForm *settings) {
            settings->tbPelmoDuur->setValue(15);
            settings->OKButton->click();
        });
        click(form.btPupilData);
        EXPECT_TRUE(answer.Wait());
        // Storing the flash time fails for the same reason, with its own object in the message.
        EXPECT_EQ(m_boxes.texts().last(), refused(u"de nieuwe flitstijd"_s));
    }
    // Nothing of the run reached the stick.
    EXPECT_EQ(record().HomeKind, 7);
    EXPECT_TRUE(results().isEmpty());

    // With the folder writable again, the next start stores the kept run first and then begins
    // kind 9.
    ASSERT_TRUE(lx::test::SetOwnerAndMode(stick, 0, lx::test::SchoolGroup, 0770));
    click(form.btPractice);
    EXPECT_TRUE(form.Running);
    EXPECT_EQ(record().HomeKind, 9);
    EXPECT_EQ(results().count(u"Deze oefening is voldoende gemaakt"_s), 1);
}

enum class HomeTrouble { FullStick, RecordOfAnotherAccount };

struct HomeRefusalRow
{
    const char *name;
    HomeTrouble trouble;
    const char *told; // what the pupil is told at the end of the run
};

class HomeRefusal : public HomeStick, public ::testing::WithParamInterface<HomeRefusalRow>
{};

// A stick that is there but cannot take the run says why, not that the stick was pulled out: a
// stick that is full, or a record on a station the school's accounts share that another account
// keeps for itself. The run stays kept.
TEST_P(HomeRefusal, TheRunThatCannotBeStoredNamesTheCause)
{
    const HomeRefusalRow &row = GetParam();
    writeStick({FourWords, 7, 60, 3});
    uid_t account = 0;
    if (row.trouble == HomeTrouble::FullStick) {
        // A log that fills the room the stick has left.
        writeFile(u"results.txt"_s, QByteArray(16 * 1024, 'x') + "\r\n \r\n");
    } else {
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            ASSERT_TRUE(lx::test::SetOwnerAndMode(m_dir.filePath(name), lx::test::TeacherAccount, lx::test::SchoolGroup, 0640));
        // Mode 03770 lets the group write in the folder, while the sticky bit stops anyone but a
        // file's owner from removing or renaming it. The teacher-owned files, readable only,
        // cannot be changed or replaced.
        ASSERT_TRUE(lx::test::SetOwnerAndMode(m_dir.path(), 0, lx::test::SchoolGroup, 03770));
        account = lx::test::PupilAccount;
    }
    // Kept so the check at the end shows the record did not change by a single byte.
    const QByteArray recordBefore = readFile(u"pupil.dat"_s);
    TMainForm form;
    form.show();
    {
        std::optional<lx::test::AsAccount> pupil;
        if (account != 0) {
            pupil.emplace(account);
            ASSERT_TRUE(pupil->Active());
        }
        click(form.btPractice);
        ASSERT_TRUE(form.Running) << m_boxes.texts().join(u" / "_s).toStdString();
        // A write past the file size limit raises SIGXFSZ, which would end the process; with it
        // ignored, the write fails with an error instead.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        struct rlimit full = limit;
        // Only the full-stick row lowers the limit; the other row sets the limit it already had.
        if (row.trouble == HomeTrouble::FullStick)
            full.rlim_cur = 16 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        playRight(form);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
    }
    // Exactly one box, whose text names the cause instead of a pulled stick.
    EXPECT_EQ(m_boxes.texts(), QStringList{QString::fromUtf8(row.told)});
    EXPECT_EQ(readFile(u"pupil.dat"_s), recordBefore);
}

INSTANTIATE_TEST_SUITE_P(Causes, HomeRefusal, ::testing::Values(
    HomeRefusalRow{"a full stick", HomeTrouble::FullStick,
                   "Ik kan je oefening niet op de stick bewaren, want de stick is vol. Laat de leerkracht ruimte "
                   "maken op de stick."},
    HomeRefusalRow{"a record another account keeps", HomeTrouble::RecordOfAnotherAccount,
                   "Ik mag \"pupil.dat\" op de stick niet veranderen. Daarom kan ik je oefening niet op de stick "
                   "bewaren. Laat de leerkracht de huiswerk usb-stick opnieuw maken."}),
    lx::test::RowName());

struct NormRow
{
    // Norm written in the record.
    int norm;
    // Whether five of eight must pass that norm.
    bool passes;
};

class HomeNorm : public HomeStick, public ::testing::WithParamInterface<NormRow> {};

// Five of eight right at the first attempt is 62.5 %, which is 62.
TEST_P(HomeNorm, FiveOfEightScoresSixtyTwo)
{
    // Kind 9 with eight words and the row's norm.
    writeStick({{u"boek"_s, u"vis"_s, u"kat"_s, u"maan"_s, u"roos"_s, u"pen"_s, u"deur"_s, u"raam"_s}, 9,
                GetParam().norm, 3});
    TMainForm form;
    form.show();
    click(form.btPractice);
    // Each of the first three words gets one wrong answer before the right one, well below the
    // skip count of 3. Passing moves the record to kind 12; failing leaves it at 9.
    for (int i = 0; i < 8; ++i) {
        if (i < 3)
            type(form, u"x"_s);
        answerRight(form);
    }
    EXPECT_FALSE(form.Running);
    EXPECT_EQ(form.cRightFirst, 5);
    EXPECT_EQ(record().HomeKind, GetParam().passes ? 12 : 9);
}

INSTANTIATE_TEST_SUITE_P(Norms, HomeNorm, ::testing::Values(NormRow{62, true}, NormRow{63, false}),
    lx::test::NamedBy([](const NormRow &r) { return u"norm %1"_s.arg(r.norm); }));

TEST_F(HomeStick, StoppenHalfwayJudgesTheSlotsDoneOverTheWholeSheet)
{
    writeStick({FourWords, 7, 50, 3});
    TMainForm form;
    form.show();
    click(form.btPractice);
    answerRight(form);
    answerRight(form);
    // Stoppen after two of four words. The score is taken over all four words on the sheet: 2 of 4
    // is 50 %, which meets the norm of 50 and moves the record to kind 9. The run's log ends with
    // one line holding a space.
    click(form.btExitExercise);
    EXPECT_FALSE(form.Running);
    EXPECT_EQ(record().HomeKind, 9) << "2 of 4 is 50 %";
    EXPECT_EQ(results().count(u" "_s), 1);
    // After stopping, Beginnen is usable again and the input is hidden.
    EXPECT_TRUE(form.btPractice->isEnabled());
    EXPECT_TRUE(form.pnInput->isHidden());
}

TEST_F(HomeStick, Kind12AcceptsAnotherSheetWordWithTheSamePatternAndSwapsItsPuzzle)
{
    // Three words whose syllables overlap, so bakken fits the -ken pattern that takken asks for.
    writeStick({{u"tak-ken"_s, u"bak-ken"_s, u"bak-ker"_s}, 12, 60, 3});
    TMainForm form;
    form.show();
    click(form.btPractice);
    EXPECT_FALSE(form.BankLabels[0]->isHidden()) << "the word bank is shown";
    // Go to the slot that shows "takken": a two-syllable word always blanks its first syllable.
    int takken = 0;
    // Slots are clicked in turn until one shows takken; each slot holds one of the three words.
    for (int slot = 1; slot <= 3 && !takken; ++slot) {
        clickSlot(form, slot);
        if (shownWord(form) == u"takken"_s)
            takken = slot;
    }
    ASSERT_GT(takken, 0);
    EXPECT_EQ(form.FindThisSyllable->HiddenNo, 1);
    // bakker gives -ker, not the -ken asked for, so the slot gets no tick.
    type(form, u"bakker"_s);
    EXPECT_FALSE(form.Ticks[takken]->isVisible()) << "-ker is not -ken";
    // bakken is another sheet word with the pattern -ken: it is accepted on this slot, and its
    // word-bank entry is struck out once.
    type(form, u"bakken"_s);
    EXPECT_TRUE(form.Ticks[takken]->isVisible());
    int struck = 0;
    for (QLabel *label : form.BankLabels)
        struck += label->font().strikeOut() && label->text() == u"bakken"_s ? 1 : 0;
    EXPECT_EQ(struck, 1);
    // The slot that asked for "bakken" now shows and expects "takken".
    int swapped = 0;
    for (int slot = 1; slot <= 3; ++slot) {
        if (slot == takken || !form.Slots[slot]->isEnabled())
            continue;
        clickSlot(form, slot);
        if (form.FindThisSyllable->WordStr() == u"takken"_s) {
            swapped = slot;
            type(form, u"takken"_s);
            EXPECT_TRUE(form.Ticks[slot]->isVisible());
        }
    }
    EXPECT_GT(swapped, 0);
    // The takken slot had the wrong bakker first, so only the swapped slot counts as right at the
    // first attempt.
    EXPECT_EQ(form.cRightFirst, 1) << "the slot of takken had a wrong answer first";
}

TEST_F(HomeStick, Kind14AcceptsTheSameVowelMaskOnly)
{
    // Kind 14 with skip count 5. bal and bel share a mask; kijken and kaken do not, since ij takes
    // two vowel glyphs.
    writeStick({{u"kij-ken"_s, u"ka-ken"_s, u"b-a-l"_s, u"b-e-l"_s}, 14, 60, 5});
    TMainForm form;
    form.show();
    click(form.btPractice);
    const QString shown = shownWord(form);
    // Whichever word the fixed random order shows, the test types its partner. Only bal and bel
    // may be accepted; a refused answer counts one wrong on slot 1.
    const QString other = shown == u"bal"_s ? u"bel"_s : shown == u"bel"_s ? u"bal"_s
                        : shown == u"kijken"_s ? u"kaken"_s : u"kijken"_s;
    const bool accepted = shown == u"bal"_s || shown == u"bel"_s;
    type(form, other);
    EXPECT_EQ(form.Ticks[1]->isVisible(), accepted) << shown.toStdString() << " / " << other.toStdString();
    EXPECT_EQ(form.WrongCount[1], accepted ? 0 : 1);
}

// A word on two slots: answering the second slot first leaves the first its own word, so the
// same answer is right there too, and the results name the word each time.
class HomeWordOnTwoSlots : public HomeStick, public ::testing::WithParamInterface<int> {};

TEST_P(HomeWordOnTwoSlots, IsRightOnBothInAnyOrder)
{
    // The same word on both slots.
    writeStick({{u"bo-men"_s, u"bo-men"_s}, GetParam(), 60, 3});
    TMainForm form;
    form.show();
    click(form.btPractice);
    // The second slot is answered first.
    clickSlot(form, 2);
    type(form, u"bomen"_s);
    EXPECT_TRUE(form.Ticks[2]->isVisible());
    clickSlot(form, 1);
    EXPECT_EQ(form.SheetList.value(0), u"bomen"_s) << "the first slot keeps its word";
    type(form, u"bomen"_s);
    EXPECT_TRUE(form.Ticks[1]->isVisible());
    EXPECT_FALSE(form.Running);
    // Both count as right at the first attempt, no line starts with {w}, and no error popup shows.
    EXPECT_EQ(form.cRightFirst, 2);
    const QStringList lines = results();
    EXPECT_EQ(lines.count(u"bomen"_s), 2) << lines.join(u" / "_s).toStdString();
    for (const QString &line : lines) {
        if (line.startsWith(u"{b}"_s))
            EXPECT_EQ(line, u"{b}bomen"_s);
        EXPECT_FALSE(line.startsWith(u"{w}"_s)) << line.toStdString();
    }
    EXPECT_FALSE(m_popups.texts.contains(u"Je hebt een fout gemaakt"_s));
}

INSTANTIATE_TEST_SUITE_P(Kinds, HomeWordOnTwoSlots, ::testing::Values(12, 14),
    lx::test::NamedBy([](int kind) { return u"kind %1"_s.arg(kind); }));

struct HelpRow
{
    int kind;
    bool stillRightFirst;
};

class HomeHelp : public HomeStick, public ::testing::WithParamInterface<HelpRow> {};

TEST_P(HomeHelp, OneHelpPress)
{
    // One word with a norm of 100. After one help press, the right answer still counts as right at
    // the first attempt in kinds 7 and 9, but not in 12 and 14.
    writeStick({{u"tak-ken"_s}, GetParam().kind, 100, 3});
    TMainForm form;
    form.show();
    click(form.btPractice);
    click(form.btHelpExercise);
    answerRight(form);
    EXPECT_FALSE(form.Running);
    EXPECT_EQ(form.cRightFirst, GetParam().stillRightFirst ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HomeHelp, ::testing::Values(HelpRow{7, true}, HelpRow{9, true},
                                                            HelpRow{12, false}, HelpRow{14, false}),
    lx::test::NamedBy([](const HelpRow &r) { return u"kind %1"_s.arg(r.kind); }));

TEST_F(HomeStick, HelpOfKinds7And12StepByStep)
{
    writeStick({{u"schoolboeken"_s, u"zon-ne-bloem"_s}, 7, 60, 3});
    TMainForm form;
    form.show();
    click(form.btPractice);
    // The row of the first card is the measure. After 40 help presses every card of the kind 7
    // puzzle must be on it.
    const int row = form.UpAndDown->Card(1)->y();
    for (int press = 0; press < 40; ++press)
        click(form.btHelpExercise);
    // Card() gives null past the last card, which ends the loop.
    for (int no = 1; QLabel *card = form.UpAndDown->Card(no); ++no)
        EXPECT_EQ(card->y(), row);

    writeStick({{u"zon-ne-bloem"_s}, 12, 60, 3});
    TMainForm syllables;
    syllables.show();
    click(syllables.btPractice);
    // In kind 12 each press shows one more letter of the hidden syllable, with dots for the rest.
    // A press past the last letter leaves the whole syllable shown: for zon that is z.., zo., zon
    // and zon.
    const QString hidden = syllables.FindThisSyllable->HiddenSyllable;
    for (int press = 1; press <= hidden.size() + 1; ++press) {
        click(syllables.btHelpExercise);
        EXPECT_EQ(syllables.FindThisSyllable->BlankCard->text(),
                  hidden.left(press) + QString(std::max<qsizetype>(0, hidden.size() - press), u'.'));
    }
    // For a three-letter syllable the four presses leave a help count of 7.
    EXPECT_EQ(syllables.HelpCount[1], 2 * hidden.size() + 1);
}

TEST_F(HomeStick, TypingDuringTheCardAnimationOfKind9MovesOnSafely)
{
    writeStick({{u"b-oe-k"_s, u"vis"_s}, 9, 60, 3});
    TMainForm form;
    form.show();
    click(form.btPractice);
    const QString word = shownWord(form);
    // The keys wait in the queue and arrive while the card slides.
    for (const QChar c : word)
        QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, {}, QString(c)));
    QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {}));
    click(form.btHelpExercise);
    EXPECT_EQ(form.CurrentSlot, 2);
    EXPECT_TRUE(form.Ticks[1]->isVisible());
    EXPECT_EQ(form.FindTheWord->WordStr(), form.SheetList.at(1));
}

TEST_F(HomeStick, SlotsBeyondTheSheetAreInert)
{
    writeStick({{u"boek"_s, u"vis"_s, u"kat"_s}, 7, 60, 3});
    TMainForm form;
    form.show();
    click(form.btPractice);
    // ka is typed without Enter. Clicking slot 5 and label 7, both past the three words, changes
    // neither the current slot nor the input; slot 4 is disabled and slot 3 is not.
    type(form, u"ka"_s, false);
    clickSlot(form, 5);
    form.ClickLabel(7);
    EXPECT_EQ(form.CurrentSlot, 1);
    EXPECT_EQ(form.pnInput->text(), u"ka"_s);
    EXPECT_FALSE(form.Slots[4]->isEnabled());
    EXPECT_TRUE(form.Slots[3]->isEnabled());
}

struct BadStickRow
{
    const char *name;
    // Changes the freshly written stick before the form starts.
    std::function<void(HomeStick &)> damage;
    // Part of the text the last box must contain.
    QString message;
};

class HomeBadStick : public HomeStick, public ::testing::WithParamInterface<BadStickRow> {};

TEST_P(HomeBadStick, RefusedWithAClearMessageAndNothingWritten)
{
    writeStick({FourWords, 7, 60, 3});
    GetParam().damage(*this);
    // Kept to show that the refused start leaves the record as it was and creates no log.
    const QByteArray pupilDat = readFile(u"pupil.dat"_s);
    TMainForm form;
    form.show();
    click(form.btPractice);
    EXPECT_FALSE(form.Running);
    ASSERT_FALSE(m_boxes.texts().isEmpty());
    EXPECT_TRUE(m_boxes.texts().last().contains(GetParam().message)) << m_boxes.texts().last().toStdString();
    EXPECT_EQ(readFile(u"pupil.dat"_s), pupilDat);
    EXPECT_FALSE(QFile::exists(m_dir.filePath(u"results.txt"_s)));
    EXPECT_FALSE(form.pnStartHere->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Damages, HomeBadStick, ::testing::Values(
    BadStickRow{"EditedWordList", [](HomeStick &t) { t.writeFile(u"0.txt"_s, "b-oe-k\r\nkat\r\n"); },
                u"Er zijn problemen bij het inlezen van de woordenlijst."_s},
    BadStickRow{"ShortPupilDat", [](HomeStick &t) {
                    auto &s = t;
                    // 100 zero bytes, fewer than a whole record.
                    s.writeFile(u"pupil.dat"_s, QByteArray(100, '\0'));
                },
                u"beschadigd"_s},
    BadStickRow{"LongName", [](HomeStick &t) {
                    auto &s = t;
                    QByteArray bytes = PupilDat::ToBytes(TPupilRecord{.HomeKind = 7});
                    // A whole record whose first byte is changed to 60; the form calls this record
                    // damaged.
                    bytes[0] = 60;
                    s.writeFile(u"pupil.dat"_s, bytes);
                },
                u"beschadigd"_s},
    BadStickRow{"NoPupilDat", [](HomeStick &t) {
                    auto &s = t;
                    // No record at all.
                    QFile::remove(s.m_dir.filePath(u"pupil.dat"_s));
                },
                u"Ik kan de leerlinggegevens niet lezen"_s},
    // What an earlier writer left when the stick was pulled out during its renames: the new list
    // beside the old record, and its hidden files.
    BadStickRow{"MakeCutOff", [](HomeStick &t) {
                    t.writeFile(u"0.txt"_s, "o-li-fant\r\nk-a-t\r\n");
                    t.writeFile(u".pupil.dat.Qx81Zz"_s, QByteArray(130, '\0'));
                },
                u"Deze huiswerk usb-stick is niet helemaal klaargemaakt"_s},
    BadStickRow{"EmptyWordList", [](HomeStick &t) {
                    auto &s = t;
                    TPupilRecord r = PupilDat::ReadPupilDat(s.m_dir.path());
                    // An empty word list with its matching checksum, so the checksum agrees but
                    // there are no words.
                    r.Checksum = StickFiles::WriteWordList(s.m_dir.path(), {});
                    PupilDat::WritePupilDat(s.m_dir.path(), r);
                },
                u"Ik kan de woordenlijst niet vinden."_s}),
    lx::test::RowName());

// A make cut off after its new list went on the stick, before its record: the pupil practises
// the homework he had, on the list the make kept beside the new one.
TEST_F(HomeStick, AStickPulledOutWhileMadeIsPractisedAsTheOldOne)
{
    writeStick({FourWords, 7, 60, 3});
    // The old list is copied under the kept name before a new list is written. The record's
    // checksum still fits the old list, so the form practises the old words.
    ASSERT_TRUE(QFile::copy(m_dir.filePath(u"0.txt"_s), m_dir.filePath(StickFiles::KeptWordListName)));
    StickFiles::WriteWordList(m_dir.path(), {u"o-li-fant"_s, u"k-a-t"_s});
    TMainForm form;
    form.show();
    click(form.btPractice);
    ASSERT_TRUE(form.Running) << m_boxes.texts().join(u" / "_s).toStdString();
    QStringList sheet = form.SheetList;
    sheet.sort();
    EXPECT_EQ(sheet, (QStringList{u"boek"_s, u"takken"_s, u"vis"_s, u"zingen"_s}));
}

TEST_F(HomeStick, Kind7DropsWordsOfMoreThanFifteenUnits)
{
    // The long word is dropped from a kind 7 sheet, and only vis remains.
    writeStick({{u"ver-ant-woor-de-lijk-heids-ge-voel"_s, u"vis"_s}, 7, 60, 3});
    TMainForm form;
    form.show();
    click(form.btPractice);
    EXPECT_EQ(form.SheetList, QStringList{u"vis"_s});
}

TEST_F(HomeStick, ResultsPageShowsTheLog)
{
    writeStick({{u"vis"_s}, 7, 60, 3});
    TMainForm form;
    form.show();
    // Before any run, the results button only shows a box.
    click(form.btProgress);
    EXPECT_EQ(m_boxes.texts(), QStringList{u"Je moet eerst oefenen. Daarna kan je de resultaten bekijken."_s});
    click(form.btPractice);
    playRight(form);
    click(form.btProgress);
    EXPECT_EQ(form.Notebook->currentWidget(), form.pgResults);
    // One list row per log line, with the first row current. grab() checks the list can paint.
    ASSERT_EQ(form.lbResults->count(), results().size());
    EXPECT_EQ(form.lbResults->item(0)->text(), results().first());
    EXPECT_EQ(form.lbResults->currentRow(), 0);
    EXPECT_FALSE(form.lbResults->grab().isNull());
}

TEST_F(HomeStick, SettingsWindowShowsTheNormsAndStoresTheFlashTime)
{
    // Norm 70 and a flash time of 4 seconds.
    writeStick({{u"vis"_s}, 7, 70, 3, 4.0});
    TMainForm form;
    form.show();
    bool seen = false;
    auto answer = lx::test::OnModal<lx::home::TBrPupilForm>([&](lx::home::TBrPupilForm *settings) {
        seen = true;
        EXPECT_EQ(settings->windowTitle(), u"Leerlinginstellingen"_s);
        EXPECT_EQ(settings->lbName->text(), u"Sanne de Vries"_s);
        EXPECT_EQ(settings->lbNorm12->text(), u"70%"_s);
        // The slider counts tenths of a second. The stored 4 s is above the 3 s maximum and shows
        // as 30, and 15 reads 1,5 sec. with a decimal comma.
        EXPECT_EQ(settings->tbPelmoDuur->value(), 30) << "above 3 seconds becomes 3";
        settings->tbPelmoDuur->setValue(15);
        EXPECT_EQ(settings->lbPelmoDuur->text(), u"1,5 sec."_s);
        settings->tbPelmoDuur->setValue(20);
        EXPECT_EQ(settings->lbPelmoDuur->text(), u"2 sec."_s);
        settings->tbPelmoDuur->setValue(15);
        settings->OKButton->click();
    });
    click(form.btPupilData);
    EXPECT_TRUE(answer.Wait());
    EXPECT_TRUE(seen);
    // After OK, the record on the stick is compared byte for byte where the new value was stored.
    EXPECT_EQ(readFile(u"pupil.dat"_s).mid(111, 6).toHex(), "810000000040");
}

TEST_F(HomeStick, DictationFlashesHidesTheBarOnTheSecondTijdAndRefusesHelp)
{
    // Dictation (kind 15) with a flash time of 0.5 s.
    writeStick({{u"vis"_s, u"kat"_s}, 15, 60, 3, 0.5});
    TMainForm form;
    form.show();
    click(form.btPractice);
    EXPECT_TRUE(form.FlashTimer->isActive());
    EXPECT_FALSE(form.FlashPanel->text().isEmpty());
    // Typing nothing without Enter only waits for the flash to end; then the panel is empty and
    // the bar full.
    type(form, QString(), false);
    EXPECT_EQ(form.FlashPanel->text(), QString());
    EXPECT_EQ(form.TimerBar->value(), 100);
    // Repeat flashes the word again.
    click(form.btRepeat);
    EXPECT_TRUE(form.FlashTimer->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.FlashTimer->isActive(); }, 10000));
    EXPECT_FALSE(form.TimerBar->isHidden());
    // The bar hides only on the second press.
    click(form.btShowBar);
    EXPECT_FALSE(form.TimerBar->isHidden()) << "the first press keeps the bar";
    click(form.btShowBar);
    EXPECT_TRUE(form.TimerBar->isHidden());
    // In a dictation, help is refused with a popup.
    click(form.btHelpExercise);
    EXPECT_EQ(m_popups.texts.last(), u"Dit is een dictee. Dan mag ik niet helpen."_s);
}

// The demo school's stick, as `lxinstall --demo` leaves it, played from "Beginnen" to the end of a
// run of "Op en neer"; the record and the log on the stick show it.
TEST(HomeDemoStick, OneRunOnTheDemoSchoolsStick)
{
    QTemporaryDir root;
    // Installs the demo school under the temporary root; a fatal failure inside ends the test
    // here.
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(root.path()));
    const QString stick = root.filePath(u"usb-stick/lexvane"_s);
    EXPECT_EQ(StickFiles::StickIdentity(stick), u"lexvane"_s);
    // The school's stations name the demo stick, so "Huiswerk" finds it without a removable drive.
    EXPECT_TRUE(lx::desktop::stickDrives(root.filePath(u"lxnet3/stations.txt"_s))
                    .contains(QDir::cleanPath(root.filePath(u"usb-stick"_s))));
    // The global main directory is saved to be restored at the end.
    const QString mainDir = XDos::MainDir();
    XDos::SetMainDir(stick);
    Fonems::ReadFonemStrings(stick);
    lx::ui::ScriptedBoxes boxes;
    PopupAnswerer popups;
    {
        TMainForm form;
        form.show();
        // This test has no fixture, so it clicks and flushes posted events itself.
        QTest::mouseClick(form.btPractice, Qt::LeftButton, {}, QPoint(10, 10));
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(form.Running) << boxes.texts().join(u" | "_s).toStdString();
        EXPECT_EQ(form.SheetWordCount(), 10);
        int guard = 0;
        // The demo sheet has ten words; the guard stops after 20 answers.
        while (form.Running && ++guard <= 20) {
            const QString word = form.UpAndDown->WordStr();
            QTest::keyClicks(&form, word);
            QTest::keyClick(&form, Qt::Key_Return);
        }
        EXPECT_FALSE(form.Running);
    }
    const TPupilRecord record = PupilDat::ReadPupilDat(stick);
    // The demo record carries the name Sanne and moves to kind 9 after a passing run.
    EXPECT_EQ(record.Name, u"Sanne"_s);
    EXPECT_EQ(record.HomeKind, 9);
    QStringList lines;
    ASSERT_TRUE(StickFiles::ReadResults(stick, lines));
    EXPECT_TRUE(lines.first().startsWith(u"{h}"_s));
    EXPECT_TRUE(lines.first().endsWith(u"\"Op en neer\""_s));
    EXPECT_EQ(lines.at(lines.size() - 2), u"Deze oefening is voldoende gemaakt"_s);
    EXPECT_EQ(popups.texts.last(), u"Dat ging goed, Sanne volgende keer doen we een nieuwe oefening."_s);
    XDos::SetMainDir(mainDir);
    Fonems::ReadFonemStrings(root.filePath(u"none"_s));
}

} // namespace
