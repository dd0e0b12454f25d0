/*
 * Plays whole exercises from the launcher through ExerciseTurn: syllable clicking (4), two-chest
 * sorting (1) and the word puzzles (7, 9, 12, 14). Each test gives a PupilDriver a callback that
 * inspects the form, acts as a pupil would and makes a fixed number of mistakes, recording what it
 * saw. spell and readPuzzle turn the form's cards back into the word to answer. After each turn,
 * the single Results row is checked against the driver's record: item and correct counts,
 * percentage, and the {h}, {b} and {w} report lines.
 */
#include "tests/e2e/exercises/exerciseturn.h"

#include "foundation/cells/wordbankcell.h"
#include "platform/base/clock.h"
#include "platform/text/numbers.h"
#include "pupil/launcher/topract.h"

#include <QLabel>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using lx::test::ExerciseTurn;

// Finds the open cards that spell the rest of the word, in order (backtracking over the cards).
bool spell(const QString &rest, const QList<QWidget *> &cards, QList<QWidget *> &used, QList<QWidget *> &path)
{
    if (rest.isEmpty())
        return true;
    // Trace: spell("beloven") with cards "be", "l", "lo", "ven" takes "be", tries "l" at "loven",
    // fails at "oven" and undoes it. It then takes "lo" and "ven", which leaves path [be, lo,
    // ven].
    for (QWidget *card : cards) {
        const QString text = textOf(card);
        // An empty card would match without shortening the rest and recurse forever, so it is
        // skipped; used keeps a card from being taken twice.
        if (text.isEmpty() || used.contains(card) || !rest.startsWith(text))
            continue;
        used << card;
        path << card;
        if (spell(rest.mid(text.size()), cards, used, path))
            return true;
        // Both lists are undone before the next card is tried, so a failed branch leaves them as
        // they were.
        used.removeLast();
        path.removeLast();
    }
    return false;
}

TEST_F(ExerciseTurn, SyllableClickingPlayedWhole)
{
    const int daan = prepare(4, u"beloven tafel appel olifant banaan konijn paraplu tomaat kabouter winter"_s, false,
                             {{u"Ex4MaxItems"_s, 5}, {u"Ex4PercCorrect"_s, 80}}, u"Daan"_s);
    const int exercise = exerciseNo;

    // Word 1: one wrong click (still right); word 2: two wrong clicks (wrong); the rest right.
    QStringList wordsSeen;
    QString clicked;
    int wrongsLeft = 0;
    PupilDriver driver(u"TExercise_4Form"_s, [&](QWidget *form) {
        auto *panel = form->findChild<QLabel *>(u"SelectedWordPanel"_s);
        const QString word = panel ? panel->text() : QString();
        if (word.isEmpty())
            return;
        // A new word in SelectedWordPanel resets the accepted prefix and sets this word's wrong
        // clicks: 1, then 2, then none.
        if (wordsSeen.isEmpty() || wordsSeen.last() != word) {
            wordsSeen << word;
            clicked.clear();
            wrongsLeft = wordsSeen.size() == 1 ? 1 : wordsSeen.size() == 2 ? 2 : 0;
        }
        QList<QWidget *> open;
        for (int i = 1; i <= 10; ++i) {
            QWidget *card = form->findChild<QWidget *>(u"cellSyllable%1"_s.arg(i));
            // Only visible cards with Tag 0 count as open; the check after the click takes Tag 1
            // as accepted.
            if (card && card->isVisible() && tagOf(card) == 0)
                open << card;
        }
        // This is the part still to click. For example, "tomaat" with "to" accepted leaves "maat".
        const QString rest = word.mid(clicked.size());
        // A wrong click is any open card that does not begin the rest; it spends one wrong click
        // and ends this call.
        if (wrongsLeft > 0) {
            for (QWidget *card : open) {
                if (!rest.startsWith(textOf(card))) {
                    --wrongsLeft;
                    click(card);
                    return;
                }
            }
        }
        QList<QWidget *> used, path;
        if (!spell(rest, open, used, path) || path.isEmpty())
            return;
        const QString text = textOf(path.first());
        QWidget *card = path.first();
        click(card);
        // clicked grows only when the card's Tag turned 1, so a refused click does not move the
        // rest forward.
        if (card && tagOf(card) == 1)
            clicked += text;
    });
    const QString balloon = turn(daan, driver);

    EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    ASSERT_EQ(wordsSeen.size(), 5);
    const auto rows = results(daan);
    ASSERT_EQ(rows.size(), 1);
    const auto &row = rows.first();
    EXPECT_TRUE(row.exerciseName.endsWith(u". Klik de lettergrepen aan"_s)) << row.exerciseName.toStdString();
    EXPECT_EQ(row.itemCount, 5);
    // Only word 2, with two wrong clicks, counts wrong. 4/5 gives 80, which meets Ex4PercCorrect.
    EXPECT_EQ(row.correctCount, 4);
    EXPECT_EQ(row.percCorrect, 80);
    EXPECT_TRUE(row.resultsOK);
    ASSERT_FALSE(row.report.isEmpty());
    EXPECT_EQ(row.report.first(), u"{h}Klik de lettergrepen aan - "_s + lx::shortDate(lx::Clock::today()));
    QStringList shown;
    for (const QString &line : row.report) {
        if (line.startsWith(u"{b}"_s))
            shown << line.mid(3);
    }
    EXPECT_EQ(shown, wordsSeen);
    EXPECT_EQ(row.report.filter(u"{w}"_s).size(), 1);
    EXPECT_TRUE(row.report.contains(wordsSeen.first()));
    EXPECT_GE(driver.arrowsClicked, 1);
    EXPECT_NE(currentExercise(daan), exercise);  // passed: on to the next exercise
    EXPECT_TRUE(balloon.contains(u"Daan"_s)) << balloon.toStdString();
}

