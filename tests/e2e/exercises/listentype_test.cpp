/*
 * End-to-end tests that play five exercise modules through a whole turn from the launcher, each
 * with a PupilDriver whose play step reads the module's form and acts as a pupil. Each test
 * prepares a pupil with a word list and module settings. It then builds the play step as a lambda
 * whose captured locals carry state from one call to the next, and runs turn(). Afterwards it
 * checks that no message box came up and reads back the single Results row. Every play step makes
 * exactly one deliberate mistake, so each row shows how that module counts and reports one error.
 */
#include "tests/e2e/exercises/exerciseturn.h"

#include "platform/base/clock.h"
#include "platform/text/numbers.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using lx::test::ExerciseTurn;

// Keeps the report lines that do not start with '{', in their order, dropping tagged lines such as
// "{h}", "{b}" and "{w}". For example {"{h}title", "{w}tafelq", "tafel"} gives {"tafel"}, which
// the tests compare with the words in the order they were played.
QStringList plainLines(const QStringList &report)
{
    QStringList plain;
    for (const QString &line : report) {
        if (!line.startsWith(u'{'))
            plain << line;
    }
    return plain;
}

// The flashed parts are read off the balloons as they come; when the buttons come back the
// pupil types what he saw. The first word is typed wrong once.
TEST_F(ExerciseTurn, FlashedSyllablesPlayedWhole)
{
    // Four items are asked for from a list of six words.
    const int emma = prepare(6, u"appel tafel boom vis konijn winter"_s, false,
                             {{u"Ex6MaxItems"_s, 4}, {u"Ex6FlashTime"_s, 0.3}, {u"Ex6SkipWordCount"_s, 3},
                              {u"Ex6PercCorrect"_s, 70}, {u"PersonalWords"_s, QString()}},
                             u"Emma"_s);
    // Keyed by balloon number, so iterating it rebuilds the word in balloon order; it keeps parts
    // seen on earlier ticks until the word is typed.
    std::map<int, QString> seen;  // balloon -> part
    QStringList typedWords;
    bool wrongDone = false;
    PupilDriver driver(u"TExercise_6Form"_s, [&](QWidget *form) {
        auto *balloon = form->findChild<QWidget *>(u"TextBalloon"_s);
        auto *help = form->findChild<QWidget *>(u"btHelpExercise"_s);
        // The start balloon is clicked only before anything has been seen or typed, while the help
        // button is still disabled.
        if (typedWords.isEmpty() && seen.empty() && balloon->isVisible() && !help->isEnabled()) {
            click(balloon);  // the start
            return;
        }
        // A balloon counts only while it is visible and shows real text, not empty and not the
        // "..." placeholder.
        for (int n = 1; n <= 4; ++n) {
            auto *flash = form->findChild<QWidget *>(u"FlashBalloon%1"_s.arg(n));
            const QString text = textOf(flash).trimmed();
            if (flash->isVisible() && !text.isEmpty() && text != u"..."_s)
                seen[n] = text;
        }
        // An enabled help button is taken as the sign that the input is open; until then the parts
        // keep being collected.
        if (!help->isEnabled() || seen.empty())
            return;  // still flashing
        // Hyphens are dropped from each part before joining, e.g. "ta-" and "fel" give "tafel".
        QString word;
        for (const auto &[n, part] : seen)
            word += QString(part).remove(u'-');
        seen.clear();
        // The first word is typed with an extra "q" and is not added to typedWords, so typedWords
        // holds only the right answers, which the report's plain lines must equal.
        if (!wrongDone) {
            wrongDone = true;
            typeText(form, word + u"q"_s);
        } else {
            typedWords << word;
            typeText(form, word);
        }
        QTest::keyClick(form, Qt::Key_Return);
    });
    turn(emma, driver);
    EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    const auto rows = results(emma);
    ASSERT_EQ(rows.size(), 1);
    const auto &row = rows.first();
    EXPECT_TRUE(row.exerciseName.endsWith(u". Flitswoorden: onthoud en typ"_s)) << row.exerciseName.toStdString();
    EXPECT_EQ(row.itemCount, 4);
    EXPECT_EQ(row.correctCount, 4);  // one mistake still counts right
    EXPECT_EQ(row.percCorrect, 100);
    EXPECT_TRUE(row.resultsOK);
    // One "{w}" line, for the single wrong answer.
    EXPECT_EQ(row.report.filter(u"{w}"_s).size(), 1);
    EXPECT_EQ(plainLines(row.report), typedWords);
    EXPECT_GE(driver.arrowsClicked, 2);  // the spelling popup and the closing text
}

