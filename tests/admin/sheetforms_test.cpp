#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"

#include "admin/sheets/sheetbyteacher.h"
#include "admin/sheets/sheetbyteacheronlevel.h"
#include "foundation/language/syllables.h"
#include "foundation/sheets/brsheets.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/stringgrid.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::TSheetByTeacherForm;
using lx::admin::TSheetByTeacherOnLevelForm;

namespace {

// What the worksheet form showed while it was open.
struct SeenSheet
{
    bool shown = false;
    bool fileThere = false;
    QString footer;
    QStringList words;
};

// Answers the next worksheet form: reads it, then closes it.
[[nodiscard]] lx::test::ModalGuard ReadSheet(SeenSheet &seen)
{
    return lx::test::OnModal<TBrSheetsForm>([&seen](TBrSheetsForm *form) {
        seen.shown = true;
        seen.fileThere = QFile::exists(TBrSheetsForm::SheetFileName());
        seen.footer = form->FooterLabels.front()->text();
        const lx::ui::TStringGrid *grid = form->GridNamed(u"sgList8"_s);
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int col = 0; col < grid->columnCount(); ++col)
                if (!grid->Cells(col, row).isEmpty())
                    seen.words << grid->Cells(col, row);
        form->CloseButton->click();
    });
}

class SheetChoice : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        AdminSchool::SetUp();
        SetUpSyllables(ProductDir(), lx::db::TSession::Default());
    }
    // The words of a list's text, without marks, sorted.
    QStringList wordsOfList(int wordListNo)
    {
        auto lists = table(Aliases::Product, u"LISTS"_s);
        EXPECT_TRUE(lists->Locate(u"WordListNo"_s, wordListNo));
        QStringList words = lists->FieldByName(u"Lines"_s).AsString().split(QRegularExpression(u"\\s+"_s),
                                                                            Qt::SkipEmptyParts);
        words.removeIf([](const QString &w) { return w.startsWith(u'#') || w.startsWith(u'['); });
        for (QString &w : words)
            w.remove(u'-');
        words.sort();
        return words;
    }
    // The sheet shows the whole list, or 20 of its words when it is longer.
    static void expectSheetOf(QStringList shown, const QStringList &list)
    {
        shown.sort();
        if (list.size() <= 20) {
            EXPECT_EQ(shown, list);
            return;
        }
        EXPECT_EQ(shown.size(), 20);
        for (const QString &word : shown)
            EXPECT_TRUE(list.contains(word)) << word.toStdString();
    }
    int wordListOfExercise(int exerciseNo)
    {
        auto exer = table(Aliases::Product, u"Exer"_s);
        EXPECT_TRUE(exer->Locate(u"ExerciseNo"_s, exerciseNo));
        return exer->FieldByName(u"WordListNo"_s).AsInteger();
    }
};

TEST_F(SheetChoice, PupilsSheetUsesTheListOfHisExerciseAndHisName)
{
    const int julia = pupilNo(u"Julia"_s);
    CFG.LastPupilMap = groupOf(julia);
    CFG.LastPupil = julia;
    const int exercise = settingsOf(julia)->FieldByName(u"ExerciseNo"_s).AsInteger();
    TSheetByTeacherForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.tbPupils->FieldByName(u"PupilNo"_s).AsInteger(), julia);
    EXPECT_TRUE(form.btSheet->isEnabled());

    SeenSheet seen;
    auto sheet = ReadSheet(seen);
    form.btSheet->click();
    ASSERT_TRUE(sheet.Wait()); // the form opens once the click is over
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.fileThere);
    EXPECT_TRUE(seen.footer.startsWith(u"Julia de Boer - "_s)) << seen.footer.toStdString();
    expectSheetOf(seen.words, wordsOfList(wordListOfExercise(exercise)));
    EXPECT_FALSE(QFile::exists(TBrSheetsForm::SheetFileName()));

    // Leaving remembers the group and the pupil.
    CFG.LastPupil = 0;
    form.btExit->click();
    EXPECT_EQ(CFG.LastPupil, julia);
}

TEST_F(SheetChoice, GroupWithoutPupilsWithALevelHasNoSheet)
{
    {
        auto pmaps = table(Aliases::Central, u"pmaps"_s);
        if (!pmaps->Locate(u"PupilMapNo"_s, 9001)) {
            pmaps->Append();
            pmaps->FieldByName(u"PupilMapNo"_s).SetAsInteger(9001);
            pmaps->FieldByName(u"OrderNo"_s).SetAsInteger(9001);
            pmaps->FieldByName(u"Name"_s).SetAsString(u"Lege groep"_s);
            pmaps->Post();
        }
    }
    CFG.LastPupilMap = 9001;
    TSheetByTeacherForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.tbPupilMaps->FieldByName(u"Name"_s).AsString(), u"Lege groep"_s);
    EXPECT_FALSE(form.btSheet->isEnabled());
    // Back on a group with pupils, the button comes back.
    form.DBGrid2->selectRow(0);
    EXPECT_TRUE(form.btSheet->isEnabled());
}

