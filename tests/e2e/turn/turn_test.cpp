#include "tests/support/demoschool.h"
#include "tests/support/schoolsession.h"
#include "tests/support/modal.h"
#include "tests/support/otheraccount.h"
#include "tests/support/refusingtrigger.h"
#include "tests/support/sessionend.h"
#include "tests/e2e/turn/exercisedriver.h"

#include "exercises/support/spellingerror.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/plist.h"
#include "foundation/levels/levellist.h"
#include "foundation/reports/resultrules.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"
#include "platform/text/inifile.h"
#include "platform/text/numbers.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"

#include <QAbstractItemModel>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include <dlfcn.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

// One demo school for the whole suite: installing it speaks every word, which takes a while.
QString productDir()
{
    return lx::test::DemoSchoolTest::ProductDir();
}

class DemoSchoolTurn : public lx::test::SchoolSession<lx::test::DemoSchoolTest>
{
protected:
    // The items of the folder in list order.
    QList<int> exercises()
    {
        auto exer = table(Aliases::Product, u"Exer"_s);
        exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
        QList<int> items;
        for (exer->First(); !exer->Eof(); exer->Next()) {
            if (exer->FieldByName(u"Tag"_s).AsInteger() == 0)
                items << exer->FieldByName(u"ExerciseNo"_s).AsInteger();
        }
        return items;
    }
    QStringList wordsOf(int exerciseNo)
    {
        auto exer = table(Aliases::Product, u"Exer"_s);
        exer->Locate(u"ExerciseNo"_s, exerciseNo);
        auto lists = table(Aliases::Product, u"LISTS"_s);
        lists->Locate(u"WordListNo"_s, exer->FieldByName(u"WordListNo"_s).AsInteger());
        return lists->FieldByName(u"Lines"_s).AsString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    }
    void setWords(int exerciseNo, const QStringList &words)
    {
        auto exer = table(Aliases::Product, u"Exer"_s);
        exer->Locate(u"ExerciseNo"_s, exerciseNo);
        auto lists = table(Aliases::Product, u"LISTS"_s);
        ASSERT_TRUE(lists->Locate(u"WordListNo"_s, exer->FieldByName(u"WordListNo"_s).AsInteger()));
        lists->Edit();
        lists->FieldByName(u"Lines"_s).SetAsString(words.join(u' '));
        lists->Post();
    }
    void setSettings(int pupil, const QString &field, const QVariant &value)
    {
        auto settings = table(Aliases::Product, u"PSettings"_s);
        ASSERT_TRUE(settings->Locate(u"PupilNo"_s, pupil));
        settings->Edit();
        settings->FieldByName(field).SetValue(value);
        settings->Post();
    }
    QVariant settingsValue(int pupil, const QString &field)
    {
        auto settings = table(Aliases::Product, u"PSettings"_s);
        settings->Locate(u"PupilNo"_s, pupil);
        return settings->FieldByName(field).Value();
    }
    struct Row
    {
        int resultNo = 0;
        QString exerciseName;
        int itemCount = 0, correctCount = 0, percCorrect = 0, exerciseNo = 0, exerciseMapNo = 0;
        bool resultsOK = false;
        QDate date;
        QStringList report;
    };
    QList<Row> resultsOf(int pupil)
    {
        auto results = table(Aliases::Product, u"Results"_s);
        results->SetIndexFieldNames(u"PupilNo"_s);
        results->SetRange({pupil}, {pupil});
        QList<Row> rows;
        for (results->First(); !results->Eof(); results->Next()) {
            Row row;
            row.resultNo = results->FieldByName(u"ResultNo"_s).AsInteger();
            row.exerciseName = results->FieldByName(u"ExerciseName"_s).AsString();
            row.itemCount = results->FieldByName(u"ItemCount"_s).AsInteger();
            row.correctCount = results->FieldByName(u"CorrectCount"_s).AsInteger();
            row.percCorrect = results->FieldByName(u"PercCorrect"_s).AsInteger();
            row.resultsOK = results->FieldByName(u"ResultsOK"_s).AsBoolean();
            row.exerciseNo = results->FieldByName(u"ExerciseNo"_s).AsInteger();
            row.exerciseMapNo = results->FieldByName(u"ExerciseMapNo"_s).AsInteger();
            row.date = results->FieldByName(u"Date"_s).AsDate();
            row.report = results->FieldByName(u"Report"_s).AsString().split(u"\r\n"_s, Qt::SkipEmptyParts);
            rows << row;
        }
        return rows;
    }

