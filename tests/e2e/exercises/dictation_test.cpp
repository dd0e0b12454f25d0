#include "tests/exercises/moduleform.h"
#include "tests/e2e/exercises/pupildriver.h"
#include "tests/support/modal.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/typelist/typelist.h"
#include "platform/desktop/registry.h"
#include "pupil/launcher/topract.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The dictation started from the launcher on the demo school, played as a pupil plays it: he
// reads the flashed word, types it from memory and presses Enter; the Results row and the typing
// list are read back afterwards.
class DictationTurn : public lx::test::ModuleFormTest
{
protected:
    int groupOf(int pupil)
    {
        auto pupils = table(Aliases::Central, u"pupils"_s);
        pupils->Locate(u"PupilNo"_s, pupil);
        return pupils->FieldByName(u"PupilMapNo"_s).AsInteger();
    }
    int currentExercise(int pupil)
    {
        auto settings = table(Aliases::Product, u"PSettings"_s);
        settings->Locate(u"PupilNo"_s, pupil);
        const int exercise = settings->FieldByName(u"ExerciseNo"_s).AsInteger();
        m_check.SetActive(false);
        return exercise;
    }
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
    void turn(int pupil, PupilDriver &driver)
    {
        {
            auto registry = lx::desktop::openRegistrySection();
            registry->setValue(u"LastPupilMapWorked"_s, groupOf(pupil));
            registry->setValue(u"LastPupilWorked"_s, pupil);
        }
        m_check.SetActive(false);
        m_arrows.stop();
        lx::pupil::TMainFormLXNETPupil form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        driver.start();
        lx::test::ClickAndFinish(form.btOK);
        driver.stop();
        EXPECT_TRUE(driver.exerciseSeen);
        EXPECT_FALSE(driver.gaveUp);
    }
};

void typeText(QWidget *form, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, form, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A pupil who reads each flashed word; `answer` gives what he types for it.
PupilDriver::Play dictationPupil(QStringList &seenWords, const std::function<QString(const QString &)> &answer)
{
    auto seen = std::make_shared<QString>();
    auto idleTicks = std::make_shared<int>(0);
    return [&seenWords, answer, seen, idleTicks](QWidget *form) {
        auto *balloon = form->findChild<QWidget *>(u"TextBalloon"_s);
        auto *box = form->findChild<QWidget *>(u"PaintBox1"_s);
        auto *typed = form->findChild<QLabel *>(u"UserStrLabel"_s);
        if (!box || !typed)
            return;
        if (box->isHidden()) {
            if (balloon && balloon->isVisible())
                click(balloon);  // starts the run
            return;
        }
        const QString shown = box->property("Text").toString();
        if (!shown.isEmpty()) {
            *seen = QString(shown).remove(u'-');  // after a mistake it comes by syllables
            *idleTicks = 0;
            return;
        }
        if (seen->isEmpty()) {
            // The flash went by unseen: ask for the word again.
            if (++*idleTicks > 40) {
                *idleTicks = 0;
                click(form->findChild<QWidget *>(u"btRepeat"_s));
            }
            return;
        }
        const QString word = *seen;
        seen->clear();
        seenWords << word;
        typeText(form, answer(word));
        QTest::keyClick(form, Qt::Key_Return);
    };
}

TEST_F(DictationTurn, PlayedWholeFromTheLauncherUntilTheListIsMastered)
{
    const int emma = prepare(8, u"tafel vogel appel zomer"_s, false,
                             {{u"Ex8FlashTime"_s, 0.5}, {u"Ex8PauseTime"_s, 0.0}, {u"Ex8SkipWordCount"_s, 3},
                              {u"Ex8MaxItems"_s, 20}, {u"Ex8TypeCorrectNorm"_s, 1}, {u"Ex8PercCorrect"_s, 100},
                              {u"PersonalWords"_s, QString()}},
                             u"Emma"_s);
    const int exercise = exerciseNo;
    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"MaxSizeTypeList"_s, 0);
    }
    auto list = table(Aliases::Product, TypeList::TableName);
    for (list->First(); !list->Eof();) {
        if (list->FieldByName(u"PupilNo"_s).AsInteger() == emma)
            list->Delete();
        else
            list->Next();
    }
    list.reset();
    m_check.SetActive(false);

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
    ASSERT_GE(seenWords.size(), 5);
    EXPECT_EQ(seenWords.at(0), seenWords.at(1));  // the word typed wrong comes back first
    EXPECT_TRUE(typeList(emma).empty()) << "a passed list makes room for a new one";
    EXPECT_GE(driver.arrowsClicked, 2);  // the spelling-error popup and the closing text
    EXPECT_NE(currentExercise(emma), exercise);
}

} // namespace
