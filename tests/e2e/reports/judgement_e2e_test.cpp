// The pupil's progress view, the teacher's text report and the care overview judge a pupil's
// turns on the demo school as its exercises are: a dictation by its norm, every other exercise
// as it marked itself, and a turn cut off at logout as no sign of difficulty.

#include "tests/support/demoschool.h"
#include "tests/support/rowname.h"
#include "tests/support/schoolsession.h"

#include "foundation/reports/makerep.h"
#include "foundation/reports/resultrules.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "pupil/launcher/pupilprogress.h"
#include "utilities/care/dmlxnet3.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Turns of one kind: the exercise of the demo folder on that screen, its counts, how it ended.
struct Turns
{
    int screen;
    int itemCount;
    int correctCount;
    bool resultsOK;
    bool cutOff;
    int times = 1;
};

class DemoJudgement : public lx::test::SchoolSession<lx::test::DemoSchoolTest>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SchoolSession::SetUp());
        // As the teacher program and the launcher do at their start.
        SetUpDatabases(ProductDir(), lx::db::TSession::Default());
    }

    // Tess has not practised yet: she gets these turns only, with a dictation norm of 50.
    int tessWith(const QList<Turns> &kinds)
    {
        const int tess = pupilNo(u"Tess"_s);
        auto settings = table(Aliases::Product, u"PSettings"_s);
        EXPECT_TRUE(settings->Locate(u"PupilNo"_s, tess));
        const int folder = settings->FieldByName(u"ExerciseMapNo"_s).AsInteger();
        settings->Edit();
        settings->FieldByName(u"Ex8PercCorrect"_s).SetAsInteger(50);
        settings->FieldByName(u"PersonalWords"_s).SetAsString(QString());
        settings->Post();
        auto results = table(Aliases::Product, u"Results"_s);
        results->SetIndexFieldNames(u"PupilNo"_s);
        results->SetRange({tess}, {tess});
        while (!results->IsEmpty()) {
            results->First();
            results->Delete();
        }
        results->CancelRange();
        auto exer = table(Aliases::Product, u"Exer"_s);
        for (const Turns &kind : kinds) {
            EXPECT_TRUE(exer->Locate(u"ExerciseMapNo;ExercisePageNo"_s, QVariantList{folder, kind.screen}))
                << "no exercise on screen " << kind.screen;
            const QString name = exer->FieldByName(u"Page"_s).AsString() + u". "_s + exer->FieldByName(u"Name"_s).AsString();
            for (int i = 0; i < kind.times; ++i) {
                results->Append();
                results->FieldByName(u"PupilNo"_s).SetAsInteger(tess);
                results->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(folder);
                results->FieldByName(u"ExerciseNo"_s).SetAsInteger(exer->FieldByName(u"ExerciseNo"_s).AsInteger());
                results->FieldByName(u"ExerciseName"_s).SetAsString(name);
                results->FieldByName(u"Date"_s).SetAsDate(lx::Clock::today());
                results->FieldByName(u"ItemCount"_s).SetAsInteger(kind.itemCount);
                results->FieldByName(u"CorrectCount"_s).SetAsInteger(kind.correctCount);
                results->FieldByName(u"ResultsOK"_s).SetAsBoolean(kind.resultsOK);
                results->FieldByName(u"Report"_s).SetAsString(
                    u"{h}"_s + name + u"\r\n"_s + (kind.cutOff ? Reports::SessionEndLine() + u"\r\n"_s : QString()));
                results->Post();
            }
        }
        results.reset();
        exer.reset();
        settings.reset();
        m_check.SetActive(false);
        return tess;
    }

    QString progressView(int pupil)
    {
        lx::pupil::TPupilProgressForm view;
        view.SetPupilNo(pupil);
        return view.RichEdit1->toPlainText();
    }

    QString textReport(int pupil)
    {
        const int group = groupOf(pupil);
        m_check.SetActive(false);
        TMakeReportForm report;
        EXPECT_TRUE(report.tbPupilMaps->Locate(u"PupilMapNo"_s, group));
        report.WriteGroupReport();
        return report.RichEdit1->toPlainText();
    }

    QString careOverview(int pupil)
    {
        QTextEdit text;
        lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
        pupils.SetIndexFieldNames(u"PupilNo"_s);
        pupils.Open();
        EXPECT_TRUE(pupils.FindKey({pupil}));
        Care::Tdmlx section({&text, &pupils, XDos::MainDir(), lx::Clock::today()});
        section.Open();
        section.WriteSection();
        return text.toPlainText();
    }
};

// The turns, and what the views say of them: the teacher's report and the care overview share
// their sentences; the progress view speaks to the pupil.
struct JudgedTurns
{
    const char *name;
    QList<Turns> turns;
    QStringList teacherSays;
    QStringList teacherNeverSays;
    QStringList pupilReads;
    QStringList pupilNeverReads;
};

class JudgedOnTheDemo : public DemoJudgement, public ::testing::WithParamInterface<JudgedTurns>
{
};

TEST_P(JudgedOnTheDemo, EveryViewSaysTheSame)
{
    const JudgedTurns &row = GetParam();
    const int tess = tessWith(row.turns);
    const QString progress = progressView(tess);
    const QString report = textReport(tess);
    const QString care = careOverview(tess);
    for (const QString &text : row.teacherSays) {
        EXPECT_TRUE(report.contains(text)) << "report lacks: " << text.toStdString() << "\n" << report.toStdString();
        EXPECT_TRUE(care.contains(text)) << "care overview lacks: " << text.toStdString() << "\n" << care.toStdString();
    }
    for (const QString &text : row.teacherNeverSays) {
        EXPECT_FALSE(report.contains(text)) << "report says: " << text.toStdString() << "\n" << report.toStdString();
        EXPECT_FALSE(care.contains(text)) << "care overview says: " << text.toStdString() << "\n" << care.toStdString();
    }
    for (const QString &text : row.pupilReads)
        EXPECT_TRUE(progress.contains(text)) << "progress view lacks: " << text.toStdString() << "\n" << progress.toStdString();
    for (const QString &text : row.pupilNeverReads)
        EXPECT_FALSE(progress.contains(text)) << "progress view says: " << text.toStdString() << "\n" << progress.toStdString();
}

