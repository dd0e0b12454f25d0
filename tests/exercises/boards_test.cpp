/*
 * Parameterised layout tests that build each exercise module's form on a prepared pupil and check
 * what the pupil would see. Each case calls prepare with a page number and word list, builds a
 * fresh form from a factory, gives it the pupil, and usually shows it at (128,128) before
 * measuring. The checks read widget geometry, the pixels of the form's background picture, or
 * grabs of the form, and compare them against the balloon, the board, the paper, or another
 * widget. Every test sets ResultsWritten on the form before it is destroyed.
 */
#include "tests/exercises/moduleform.h"
#include "exercises/praxmod_1/dllpraxmod_1.h"
#include "exercises/praxmod_10/dllpraxmod_10.h"
#include "exercises/praxmod_11/dllpraxmod11.h"
#include "exercises/praxmod_13/dllpraxmod_13.h"
#include "exercises/praxmod_3/dllpraxmod_3.h"
#include "exercises/praxmod_4/dllpraxmod_4.h"
#include "exercises/praxmod_5/dllpraxmod_5.h"
#include "exercises/praxmod_6/dllpraxmod_6.h"
#include "exercises/praxmod_7/dllpraxmod_7.h"
#include "exercises/praxmod_8/dllpraxmod_8.h"
#include "exercises/support/pictures.h"
#include "exercises/support/vserror.h"
#include "foundation/cells/wordbankcell.h"
#include "platform/ui/tcolor.h"
#include "tests/support/rowname.h"

#include <QLabel>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace lx::exercise;
using lx::cells::TWordBankCell;

namespace {

// One instantiation of ModuleBoards: page goes to prepare, words becomes the pupil's list, and
// make builds a new form for each test so no state carries from one case to the next.
struct ModuleRow
{
    const char *name;
    int page;
    QString words;
    std::function<std::unique_ptr<TExerciseForm>()> make;
};

// The row stores only this factory, never a form, so each test constructs its own Form.
template <typename Form>
std::function<std::unique_ptr<TExerciseForm>()> maker()
{
    return [] { return std::make_unique<Form>(); };
}

// Sixteen words fill every line a module has; the sorting modules get three sections.
const QString kWords = u"tafel appel olifant boterham fiets raam deur stoel kast pen boek lamp bank "
                       u"jas muts sjaal"_s;
// Bracketed headings open a section, giving three sections; the praxmod_1 and praxmod_13 rows use
// it.
const QString kSections = u"[aa] maan schaap [ee] been steen [oo] boom rook"_s;
// Sentence material for the praxmod_3 rows, with one bracketed part in each sentence.
const QString kSentences = u"Ik_[heb]_een_hond. De_[kat]_slaapt. Wij_[gaan]_naar_huis. Hij_[fietst]_snel. "
                           u"Zij_[lees]t_een_boek. Het_[regent]_vandaag. Mijn_[broer]_is_groot. "
                           u"De_[zon]_schijnt_fel. We_[eten]_een_appel. Jij_[zingt]_een_lied."_s;

// Maps the widget's origin to screen coordinates, so a widget in the remark window and the balloon
// on the form can be compared in one space.
QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// For example, QRect(10,20,30,40) becomes "(10,20 30x40)".
QString describe(const QRect &r)
{
    return u"(%1,%2 %3x%4)"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every exercise module's form, shown on the demo school as the launcher shows it.
class ModuleBoards : public lx::test::ModuleFormTest, public ::testing::WithParamInterface<ModuleRow>
{
protected:
    // Shows the row's form the way the launcher would. Failures use EXPECT, not ASSERT, because a
    // gtest ASSERT can only be used in a void function and this one returns the form.
    std::unique_ptr<TExerciseForm> shownForm()
    {
        const ModuleRow row = GetParam();
        const int pupil = prepare(row.page, row.words, false, {{u"PersonalWords"_s, QString()}});
        auto f = row.make();
        f->SetPupilNo(pupil);
        // Only the TExercise_7Form rows (pages 7, 12 and 14) need SetExercisePage before they are
        // shown.
        if (auto *puzzle = dynamic_cast<TExercise_7Form *>(f.get()))
            puzzle->SetExercisePage();
        // Centred on a 1280 x 1024 screen, as a pupil sees it.
        f->move(128, 128);
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        return f;
    }

    // The reward cells with whatever lies over them: a sibling stacked above that shares pixels.
    static std::string coveredRewards(TExerciseForm &f)
    {
        // A widget later in children() is stacked above an earlier one, so only the siblings after
        // each reward are checked. Hidden widgets and other reward cells are skipped. The result
        // is "" when nothing covers a reward, otherwise entries such as "reward under balloon"
        // joined by ", ".
        QStringList covered;
        const QObjectList siblings = f.children();
        for (TWordBankCell *reward : std::as_const(f.RewardCells)) {
            for (qsizetype i = siblings.indexOf(reward) + 1; i < siblings.size(); ++i) {
                auto *above = qobject_cast<QWidget *>(siblings.at(i));
                if (!above || above->isHidden() || f.RewardCells.contains(above))
                    continue;
                if (above->geometry().intersects(reward->geometry()))
                    covered << reward->objectName() + u" under "_s + above->objectName();
            }
        }
        return covered.join(u", "_s).toStdString();
    }
};

// The continue arrow stands inside the balloon it answers, in every module.
TEST_P(ModuleBoards, TheContinueArrowStandsInsideItsBalloon)
{
    auto f = shownForm();
    // Stopped so that nothing driven by m_arrows runs while the remark window is measured.
    m_arrows.stop();
    QRect arrow, arrowWindow, balloon;
    // The zero-delay timer fires only once an event loop runs, here the one active while
    // TalkBalloon shows the remark window. The callback records the geometry and accepts the
    // dialog so that TalkBalloon can return.
    QTimer::singleShot(0, f.get(), [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == u"RemarkForm"_s) {
                arrowWindow = w->geometry();
                arrow = globalRect(w->findChild<QWidget *>(u"imArrow"_s));
                balloon = globalRect(f->TextBalloon);
                static_cast<QDialog *>(w)->accept();
            }
        }
    });
    f->TalkBalloon(u"Dat woord slaan we even over."_s, true);
    // An empty arrow means the callback never found a visible RemarkForm.
    ASSERT_FALSE(arrow.isEmpty()) << "no continue arrow was shown";
    EXPECT_TRUE(balloon.contains(arrow)) << "arrow " << describe(arrow).toStdString() << " balloon "
                                         << describe(balloon).toStdString();
    // Not just the arrow: the whole remark window must lie inside the balloon.
    EXPECT_TRUE(balloon.contains(arrowWindow)) << describe(arrowWindow).toStdString();
    f->ResultsWritten = true;
}