    // The launcher comes back to the pupil last chosen on this computer.
    void rememberPupil(int pupil)
    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, groupOf(pupil));
        registry->setValue(u"LastPupilWorked"_s, pupil);
    }

    // Runs one turn of the pupil: the launcher form, his name chosen, "Oefenen." clicked.
    QString turn(int pupil, ExerciseDriver &driver, lx::ui::ScriptedBoxes &boxes)
    {
        rememberPupil(pupil);
        lx::pupil::TMainFormLXNETPupil form;
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.CurrentPupilNo(), pupil);
        practise(form, driver);
        EXPECT_FALSE(driver.gaveUp);
        Q_UNUSED(boxes);
        return form.InfoCell->CellText();
    }

    // A click on "Oefenen." of an open launcher: the whole turn runs inside it.
    static void practise(lx::pupil::TMainFormLXNETPupil &form, ExerciseDriver &driver)
    {
        driver.start();
        lx::test::ClickAndFinish(form.btOK);
        driver.stop();
    }

    // The pupil clicks his own name in the launcher's list.
    static void clickName(lx::pupil::TMainFormLXNETPupil &form, const QString &fullName)
    {
        QAbstractItemModel *model = form.DBGrid1->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (model->data(index).toString() == fullName) {
                    const QRect cell = form.DBGrid1->visualRect(index);
                    QTest::mouseClick(form.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
                    return;
                }
            }
        }
        ADD_FAILURE() << "not listed: " << fullName.toStdString();
    }

    // Words of the list that the driver tells apart by the letters the grid shows: no two of
    // them differ in one letter unit only ("klein" and "plein" with the first unit hidden).
    static QStringList distinctWords(const QStringList &words, int count)
    {
        QStringList chosen;
        for (const QString &word : words) {
            const QStringList units = lx::exercise::LetterUnits(word);
            bool lookAlike = false;
            for (const QString &other : chosen) {
                const QStringList otherUnits = lx::exercise::LetterUnits(other);
                if (otherUnits.size() != units.size())
                    continue;
                int differ = 0;
                for (int i = 0; i < units.size(); ++i)
                    differ += units.at(i) == otherUnits.at(i) ? 0 : 1;
                lookAlike = lookAlike || differ <= 1;
            }
            if (!lookAlike)
                chosen << word;
            if (chosen.size() == count)
                break;
        }
        return chosen;
    }

};

TEST_F(DemoSchoolTurn, WholeExerciseAdvancesThePupilAndAFailedTurnKeepsHim)
{
    const int sanne = pupilNo(u"Sanne"_s);
    const QList<int> items = exercises();
    ASSERT_GE(items.size(), 2);
    const QString today = QString::number(lx::Clock::today().day()) + u'-' + QString::number(lx::Clock::today().month())
                          + u'-' + QString::number(lx::Clock::today().year());
    const QString personal = u"2|klein|"_s + today + u"|klijn|2|\r\n"_s;
    setSettings(sanne, u"PersonalWords"_s, personal);

    // The driver knows a word only by the letters the grid shows; "klein" and "plein" look the
    // same with the first letter hidden (a pupil hears which one it is), so "plein" goes.
    QStringList words = wordsOf(items[0]);
    words.removeAll(u"plein"_s);
    setWords(items[0], words);

    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver(words);
    driver.plans = {{0, ExerciseDriver::Plan::WrongFirst}, {1, ExerciseDriver::Plan::SayFor}};
    const QString balloon = turn(sanne, driver, boxes);

    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_TRUE(driver.exerciseSeen);
    ASSERT_EQ(driver.wordsSeen.size(), 14);
    QList<Row> rows = resultsOf(sanne);
    ASSERT_EQ(rows.size(), 1);
    const Row &row = rows.first();
    EXPECT_EQ(row.exerciseName, u"1. Vul de letter in: ei en ij"_s);
    EXPECT_EQ(row.itemCount, 14);
    EXPECT_EQ(row.correctCount, 13);       // the word with "Zeg voor" does not count as right
    EXPECT_EQ(row.percCorrect, 93);
    EXPECT_TRUE(row.resultsOK);
    EXPECT_EQ(row.exerciseNo, items[0]);
    EXPECT_NE(row.exerciseMapNo, 0);
    EXPECT_EQ(row.date, lx::Clock::today());
    ASSERT_FALSE(row.report.isEmpty());
    EXPECT_EQ(row.report.first(), u"{h}Vul de letter in: ei en ij - "_s + lx::shortDate(lx::Clock::today()));
    QStringList shown;
    for (const QString &line : row.report) {
        if (line.startsWith(u"{b}"_s))
            shown << line.mid(3);
    }
    EXPECT_EQ(shown, driver.wordsSeen);
    EXPECT_TRUE(row.report.contains(u"{i}Bij het woord \""_s + driver.wordsSeen.at(1) + u"\" vraagt Sanne 2 keer om hulp."_s))
        << row.report.join(u"\n"_s).toStdString();
    // The grid exercise reads the personal word list and stores it back as it was.
    EXPECT_EQ(settingsValue(sanne, u"PersonalWords"_s).toString(), personal);
    EXPECT_EQ(settingsValue(sanne, u"ExerciseNo"_s).toInt(), items[1]);
    EXPECT_EQ(balloon, u"Je hebt goed gewerkt, Sanne. Volgende keer doen we oefening 2."_s);
    EXPECT_GE(driver.arrowsClicked, 1);  // the closing text waits for the arrow

    // Second turn: stopped before the first word. The pupil keeps his exercise.
    ExerciseDriver stopper(wordsOf(items[1]));
    stopper.runPlan = ExerciseDriver::Plan::StopAtStart;
    const QString second = turn(sanne, stopper, boxes);
    rows = resultsOf(sanne);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.last().exerciseName, u"2. Vul de letter in: au en ou"_s);
    EXPECT_EQ(rows.last().correctCount, 0);
    EXPECT_EQ(rows.last().percCorrect, 0);
    EXPECT_FALSE(rows.last().resultsOK);
    EXPECT_EQ(rows.last().report.last(), u"{b}Oefening afgebroken!"_s);
    EXPECT_EQ(settingsValue(sanne, u"ExerciseNo"_s).toInt(), items[1]);
    EXPECT_EQ(second, u"Dat ging nog niet helemaal goed, Sanne. Volgende keer doen we deze oefening nog eens."_s);
}

