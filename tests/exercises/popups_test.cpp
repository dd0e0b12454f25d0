/*
 * Unit tests of the shared exercise popups, each built on its own without a module form.
 * TRemarkForm, the continue arrow, is checked for its blink timing, the keys that close it, its
 * placement under a balloon and its window mask. TShowTopPForm is checked for choosing the pupil's
 * difficult word within the run and for closing with its button. TViewSpellingErrorForm is checked
 * in its school variant, which reads remarks from a fresh product database built for each test,
 * and in its Home variant, which uses built-in sentences. Zero-delay timers send the input that
 * ends each modal exec().
 */
#include "exercises/support/clickimage.h"
#include "exercises/support/modulesession.h"
#include "exercises/support/remark.h"
#include "exercises/support/showtopp.h"
#include "exercises/support/vserror.h"
#include "foundation/schema/lexvaneschema.h"
#include "platform/db/table.h"
#include "tests/support/rowname.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

TEST(ContinueArrow, StillForTenTicksThenBlinks)
{
    TRemarkForm arrow(nullptr);
    // The door timer is stopped, so only the direct DoorTimerTimer calls move the state on.
    arrow.DoorTimer->stop();
    // Ticks 1 to 10 keep the arrow shown at a 1000 ms interval. Tick 11 hides it and switches to
    // 400 ms, and tick 12 shows it again.
    for (int tick = 1; tick <= 10; ++tick) {
        arrow.DoorTimerTimer();
        EXPECT_FALSE(arrow.imArrow->isHidden()) << tick;
        EXPECT_EQ(arrow.DoorTimer->interval(), 1000);
    }
    arrow.DoorTimerTimer();
    EXPECT_TRUE(arrow.imArrow->isHidden());
    EXPECT_EQ(arrow.DoorTimer->interval(), 400);
    arrow.DoorTimerTimer();
    EXPECT_FALSE(arrow.imArrow->isHidden());
}

TEST(ContinueArrow, EnterSpaceOrClickCloses)
{
    // -1 stands for a mouse click on the arrow picture instead of a key press.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space), -1}) {
        TRemarkForm arrow(nullptr);
        // Queued with zero delay, so the input is sent once exec() has started its loop.
        QTimer::singleShot(0, &arrow, [&] {
            if (key < 0)
                QTest::mouseClick(arrow.imArrow, Qt::LeftButton);
            else
                QTest::keyClick(&arrow, Qt::Key(key));
        });
        EXPECT_EQ(arrow.exec(), QDialog::Accepted) << key;
    }
}

TEST(ContinueArrow, PlacedUnderTheBalloon)
{
    QWidget form;
    form.setGeometry(100, 50, 1024, 768);
    TRemarkForm arrow(&form);
    // The arrow is 50 px wide and sits 16 px in from the balloon's right edge: x = 196 + 540 - 50
    // - 16 = 670. Its bottom sits 40 px above the balloon's bottom at 630.
    PlaceUnderBalloon(arrow, &form, QRect(196, 480, 540, 150));
    EXPECT_EQ(arrow.width(), 50);
    // The arrow's position is taken as global and mapped into the form, which sits at (100, 50).
    const QPoint local = form.mapFromGlobal(arrow.pos());
    EXPECT_EQ(local.x(), 196 + 540 - 50 - 16);
    EXPECT_EQ(local.y(), 480 + 150 - arrow.height() - 40);
}

// expected is an index into words, or -1 when no word is chosen. maxWords limits how much of words
// is searched.
struct TopRow
{
    const char *name;
    QString personalWords;
    QStringList words;
    int maxWords;
    int expected;
};

class DifficultWord : public ::testing::TestWithParam<TopRow> {};

TEST_P(DifficultWord, GetTopPWord)
{
    const TopRow row = GetParam();
    TShowTopPForm notice(nullptr);
    notice.MaxWords = row.maxWords;
    notice.SetPracticeListStr(row.personalWords);
    // row is a local copy, so the pointer stays valid for the call below.
    notice.WordList = &row.words;
    EXPECT_EQ(notice.GetTopPWord(), row.expected) << row.name;
}