// The reward curls are never covered: not by the opening balloon, not by what the run shows.
TEST_P(ModuleBoards, NothingCoversTheRewards)
{
    auto f = shownForm();
    ASSERT_FALSE(f->RewardCells.isEmpty());
    ASSERT_TRUE(f->TextBalloon->isVisible()) << "the opening balloon";
    EXPECT_EQ(coveredRewards(*f), "") << "while the opening balloon shows";
    // The balloon is clicked only when it has a click handler. The following processEvents lets
    // the run show its first step before the second check.
    if (f->TextBalloon->OnClick)
        QTest::mouseClick(f->TextBalloon, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(coveredRewards(*f), "") << "once the run has started";
    f->ResultsWritten = true;
}

// Matches exact RGB values only, so a smoothed pixel between two of these colours does not count
// as board.
bool onBoard(QRgb pixel)
{
    static const QList<QRgb> boardColours = {qRgb(0x2F, 0x6B, 0x4F), qRgb(0x8B, 0x5A, 0x2B), qRgb(0xFF, 0xFF, 0xF8)};
    return boardColours.contains(pixel);
}

// The pupil's name, the page number and the buttons stand on the wall, not on the board.
TEST_P(ModuleBoards, NamePageAndButtonsStandBesideTheBoard)
{
    auto f = shownForm();
    // Widget geometry is used directly as pixel coordinates, so the picture is read as lying at
    // the form's origin at scale 1.
    const QImage picture = f->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    for (QWidget *label : {static_cast<QWidget *>(f->lbNamePupil), static_cast<QWidget *>(f->lbPageNum),
                           static_cast<QWidget *>(f->btHelpExercise), static_cast<QWidget *>(f->btRepeat),
                           static_cast<QWidget *>(f->btHelp), static_cast<QWidget *>(f->btDia),
                           static_cast<QWidget *>(f->WordBankCell2)}) {
        // Clipping to the picture keeps pixel() inside the image. A widget lying wholly off the
        // picture checks no pixels.
        const QRect r = label->geometry().intersected(picture.rect());
        int boardPixels = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                boardPixels += onBoard(picture.pixel(x, y)) ? 1 : 0;
        }
        EXPECT_EQ(boardPixels, 0) << label->objectName().toStdString() << " " << describe(r).toStdString();
    }
    f->ResultsWritten = true;
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleBoards, ::testing::Values(
    ModuleRow{"praxmod_1", 1, kSections, maker<TExercise_1Form>()},
    ModuleRow{"praxmod_3", 3, kSentences, maker<TExercise_3Form>()},
    ModuleRow{"praxmod_4", 4, kWords, maker<TExercise_4Form>()},
    ModuleRow{"praxmod_5", 5, kWords, maker<TExercise_5Form>()},
    ModuleRow{"praxmod_6", 6, kWords, maker<TExercise_6Form>()},
    ModuleRow{"praxmod_7", 7, kWords, maker<TExercise_7Form>()},
    ModuleRow{"praxmod_7_page12", 12, kWords, maker<TExercise_7Form>()},
    ModuleRow{"praxmod_7_page14", 14, kWords, maker<TExercise_7Form>()},
    ModuleRow{"praxmod_8", 8, kWords, maker<TExercise_8Form>()},
    ModuleRow{"praxmod_10", 10, kWords, maker<TExercise_10Form>()},
    ModuleRow{"praxmod_11", 11, kWords, maker<TExercise_11Form>()},
    ModuleRow{"praxmod_13", 13, kSections, maker<TExercise_13Form>()}),
    lx::test::RowName());