// A word list without items must not trap the pupil, and a turn without a new row keeps him.
// The exercise could not begin: the launcher says nothing of an unfinished exercise after it.
TEST_F(DemoSchoolTurn, EmptyWordListLetsThePupilLeaveAndKeepsHisExercise)
{
    const int daan = pupilNo(u"Daan"_s);
    const QList<int> items = exercises();
    const int exercise = items[4];
    setSettings(daan, u"ExerciseNo"_s, exercise);
    {
        auto exer = table(Aliases::Product, u"Exer"_s);
        exer->Locate(u"ExerciseNo"_s, exercise);
        auto lists = table(Aliases::Product, u"LISTS"_s);
        lists->Locate(u"WordListNo"_s, exer->FieldByName(u"WordListNo"_s).AsInteger());
        lists->Edit();
        lists->FieldByName(u"Lines"_s).SetAsString(u"[alleen] [koppen]"_s);
        lists->Post();
    }
    // An older passed row of the same exercise must not count for this turn.
    {
        auto results = table(Aliases::Product, u"Results"_s);
        results->Append();
        results->FieldByName(u"PupilNo"_s).SetAsInteger(daan);
        results->FieldByName(u"ExerciseNo"_s).SetAsInteger(exercise);
        results->FieldByName(u"ResultsOK"_s).SetAsBoolean(true);
        results->Post();
    }
    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver({});
    const QString balloon = turn(daan, driver, boxes);
    EXPECT_TRUE(driver.exerciseSeen);
    ASSERT_EQ(driver.boxesShown.size(), 1);
    EXPECT_TRUE(driver.boxesShown.first().contains(u"geen woorden"_s));
    EXPECT_EQ(resultsOf(daan).size(), 1);
    EXPECT_EQ(settingsValue(daan, u"ExerciseNo"_s).toInt(), exercise);
    EXPECT_FALSE(balloon.contains(u"nog niet af"_s)) << balloon.toStdString();
}

TEST_F(DemoSchoolTurn, MissingModuleShowsTheLoadError)
{
    const int emma = pupilNo(u"Emma"_s);
    const QList<int> items = exercises();
    const int exercise = items[5];
    setSettings(emma, u"ExerciseNo"_s, exercise);
    {
        auto exer = table(Aliases::Product, u"Exer"_s);
        exer->Locate(u"ExerciseNo"_s, exercise);
        exer->Edit();
        exer->FieldByName(u"ExercisePageNo"_s).SetAsInteger(2);
        exer->Post();
    }
    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver({});
    turn(emma, driver, boxes);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(u"DLL fout: "_s));
    EXPECT_FALSE(driver.exerciseSeen);
    EXPECT_TRUE(resultsOf(emma).isEmpty());
}

