/*
 * Tests the teacher program's result views of pupils: the log form, the difficult-words form and
 * its parser, and the chart data the demo school yields. The PupilViews fixture writes its own
 * groups, pupils, settings and log rows into the shared demo school through the test's session,
 * then opens a form, drives its grids and buttons, and checks both the form and the stored rows.
 * Message boxes are answered and recorded by ScriptedBoxes, so a test queues answers before the
 * click that asks. The last test adds nothing and reads only what the demo school holds.
 */
#include "tests/admin/adminschool.h"

#include "admin/results/brlog.h"
#include "admin/results/brplists.h"
#include "admin/results/hhist.h"
#include "admin/widgets/groupgrids.h"
#include "foundation/language/plist.h"
#include "foundation/settings/counters.h"
#include "platform/base/clock.h"
#include "platform/ui/messagebox.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::DifficultWords;
using lx::admin::TDifficultWord;

namespace {

class PupilViews : public lx::test::AdminSchool
{
protected:
    // Appends one row to the table and sets each map key as a field name with its value; Post
    // writes it, so the forms see it at once.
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
        // The counter is static and only grows, so each group and pupil number is used once per
        // process; the rows added here stay in the suite's demo school, and a reused number would
        // find them.
        const int group = ++m_next;
        add(Aliases::Central, u"pmaps"_s, {{u"PupilMapNo"_s, group}, {u"OrderNo"_s, group}, {u"Name"_s, u"Log %1"_s.arg(group)}});
        return group;
    }
    // Without settings the pupil has no PSettings row, so he has no level in this product; words
    // becomes his PersonalWords text, empty by default.
    int addPupil(int group, const QString &first, bool withSettings, const QString &words = {})
    {
        const int pupil = ++m_next;
        add(Aliases::Central, u"pupils"_s, {{u"PupilNo"_s, pupil}, {u"PupilMapNo"_s, group}, {u"FirstName"_s, first},
                                           {u"LastName"_s, u"de Wit"_s}});
        if (withSettings)
            add(Aliases::Product, u"PSettings"_s, {{u"PupilNo"_s, pupil}, {u"PersonalWords"_s, words}});
        return pupil;
    }
    void addLog(int pupil, const QString &app, const QString &action)
    {
        // Datum gets only a time, which the log test expects to see in the first column as
        // "10:15:00".
        add(Aliases::Central, u"log.dat"_s, {{u"PupilNo"_s, pupil}, {u"AppName"_s, app}, {u"Action"_s, action},
                                            {u"Datum"_s, QTime(10, 15, 0)}});
    }
    int logRows(int pupil, const QString &app)
    {
        auto log = table(Aliases::Central, u"log.dat"_s);
        int rows = 0;
        for (log->First(); !log->Eof(); log->Next())
            rows += log->FieldByName(u"PupilNo"_s).AsInteger() == pupil && log->FieldByName(u"AppName"_s).AsString() == app;
        return rows;
    }
    // The first addGroup gives 97001, the pupils after it 97002 and on.
    static inline int m_next = 97000;
};