TEST_F(ExerciseTurn, TwoChestSortingPlayedWholeWithSpeech)
{
    const QString list = u"[ei] trein klei geit plein reis\r\n[ij] wijn pijl tijd prijs dijk"_s;
    const int sanne = prepare(1, list, true, {{u"Ex1PercCorrect"_s, 80}});
    std::map<QString, int> chestOf;
    int section = 0;
    // Each "[...]" heading starts a new section, so "trein" maps to chest 1 and "wijn" to chest 2.
    for (const QString &item : list.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
        if (item.startsWith(u'['))
            ++section;
        else
            chestOf[item] = section;
    }

    // The first word goes to the wrong squirrel first; every other word straight to its own.
    QStringList wordsSeen;
    QList<int> placed;
    PupilDriver driver(u"TExercise_1Form"_s, [&](QWidget *form) {
        for (int i = 1; i <= 10; ++i) {
            QWidget *cell = form->findChild<QWidget *>(u"WordCell%1"_s.arg(i));
            // The cell index goes into placed before the clicks, so a cell that stays visible is
            // never picked again.
            if (!cell || !cell->isVisible() || placed.contains(i))
                continue;
            const QString word = textOf(cell);  // the pupil hears it when he picks it up
            const int chest = chestOf.count(word) ? chestOf.at(word) : 0;
            // An unknown word (chest 0) makes the driver wait for a later call.
            if (chest == 0)
                return;
            wordsSeen << word;
            placed << i;
            click(cell);
            // Only the first word is first dropped on the other chest (Kist2 for a chest-1 word),
            // which records one wrong answer.
            if (wordsSeen.size() == 1)
                click(form->findChild<QWidget *>(chest == 1 ? u"Kist2"_s : u"Kist1"_s));
            // The first word goes on its caption, the others on the squirrel itself.
            click(form->findChild<QWidget *>(wordsSeen.size() == 1 ? (chest == 1 ? u"Panel10"_s : u"Panel11"_s)
                                                                    : (chest == 1 ? u"Kist1"_s : u"Kist2"_s)));
            return;
        }
    });
    turn(sanne, driver);

    EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    ASSERT_EQ(wordsSeen.size(), 10);
    const auto rows = results(sanne);
    ASSERT_EQ(rows.size(), 1);
    const auto &row = rows.first();
    EXPECT_TRUE(row.exerciseName.endsWith(u". Sorteer de woorden: ei of ij"_s)) << row.exerciseName.toStdString();
    EXPECT_EQ(row.itemCount, 10);
    EXPECT_EQ(row.correctCount, 9);
    EXPECT_EQ(row.percCorrect, 90);
    EXPECT_TRUE(row.resultsOK);
    const QString first = wordsSeen.first();
    // The {w} line names the chest the first word wrongly went to: "ij" for a chest-1 word.
    const QString wrongHeading = chestOf.at(first) == 1 ? u"ij"_s : u"ei"_s;
    EXPECT_EQ(row.report.mid(1, 4), (QStringList{u"{b}"_s + first, u"{w}"_s + wrongHeading, first,
                                                 u"{b}"_s + wordsSeen.at(1)}));
    QStringList placedWords;
    for (const QString &line : row.report) {
        if (!line.startsWith(u'{'))
            placedWords << line;
    }
    EXPECT_EQ(placedWords, wordsSeen);
    EXPECT_GE(driver.arrowsClicked, 1);
}