// The exercise cannot begin (its word lists are held exclusively elsewhere, as a full server or a
// table in use stops it): the exercise says why, and the launcher does not tell the pupil that
// the exercise is unfinished, nor judges a turn that never was.
TEST_F(DemoSchoolTurn, AnExerciseThatCannotBeginIsNotCalledUnfinished)
{
    const int lotte = pupilNo(u"Lotte"_s);
    const QList<int> items = exercises();
    ASSERT_FALSE(items.isEmpty());
    setSettings(lotte, u"ExerciseNo"_s, items[0]);
    setSettings(lotte, u"Tag"_s, 0);
    const qsizetype rowsBefore = resultsOf(lotte).size();
    lx::ui::ScriptedBoxes boxes;
    QString balloon;
    QStringList exerciseBoxes;
    {
        TTable lists(Aliases::Product, u"LISTS"_s);
        lists.SetSession(m_check);
        lists.SetExclusive(true);
        lists.Open();
        ExerciseDriver driver({});
        balloon = turn(lotte, driver, boxes);
        EXPECT_FALSE(driver.exerciseSeen);
        exerciseBoxes = driver.boxesShown;
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    ASSERT_EQ(exerciseBoxes.size(), 1);
    EXPECT_EQ(resultsOf(lotte).size(), rowsBefore);
    EXPECT_EQ(settingsValue(lotte, u"ExerciseNo"_s).toInt(), items[0]);
    EXPECT_FALSE(balloon.contains(u"nog niet af"_s)) << balloon.toStdString();
}

TEST_F(DemoSchoolTurn, LockedPupilCannotPractise)
{
    const int finn = pupilNo(u"Finn"_s);
    lx::db::TSession manager(u"manager"_s);
    SetUpDatabases(productDir(), manager, Aliases::Central);
    TTable pupils(Aliases::Central, u"pupils"_s);
    pupils.SetSession(manager);
    pupils.Open();
    ASSERT_TRUE(pupils.Locate(u"PupilNo"_s, finn));
    pupils.Edit();  // the central manager holds the row

    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver({});
    turn(finn, driver, boxes);
    EXPECT_EQ(boxes.texts(), QStringList{u"Jij kan nu niet oefenen, want er wordt aan jouw gegevens gewerkt, "
                                         u"waarschuw de meester of juf."_s});
    EXPECT_FALSE(driver.exerciseSeen);
    pupils.Cancel();
    pupils.Close();
    manager.SetActive(false);
}

// Turns stopped at the start, one after the other, each write their own row.
TEST_F(DemoSchoolTurn, StoppedTurnsInARowEachWriteARow)
{
    const int lotte = pupilNo(u"Lotte"_s);
    lx::ui::ScriptedBoxes boxes;
    constexpr int turns = 12;
    for (int i = 0; i < turns; ++i) {
        ExerciseDriver stopper({});
        stopper.runPlan = ExerciseDriver::Plan::StopAtStart;
        turn(lotte, stopper, boxes);
        ASSERT_TRUE(stopper.exerciseSeen) << i;
    }
    EXPECT_EQ(resultsOf(lotte).size(), turns);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// A classroom day in short: three pupils of one group take their turn one after the other in one
// launcher, each clicking his own name, each playing the exercise to its end with the real module.
TEST_F(DemoSchoolTurn, ThreePupilsPlayWholeTurnsInOneLauncher)
{
    const QList<int> items = exercises();
    ASSERT_GE(items.size(), 2);
    const QStringList words = distinctWords(wordsOf(items[0]), 4);
    ASSERT_EQ(words.size(), 4);
    setWords(items[0], words);

    struct PupilTurn
    {
        QString firstName;
        QString fullName;
        std::map<int, ExerciseDriver::Plan> plans;
        int correct;
        bool passed;
    };
    using P = ExerciseDriver::Plan;
    const QList<PupilTurn> pupils = {
        {u"Sanne"_s, u"Sanne de Vries"_s, {}, 4, true},
        {u"Daan"_s, u"Daan Jansen"_s, {{0, P::WrongFirst}, {2, P::SayFor}}, 3, true},  // 75 % against 70
        {u"Emma"_s, u"Emma Bakker"_s, {{0, P::SayFor}, {1, P::SayFor}}, 2, false},
    };
    QMap<QString, int> rowsBefore;
    for (const PupilTurn &p : pupils) {
        const int no = pupilNo(p.firstName);
        setSettings(no, u"ExerciseNo"_s, items[0]);
        rowsBefore[p.firstName] = static_cast<int>(resultsOf(no).size());
    }

    lx::ui::ScriptedBoxes boxes;
    rememberPupil(pupilNo(pupils.first().firstName));
    lx::pupil::TMainFormLXNETPupil form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const PupilTurn &p : pupils) {
        SCOPED_TRACE(p.firstName.toStdString());
        const int no = pupilNo(p.firstName);
        clickName(form, p.fullName);
        ASSERT_EQ(form.CurrentPupilNo(), no);
        ExerciseDriver driver(words);
        driver.plans = p.plans;
        practise(form, driver);
        EXPECT_FALSE(driver.gaveUp);
        EXPECT_TRUE(driver.exerciseSeen);
        EXPECT_EQ(driver.wordsSeen.size(), 4);

        const QList<Row> rows = resultsOf(no);
        ASSERT_EQ(rows.size(), rowsBefore[p.firstName] + 1);
        const Row &row = rows.last();
        EXPECT_EQ(row.exerciseNo, items[0]);
        EXPECT_EQ(row.itemCount, 4);
        EXPECT_EQ(row.correctCount, p.correct);
        EXPECT_EQ(row.percCorrect, p.correct * 25);
        EXPECT_EQ(row.resultsOK, p.passed);
        EXPECT_EQ(row.report.last(), u"{b}"_s + driver.wordsSeen.last()) << row.report.join(u"\n"_s).toStdString();
        EXPECT_EQ(settingsValue(no, u"ExerciseNo"_s).toInt(), p.passed ? items[1] : items[0]);
        EXPECT_EQ(form.InfoCell->CellText(),
                  p.passed ? u"Je hebt goed gewerkt, "_s + p.firstName + u". Volgende keer doen we oefening 2."_s
                           : u"Dat ging nog niet helemaal goed, "_s + p.firstName
                                 + u". Volgende keer doen we deze oefening nog eens."_s);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    // The module stays loaded for the rest of the process: Qt keeps pointers into a library that
    // registered a meta-type, and a module loaded anew crashed the next pupil's first grid.
    void *module = dlopen(QFile::encodeName(productDir() + u"/praxmod_5.so"_s).constData(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(module, nullptr);
    if (module)
        dlclose(module);
}

// The pupil's level list with every line ticked.
QString everyLevelTicked(const QString &list)
{
    lx::levels::LevelList levels(list);
    for (int i = 0; i < levels.Count(); ++i)
        levels.SetField(i, 4, u"1"_s);
    return levels.Text();
}

// A teacher changes the pupil's exercise while the launcher stands open after a turn: the next
// "Oefenen." works from the row as it is now, and the turn counts for that exercise.
TEST_F(DemoSchoolTurn, TheNextTurnRunsTheExerciseTheTeacherChoseMeanwhile)
{
    const int tess = pupilNo(u"Tess"_s);
    const QList<int> items = exercises();
    ASSERT_GE(items.size(), 3);
    const QStringList words = distinctWords(wordsOf(items[0]), 4);
    ASSERT_EQ(words.size(), 4);
    setWords(items[0], words);
    setSettings(tess, u"ExerciseList"_s, everyLevelTicked(settingsValue(tess, u"ExerciseList"_s).toString()));
    setSettings(tess, u"ExerciseNo"_s, items[1]);
    setSettings(tess, u"Tag"_s, 0);
    const qsizetype rowsBefore = resultsOf(tess).size();

    lx::ui::ScriptedBoxes boxes;
    rememberPupil(tess);
    lx::pupil::TMainFormLXNETPupil form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.CurrentPupilNo(), tess);
    ExerciseDriver stopper({});
    stopper.runPlan = ExerciseDriver::Plan::StopAtStart;
    practise(form, stopper);
    ASSERT_EQ(resultsOf(tess).size(), rowsBefore + 1);
    EXPECT_EQ(resultsOf(tess).last().exerciseNo, items[1]);

    setSettings(tess, u"ExerciseNo"_s, items[0]); // the teacher, in lxadmin
    ExerciseDriver driver(words);
    practise(form, driver);
    EXPECT_FALSE(driver.gaveUp);
    const QList<Row> rows = resultsOf(tess);
    ASSERT_EQ(rows.size(), rowsBefore + 2);
    EXPECT_EQ(rows.last().exerciseNo, items[0]);
    EXPECT_EQ(rows.last().exerciseName, u"1. Vul de letter in: ei en ij"_s);
    EXPECT_TRUE(rows.last().resultsOK);
    EXPECT_EQ(settingsValue(tess, u"ExerciseNo"_s).toInt(), items[1]);
    EXPECT_EQ(form.InfoCell->CellText(), u"Je hebt goed gewerkt, Tess. Volgende keer doen we oefening 2."_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
}

// The teacher picks exercise 3 as the start level and unticks 2 while the pupil does 1: after
// the passed turn the teacher's choice stands, and is not skipped.
TEST_F(DemoSchoolTurn, ALevelChosenDuringTheTurnStands)
{
    const int sem = pupilNo(u"Sem"_s);
    const QList<int> items = exercises();
    ASSERT_GE(items.size(), 4);
    const QStringList words = distinctWords(wordsOf(items[0]), 4);
    ASSERT_EQ(words.size(), 4);
    setWords(items[0], words);
    const QString ticked = everyLevelTicked(settingsValue(sem, u"ExerciseList"_s).toString());
    setSettings(sem, u"ExerciseList"_s, ticked);
    setSettings(sem, u"ExerciseNo"_s, items[0]);
    setSettings(sem, u"Tag"_s, 0);
    lx::levels::LevelList without2(ticked);
    ASSERT_GE(without2.IndexOf(items[1]), 0);
    without2.SetField(without2.IndexOf(items[1]), 4, u"0"_s);

    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver(words);
    bool changed = false;
    QTimer teacher;
    QObject::connect(&teacher, &QTimer::timeout, [&] {
        if (changed || driver.wordsSeen.isEmpty())
            return;
        changed = true;
        setSettings(sem, u"ExerciseList"_s, without2.Text());
        setSettings(sem, u"ExerciseNo"_s, items[2]);
    });
    teacher.start(50);
    const QString balloon = turn(sem, driver, boxes);
    teacher.stop();
    ASSERT_TRUE(changed) << "the turn ended before the teacher could change the level";
    ASSERT_FALSE(resultsOf(sem).isEmpty());
    EXPECT_EQ(resultsOf(sem).last().exerciseNo, items[0]);
    EXPECT_TRUE(resultsOf(sem).last().resultsOK);
    EXPECT_EQ(settingsValue(sem, u"ExerciseNo"_s).toInt(), items[2]);
    EXPECT_EQ(settingsValue(sem, u"ExerciseList"_s).toString(), without2.Text());
    EXPECT_EQ(balloon, u"Je hebt goed gewerkt, Sem. Volgende keer doen we oefening 3."_s);
}

// An exercise added with "Nieuw" and left without its screen was ticked on a level list before
// that was refused, and the pupil reached it. She goes on with her next level instead of meeting
// a module that is not there; with none left she is told, in Dutch, to ask the teacher.
TEST_F(DemoSchoolTurn, AnExerciseWithoutScreenIsPassedOver)
{
    const int lotte = pupilNo(u"Lotte"_s);
    const QList<int> items = exercises();
    ASSERT_GE(items.size(), 3);
    struct Kept { int exerciseNo; QString name; int screen; };
    QList<Kept> kept;
    const auto makeUnfinished = [&](int exerciseNo) {
        auto exer = table(Aliases::Product, u"Exer"_s);
        ASSERT_TRUE(exer->Locate(u"ExerciseNo"_s, exerciseNo));
        kept.append({exerciseNo, exer->FieldByName(u"Name"_s).AsString(),
                     exer->FieldByName(u"ExercisePageNo"_s).AsInteger()});
        exer->Edit();
        exer->FieldByName(u"Name"_s).SetAsString(u"Nieuwe oefening"_s);
        exer->FieldByName(u"ExercisePageNo"_s).SetAsInteger(0);
        exer->Post();
    };
    const auto restore = qScopeGuard([&] {
        auto exer = table(Aliases::Product, u"Exer"_s);
        for (const Kept &k : std::as_const(kept)) {
            if (!exer->Locate(u"ExerciseNo"_s, k.exerciseNo))
                continue;
            exer->Edit();
            exer->FieldByName(u"Name"_s).SetAsString(k.name);
            exer->FieldByName(u"ExercisePageNo"_s).SetAsInteger(k.screen);
            exer->Post();
        }
    });
    makeUnfinished(items[1]);
    setSettings(lotte, u"ExerciseList"_s, everyLevelTicked(settingsValue(lotte, u"ExerciseList"_s).toString()));
    setSettings(lotte, u"ExerciseNo"_s, items[1]);
    setSettings(lotte, u"Tag"_s, 0);
    const qsizetype rowsBefore = resultsOf(lotte).size();

    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver stopper({});
    stopper.runPlan = ExerciseDriver::Plan::StopAtStart;
    turn(lotte, stopper, boxes);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_TRUE(stopper.exerciseSeen);
    EXPECT_EQ(settingsValue(lotte, u"ExerciseNo"_s).toInt(), items[2]);
    ASSERT_EQ(resultsOf(lotte).size(), rowsBefore + 1);
    EXPECT_EQ(resultsOf(lotte).last().exerciseNo, items[2]);

    makeUnfinished(items.last());
    setSettings(lotte, u"ExerciseNo"_s, items.last());
    ExerciseDriver idle({});
    const QString balloon = turn(lotte, idle, boxes);
    EXPECT_FALSE(idle.exerciseSeen);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(balloon, u"Deze oefening is nog niet klaar, Lotte. Waarschuw de meester of juf."_s);
    EXPECT_EQ(settingsValue(lotte, u"ExerciseNo"_s).toInt(), items.last());
    EXPECT_EQ(resultsOf(lotte).size(), rowsBefore + 1);
}

// A teacher's change holds the pupil's settings row as her turn ends (longer than a change
// stored at once ever does): the exercise still closes with its message, and her advance is not
// dropped: the launcher asks to try again and stores it once the row is free.
TEST_F(DemoSchoolTurn, AnAdvanceMeetingAHeldSettingsRowIsTriedAgainNotDropped)
{
    const int sanne = pupilNo(u"Sanne"_s);
    const QList<int> items = exercises();
    ASSERT_GE(items.size(), 2);
    const QStringList words = distinctWords(wordsOf(items[0]), 4);
    ASSERT_EQ(words.size(), 4);
    setWords(items[0], words);
    setSettings(sanne, u"ExerciseNo"_s, items[0]);
    setSettings(sanne, u"Tag"_s, 0);

    auto teacher = table(Aliases::Product, u"PSettings"_s);
    ASSERT_TRUE(teacher->Locate(u"PupilNo"_s, sanne));
    teacher->Edit();
    // The launcher's question is answered "Ja" once the teacher has let go of the row.
    class TeacherLetsGo : public lx::ui::ScriptedBoxes
    {
    public:
        explicit TeacherLetsGo(TTable &row)
            : m_row(row)
        {
        }
        lx::ui::Answer show(QWidget *parent, lx::ui::BoxKind kind, const QString &title, const QString &text) override
        {
            if (kind == lx::ui::BoxKind::Question && m_row.State() == lx::db::TDataSetState::Edit)
                m_row.Cancel();
            return ScriptedBoxes::show(parent, kind, title, text);
        }

    private:
        TTable &m_row;
    } boxes(*teacher);
    boxes.queue(lx::ui::Answer::Yes);

    ExerciseDriver driver(words);
    const QString balloon = turn(sanne, driver, boxes);
    EXPECT_TRUE(driver.exerciseSeen);
    EXPECT_EQ(driver.wordsSeen.size(), 4);
    // The exercise told the pupil what it could not store, and still said its closing words.
    EXPECT_TRUE(driver.boxesShown.contains(u"Je beurt is opgeslagen, maar je moeilijke woorden nog niet: je juf of "
                                           u"meester werkt nu aan jouw gegevens.\n\nOpnieuw proberen?"_s))
        << driver.boxesShown.join(u" / "_s).toStdString();
    EXPECT_GE(driver.arrowsClicked, 1);
    EXPECT_EQ(boxes.texts(), QStringList{u"Je juf of meester werkt nu aan jouw gegevens. Daardoor kan je volgende "
                                         u"oefening nog niet worden bewaard.\n\nOpnieuw proberen?"_s});
    ASSERT_EQ(resultsOf(sanne).size(), 1);
    EXPECT_TRUE(resultsOf(sanne).last().resultsOK);
    EXPECT_EQ(settingsValue(sanne, u"ExerciseNo"_s).toInt(), items[1]);
    EXPECT_EQ(balloon, u"Je hebt goed gewerkt, Sanne. Volgende keer doen we oefening 2."_s);
}

// Storing the turn or the advance meets an engine error that no waiting cures (here a trigger in
// the table's file that refuses the change): the program that met it says in Dutch what was not
// stored and why, keeps what was, and goes on; the next turn runs in the same launcher.
struct RefusedStore
{
    const char *name;
    QString table;
    QString event;
    QStringList exerciseBoxes;  // besides the boxes of the exercise's own course
    QStringList launcherBoxes;
    int rowsAdded;
    bool advanced;
    QString balloon;
};

TEST_F(DemoSchoolTurn, AnEngineErrorStoringTheTurnIsSaidAndTheLauncherGoesOn)
{
    const int sanne = pupilNo(u"Sanne"_s);
    const QList<int> items = exercises();
    ASSERT_GE(items.size(), 2);
    const QStringList words = distinctWords(wordsOf(items[0]), 4);
    ASSERT_EQ(words.size(), 4);
    setWords(items[0], words);
    const QString refused = u"De sleutel bestaat al in tabel %1."_s;
    const QList<RefusedStore> cases{
        {"Results", u"Results"_s, u"INSERT"_s,
         {u"Je beurt is niet opgeslagen.\n\n"_s + refused.arg(u"Results"_s) + u"\n\nZeg het tegen je juf of meester."_s},
         {}, 0, false,
         u"Deze oefening is nog niet af, Sanne. Volgende keer doen we deze oefening nog eens."_s},
        {"PSettings", u"PSettings"_s, u"UPDATE"_s,
         {u"Je beurt is opgeslagen, maar je moeilijke woorden niet.\n\n"_s + refused.arg(u"PSettings"_s)
          + u"\n\nZeg het tegen je juf of meester."_s},
         {u"Je volgende oefening is niet bewaard.\n\n"_s + refused.arg(u"PSettings"_s)
          + u"\n\nZeg het tegen je juf of meester."_s},
         1, false, u"Je volgende oefening is niet bewaard, Sanne. Zeg het tegen je juf of meester."_s},
    };
    for (const RefusedStore &row : cases) {
        SCOPED_TRACE(row.name);
        setSettings(sanne, u"ExerciseNo"_s, items[0]);
        setSettings(sanne, u"Tag"_s, 0);
        // Kept as an older version wrote it (without its line end), so the turn writes it again.
        const QString personal = u"1|fiets|%1|fietz|1|"_s.arg(TPList::DateText(lx::Clock::today()));
        setSettings(sanne, u"PersonalWords"_s, personal);
        const qsizetype rowsBefore = resultsOf(sanne).size();

        QStringList exerciseBoxes;
        lx::ui::ScriptedBoxes boxes;
        QString balloon;
        {
            lx::test::RefusingTrigger refusing(productDir() + u"/data"_s, row.table, row.event);
            ASSERT_TRUE(refusing.created());
            ExerciseDriver driver(words);
            balloon = turn(sanne, driver, boxes);
            EXPECT_TRUE(driver.exerciseSeen);
            EXPECT_EQ(driver.wordsSeen.size(), 4);
            EXPECT_GE(driver.arrowsClicked, 1);  // the exercise still said its closing words
            exerciseBoxes = driver.boxesShown;
        }
        EXPECT_EQ(exerciseBoxes, row.exerciseBoxes);
        EXPECT_EQ(boxes.texts(), row.launcherBoxes);
        EXPECT_EQ(resultsOf(sanne).size(), rowsBefore + row.rowsAdded);
        EXPECT_EQ(settingsValue(sanne, u"ExerciseNo"_s).toInt(), row.advanced ? items[1] : items[0]);
        EXPECT_EQ(settingsValue(sanne, u"PersonalWords"_s).toString(), personal);
        EXPECT_EQ(balloon, row.balloon);
    }
}

// A school whose accounts share the data folder with the sticky bit (03775): another account's
// program was killed halfway through its commit to the results, and left their journal, which no
// other account may delete. The pupil's turn, in his own account, is stored over it as any turn:
// the killed commit rolled back, nothing said of damage or of a turn not stored.
TEST_F(DemoSchoolTurn, ATurnIsStoredOverTheJournalAKilledProgramOfAnotherAccountLeft)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root to become it";
    const int noah = pupilNo(u"Noah"_s);
    const QList<int> items = exercises();
    setSettings(noah, u"ExerciseNo"_s, items[1]);
    setSettings(noah, u"Tag"_s, 0);
    const qsizetype rowsBefore = resultsOf(noah).size();
    m_check.SetActive(false);
    lx::db::TSession::Default().SetActive(false);

    const QString product = productDir();
    const QString data = product + u"/data"_s;
    const QString results = data + u"/results.dat"_s;
    const QString above = QFileInfo(product).absolutePath();
    // Every file and folder changed here, as it was, to give back at the end.
    struct Was
    {
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    std::map<QString, Was> was;
    const auto remember = [&was](const QString &path) {
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            was.emplace(path, Was{st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)});
    };
    const auto restore = qScopeGuard([&] {
        for (const auto &[path, state] : was)
            lx::test::SetOwnerAndMode(path, state.owner, state.group, state.mode);
    });
    const auto share = [&](const QString &folder) {
        remember(folder);
        ASSERT_TRUE(lx::test::SetOwnerAndMode(folder, 0, lx::test::SchoolGroup, 03775));
        for (const QString &file : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            remember(folder + u'/' + file);
            ASSERT_TRUE(lx::test::SetOwnerAndMode(folder + u'/' + file, lx::test::TeacherAccount, lx::test::SchoolGroup,
                                                  0660));
        }
    };
    remember(above);
    remember(m_registry.path());
    ASSERT_EQ(::chmod(QFile::encodeName(above).constData(), 0711), 0);
    for (const QString &folder : {data, product + u"/spraak"_s, above + u"/cdbzandor/data"_s})
        ASSERT_NO_FATAL_FAILURE(share(folder));
    // The registry the launcher keeps the pupil's last choice in is the pupil's too.
    for (QDirIterator it(m_registry.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        remember(path);
        ::chmod(QFile::encodeName(path).constData(), 0777);
    }
    ::chmod(QFile::encodeName(m_registry.path()).constData(), 0777);

    // The other account's program, killed with the first page of its commit written.
    QProcess cut;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LX_ENGINE_CUT"_s, u"table"_s);
    cut.setProcessEnvironment(environment);
    cut.start(QStringLiteral(LX_DB_HELPER), {u"as=%1:%1:%2"_s.arg(lx::test::TeacherAccount).arg(lx::test::SchoolGroup),
                                              u"local"_s, data, u"cut"_s, results});
    ASSERT_TRUE(cut.waitForFinished(60000));
    ASSERT_EQ(cut.exitStatus(), QProcess::CrashExit) << cut.readAllStandardOutput().toStdString();
    ASSERT_GT(QFileInfo(results + u"-journal"_s).size(), 0);

    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver stopper({});
    stopper.runPlan = ExerciseDriver::Plan::StopAtStart;
    {
        lx::test::AsAccount pupil(lx::test::PupilAccount);
        ASSERT_TRUE(pupil.Active());
        turn(noah, stopper, boxes);
        lx::db::TSession::Default().SetActive(false);
    }
    EXPECT_TRUE(stopper.exerciseSeen);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_TRUE(stopper.boxesShown.isEmpty()) << stopper.boxesShown.join(u" / "_s).toStdString();
    EXPECT_EQ(QFileInfo(results + u"-journal"_s).size(), 0);
    EXPECT_EQ(resultsOf(noah).size(), rowsBefore + 1);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"cut-check"_s);
        db.setDatabaseName(results);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(u"SELECT count(*) FROM sqlite_master WHERE name = 'lx_cut'"_s) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0) << "the killed commit is in the results";
        db.close();
    }
    QSqlDatabase::removeDatabase(u"cut-check"_s);
}

// The info balloon stands at its home place, clear of "Oefenen.": a click anywhere on the
// button starts the turn.
TEST_F(DemoSchoolTurn, InfoBalloonLeavesOefenenFree)
{
    const int noah = pupilNo(u"Noah"_s);
    // The demo school may already hold turns of this pupil.
    const qsizetype rowsBefore = resultsOf(noah).size();
    rememberPupil(noah);
    lx::pupil::TMainFormLXNETPupil form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.InfoCell->isVisible());
    EXPECT_EQ(form.InfoCell->geometry(), QRect(512, 241, 249, 128));
    const QRect button = form.btOK->geometry();
    for (const QPoint &p : {button.topLeft(), button.center(), button.topRight(), button.bottomRight()}) {
        QWidget *hit = form.childAt(p);
        EXPECT_TRUE(hit == form.btOK || form.btOK->isAncestorOf(hit)) << p.x() << "," << p.y();
    }
    // The right end of the button, where the balloon used to stand, as a pupil clicks it.
    const QPoint rightEnd(button.right() - 10, button.center().y());
    QWidget *hit = form.childAt(rightEnd);
    ASSERT_NE(hit, nullptr);
    ExerciseDriver stopper({});
    stopper.runPlan = ExerciseDriver::Plan::StopAtStart;
    stopper.start();
    lx::test::ClickAndFinish(hit, hit->mapFrom(&form, rightEnd));
    stopper.stop();
    EXPECT_TRUE(stopper.exerciseSeen);
    EXPECT_EQ(resultsOf(noah).size(), rowsBefore + 1);
}