TEST_F(PupilViews, LogShowsAndDeletesOnlyThisProductsRowsOfPupilsWithALevel)
{
    const int group = addGroup();
    const int ivo = addPupil(group, u"Ivo"_s, true);
    const int jet = addPupil(group, u"Jet"_s, false);
    // Two rows under the product's name in different case, one of another product, and one of Jet:
    // the form must show and delete only the first two.
    addLog(ivo, u"Lexvane"_s, u"bekijkt de vooruitgang"_s);
    addLog(ivo, u"LEXVANE"_s, u"werkblad afgedrukt"_s);
    addLog(ivo, u"Tormina"_s, u"rekenen"_s);
    addLog(jet, u"Lexvane"_s, u"oefent"_s);

    lx::admin::TBrLogForm form;
    ASSERT_TRUE(form.Grids->LocateGroup(group));
    EXPECT_EQ(form.Grids->ListedPupils(), 1); // Jet has no level in this product
    EXPECT_FALSE(form.Grids->LocatePupil(jet));
    form.SetPupilNo(ivo);
    EXPECT_EQ(form.PupilNo(), ivo);
    EXPECT_EQ(form.ShownRows(), 2);
    EXPECT_TRUE(form.btDelete->isEnabled());
    // The first column on screen is mapped to its model column, as the header may order its
    // sections otherwise.
    const QModelIndex datum = form.DBGrid3->model()->index(0, form.DBGrid3->horizontalHeader()->logicalIndex(0));
    EXPECT_EQ(datum.data().toString(), u"10:15:00"_s);

    form.btDelete->click();
    EXPECT_EQ(form.ShownRows(), 0);
    EXPECT_FALSE(form.btDelete->isEnabled());
    EXPECT_EQ(logRows(ivo, u"Lexvane"_s) + logRows(ivo, u"LEXVANE"_s), 0);
    EXPECT_EQ(logRows(ivo, u"Tormina"_s), 1);
    EXPECT_EQ(logRows(jet, u"Lexvane"_s), 1);
}

QString record(int count, const QString &word, const QDate &date, const QString &answers)
{
    // One stored line: error count, word, date as TPList writes it, answers, then a fixed 1.
    return u"%1|%2|%3|%4|1|"_s.arg(count).arg(word, TPList::DateText(date), answers);
}

TEST(DifficultWordsList, DropsWordsAfterFourWeeksAndListsTheMostFrequentFirst)
{
    // A fixed day makes each record's age known: 28 days is still listed, 29 days is dropped, and
    // a count of 0 is not listed at all.
    const QDate today(2026, 12, 14);
    const QString text = QStringList{record(1, u"kat"_s, today, u"kad"_s),
                                     record(5, u"fiets"_s, today.addDays(-28), u"fiets, fiez"_s),
                                     record(3, u"trein"_s, today.addDays(-3), u"trijn"_s),
                                     record(9, u"oud"_s, today.addDays(-29), u"out"_s),
                                     record(0, u"nul"_s, today, QString())}
                             .join(u"\r\n"_s);
    const QList<TDifficultWord> rows = DifficultWords(text, today);
    QStringList words;
    for (const TDifficultWord &row : rows)
        words << u"%1 %2 %3"_s.arg(row.Word).arg(row.ErrorCount).arg(row.Answers);
    // The rest are ordered by count, highest first: 5, 3, 1.
    EXPECT_EQ(words, (QStringList{u"fiets 5 fiets, fiez"_s, u"trein 3 trijn"_s, u"kat 1 kad"_s}));
}

TEST_F(PupilViews, DifficultWordsFollowThePupilAndAreClearedOnlyWhenTheTeacherSaysYes)
{
    const int group = addGroup();
    // Dated today, so the record is young enough to be listed.
    const QString words = record(2, u"vogel"_s, lx::Clock::today(), u"fogel, vogul"_s);
    const int kim = addPupil(group, u"Kim"_s, true, words);
    const int lars = addPupil(group, u"Lars"_s, true);
    const int mo = addPupil(group, u"Mo"_s, false);

    lx::ui::ScriptedBoxes boxes;
    lx::admin::TBrPersonalListForm form;
    ASSERT_TRUE(form.Grids->LocateGroup(group));
    ASSERT_TRUE(form.Grids->LocatePupil(mo)); // every pupil of the group is listed
    EXPECT_EQ(form.sg->rowCount(), 0);
    EXPECT_FALSE(form.DeleteButton->isEnabled());
    ASSERT_TRUE(form.Grids->LocatePupil(lars));
    EXPECT_FALSE(form.DeleteButton->isEnabled());
    ASSERT_TRUE(form.Grids->LocatePupil(kim));
    EXPECT_TRUE(form.DeleteButton->isEnabled());
    ASSERT_EQ(form.sg->rowCount(), 1);
    EXPECT_EQ(form.sg->item(0, 0)->text(), u"vogel"_s);
    EXPECT_EQ(form.sg->item(0, 2)->text(), u"fogel, vogul"_s);
    EXPECT_EQ(form.sg->horizontalHeaderItem(1)->text(), u"Aantal fout"_s);

    // A No leaves the stored words as they were; the text of the question names the pupil in full.
    boxes.queue(lx::ui::Answer::No);
    form.DeleteButton->click();
    EXPECT_EQ(boxes.texts(), QStringList{u"Wilt u de moeilijke-woorden lijst van Kim de Wit verwijderen?"_s});
    EXPECT_EQ(settingsOf(kim)->FieldByName(u"PersonalWords"_s).AsString(), words);

    boxes.queue(lx::ui::Answer::Yes);
    form.DeleteButton->click();
    EXPECT_TRUE(settingsOf(kim)->FieldByName(u"PersonalWords"_s).AsString().isEmpty());
    EXPECT_EQ(form.sg->rowCount(), 0);

    form.CloseButton->click();
    // Closing the form stores the group and pupil last shown in CFG.
    EXPECT_EQ(CFG.LastPupilMap, group);
    EXPECT_EQ(CFG.LastPupilResults, kim);
}