TEST_F(SheetChoice, PupilWhoseExerciseIsGoneIsWarned)
{
    const int noah = pupilNo(u"Noah"_s);
    const int exercise = settingsOf(noah)->FieldByName(u"ExerciseNo"_s).AsInteger();
    setSettings(noah, u"ExerciseNo"_s, 987654);
    CFG.LastPupilMap = groupOf(noah);
    CFG.LastPupil = noah;
    lx::ui::ScriptedBoxes boxes;
    {
        TSheetByTeacherForm form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.btSheet->click();
        QCoreApplication::sendPostedEvents(); // the action runs once the click is over
    }
    setSettings(noah, u"ExerciseNo"_s, exercise);
    EXPECT_EQ(boxes.texts(), QStringList{u"Ik kan deze oefening niet vinden."_s});
    EXPECT_FALSE(QFile::exists(TBrSheetsForm::SheetFileName()));
}

// The folder and the row last chosen in the exercises window (which keeps the row's place in its
// folder) are the ones shown first.
TEST_F(SheetChoice, OpensOnTheExerciseLastChosenInTheExercisesWindow)
{
    // A row of the last folder whose place differs from its number, and from every other row's number.
    auto maps = table(Aliases::Product, u"EMAPS"_s);
    maps->SetIndexFieldNames(u"OrderNo"_s);
    maps->Last();
    const int folder = maps->FieldByName(u"ExerciseMapNo"_s).AsInteger();
    auto exer = table(Aliases::Product, u"Exer"_s);
    exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exer->SetRange({folder}, {folder});
    QList<int> numbers;
    for (exer->First(); !exer->Eof(); exer->Next())
        numbers << exer->FieldByName(u"ExerciseNo"_s).AsInteger();
    int place = 0;
    for (exer->First(); !exer->Eof() && place == 0; exer->Next()) {
        const int orderNo = exer->FieldByName(u"OrderNo"_s).AsInteger();
        if (!numbers.contains(orderNo) && exer->RecNo() > 1)
            place = orderNo;
    }
    ASSERT_NE(place, 0) << "no row whose place is not also a number in folder " << folder;
    exer->Close();
    maps->Close();

    CFG.LastExerciseMap = folder;
    CFG.LastExercise = place;
    TSheetByTeacherOnLevelForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.tbExerciseMaps->FieldByName(u"ExerciseMapNo"_s).AsInteger(), folder);
    EXPECT_EQ(form.tbExercises->FieldByName(u"OrderNo"_s).AsInteger(), place);
}

TEST_F(SheetChoice, HeadingsHaveNoSheetButItemsDo)
{
    TSheetByTeacherOnLevelForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), u"Afdrukken werkblad"_s);
    // The demo folder starts with a heading, then a sub heading, then an item.
    form.DBGrid2->selectRow(0);
    EXPECT_FALSE(form.btWerkblad->isEnabled());
    lx::ui::ScriptedBoxes boxes;
    // A double click on the folder still runs the action for the heading, which has no list.
    const auto *folders = static_cast<lx::db::TTableModel *>(form.GroupsGrid->model());
    const QRect folder = form.GroupsGrid->visualRect(folders->index(0, folders->columnOfField(u"Name"_s)));
    // The first click of a double click reaches the grid as a press of its own.
    QTest::mouseClick(form.GroupsGrid->viewport(), Qt::LeftButton, {}, folder.center());
    QTest::mouseDClick(form.GroupsGrid->viewport(), Qt::LeftButton, {}, folder.center());
    QCoreApplication::sendPostedEvents(); // the action runs once the double click is over
    EXPECT_EQ(boxes.texts(), QStringList{u"Ik kan de woordenlijst van deze oefening niet vinden."_s});

    form.DBGrid2->selectRow(2);
    ASSERT_TRUE(form.btWerkblad->isEnabled());
    const int wordListNo = form.tbExercises->FieldByName(u"WordListNo"_s).AsInteger();
    SeenSheet seen;
    auto sheet = ReadSheet(seen);
    form.btWerkblad->click();
    ASSERT_TRUE(sheet.Wait()); // the form opens once the click is over
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.fileThere);
    expectSheetOf(seen.words, wordsOfList(wordListNo));
    // No pupil: the footer is the school's name alone.
    EXPECT_EQ(seen.footer, u"Demoschool De Regenboog"_s);
    EXPECT_FALSE(QFile::exists(TBrSheetsForm::SheetFileName()));
}

} // namespace
