#include "tests/support/demoschool.h"
#include "tests/e2e/turn/exercisedriver.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"
#include "platform/text/numbers.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

// One demo school for the whole suite: installing it speaks every word, which takes a while.
QString productDir()
{
    return lx::test::DemoSchoolTest::ProductDir();
}

class DemoSchoolTurn : public lx::test::DemoSchoolTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_registry.isValid());
        // The launcher and the module each read the registry section: both go to the temp folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_registry.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_registry.path());
        lx::desktop::setRegistryFolder(m_registry.path());
        XDos::SetMainDir(productDir());
        Fonems::ReadFonemStrings(productDir());
        CFG = TCFG{};
        SetUpDatabases(productDir(), m_check, Aliases::Central);
    }
    void TearDown() override
    {
        m_check.SetActive(false);
        lx::db::TSession::Default().SetActive(false);
    }

    std::unique_ptr<TTable> table(const QString &alias, const QString &name)
    {
        auto t = std::make_unique<TTable>(alias, name);
        t->SetSession(m_check);
        t->Open();
        return t;
    }

    int pupilNo(const QString &firstName)
    {
        auto pupils = table(Aliases::Central, u"pupils"_s);
        EXPECT_TRUE(pupils->Locate(u"FirstName"_s, firstName));
        return pupils->FieldByName(u"PupilNo"_s).AsInteger();
    }
    int groupOf(int pupil)
    {
        auto pupils = table(Aliases::Central, u"pupils"_s);
        pupils->Locate(u"PupilNo"_s, pupil);
        return pupils->FieldByName(u"PupilMapNo"_s).AsInteger();
    }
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

    // Runs one turn of the pupil: the launcher form, his name chosen, "Oefenen." clicked.
    QString turn(int pupil, ExerciseDriver &driver, lx::ui::ScriptedBoxes &boxes)
    {
        {
            // The launcher comes back to the pupil last chosen on this computer.
            auto registry = lx::desktop::openRegistrySection();
            registry->setValue(u"LastPupilMapWorked"_s, groupOf(pupil));
            registry->setValue(u"LastPupilWorked"_s, pupil);
        }
        lx::pupil::TMainFormLXNETPupil form;
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.CurrentPupilNo(), pupil);
        driver.start();
        QTest::mouseClick(form.btOK, Qt::LeftButton);
        driver.stop();
        EXPECT_FALSE(driver.gaveUp);
        Q_UNUSED(boxes);
        return form.InfoCell->CellText();
    }

    QTemporaryDir m_registry;
    lx::db::TSession m_check{u"e2echeck"_s};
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
    EXPECT_EQ(balloon, u"Deze oefening is nog niet af, Daan. Volgende keer doen we deze oefening nog eens."_s);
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

// The module is loaded and unloaded for every turn; many turns in one process stay sound.
TEST_F(DemoSchoolTurn, ManyTurnsLoadAndUnloadTheModule)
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

} // namespace