// Every sentence's gap is typed into the input panel; the first one wrong first.
TEST_F(ExerciseTurn, SentenceGapPlayedWhole)
{
    // Brackets mark each gap and underscores stand for spaces; gapOf below lists the same
    // sentences as shown with dots.
    const QStringList sentences = {u"Ik_[loop]_naar_school."_s, u"De_hond_[blaft]_hard."_s,
                                   u"Hij_fiets[t]_naar_huis."_s, u"Wij_[gaan_zwemmen]."_s};
    // The sentences are joined with CRLF, one per line of the word list.
    const int daan = prepare(3, sentences.join(u"\r\n"_s), false,
                             {{u"Ex3SkipWordCount"_s, 3}, {u"Ex3PercCorrect"_s, 70}, {u"PersonalWords"_s, QString()}},
                             u"Daan"_s);
    // What the pupil sees of each sentence, and what goes into its gap.
    const std::map<QString, QString> gapOf = {{u"Ik .... naar school."_s, u"loop"_s},
                                              {u"De hond ..... hard."_s, u"blaft"_s},
                                              {u"Hij fiets. naar huis."_s, u"t"_s},
                                              {u"Wij ............."_s, u"gaan zwemmen"_s}};
    bool wrongDone = false;
    int answered = 0;
    PupilDriver driver(u"TExercise_3Form"_s, [&](QWidget *form) {
        // Panel1 shows the sentence with its gap; the step waits while it is missing or hidden.
        auto *input = form->findChild<QLabel *>(u"Panel1"_s);
        if (!input || input->isHidden())
            return;
        for (int i = 0; i < 30 && !gapOf.count(input->text()); ++i)
            QTest::keyClick(form, Qt::Key_Backspace);  // a wrong answer stays for correction
        // After the backspaces the text may still match no sentence; that tick is skipped.
        if (!gapOf.count(input->text()))
            return;
        const QString gap = gapOf.at(input->text());
        // Only the first answer gets an extra "x"; answered counts the right answers, so it ends
        // at 4.
        if (!wrongDone) {
            wrongDone = true;
            typeText(form, gap + u"x"_s);
        } else {
            ++answered;
            typeText(form, gap);
        }
        QTest::keyClick(form, Qt::Key_Return);
    });
    turn(daan, driver);
    EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    EXPECT_EQ(answered, 4);
    const auto rows = results(daan);
    ASSERT_EQ(rows.size(), 1);
    const auto &row = rows.first();
    EXPECT_EQ(row.itemCount, 4);
    // Here the first wrong answer costs its item: 3 right of 4 gives the 75 below.
    EXPECT_EQ(row.correctCount, 3);
    EXPECT_EQ(row.percCorrect, 75);
    EXPECT_TRUE(row.resultsOK);
    EXPECT_EQ(row.report.filter(u"{w}"_s).size(), 1);
    // Both lists are sorted so the check does not depend on sentence order; the stored form keeps
    // the brackets and has spaces for underscores, e.g. "Ik [loop] naar school.".
    QStringList stored = plainLines(row.report);
    stored.sort();
    QStringList expected;
    for (const QString &s : sentences)
        expected << QString(s).replace(u'_', u' ');
    expected.sort();
    EXPECT_EQ(stored, expected);
}