const QString kNoLevel = u"Tess heeft de laatste 1 beurten geen niveaus voldoende gemaakt. "_s;
const QString kOneLevel = u"1 niveau voldoende gemaakt"_s;
const QString kFoundItHard = u"Je vond de eerste oefening moeilijk"_s;
const QString kWellDone = u"Je eerste oefening heb je goed gemaakt"_s;
const QStringList kAnyJudgement = {u"te moeilijk voor Tess"_s, u"moeilijk voor Tess"_s, u"Tess kan de oefeningen"_s,
                                   u"gaan Tess gemakkelijk af"_s};
const QStringList kAnyPupilJudgement = {u"Je vindt de"_s, u"Je kan de woorden"_s};

INSTANTIATE_TEST_SUITE_P(Turns, JudgedOnTheDemo, ::testing::Values(
    // Demo exercises that are no dictation: 5 of 8 is no pass when the exercise said so, whatever
    // the dictation norm.
    JudgedTurns{"failed look and wipe turn", {{11, 8, 5, false, false}}, {kNoLevel}, {kOneLevel},
                {kFoundItHard}, {kWellDone}},
    JudgedTurns{"failed flash turn", {{6, 8, 5, false, false}}, {kNoLevel}, {kOneLevel}, {kFoundItHard}, {kWellDone}},
    // The dictation itself is still judged by the norm.
    JudgedTurns{"dictation over the norm", {{8, 8, 5, false, false}}, {u"Tess heeft de laatste 1 beurten 1 niveau"_s}, {},
                {kWellDone}, {kFoundItHard}},
    // Cut off at logout with every answer right: not passed, and no sign of difficulty.
    JudgedTurns{"one cut-off turn all right", {{11, 3, 3, false, true}}, {kNoLevel}, kAnyJudgement,
                {u"Je eerste oefening is afgebroken bij het afmelden"_s}, {u"moeilijk"_s, kWellDone}},
    JudgedTurns{"eight passed and two cut off", {{5, 10, 10, true, false, 8}, {5, 3, 3, false, true, 2}},
                {u"Tess heeft de laatste 10 beurten 8 niveaus voldoende gemaakt. "_s,
                 u"De oefeningen gaan Tess gemakkelijk af. "_s},
                {u"Tess kan de oefeningen goed aan"_s},
                {u"Je hebt de laatste 10 beurten 8 niveaus voldoende gemaakt. "_s,
                 u"Je vindt de meeste woorden die we oefenen niet moeilijk, Tess. "_s},
                {u"Je kan de woorden die we oefenen goed aan"_s}},
    JudgedTurns{"seven passed and one cut off", {{5, 10, 10, true, false, 7}, {5, 3, 3, false, true}},
                {u"Tess heeft de laatste 8 beurten 7 niveaus voldoende gemaakt. "_s}, kAnyJudgement,
                {u"Je hebt de laatste 8 beurten 7 niveaus voldoende gemaakt. "_s}, kAnyPupilJudgement},
    // The typing note counts the dictation turns that were made, not those cut off.
    JudgedTurns{"short dictation turns cut off", {{8, 10, 10, true, false, 6}, {8, 2, 2, false, true, 5}}, {},
                {u"Tess typt weining woorden"_s}, {}, {u"Je maakt wel weinig woorden"_s}},
    JudgedTurns{"short dictation turns made", {{8, 10, 10, true, false, 3}, {8, 2, 2, true, false, 3}},
                {u"Tess typt weining woorden"_s}, {}, {u"Je maakt wel weinig woorden"_s}, {}}),
    lx::test::RowName());

// The text report opens on the group its grid shows selected, with that group's report: the
// remembered group, or the first when none is remembered or the remembered one is gone.
struct Opening
{
    const char *name;
    int remembered;  // -1: Julia's group; else a group number
};

class ReportFormOpening : public DemoJudgement, public ::testing::WithParamInterface<Opening>
{
};

TEST_P(ReportFormOpening, ShowsTheSelectedGroupsReportAtOnce)
{
    const Opening &row = GetParam();
    CFG.LastPupilMap = row.remembered < 0 ? groupOf(pupilNo(u"Julia"_s)) : row.remembered;
    m_check.SetActive(false);
    TMakeReportForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QModelIndexList selected = form.DBGrid1->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    const QString group = form.tbPupilMaps->FieldByName(u"Name"_s).AsString();
    if (row.remembered < 0) {
        EXPECT_EQ(form.tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger(), CFG.LastPupilMap);
    }
    EXPECT_EQ(selected.first().row(), form.DBGrid1->currentIndex().row());
    const QString shown = form.RichEdit1->toPlainText();
    EXPECT_TRUE(shown.startsWith(u"Rapportage Lexvane 3 "_s + group + u' ')) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"heeft de laatste"_s) || shown.contains(u"heeft nog niet met de oefeningenmap"_s))
        << shown.toStdString();
    form.close();
}

INSTANTIATE_TEST_SUITE_P(Remembered, ReportFormOpening, ::testing::Values(
    Opening{"the group remembered", -1},
    Opening{"no group remembered yet", 0},
    Opening{"a group that is gone", 999999}),
    lx::test::RowName());

} // namespace