// In "word outside the run", maxWords 2 limits the search to trein and geit, so klein in third
// place is not found. In "bracketed part ignored", ko[e]k matches kok once the bracketed letter is
// dropped. In "highest count wins", geit at index 2 is chosen.
INSTANTIATE_TEST_SUITE_P(Rows, DifficultWord, ::testing::Values(
    TopRow{"empty list", QString(), {u"trein"_s}, 14, -1},
    TopRow{"word outside the run", u"2|klein|1-3-2026|klijn|2|\r\n"_s, {u"trein"_s, u"geit"_s, u"klein"_s}, 2, -1},
    TopRow{"word in the run", u"2|klein|1-3-2026|klijn|2|\r\n"_s, {u"trein"_s, u"klein"_s}, 14, 1},
    TopRow{"bracketed part ignored", u"1|kok|1-3-2026|kook|1|\r\n"_s, {u"trein"_s, u"ko[e]k"_s}, 14, 1},
    TopRow{"highest count wins",
           u"1|trein|1-3-2026|trijn|1|\r\n5|geit|1-3-2026|gijt|5|\r\n3|klein|1-3-2026|klijn|3|\r\n"_s,
           {u"trein"_s, u"klein"_s, u"geit"_s}, 14, 2}),
    lx::test::RowName());

TEST(DifficultWord, OkClosesTheNotice)
{
    TShowTopPForm notice(nullptr);
    QTimer::singleShot(0, &notice, [&] { QTest::mouseClick(notice.BitBtn1, Qt::LeftButton); });
    EXPECT_EQ(notice.exec(), QDialog::Accepted);
}

// Both lines of the notice stand whole above its button, whatever the fonts wrap.
TEST(DifficultWord, TheWholeTextFitsAboveTheButton)
{
    TShowTopPForm notice(nullptr);
    QLabel *text = notice.HTMLabel1;
    // The label must be at least as tall as its wrapped text needs at its current width.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    const QRect textOnForm(text->mapTo(&notice, QPoint()), text->size());
    const QRect buttonOnForm(notice.BitBtn1->mapTo(&notice, QPoint()), notice.BitBtn1->size());
    // The text's bottom must sit at or above the button's top, and the button must lie wholly
    // inside the notice.
    EXPECT_LE(textOnForm.bottom(), buttonOnForm.top());
    EXPECT_TRUE(notice.rect().contains(buttonOnForm));
}

// Without a compositor a see-through pixel of a window shows black: the shaped popups are cut to
// what they paint, and the cut follows the blinking arrow.
TEST(ShapedPopups, TheContinueArrowWindowIsCutToItsPictures)
{
    QWidget form;
    form.setGeometry(100, 50, 1024, 768);
    TRemarkForm arrow(&form);
    arrow.DoorTimer->stop();
    PlaceUnderBalloon(arrow, &form, QRect(196, 480, 540, 150));
    arrow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&arrow));
    // The mask is the part of the window that stays visible. It must not be empty and must not
    // cover the whole window.
    const QRegion shown = arrow.mask();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_NE(shown.boundingRect(), arrow.rect()) << "something of the window is see-through";
    const QRect picture(arrow.imArrow->pos(), arrow.imArrow->size());
    EXPECT_TRUE(shown.intersects(picture));
    // The bottom-right corner pixel must be cut away in this placement.
    EXPECT_FALSE(shown.contains(QPoint(arrow.width() - 1, arrow.height() - 1)));
    // Eleven ticks reach the first hidden phase, as in the blink test.
    for (int tick = 0; tick < 11; ++tick)
        arrow.DoorTimerTimer();
    ASSERT_TRUE(arrow.imArrow->isHidden());
    // Events are processed so that any mask update queued by the hide runs before the mask is
    // read.
    QCoreApplication::processEvents();
    EXPECT_NE(arrow.mask(), shown) << "the hidden arrow leaves no black patch";
    EXPECT_TRUE(arrow.mask().intersects(QRect(arrow.Image2->pos(), arrow.Image2->size())))
        << "the door picture stays while the arrow blinks";
    arrow.DoorTimerTimer();
    ASSERT_FALSE(arrow.imArrow->isHidden());
    QCoreApplication::processEvents();
    // After the twelfth tick the arrow is back, and the mask must equal the first one exactly.
    EXPECT_EQ(arrow.mask(), shown);
}