// A driver that gives up ends the turn within its limit, also where "Stop" only gives advice
// that waits for its arrow (the school does not let pupils abort, and a word is done).
// The end of the desktop session (a logout, a shutdown) during a turn, four words right and the
// fifth on the board: the turn is stored as broken off with those four right out of all its
// words, never as none right; it does not count as passed, and no box waits for an answer.
TEST_F(DemoSchoolTurn, TheEndOfTheSessionStoresACutOffTurnWithTheWordsDoneRight)
{
    const int tess = pupilNo(u"Tess"_s);
    const QList<int> items = exercises();
    ASSERT_FALSE(items.isEmpty());
    QStringList words = wordsOf(items[0]);
    words.removeAll(u"plein"_s);  // looks like "klein" to the driver
    setWords(items[0], words);
    const int itemCount = std::min(14, int(words.size()));
    ASSERT_GT(itemCount, 5);
    setSettings(tess, u"ExerciseNo"_s, items[0]);
    setSettings(tess, u"Tag"_s, 0);
    setSettings(tess, u"MakeReport"_s, true);
    const int rowsBefore = int(resultsOf(tess).size());
    rememberPupil(tess);

    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver(words);
    driver.plans = {{4, ExerciseDriver::Plan::Idle}};
    driver.onWord = [](int word) {
        if (word == 4)
            lx::test::EndSession();
    };
    lx::pupil::TMainFormLXNETPupil form;
    EXPECT_TRUE(lx::test::RunToSessionEnd([&] {
        form.show();
        practise(form, driver);
    }));
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_EQ(driver.wordsSeen.size(), 5);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    const QList<Row> rows = resultsOf(tess);
    ASSERT_EQ(rows.size(), rowsBefore + 1);
    const Row &row = rows.last();
    EXPECT_EQ(row.exerciseNo, items[0]);
    EXPECT_EQ(row.itemCount, itemCount);
    EXPECT_EQ(row.correctCount, 4);
    EXPECT_EQ(row.percCorrect, lx::percentage(4, itemCount));
    EXPECT_FALSE(row.resultsOK);
    ASSERT_FALSE(row.report.isEmpty());
    EXPECT_EQ(row.report.last(), Reports::SessionEndLine());
    EXPECT_EQ(settingsValue(tess, u"ExerciseNo"_s).toInt(), items[0]);
}