// The pupil reads the board, wipes it with the eraser, types the word; the first word wrong
// once, so it comes back in syllables.
TEST_F(ExerciseTurn, LookEraseTypePlayedWhole)
{
    // Five items from six words; no pupil name is passed here.
    const int sanne = prepare(11, u"trein fiets bakker school vogel molen"_s, false,
                              {{u"Ex11MaxItems"_s, 5}, {u"Ex11SkipWordCount"_s, 3}, {u"Ex11PercCorrect"_s, 80},
                               {u"PersonalWords"_s, QString()}});
    QStringList boards;
    bool wrongDone = false;
    PupilDriver driver(u"TExercise_11Form"_s, [&](QWidget *form) {
        auto *board = form->findChild<QLabel *>(u"lbFlash"_s);
        auto *eraser = form->findChild<QWidget *>(u"btTypeOver"_s);
        // lbFlash is the board; the step acts only when it shows text and the eraser is enabled.
        if (board->text().isEmpty() || !eraser->isEnabled())
            return;
        // Every board shown is recorded, including the repeat of the first word after the mistake.
        boards << board->text();
        // Hyphens are dropped, so "bak-ker" is typed as "bakker".
        const QString word = QString(board->text()).remove(u'-');
        click(eraser);
        // wrongDone is set after typing, so only the very first answer carries the extra "e".
        typeText(form, wrongDone ? word : word + u"e"_s);
        wrongDone = true;
        QTest::keyClick(form, Qt::Key_Return);
    });
    turn(sanne, driver);
    EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    // Six boards: the five words plus the first word shown once more.
    ASSERT_EQ(boards.size(), 6);
    EXPECT_EQ(QString(boards.at(1)).remove(u'-'), boards.at(0));  // the same word again ...
    const auto rows = results(sanne);
    ASSERT_EQ(rows.size(), 1);
    const auto &row = rows.first();
    EXPECT_EQ(row.itemCount, 5);
    EXPECT_EQ(row.correctCount, 5);  // right on the second try
    EXPECT_TRUE(row.resultsOK);
    // The single "{w}" line holds the wrong text as typed: the first board plus "e".
    EXPECT_EQ(row.report.filter(u"{w}"_s), QStringList{u"{w}"_s + boards.at(0) + u"e"_s});
    // One "{b}" line per board shown, six in all.
    EXPECT_EQ(row.report.filter(u"{b}"_s).size(), 6);
}

// Listening syllable cards with speech: the pupil hears the word (the test reads the hidden
// panel), starts with the balloon and clicks the syllables; the first word gets one wrong click.
TEST_F(ExerciseTurn, ListeningSyllableCardsPlayedWhole)
{
    const int daan = prepare(10, u"beloven tafel appel olifant banaan konijn paraplu tomaat"_s, true,
                             {{u"Ex10MaxItems"_s, 4}, {u"Ex10PercCorrect"_s, 75}}, u"Daan"_s);
    QStringList wordsSeen;
    QString clicked;
    bool wrongDone = false;
    PupilDriver driver(u"TExercise_10Form"_s, [&](QWidget *form) {
        auto *balloon = form->findChild<QWidget *>(u"TextBalloon"_s);
        auto *help = form->findChild<QWidget *>(u"btHelpExercise"_s);
        // Until help is enabled, only the start balloon is clicked.
        if (!help->isEnabled()) {
            if (balloon->isVisible())
                click(balloon);  // the start
            return;
        }
        const QString word = form->findChild<QLabel *>(u"SelectedWordPanel"_s)->text();
        // A new word in SelectedWordPanel resets the syllables clicked so far.
        if (wordsSeen.isEmpty() || wordsSeen.last() != word) {
            wordsSeen << word;
            clicked.clear();
        }
        QList<QWidget *> cards;
        // Only cards with text count, leaving out WordBankCell2 and the "Stop" card.
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (w->objectName().startsWith(u"WordBankCell"_s) && !w->property("CellText").toString().isEmpty()
                && w->objectName() != u"WordBankCell2"_s && w->property("CellText").toString() != u"Stop"_s)
                cards << w;
        }
        // The part of the word still to click, e.g. word "tafel" with "ta" clicked gives "fel".
        const QString rest = word.mid(clicked.size());
        // Once in the whole run, the first card whose text does not begin the rest is clicked as
        // the mistake.
        if (!wrongDone) {
            for (QWidget *card : cards) {
                if (!rest.startsWith(textOf(card))) {
                    wrongDone = true;
                    click(card);
                    return;
                }
            }
        }
        // The first card whose text begins the rest is clicked and appended; if none fits, nothing
        // happens this tick.
        for (QWidget *card : cards) {
            const QString text = textOf(card);
            if (rest.startsWith(text)) {
                clicked += text;
                click(card);
                return;
            }
        }
    });
    turn(daan, driver);
    EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    ASSERT_EQ(wordsSeen.size(), 4);
    const auto rows = results(daan);
    ASSERT_EQ(rows.size(), 1);
    const auto &row = rows.first();
    EXPECT_EQ(row.itemCount, 4);
    EXPECT_EQ(row.correctCount, 4);
    EXPECT_TRUE(row.resultsOK);
    EXPECT_EQ(plainLines(row.report), wordsSeen);
    // The first report line is the "{h}" header with today's date.
    EXPECT_EQ(row.report.first(), u"{h}Luister en klik de lettergrepen - "_s + lx::shortDate(lx::Clock::today()));
}