TEST(ShapedPopups, TheHomeBalloonHasRoundCornersAndRoomForItsText)
{
    QWidget form;
    form.resize(802, 550);
    TViewSpellingErrorForm popup(&form, TPopupVariant::Home);
    popup.ShowAsMessage(u"Dat is goed."_s);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    const QRegion shown = popup.mask();
    ASSERT_FALSE(shown.isEmpty());
    // Three corners must fall outside the rounded mask, while the centre stays inside.
    for (const QPoint corner : {QPoint(0, 0), QPoint(popup.width() - 1, 0), QPoint(popup.width() - 1, popup.height() - 1)})
        EXPECT_FALSE(shown.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(shown.contains(popup.rect().center()));
    // The first letter stands clear of the balloon's rounded outline.
    QLabel *text = popup.ErrorStrLabel;
    // The box of the first letter, D, in popup coordinates, taken from the label's content origin
    // and its font metrics.
    const QRect firstLetter(text->mapTo(&popup, text->contentsRect().topLeft()),
                            QSize(text->fontMetrics().horizontalAdvance(u'D'), text->fontMetrics().height()));
    QImage image(popup.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The label is hidden during rendering so only the balloon itself is drawn, then it is shown
    // again.
    text->hide();
    popup.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    text->show();
    int outline = 0;
    // Any pixel within 2 px of that box that is mostly transparent or dark counts as outline. The
    // balloon must be opaque and light around the letter.
    for (int y = firstLetter.top() - 2; y <= firstLetter.bottom() + 2; ++y) {
        for (int x = firstLetter.left() - 2; x <= firstLetter.right() + 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128 || c.lightness() < 128)
                ++outline;
        }
    }
    EXPECT_EQ(outline, 0) << "the balloon's outline runs through the first letter";
}

// The popup reads the teacher's remarks from the product database.
class SpellingPopup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A fresh empty product database in the temporary folder for each test, reached under the
        // alias used below.
        lx::schema::CreateEmptyDatabase(ModuleSession(), u"Lexvane"_s, m_dir.path(), lx::schema::DatabaseKind::Product);
        lx::db::TTable remarks(u"Lexvane"_s, u"REMARKS"_s);
        remarks.SetSession(ModuleSession());
        remarks.Open();
        // Remark 4 serves as a kind's sentence, 1017 as a remark for one mistake, and 1018 is
        // empty to test the fallback.
        for (const auto &[key, text] : std::initializer_list<std::pair<int, QString>>{
                 {4, u"Je hebt een letter verkeerd getypt."_s}, {1017, u"Dit woord schrijf je met ei."_s},
                 {1018, QString()}}) {
            remarks.Append();
            remarks.FieldByName(u"Remark"_s).SetAsInteger(key);
            remarks.FieldByName(u"RemarkStr"_s).SetAsString(text);
            remarks.Post();
        }
        remarks.Close();
        lx::db::TTable spelling(u"Lexvane"_s, u"SPELLING"_s);
        spelling.SetSession(ModuleSession());
        spelling.Open();
        // Each key joins the expected word and the typed one with '='. For example, trein=trijn is
        // the key for typing trijn instead of trein.
        for (const auto &[key, remark] : std::initializer_list<std::pair<QString, int>>{
                 {u"trein=trijn"_s, 1017}, {u"ijs=eis"_s, 1018}}) {
            spelling.Append();
            spelling.FieldByName(u"UserStr"_s).SetAsString(key);
            spelling.FieldByName(u"Remark"_s).SetAsInteger(remark);
            spelling.Post();
        }
        spelling.Close();
    }
    void TearDown() override { ModuleSession().SetActive(false); }

    QString explanation(const QString &typed, const QString &expected)
    {
        TViewSpellingErrorForm popup(nullptr);
        // The preset text shows whether ChooseRemark changed the label at all.
        popup.ErrorStrLabel->setText(u"(leeg)"_s);
        QString marked = typed;
        // The splitter treats ei and ij as single units. So trijn against trein differs in one
        // unit, and tein against trein lacks one.
        const TSpellingError kind = ClassifySpellingError(marked, expected, [](const QString &w) {
            QStringList units;
            for (qsizetype i = 0; i < w.size(); ++i) {
                const QString two = w.mid(i, 2);
                if (two == u"ei"_s || two == u"ij"_s) {
                    units << two;
                    ++i;
                } else {
                    units << w.mid(i, 1);
                }
            }
            return units;
        });
        // The classifier may rewrite marked. SetUserStr receives that result.
        popup.SetUserStr(marked);
        popup.ChooseRemark(expected, kind);
        return popup.ErrorStrLabel->text();
    }

    QTemporaryDir m_dir;
};

TEST_F(SpellingPopup, RemarkOfThisMistake)
{
    EXPECT_EQ(explanation(u"trijn"_s, u"trein"_s), u"Dit woord schrijf je met ei."_s);
}

TEST_F(SpellingPopup, EmptyOwnRemarkFallsBackToTheKind)
{
    EXPECT_EQ(explanation(u"eis"_s, u"ijs"_s), u"Je hebt een letter verkeerd getypt."_s);
}

