#include "tests/e2e/exercises/exerciseturn.h"
#include "tests/support/sessionend.h"

#include "admin/results/results.h"
#include "foundation/reports/makerep.h"
#include "foundation/reports/resultrules.h"
#include "platform/base/clock.h"
#include "pupil/launcher/pupilprogress.h"
#include "utilities/care/dmlxnet3.h"

#include <QLabel>
#include <QTest>
#include <QTableView>
#include <QTextEdit>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using lx::test::ExerciseTurn;

// A turn that the end of the desktop session (a logout, a shutdown) cuts off, played from the
// launcher as a pupil plays it; then every judge of the pupil's turns reads the row. The pupil's
// earlier turns are removed first, so the cut-off turn is his only one.
class SessionEndTurn : public ExerciseTurn
{
public:
    using ExerciseTurn::currentExercise;
    using ExerciseTurn::groupOf;
    QString firstName(int pupil)
    {
        auto pupils = table(Aliases::Central, u"pupils"_s);
        pupils->Locate(u"PupilNo"_s, pupil);
        const QString name = pupils->FieldByName(u"FirstName"_s).AsString();
        pupils.reset();
        m_check.SetActive(false);
        return name;
    }
    int exerciseBefore = 0;

protected:
    Row expectOneCutOffRow(int pupil);
    void removeTurns(int pupil)
    {
        auto results = table(Aliases::Product, u"Results"_s);
        results->SetIndexFieldNames(u"PupilNo"_s);
        results->SetRange({pupil}, {pupil});
        while (!results->IsEmpty()) {
            results->First();
            results->Delete();
        }
        results.reset();
        m_check.SetActive(false);
    }
    // The turn runs until the driver ends the session; the launcher goes with it.
    void cutOffTurn(int pupil, PupilDriver &driver)
    {
        rememberPupil(pupil);
        m_arrows.stop();
        lx::pupil::TMainFormLXNETPupil form;
        EXPECT_TRUE(lx::test::RunToSessionEnd([&] {
            form.show();
            driver.start();
            lx::test::ClickAndFinish(form.btOK);
            driver.stop();
        }));
        EXPECT_TRUE(driver.exerciseSeen);
        EXPECT_FALSE(driver.gaveUp);
        EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    }
};

// Each judge says whether the pupil's only turn counts as passed, as it shows it.
struct Judge
{
    const char *name;
    std::function<bool(SessionEndTurn &, int pupil)> passed;
};

const QList<Judge> &judges()
{
    static const QList<Judge> all{
        {"launcher: on to the next exercise",
         [](SessionEndTurn &t, int pupil) { return t.currentExercise(pupil) != t.exerciseBefore; }},
        {"progress view", [](SessionEndTurn &, int pupil) {
             lx::pupil::TPupilProgressForm view;
             view.SetPupilNo(pupil);
             const QString advice = view.RichEdit1->toPlainText();
             EXPECT_TRUE(advice.contains(u"eerste oefening"_s)) << advice.toStdString();
             return advice.contains(u"Je eerste oefening heb je goed gemaakt"_s);
         }},
        {"text report", [](SessionEndTurn &t, int pupil) {
             TMakeReportForm report;
             EXPECT_TRUE(report.tbPupilMaps->Locate(u"PupilMapNo"_s, t.groupOf(pupil)));
             report.WriteGroupReport();
             const QString text = report.RichEdit1->toPlainText();
             const QString summary = t.firstName(pupil) + u" heeft de laatste 1 beurten "_s;
             EXPECT_TRUE(text.contains(summary)) << text.toStdString();
             return text.contains(summary + u"1 niveau voldoende gemaakt"_s);
         }},
        {"care overview", [](SessionEndTurn &, int pupil) {
             QTextEdit text;
             lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
             pupils.SetIndexFieldNames(u"PupilNo"_s);
             pupils.Open();
             EXPECT_TRUE(pupils.FindKey({pupil}));
             Care::Tdmlx section({&text, &pupils, XDos::MainDir(), lx::Clock::today()});
             section.Open();
             return section.PassedCount() > 0;
         }},
        {"results grid: green", [](SessionEndTurn &, int pupil) {
             lx::admin::TResultsForm grid;
             EXPECT_TRUE(grid.SetPupil(pupil));
             EXPECT_EQ(grid.DBGrid3->model()->rowCount(), 1);
             return grid.DBGrid3->model()->index(0, 0).data(Qt::ForegroundRole).isValid();
         }},
    };
    return all;
}