TEST_F(PupilViews, ALockedPupilRowStopsTheClearing)
{
    const int group = addGroup();
    const QString words = record(1, u"boom"_s, lx::Clock::today(), u"bom"_s);
    const int nina = addPupil(group, u"Nina"_s, true, words);
    auto pupils = table(Aliases::Central, u"pupils"_s);
    pupils->SetIndexFieldNames(u"PupilNo"_s);
    ASSERT_TRUE(pupils->FindKey({nina}));
    // The row stays in edit on the test's session until Cancel below, so the form finds it locked.
    pupils->Edit(); // another user holds her row

    lx::ui::ScriptedBoxes boxes;
    lx::admin::TBrPersonalListForm form;
    ASSERT_TRUE(form.Grids->LocateGroup(group));
    ASSERT_TRUE(form.Grids->LocatePupil(nina));
    form.DeleteButton->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], Misc::PupilLockedMessage);
    EXPECT_EQ(settingsOf(nina)->FieldByName(u"PersonalWords"_s).AsString(), words);
    // Gives the pupil's row up again.
    pupils->Cancel();
}

} // namespace

namespace {

// What the demo school brings along for these views: Noah's turns and difficult words, and log
// rows of Sanne with one of a sibling product among them.
TEST_F(PupilViews, TheDemoSchoolShowsChartsDifficultWordsAndLog)
{
    const int noah = pupilNo(u"Noah"_s);
    const int sanne = pupilNo(u"Sanne"_s);
    {
        lx::admin::TBrLogForm log;
        ASSERT_TRUE(log.Grids->LocateGroup(groupOf(sanne)));
        log.SetPupilNo(sanne);
        ASSERT_EQ(log.PupilNo(), sanne);
        // The demo school gives Sanne at least two log rows of this product.
        EXPECT_GE(log.ShownRows(), 2);
    }
    {
        lx::admin::TBrPersonalListForm words;
        ASSERT_TRUE(words.Grids->LocateGroup(groupOf(noah)));
        ASSERT_TRUE(words.Grids->LocatePupil(noah));
        EXPECT_GT(words.sg->rowCount(), 0);
    }
    auto settings = settingsOf(noah);
    ASSERT_TRUE(settings);
    // Her series is built from his folder and current exercise, as stored in his settings row.
    const lx::admin::TPupilSeries series = lx::admin::PupilSeries(
        noah, settings->FieldByName(u"ExerciseMapNo"_s).AsInteger(), settings->FieldByName(u"ExerciseNo"_s).AsInteger());
    EXPECT_TRUE(series.HasTurns);
    EXPECT_GT(series.Points.size(), 1);
    bool noahHasABar = false;
    for (const lx::admin::TPupilBar &bar : lx::admin::GroupBars(groupOf(noah)))
        noahHasABar |= bar.PupilNo == noah && bar.Found && bar.Page > 0;
    EXPECT_TRUE(noahHasABar);
}

} // namespace