TEST_F(SpellingPopup, NoRemarkAtAllKeepsTheLabel)
{
    EXPECT_EQ(explanation(u"tein"_s, u"trein"_s), u"(leeg)"_s);  // kind 1 has no row here
}

TEST_F(SpellingPopup, MarkedLettersOnYellow)
{
    TViewSpellingErrorForm popup(nullptr);
    // Asterisks mark ij. The main label shows the word without them, and MarkLabel holds only the
    // marked letters.
    popup.SetUserStr(u"tr*ij*n"_s);
    EXPECT_EQ(popup.UserStrLabel->text(), u"trijn"_s);
    EXPECT_EQ(popup.MarkLabel->text(), u"ij"_s);
    const int before = popup.MetricsLabel->fontMetrics().horizontalAdvance(u"tr"_s);
    // MarkLabel is shifted right by the advance of "tr" in MetricsLabel's font, and the word label
    // is centred on the popup.
    EXPECT_EQ(popup.MarkLabel->x(), popup.UserStrLabel->x() + before);
    EXPECT_EQ(popup.UserStrLabel->x(), popup.width() / 2 - popup.UserStrLabel->width() / 2);
}

TEST_F(SpellingPopup, SpaceCloses)
{
    TViewSpellingErrorForm popup(nullptr);
    QTimer::singleShot(0, &popup, [&] { QTest::keyClick(&popup, Qt::Key_Space); });
    EXPECT_EQ(popup.exec(), QDialog::Accepted);
}

struct HomeRemarkRow
{
    QString typed;
    QString expected;
    QString text;
};

class HomePopup : public ::testing::TestWithParam<HomeRemarkRow> {};

// At home there are no remark tables: every kind of mistake has its own built-in sentence.
TEST_P(HomePopup, EachKindShowsItsBuiltInSentence)
{
    const HomeRemarkRow row = GetParam();
    TViewSpellingErrorForm popup(nullptr, TPopupVariant::Home);
    // The Home popup has a fixed 318 by 133 size and no tbSpelling.
    EXPECT_EQ(popup.size(), QSize(318, 133));
    EXPECT_FALSE(popup.tbSpelling);
    QString marked = row.typed;
    const TSpellingError kind = ClassifySpellingError(marked, row.expected);
    popup.SetUserStr(marked);
    popup.ChooseRemark(row.expected, kind);
    EXPECT_EQ(popup.ErrorStrLabel->text(), row.text);
    // BuiltInRemark returns the same sentence directly for the kind.
    EXPECT_EQ(BuiltInRemark(kind), row.text);
}

// Against appel: apel lacks a letter, appell has one extra, apepl swaps two letters and appal
// replaces one. apol expects the general sentence.
INSTANTIATE_TEST_SUITE_P(Kinds, HomePopup, ::testing::Values(
    HomeRemarkRow{u"apel"_s, u"appel"_s, u"Je hebt een letter te weinig getypt"_s},
    HomeRemarkRow{u"appell"_s, u"appel"_s, u"Je hebt een letter teveel getypt"_s},
    HomeRemarkRow{u"apepl"_s, u"appel"_s, u"Je hebt twee letters omgedraaid"_s},
    HomeRemarkRow{u"appal"_s, u"appel"_s, u"Je hebt een letter verkeerd getypt"_s},
    HomeRemarkRow{u"apol"_s, u"appel"_s, u"Je hebt een fout gemaakt"_s}),
    lx::test::NamedBy(&HomeRemarkRow::typed));

TEST(HomeMessageWindow, TextAtTheTopNoWordNoMark)
{
    TViewSpellingErrorForm popup(nullptr, TPopupVariant::Home);
    popup.ShowAsMessage(u"Dat woord slaan we maar even over"_s);
    EXPECT_EQ(popup.ErrorStrLabel->text(), u"Dat woord slaan we maar even over"_s);
    // As a message, the text moves to y = 16 and the word and mark stay empty. Return then closes
    // the popup.
    EXPECT_EQ(popup.ErrorStrLabel->y(), 16);
    EXPECT_EQ(popup.UserStrLabel->text(), QString());
    EXPECT_TRUE(popup.MarkLabel->isHidden());
    QTimer::singleShot(0, &popup, [&] { QTest::keyClick(&popup, Qt::Key_Return); });
    EXPECT_EQ(popup.exec(), QDialog::Accepted);
}

} // namespace
