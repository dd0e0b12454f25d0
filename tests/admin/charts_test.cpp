/*
 * Tests for the progress charts. First comes the pure axis rule `ChartScale`, checked against a
 * table of cases and through its `Map` method. Next is the line diagram of one pupil's turns,
 * built by hand. Last is the bar chart of a group, built on groups, pupils, folders and exercises
 * that the `ProgressCharts` fixture inserts into the demo school. An exercise's `Page` is the
 * value that a bar or point shows. A pupil's level is a `PSettings` row, and every result row is
 * one turn in the line that a bar click opens.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"

#include "admin/pupils/brpupils.h"
#include "admin/results/chartscale.h"
#include "admin/results/hhist.h"
#include "admin/results/ldiag.h"
#include "admin/results/results.h"
#include "admin/widgets/groupgrids.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::ChartScale;
using lx::admin::TChartScale;

namespace {

// One case for `ChartScale(max, divisor, extent)`; `name` becomes the test name. In every row
// `top` equals `step × lines`, for example 20 × 6 = 120.
struct ScaleRow
{
    const char *name;
    int max;
    int divisor;
    int extent;
    int step, top, lines, pixelsPerLine;
};

class ScaleRule : public ::testing::TestWithParam<ScaleRow>
{};

TEST_P(ScaleRule, StepTopLinesAndPixels)
{
    const ScaleRow &row = GetParam();
    const TChartScale scale = ChartScale(row.max, row.divisor, row.extent);
    EXPECT_EQ(scale.Step, row.step);
    EXPECT_EQ(scale.Top, row.top);
    EXPECT_EQ(scale.Lines, row.lines);
    EXPECT_EQ(scale.PixelsPerLine, row.pixelsPerLine);
}

INSTANTIATE_TEST_SUITE_P(
    Charts, ScaleRule,
    ::testing::Values(ScaleRow{"bars95", 95, 10, 517, 20, 120, 6, 80},    // 19.5 rounds to the even 20
                      ScaleRow{"bars189", 189, 10, 517, 20, 200, 10, 48}, // 47.7
                      ScaleRow{"bars0", 0, 10, 517, 10, 20, 2, 238},
                      ScaleRow{"bars250", 250, 10, 517, 30, 300, 10, 48}, // 35 -> 30, top the next multiple of 60
                      ScaleRow{"line69", 69, 7, 324, 20, 80, 4, 71},
                      ScaleRow{"line134", 134, 7, 324, 20, 160, 8, 36}, // 35.5 rounds to the even 36
                      ScaleRow{"line80", 80, 7, 324, 20, 120, 6, 47}),  // top lies above the value itself
    lx::test::RowName());

// `Map` scales a value by `PixelsPerLine / Step`. With 80 pixels per 20 units, 60 maps to 60 × 80
// / 20 = 240, and the top value 120 maps to 6 × 80 = 480. A default scale with no top maps
// everything to 0.
TEST(ScaleRuleMap, MapsValuesOnTheAxisAndNothingWithoutTop)
{
    const TChartScale scale = ChartScale(95, 10, 517); // 6 lines of 80 pixels up to 120
    EXPECT_EQ(scale.Map(0), 0);
    EXPECT_EQ(scale.Map(60), 240);
    EXPECT_EQ(scale.Map(95), 380);
    EXPECT_EQ(scale.Map(120), 480);
    EXPECT_EQ(TChartScale{}.Map(50), 0);
}

TEST(LineDiagram, AxisStopsAtEightLabelsAndTheLastPointIsTheCurrentLevel)
{
    lx::ui::ScriptedBoxes boxes;
    lx::admin::TLineDiagramForm diagram;
    EXPECT_TRUE(diagram.lbExplanation->text().startsWith(u"Klik op een vakje voor een verslag"_s));
    // Each `AddValue` pairs a shown value with the result number that a click reports; a result
    // number of 0 marks the pupil's current level.
    diagram.ClearValues();
    for (int i = 0; i < 24; ++i)
        diagram.AddValue(100 + i, 500 + i);
    diagram.AddValue(134, 0); // his current level
    QSignalSpy chosen(&diagram, &lx::admin::TLineDiagramForm::resultChosen);
    diagram.show();
    EXPECT_EQ(diagram.pnBackGround->AxisTexts(),
              (QStringList{u"0"_s, u"20"_s, u"40"_s, u"60"_s, u"80"_s, u"100"_s, u"120"_s, u"140"_s}));
    // The diagram shows 19 points at a time, so 25 points scroll over 25 − 19 = 6 positions.
    EXPECT_EQ(diagram.ScrollBar1->maximum(), 25 - 19);

    // The third point stands for the third turn.
    lx::test::ClickAndFinish(diagram.pnBackGround, diagram.pnBackGround->PointRect(2).center());
    ASSERT_EQ(chosen.count(), 1);
    // Point 2 was added with result 500 + 2, and that number comes out of `resultChosen`.
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 502);

    // Scrolled to the end, the last point shown is the current level.
    diagram.ScrollBar1->setValue(diagram.ScrollBar1->maximum());
    // At scroll position 6, visible slots 0..18 hold points 6..24, so slot 19 is empty and slot 18
    // is the current level, 134.
    EXPECT_TRUE(diagram.pnBackGround->PointRect(19).isEmpty());
    lx::test::ClickAndFinish(diagram.pnBackGround, diagram.pnBackGround->PointRect(18).center());
    // The click on the current level emits no signal and raises the no-results notice instead.
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(boxes.texts(), QStringList{u"Van deze beurt zijn nog geen resultaten bekend; het is het huidige "
                                         u"niveau van de leerling."_s});
    // A higher value stands higher.
    EXPECT_LT(diagram.pnBackGround->PointRect(18).top(), diagram.pnBackGround->PointRect(0).top());
}

TEST(LineDiagram, KeepsAtMostThreeHundredValues)
{
    lx::admin::TLineDiagramForm diagram;
    for (int i = 0; i < 310; ++i)
        diagram.AddValue(i % 50, i + 1);
    // Of 310 added values, the diagram keeps 300.
    EXPECT_EQ(diagram.Count(), 300);
}

// The charts on groups of their own in the demo school.
class ProgressCharts : public lx::test::AdminSchool
{
protected:
    // Appends one row to `name` under `alias` with the given field values and posts it.
    void add(const QString &alias, const QString &name, const QVariantMap &values)
    {
        auto t = table(alias, name);
        t->Append();
        for (auto it = values.begin(); it != values.end(); ++it)
            t->FieldByName(it.key()).SetValue(it.value());
        t->Post();
    }
    int addGroup()
    {
        const int group = ++m_next;
        add(Aliases::Central, u"pmaps"_s, {{u"PupilMapNo"_s, group}, {u"OrderNo"_s, group}, {u"Name"_s, u"Grafiek %1"_s.arg(group)}});
        return group;
    }
    int addPupil(int group, const QString &first)
    {
        const int pupil = ++m_next;
        add(Aliases::Central, u"pupils"_s, {{u"PupilNo"_s, pupil}, {u"PupilMapNo"_s, group}, {u"FirstName"_s, first},
                                           {u"LastName"_s, u"Jansen"_s}});
        return pupil;
    }
    int addFolder()
    {
        const int folder = ++m_next;
        add(Aliases::Product, u"EMAPS"_s, {{u"ExerciseMapNo"_s, folder}, {u"OrderNo"_s, folder}, {u"Name"_s, u"Map"_s}});
        return folder;
    }
    int addExercise(int folder, int page)
    {
        const int exercise = ++m_next;
        add(Aliases::Product, u"Exer"_s, {{u"ExerciseNo"_s, exercise}, {u"ExerciseMapNo"_s, folder}, {u"Page"_s, page},
                                         {u"Name"_s, u"Oef %1"_s.arg(page)}});
        return exercise;
    }
    void setLevel(int pupil, int folder, int exercise)
    {
        add(Aliases::Product, u"PSettings"_s, {{u"PupilNo"_s, pupil}, {u"ExerciseMapNo"_s, folder}, {u"ExerciseNo"_s, exercise}});
    }
    int addResult(int pupil, int folder, int exercise)
    {
        auto t = table(Aliases::Product, u"Results"_s);
        t->Append();
        t->FieldByName(u"PupilNo"_s).SetAsInteger(pupil);
        t->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(folder);
        t->FieldByName(u"ExerciseNo"_s).SetAsInteger(exercise);
        t->Post();
        // Reads back the `ResultNo` that the table gave the row on post, so tests can match points
        // to turns.
        return t->FieldByName(u"ResultNo"_s).AsInteger();
    }

    // The counter is static, so it keeps rising across all tests in the process; each new fixture
    // therefore inserts groups, pupils, folders and exercises under numbers that no earlier test
    // has used.
    static inline int m_next = 95000;
};

TEST_F(ProgressCharts, BarsFollowTheLevelsAndAPupilWhoseExerciseIsGoneShowsNoLength)
{
    const int group = addGroup();
    const int folder = addFolder();
    const int anna = addPupil(group, u"Anna"_s);
    const int bas = addPupil(group, u"Bas"_s);
    const int cas = addPupil(group, u"Cas"_s);
    const int dirk = addPupil(group, u"Dirk"_s);
    setLevel(anna, folder, addExercise(folder, 95));
    setLevel(bas, folder, addExercise(folder, 40));
    setLevel(cas, folder, 999999); // his exercise was deleted
    Q_UNUSED(dirk);                // no level at all

    lx::admin::ThHistogramForm chart;
    ASSERT_TRUE(chart.Panel3);
    CFG.LastPupilMap = group;
    chart.show();
    const auto *panel = chart.Panel3;
    // The highest level is Anna's 95, which gives the same top of 120 as the bars95 row of the
    // scale table.
    EXPECT_EQ(panel->Scale().Top, 120);
    ASSERT_TRUE(panel->VisibleBar(3));
    // Four pupils give bars 0..3 and nothing beyond.
    EXPECT_FALSE(panel->VisibleBar(4));
    EXPECT_EQ(panel->VisibleBar(0)->Text, u"Anna Jansen 95. Map: Oef 95"_s);
    // A bar is one pixel wider than the mapped value, so that a value of 0 still shows. A pupil
    // without a usable level gets width 0.
    EXPECT_EQ(panel->BarWidth(0), panel->Scale().Map(95) + 1);
    EXPECT_EQ(panel->BarWidth(1), panel->Scale().Map(40) + 1);
    EXPECT_EQ(panel->VisibleBar(2)->Text, u"Cas Jansen (de opgegeven woordenlijst bestaat niet meer)"_s);
    EXPECT_EQ(panel->BarWidth(2), 0);
    EXPECT_EQ(panel->VisibleBar(3)->Text, u"Dirk Jansen (er is nog geen lijst voor de leerling ingesteld)"_s);
    EXPECT_EQ(panel->BarWidth(3), 0);
    // All four bars fit at once, so there is nothing to scroll.
    EXPECT_EQ(chart.ScrollBar1->maximum(), 0);

    // A click on a pupil without a level opens nothing.
    lx::ui::ScriptedBoxes boxes;
    // Dirk has no level, so clicking his bar opens no diagram and raises no box. Bas has a level
    // but no results, so his bar raises the notice.
    lx::test::ClickAndFinish(chart.Panel3, panel->BarRect(3).center());
    EXPECT_TRUE(boxes.texts().isEmpty());
    // A pupil who never worked in his folder gets the notice instead of a diagram.
    lx::test::ClickAndFinish(chart.Panel3, panel->BarRect(1).center());
    EXPECT_EQ(boxes.texts(), QStringList{u"Deze leerling heeft nog nooit met de oefeningenmap gewerkt, die nu voor "
                                         u"hem ingesteld is."_s});
}

TEST_F(ProgressCharts, TwelvePupilsScrollOneStepElevenAtATime)
{
    const int group = addGroup();
    const int folder = addFolder();
    const int exercise = addExercise(folder, 10);
    for (int i = 0; i < 12; ++i)
        setLevel(addPupil(group, u"Kind%1"_s.arg(QChar(u'A' + i))), folder, exercise);
    lx::admin::ThHistogramForm chart;
    CFG.LastPupilMap = group;
    chart.show();
    // Eleven bars fit at a time, so 12 pupils scroll 12 − 11 = 1 step. After that step, slot 10
    // holds the twelfth pupil, `'A' + 11` = KindL.
    EXPECT_EQ(chart.ScrollBar1->maximum(), 1);
    EXPECT_TRUE(chart.Panel3->VisibleBar(10));
    EXPECT_FALSE(chart.Panel3->VisibleBar(11));
    chart.ScrollBar1->setValue(1);
    EXPECT_EQ(chart.Panel3->VisibleBar(10)->Text.left(6), u"KindL "_s);
}

TEST_F(ProgressCharts, ABarOpensTheLineOfTheTurnsEndingAtTheCurrentLevelEachPointWithItsResult)
{
    const int group = addGroup();
    const int folder = addFolder();
    const int pupil = addPupil(group, u"Eva"_s);
    const int e10 = addExercise(folder, 10);
    const int e20 = addExercise(folder, 20);
    const int e30 = addExercise(folder, 30);
    const int first = addResult(pupil, folder, e10);
    const int second = addResult(pupil, folder, e20);
    // A turn in another folder, even on an exercise of the line, stays out of the series.
    addResult(pupil, addFolder(), e30); // a turn in another folder is not his line
    setLevel(pupil, folder, e30);

    // The series has the folder's two turns in order, valued by their exercise pages 10 and 20,
    // and then ends with the current level, 30, which carries result number 0.
    const lx::admin::TPupilSeries series = lx::admin::PupilSeries(pupil, folder, e30);
    ASSERT_EQ(series.Points.size(), 3);
    EXPECT_EQ(series.Points[0].Value, 10);
    EXPECT_EQ(series.Points[0].ResultNo, first);
    EXPECT_EQ(series.Points[1].ResultNo, second);
    EXPECT_EQ(series.Points[2].Value, 30);
    EXPECT_EQ(series.Points[2].ResultNo, 0);

    lx::admin::ThHistogramForm chart;
    CFG.LastPupilMap = group;
    chart.show();
    int overviewOn = 0;
    QString title;
    int settingsOpenedOn = 0;
    lx::ui::ScriptedBoxes boxes;
    // The nested `OnModal` handlers are set up inside the diagram callback, before the clicks that
    // open their forms, so that each modal form is caught and closed and the diagram can continue.
    auto onLineDiagramForm = lx::test::OnModal<lx::admin::TLineDiagramForm>([&](lx::admin::TLineDiagramForm *diagram) {
        title = diagram->windowTitle();
        EXPECT_EQ(diagram->Count(), 3);
        // A left click opens the turn of that point in the pupil's results overview.
        auto onResultsForm = lx::test::OnModal<lx::admin::TResultsForm>([&](lx::admin::TResultsForm *overview) {
            overviewOn = overview->CurrentResultNo();
            overview->CloseButton->click();
        });
        lx::test::ClickAndFinish(diagram->pnBackGround, diagram->pnBackGround->PointRect(1).center());
        // A right click opens the pupil's level settings.
        auto onBrPupilsForm = lx::test::OnModal<lx::admin::TBrPupilsForm>([&](lx::admin::TBrPupilsForm *settings) {
            settingsOpenedOn = settings->PupilNo();
            settings->btClose->click();
        });
        // A right click on a point opens the pupil's settings, not the turn's result.
        lx::test::ClickAndFinish(diagram->pnBackGround, diagram->pnBackGround->PointRect(0).center(), Qt::RightButton);
        // Closing the diagram with OK ends its modal run, so the bar click below returns.
        diagram->OKButton->click();
    });
    lx::test::ClickAndFinish(chart.Panel3, chart.Panel3->BarRect(0).center());
    EXPECT_EQ(title, u"Vooruitgang van Eva Jansen"_s);
    EXPECT_EQ(settingsOpenedOn, pupil);
    EXPECT_EQ(overviewOn, second);
}

TEST_F(ProgressCharts, ALongSeriesKeepsItsLatestTurnsAndEndsAtTheCurrentLevel)
{
    const int group = addGroup();
    const int folder = addFolder();
    const int pupil = addPupil(group, u"Finn"_s);
    const int e5 = addExercise(folder, 5);
    const int e7 = addExercise(folder, 7);
    int last = 0;
    {
        auto results = table(Aliases::Product, u"Results"_s);
        // 305 turns on exercise e5, each posted separately so that `last` ends up as the newest
        // result number.
        for (int i = 0; i < 305; ++i) {
            results->Append();
            results->FieldByName(u"PupilNo"_s).SetAsInteger(pupil);
            results->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(folder);
            results->FieldByName(u"ExerciseNo"_s).SetAsInteger(e5);
            results->Post();
            last = results->FieldByName(u"ResultNo"_s).AsInteger();
        }
    }
    const lx::admin::TPupilSeries series = lx::admin::PupilSeries(pupil, folder, e7);
    // The series is capped at `MaxSeriesValues` points. The oldest turns are dropped, so the
    // newest turn sits just before the final point, which is the current level on exercise e7 with
    // value 7.
    ASSERT_EQ(series.Points.size(), lx::admin::MaxSeriesValues);
    EXPECT_EQ(series.Points.back().Value, 7);
    EXPECT_EQ(series.Points[series.Points.size() - 2].ResultNo, last);
    Q_UNUSED(group);
}

TEST_F(ProgressCharts, RightClickOpensThePupilsSettingsAndTheChartIsRebuilt)
{
    const int group = addGroup();
    const int folder = addFolder();
    const int pupil = addPupil(group, u"Gijs"_s);
    setLevel(pupil, folder, addExercise(folder, 12));
    lx::admin::ThHistogramForm chart;
    CFG.LastPupilMap = group;
    chart.show();
    lx::ui::ScriptedBoxes boxes;
    int shownPupil = 0;
    auto onBrPupilsForm2 = lx::test::OnModal<lx::admin::TBrPupilsForm>([&](lx::admin::TBrPupilsForm *settings) {
        shownPupil = settings->PupilNo();
        settings->btClose->click();
    });
    lx::test::ClickAndFinish(chart.Panel3, chart.Panel3->BarRect(0).center(), Qt::RightButton);
    EXPECT_EQ(shownPupil, pupil);
    // After the settings form closes, the chart still shows the pupil's bar.
    EXPECT_TRUE(chart.Panel3->VisibleBar(0));
}

} // namespace
