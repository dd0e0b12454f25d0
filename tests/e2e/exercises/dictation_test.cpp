/*
 * Plays exercise 8, the dictation, once for one pupil through the shared ExerciseTurn fixture and
 * checks what it leaves behind. The test prepares the pupil and settings and sets a zero
 * MaxSizeTypeList in the registry. It then empties the typing list and lets a PupilDriver type
 * each flashed word, spoiling only the first one. Last, it reads the Results row, the remaining
 * typing list and the pupil's current exercise.
 */
#include "tests/e2e/exercises/exerciseturn.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/typelist/typelist.h"
#include "platform/desktop/registry.h"
#include "pupil/launcher/topract.h"

#include <QLabel>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The dictation started from the launcher on the demo school, played as a pupil plays it: he
// reads the flashed word, types it from memory and presses Enter; the Results row and the typing
// list are read back afterwards.
class DictationTurn : public lx::test::ExerciseTurn
{
protected:
    // Reads one pupil's typing list as a map from word to (CTypedCorrect, CTotalTyped). It scans
    // the whole table and keeps rows whose PupilNo matches; if a word occurs twice, the later row
    // wins. m_check is deactivated before returning.
    std::map<QString, std::pair<int, int>> typeList(int pupil)
    {
        auto t = table(Aliases::Product, TypeList::TableName);
        std::map<QString, std::pair<int, int>> rows;
        for (t->First(); !t->Eof(); t->Next()) {
            if (t->FieldByName(u"PupilNo"_s).AsInteger() == pupil)
                rows[t->FieldByName(u"WordStr"_s).AsString()] = {t->FieldByName(u"CTypedCorrect"_s).AsInteger(),
                                                                  t->FieldByName(u"CTotalTyped"_s).AsInteger()};
        }
        m_check.SetActive(false);
        return rows;
    }
};

TEST_F(DictationTurn, PlayedWholeFromTheLauncherUntilTheListIsMastered)
{
    const int emma = prepare(8, u"tafel vogel appel zomer"_s, false,
                             {{u"Ex8FlashTime"_s, 0.5}, {u"Ex8PauseTime"_s, 0.0}, {u"Ex8SkipWordCount"_s, 3},
                              {u"Ex8MaxItems"_s, 20}, {u"Ex8TypeCorrectNorm"_s, 1}, {u"Ex8PercCorrect"_s, 100},
                              {u"PersonalWords"_s, QString()}},
                             u"Emma"_s);
    // Taken right after prepare, so the last check can see that passing moved the pupil on.
    const int exercise = exerciseNo;
    {
        // The registry handle lives only in this block, so it is released before the turn starts.
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"MaxSizeTypeList"_s, 0);
    }
    clearTypeList(emma);

    QStringList seenWords;
    bool wrongDone = false;
    PupilDriver driver(u"TExercise_8Form"_s, dictationPupil(seenWords, [&](const QString &word) {
                           if (wrongDone)
                               return word;
                           wrongDone = true;
                           return word + u"x"_s;  // one letter too many
                       }));
    turn(emma, driver);

    EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    const auto rows = results(emma);
    ASSERT_EQ(rows.size(), 1);
    const auto &row = rows.first();
    EXPECT_TRUE(row.exerciseName.contains(u"Dictee"_s)) << row.exerciseName.toStdString();
    EXPECT_EQ(row.itemCount, 4);
    EXPECT_EQ(row.correctCount, 4);
    EXPECT_EQ(row.percCorrect, 100);
    EXPECT_TRUE(row.resultsOK);
    EXPECT_EQ(row.report.filter(u"{w}"_s), QStringList{u"{w}"_s + seenWords.value(0) + u"x"_s});
    QStringList plain;
    for (const QString &line : row.report) {
        if (!line.startsWith(u'{'))
            plain << line;
    }
    plain.sort();
    EXPECT_EQ(plain, (QStringList{u"appel"_s, u"tafel"_s, u"vogel"_s, u"zomer"_s}));
    // The spoiled word comes back, so with the other three words at least five words were flashed.
    ASSERT_GE(seenWords.size(), 5);
    EXPECT_EQ(seenWords.at(0), seenWords.at(1));  // the word typed wrong comes back first
    EXPECT_TRUE(typeList(emma).empty()) << "a passed list makes room for a new one";
    EXPECT_GE(driver.arrowsClicked, 2);  // the spelling-error popup and the closing text
    EXPECT_NE(currentExercise(emma), exercise);
}

} // namespace