// The word on the puzzle as a pupil reads it: the cards of pages 7 and 9 hold the letter units
// (or syllables) by their numbers; on page 14 a hidden vowel is what its label hides; on page 12
// the blank syllable is found among the words of the note.
QString readPuzzle(QWidget *form, int page)
{
    const QString panelName = page == 7 ? u"UpAndDown"_s : page == 9 ? u"FindTheWord"_s
                              : page == 12 ? u"FindThisSyllable"_s : u"FindTheVowels"_s;
    QWidget *panel = form->findChild<QWidget *>(panelName);
    if (!panel)
        return {};
    QStringList parts;
    int blank = -1;
    // Cards are read from Card1 up to the first missing number, so a gap ends the word early.
    for (int no = 1;; ++no) {
        auto *card = panel->findChild<QLabel *>(u"Card%1"_s.arg(no));
        if (!card)
            break;
        QString text = card->text().trimmed();
        // On page 14, a card with Tag 100 is the hidden vowel, so its Hint stands in for its text.
        if (page == 14 && card->property("Tag").toInt() == 100)
            text = card->property("Hint").toString();
        // An empty card marks the blank; if there are several, the last one counts.
        if (page == 12 && text.isEmpty())
            blank = static_cast<int>(parts.size());
        parts << text;
    }
    if (page != 12 || blank < 0)
        return parts.join(QString());
    const QString before = parts.mid(0, blank).join(QString());
    const QString after = parts.mid(blank + 1).join(QString());
    // Only BankWord21 to BankWord36 are searched, and hidden or struck-out bank words are never
    // returned.
    for (int tag = 21; tag <= 36; ++tag) {
        auto *word = form->findChild<QLabel *>(u"BankWord%1"_s.arg(tag));
        if (!word || !word->isVisible() || word->font().strikeOut())
            continue;
        const QString w = word->text();
        // Example: cards "o", "", "fant" give before "o" and after "fant". "olifant" is longer
        // than 5, starts with "o" and ends with "fant", so it is returned. The strict length test
        // makes the blank stand for at least one letter.
        if (w.size() > before.size() + after.size() && w.startsWith(before) && w.endsWith(after))
            return w;
    }
    return {};
}

// Every page of the word puzzles played whole from the launcher: the first word typed wrong once
// (the spelling-error popup comes up), the others right.
TEST_F(ExerciseTurn, WordPuzzlesPlayedWholeOnEveryPage)
{
    const QString words = u"tafel winkel vogel kikker appel zomer olifant banaan"_s;
    // All four pages use the TExercise_7Form class name, each with its own prepare and pupil.
    for (const int page : {7, 9, 12, 14}) {
        SCOPED_TRACE(page);
        const int emma = prepare(page, words, false,
                                 {{u"Ex%1PercCorrect"_s.arg(page), 80}, {u"Ex%1SkipWordCount"_s.arg(page), 3}},
                                 u"Emma"_s);
        QStringList answered;
        bool wrongDone = false;
        PupilDriver driver(u"TExercise_7Form"_s, [&](QWidget *form) {
            auto *balloon = form->findChild<QWidget *>(u"TextBalloon"_s);
            auto *input = form->findChild<QLabel *>(u"Panel1"_s);
            // While Panel1 is absent or hidden, the driver only clicks a visible balloon, and only
            // before any answer.
            if (!input || input->isHidden()) {
                if (answered.isEmpty() && balloon && balloon->isVisible())
                    click(balloon);  // the first line comes up
                return;
            }
            const QString word = readPuzzle(form, page);
            if (word.isEmpty())
                return;
            // Up to 40 backspaces empty Panel1, so the retyped word does not follow the spoiled
            // one.
            for (int i = 0; i < 40 && !input->text().isEmpty(); ++i)
                QTest::keyClick(form, Qt::Key_Backspace);
            // Only the first word is spoiled; answered collects only words typed right.
            if (!wrongDone) {
                wrongDone = true;
                typeText(form, word + u"x"_s);  // a letter too many
            } else {
                answered << word;
                typeText(form, word);
            }
            QTest::keyClick(form, Qt::Key_Return);
        });
        turn(emma, driver);
        EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
        const auto rows = results(emma);
        ASSERT_EQ(rows.size(), 1);
        const auto &row = rows.first();
        EXPECT_EQ(row.itemCount, 8);
        EXPECT_EQ(row.correctCount, 7);  // the word typed wrong first does not count
        // 7 of 8 is 87.5, expected as 88, which still meets the page's PercCorrect of 80.
        EXPECT_EQ(row.percCorrect, 88);
        EXPECT_TRUE(row.resultsOK);
        EXPECT_EQ(row.report.filter(u"{w}"_s).size(), 1);
        QStringList plain;
        for (const QString &line : row.report) {
            if (!line.startsWith(u'{'))
                plain << line;
        }
        // Both lists are sorted, so only which words appear is compared, not their order.
        QStringList sortedWords = words.split(u' ');
        sortedWords.sort();
        plain.sort();
        EXPECT_EQ(plain, sortedWords);
        EXPECT_GE(driver.arrowsClicked, 2);  // the spelling-error popup and the closing text
    }
}

} // namespace