// The lines a module writes on the board, with their pencils and marks.
struct LinesRow
{
    const char *name;
    int page;
    QString words;
    std::function<std::unique_ptr<TExerciseForm>()> make;
    std::function<QList<QWidget *>(TExerciseForm &)> lines;
};

class BoardLines : public lx::test::ModuleFormTest, public ::testing::WithParamInterface<LinesRow> {};

// The sheet (0xFFFFF8) and its light blue rules (0xB0D0F0, smoothed into the sheet): what a line
// may stand on. The wall, the board and its frame are darker or yellower.
bool onPaper(QRgb pixel)
{
    // Worked example: the sheet colour 0xFFFFF8 passes every bound, while pure white 0xFFFFFF
    // fails because its blue exceeds 0xF8.
    return qRed(pixel) >= 0xB0 && qGreen(pixel) >= 0xD0 && qBlue(pixel) >= 0xF0 && qBlue(pixel) <= 0xF8;
}

TEST_P(BoardLines, EveryLineStandsOnThePaper)
{
    const LinesRow row = GetParam();
    const int pupil = prepare(row.page, row.words, false, {{u"PersonalWords"_s, QString()}});
    auto f = row.make();
    f->SetPupilNo(pupil);
    // The form is not shown here; the lines' geometry comes from construction and SetPupilNo
    // alone.
    const QImage picture = f->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    const QList<QWidget *> lines = row.lines(*f);
    ASSERT_FALSE(lines.isEmpty());
    for (QWidget *line : lines) {
        const QRect r = line->geometry();
        // Stops the test for a line reaching outside the picture, so every pixel read below
        // exists.
        ASSERT_TRUE(picture.rect().contains(r)) << line->objectName().toStdString();
        int offPaper = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                offPaper += onPaper(picture.pixel(x, y)) ? 0 : 1;
        }
        EXPECT_EQ(offPaper, 0) << line->objectName().toStdString() << " " << describe(r).toStdString();
    }
    f->ResultsWritten = true;
}

// Flattens a std::array of widget pointers into one list, so arrays of different widget types can
// be joined with +.
template <typename Widget, std::size_t N>
QList<QWidget *> widgets(const std::array<Widget, N> &list)
{
    QList<QWidget *> result;
    for (auto *w : list)
        result << w;
    return result;
}