// Mouse-hole sorting with speech: every box to the hole of its heading, the first to a wrong
// hole first.
TEST_F(ExerciseTurn, MouseHoleSortingPlayedWhole)
{
    // Three bracketed headings, each followed by its words: eight words in all.
    const QString list = u"[aa] maan schaap kaas\r\n[ee] been steen\r\n[oo] boom rook boot"_s;
    const int emma = prepare(13, list, true, {{u"Ex13PercCorrect"_s, 80}}, u"Emma"_s);
    std::map<QString, QString> headingOf;
    QString heading;
    // A bracketed item sets the current heading with its brackets stripped ("[aa]" gives "aa");
    // every other item maps to that heading.
    for (const QString &item : list.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
        if (item.startsWith(u'['))
            heading = item.mid(1, item.size() - 2);
        else
            headingOf[item] = heading;
    }
    QStringList placed;
    QList<int> done;
    PupilDriver driver(u"TExercise_13Form"_s, [&](QWidget *form) {
        // Only the first visible, not yet placed box among WordBox1 to WordBox12 is handled per
        // step.
        for (int i = 1; i <= 12; ++i) {
            QWidget *box = form->findChild<QWidget *>(u"WordBox%1"_s.arg(i));
            if (!box || !box->isVisible() || done.contains(i))
                continue;
            const QString word = textOf(box);
            done << i;
            placed << word;
            click(box);
            // Only for the first word placed, the first hole whose heading is wrong is clicked
            // before the right one.
            for (int h = 1; h <= 3; ++h) {
                QWidget *hole = form->findChild<QWidget *>(u"Mouse%1"_s.arg(h));
                const bool right = textOf(hole) == headingOf.at(word);
                if (placed.size() == 1 && !right) {
                    click(hole);  // a wrong hole first
                    break;
                }
            }
            for (int h = 1; h <= 3; ++h) {
                QWidget *hole = form->findChild<QWidget *>(u"Mouse%1"_s.arg(h));
                if (textOf(hole) == headingOf.at(word)) {
                    click(hole);
                    break;
                }
            }
            return;
        }
    });
    turn(emma, driver);
    EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    ASSERT_EQ(placed.size(), 8);
    const auto rows = results(emma);
    ASSERT_EQ(rows.size(), 1);
    const auto &row = rows.first();
    EXPECT_TRUE(row.exerciseName.endsWith(u". Sorteer de woorden: aa, ee of oo"_s)) << row.exerciseName.toStdString();
    EXPECT_EQ(row.itemCount, 8);
    // 7 right of 8 is 87.5, stored as 88.
    EXPECT_EQ(row.correctCount, 7);
    EXPECT_EQ(row.percCorrect, 88);
    EXPECT_TRUE(row.resultsOK);
    // After the header line come the first word's box line, its wrong line and its plain line,
    // then the second word's box line.
    EXPECT_EQ(row.report.mid(1, 4), (QStringList{u"{b}"_s + placed.first(), u"{w}"_s + placed.first(),
                                                 placed.first(), u"{b}"_s + placed.at(1)}));
    EXPECT_EQ(plainLines(row.report), placed);
    EXPECT_GE(driver.arrowsClicked, 1);
}

} // namespace