// The pupil's one row: one item done, right, stored as cut off and passed for no judge.
SessionEndTurn::Row SessionEndTurn::expectOneCutOffRow(int pupil)
{
    const auto rows = results(pupil);
    EXPECT_EQ(rows.size(), 1);
    const Row row = rows.value(0);
    EXPECT_EQ(row.itemCount, 1);
    EXPECT_EQ(row.correctCount, 1);
    EXPECT_FALSE(row.resultsOK);
    EXPECT_EQ(row.report.value(row.report.size() - 1), Reports::SessionEndLine());
    for (const Judge &judge : judges()) {
        SCOPED_TRACE(judge.name);
        EXPECT_FALSE(judge.passed(*this, pupil));
    }
    return row;
}

// The dictation: the first word typed right, the second wrong, then the session ends. The row
// counts the one word done, right; no judge counts it as a level passed.
TEST_F(SessionEndTurn, ACutOffDictationPassesForNoJudge)
{
    const int emma = prepare(8, u"tafel vogel appel zomer"_s, false,
                             {{u"Ex8FlashTime"_s, 0.5}, {u"Ex8PauseTime"_s, 0.0}, {u"Ex8SkipWordCount"_s, 3},
                              {u"Ex8MaxItems"_s, 20}, {u"Ex8TypeCorrectNorm"_s, 1}, {u"Ex8PercCorrect"_s, 70},
                              {u"MakeReport"_s, false}, {u"PersonalWords"_s, QString()}},
                             u"Emma"_s);
    exerciseBefore = exerciseNo;
    removeTurns(emma);
    clearTypeList(emma);

    QStringList seenWords;
    PupilDriver driver(u"TExercise_8Form"_s, dictationPupil(seenWords, [&seenWords](const QString &word) {
                           if (seenWords.size() == 1)
                               return word;
                           // The session ends as the second word is typed wrong.
                           if (seenWords.size() == 2)
                               lx::test::EndSession();
                           return word + u"x"_s;
                       }));
    cutOffTurn(emma, driver);

    EXPECT_EQ(seenWords.size(), 2);
    // No report was asked for: the row holds the line of its end only.
    EXPECT_EQ(expectOneCutOffRow(emma).report, QStringList{Reports::SessionEndLine()});
}

// Syllable clicking with a norm that one word of four reaches: the first word clicked right, then
// the session ends. The row counts the one word finished; no judge counts it as passed.
TEST_F(SessionEndTurn, ACutOffSyllableClickingTurnPassesForNoJudge)
{
    const int daan = prepare(4, u"tafel appel winter zomer"_s, false,
                             {{u"Ex4MaxItems"_s, 4}, {u"Ex4PercCorrect"_s, 25}, {u"MakeReport"_s, true}}, u"Daan"_s);
    exerciseBefore = exerciseNo;
    removeTurns(daan);

    QStringList wordsSeen;
    QString clicked;
    bool ended = false;
    PupilDriver driver(u"TExercise_4Form"_s, [&](QWidget *form) {
        auto *panel = form->findChild<QLabel *>(u"SelectedWordPanel"_s);
        const QString word = panel ? panel->text() : QString();
        if (word.isEmpty() || ended)
            return;
        if (wordsSeen.isEmpty() || wordsSeen.last() != word) {
            wordsSeen << word;
            clicked.clear();
            if (wordsSeen.size() == 2) {
                ended = true;
                lx::test::EndSession();
                return;
            }
        }
        // The open card that goes on with the word.
        for (int i = 1; i <= 10; ++i) {
            QWidget *card = form->findChild<QWidget *>(u"cellSyllable%1"_s.arg(i));
            if (!card || !card->isVisible() || tagOf(card) != 0)
                continue;
            const QString text = textOf(card);
            if (text.isEmpty() || !word.mid(clicked.size()).startsWith(text))
                continue;
            click(card);
            if (tagOf(card) == 1)
                clicked += text;
            return;
        }
    });
    cutOffTurn(daan, driver);

    EXPECT_EQ(wordsSeen.size(), 2);
    EXPECT_EQ(expectOneCutOffRow(daan).percCorrect, 25);
}

} // namespace