TEST_F(DemoSchoolTurn, DriverThatGivesUpEndsTheTurn)
{
    const int julia = pupilNo(u"Julia"_s);
    const QList<int> items = exercises();
    setSettings(julia, u"ExerciseNo"_s, items[0]);
    const QStringList words = distinctWords(wordsOf(items[0]), 3);
    setWords(items[0], words);
    ASSERT_EQ(lx::IniFile(productDir() + u"/../cdbzandor/options.ini"_s).readString(u"options"_s, u"canabort"_s), u"0"_s);

    const qsizetype rowsBefore = resultsOf(julia).size();
    lx::ui::ScriptedBoxes boxes;
    rememberPupil(julia);
    lx::pupil::TMainFormLXNETPupil form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ExerciseDriver driver(words);
    driver.plans = {{1, ExerciseDriver::Plan::Idle}};
    driver.stallMs = 10000;
    practise(form, driver);
    EXPECT_TRUE(driver.gaveUp);
    EXPECT_EQ(driver.wordsSeen.size(), 2);
    EXPECT_EQ(resultsOf(julia).size(), rowsBefore);
    EXPECT_EQ(form.InfoCell->CellText(), u"Deze oefening is nog niet af, Julia. Volgende keer doen we deze oefening nog eens."_s);
}

} // namespace