INSTANTIATE_TEST_SUITE_P(Modules, BoardLines, ::testing::Values(
    LinesRow{"praxmod_3", 3, kSentences, maker<TExercise_3Form>(), [](TExerciseForm &form) {
                 // The row's make builds a TExercise_3Form, so the downcast matches the object.
                 auto &f = static_cast<TExercise_3Form &>(form);
                 return widgets(f.Labels) + widgets(f.Pencils) + widgets(f.ResultCells);
             }},
    LinesRow{"praxmod_7", 7, kWords, maker<TExercise_7Form>(), [](TExerciseForm &form) {
                 auto &f = static_cast<TExercise_7Form &>(form);
                 return widgets(f.Lines) + widgets(f.Pencils) + widgets(f.ResultCells);
             }}),
    lx::test::RowName());

// The word bank of the syllable and vowel puzzles: a note beside the board whose words stand
// whole, over nothing the pupil reads.
class WordBank : public lx::test::ModuleFormTest, public ::testing::WithParamInterface<int> {};

TEST_P(WordBank, StandsBesideTheBoardAndItsLines)
{
    // GetParam is the page number, 12 or 14, and both are built as the puzzle form.
    const int pupil = prepare(GetParam(), kWords, false, {{u"PersonalWords"_s, QString()}});
    TExercise_7Form f;
    f.SetPupilNo(pupil);
    f.SetExercisePage();
    f.move(128, 128);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QCoreApplication::processEvents();  // the first activation fills the bank
    ASSERT_TRUE(f.tbNote->isVisible());
    const QRect note = f.tbNote->geometry();
    // The board's frame is drawn with a pen 14 pixels wide on the board's edge.
    const QRect frame = lx::pictures::ModuleBoard(7).board.adjusted(-7, -7, 7, 7);
    EXPECT_FALSE(note.intersects(frame)) << "note " << describe(note).toStdString() << " frame "
                                         << describe(frame).toStdString();
    const QList<QWidget *> read = widgets(f.Lines) + widgets(f.Pencils) + widgets(f.ResultCells)
                                  + QList<QWidget *>{f.PuzzleFrame, f.TextBalloon, f.lbNamePupil, f.lbPageNum,
                                                     f.btHelpExercise, f.btRepeat, f.btHelp, f.btDia,
                                                     f.WordBankCell2};
    for (QWidget *w : read)
        EXPECT_FALSE(note.intersects(w->geometry())) << w->objectName().toStdString() << " "
                                                     << describe(w->geometry()).toStdString();
    int shown = 0;
    QRect above;
    // Each shown label must lie inside the note and fit its text on one line. The overlap test
    // compares a label only with the previously shown label.
    for (QLabel *label : f.BankLabels) {
        if (label->isHidden())
            continue;
        ++shown;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(note.contains(label->geometry())) << describe(label->geometry()).toStdString();
        EXPECT_FALSE(label->geometry().intersects(above));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        above = label->geometry();
    }
    // The bank shows exactly one label per puzzle line.
    EXPECT_EQ(shown, TExercise_7Form::kLines);
    f.ResultsWritten = true;
}

INSTANTIATE_TEST_SUITE_P(Pages, WordBank, ::testing::Values(12, 14),
                         [](const auto &info) { return "page" + std::to_string(info.param); });

// Relative luminance in the WCAG manner: each sRGB channel is linearised, then weighted so that
// green counts most.
double luminance(QColor c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The ratio runs from 1 for equal colours up to 21 for black on white: (1 + 0.05) / (0 + 0.05) =
// 21.
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class MouseHoles : public lx::test::ModuleFormTest {};

// Every heading on a mouse hole stands out from the hole it is written on.
TEST_F(MouseHoles, HeadingsAreReadableOnTheirHoles)
{
    // Three sections give the three headings checked below.
    const int pupil = prepare(13, u"[aa] maan [ee] been [au] saus"_s, false);
    TExercise_13Form f;
    f.SetPupilNo(pupil);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::mouseClick(f.TextBalloon, Qt::LeftButton);  // the opening balloon lies over the first hole
    ASSERT_TRUE(f.TextBalloon->isHidden());
    for (TWordBankCell *hole : f.Holes) {
        SCOPED_TRACE(hole->CellText().toStdString());
        ASSERT_FALSE(hole->CellText().isEmpty());
        // The hole is grabbed with its text and then without it. Pixels that differ are taken as
        // glyph pixels, and each is rated by the contrast of the font colour against the plain
        // background at that spot.
        const QImage written = f.grab(hole->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        hole->SetTextVisible(false);
        const QImage plain = f.grab(hole->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        hole->SetTextVisible(true);
        const QColor ink = lx::ui::toQColor(hole->FontColor());
        int glyphPixels = 0;
        // Starts at 21, the highest ratio possible, so any glyph pixel lowers it.
        double worst = 21.0;
        for (int y = 0; y < written.height(); ++y) {
            for (int x = 0; x < written.width(); ++x) {
                if (written.pixel(x, y) == plain.pixel(x, y))
                    continue;
                ++glyphPixels;
                worst = std::min(worst, contrast(ink, QColor(plain.pixel(x, y))));
            }
        }
        // More than 20 differing pixels shows the heading was actually painted.
        EXPECT_GT(glyphPixels, 20) << "the heading is drawn";
        // The lowest contrast over all glyph pixels must reach 4.5.
        EXPECT_GE(worst, 4.5) << "the heading's colour against the hole under it";
    }
    f.ResultsWritten = true;
}

// Each hole stands apart, from the others and from the word boxes, with its heading whole on it.
TEST_F(MouseHoles, NoHoleOverlapsAnotherOrAWordBox)
{
    const int pupil = prepare(13, kSections, false);
    TExercise_13Form f;
    f.SetPupilNo(pupil);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QList<QRect> holes;
    for (TWordBankCell *hole : f.Holes)
        holes << hole->geometry();
    for (int i = 0; i < TExercise_13Form::kHoles; ++i) {
        TWordBankCell *hole = f.Holes[i];
        SCOPED_TRACE(hole->CellText().toStdString());
        // Starting j at i + 1 tests each pair of holes once.
        for (int j = i + 1; j < TExercise_13Form::kHoles; ++j)
            EXPECT_FALSE(holes[i].intersects(holes[j])) << f.Holes[j]->CellText().toStdString();
        for (TWordBankCell *box : f.Boxes)
            EXPECT_FALSE(holes[i].intersects(box->geometry())) << box->objectName().toStdString();
        // The heading is laid out centred in the hole with the hole's own font, and the text's
        // bounding box must fit inside the hole.
        const QRect heading = QFontMetrics(hole->font()).boundingRect(holes[i], Qt::AlignCenter, hole->CellText());
        EXPECT_TRUE(holes[i].contains(heading)) << describe(heading).toStdString();
    }
    f.ResultsWritten = true;
}

// The spelling popup stands at its place on the exercise form, whichever window is active.
class SpellingPopupPlace : public lx::test::ModuleFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SpellingPopupPlace, InTheFormsCoordinates)
{
    // true makes another top-level window active; false leaves no window active.
    const bool otherWindowActive = GetParam();
    const int pupil = prepare(11, u"tafel"_s, false, {{u"PersonalWords"_s, QString()}, {u"Ex11SkipWordCount"_s, 3}});
    TExercise_11Form f;
    f.SetPupilNo(pupil);
    f.move(128, 128);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QWidget other;
    other.setGeometry(600, 500, 300, 200);
    if (otherWindowActive) {
        other.show();
        QApplication::setActiveWindow(&other);
    } else {
        QApplication::setActiveWindow(nullptr);
    }
    m_arrows.stop();
    QPoint place;
    // Runs inside the event loop the spelling popup opens, records where the popup stands, and
    // closes it.
    QTimer::singleShot(0, &f, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == u"ViewSpellingErrorForm"_s) {
                place = w->pos();
                static_cast<QDialog *>(w)->accept();
            }
        }
    });
    // Typing "tafl" for the word "tafel" and pressing Enter (character 13) submits a misspelling,
    // which opens the popup.
    f.btTypeOverClick();
    for (const QChar c : u"tafl"_s)
        f.FormKeyPress(c);
    f.FormKeyPress(QChar(13));
    m_arrows.start(10);
    // The expected place is a fixed point on the form in screen coordinates, so the result must be
    // the same whichever window is active.
    EXPECT_EQ(place, f.mapToGlobal(QPoint(210, 80)));
    f.ResultsWritten = true;
}

// The case names come from the bool, so the two runs read as NoWindowActive and
// AnotherWindowActive.
INSTANTIATE_TEST_SUITE_P(ActiveWindow, SpellingPopupPlace, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "AnotherWindowActive" : "NoWindowActive"; });

} // namespace
