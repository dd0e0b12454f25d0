/*
 * Drives the teacher program and the pupil launcher through their windows on the demo school and
 * checks the worksheets they print. PdfOnly takes over the printers for the fixture's life, so
 * each print lands in the PDF path set just before the click. PrintKindOnNextSheet answers the
 * worksheet form, which opens as a modal. expectSheet then reads the PDF text back. The order
 * matters: set m_printers.path, arm the modal guard, then click. A third test checks that a
 * missing exercise gives one message box and prints nothing.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"
#include "tests/support/pdftext.h"

#include "admin/sheets/sheetbyteacher.h"
#include "admin/sheets/sheetbyteacheronlevel.h"
#include "admin/start/mainformlxnet.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/sheets/brsheets.h"
#include "platform/desktop/registry.h"
#include "platform/print/printers.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A school computer without a printer: each sheet goes to the PDF file named last; an empty
// name is a cancelled file dialog.
class PdfOnly : public lx::print::SystemPrinters
{
public:
    // The constructor registers this object and the destructor unregisters it, so prints reach it
    // only while the fixture lives.
    PdfOnly() { lx::print::setPrinters(this); }
    ~PdfOnly() override { lx::print::setPrinters(nullptr); }
    QString path;

protected:
    // With no printer names, a print asks for a PDF file name and gets the path field, unchanged.
    QStringList printerNames() const override { return {}; }
    QString askPdfFileName(const QString &, QWidget *) override { return path; }
};

// The index is the sheet kind: expectSheet checks kind k's PDF for Instructions.at(k). The order
// must therefore follow the rows of the form's sheet list.
const QStringList Instructions = {
    u"De letters staan door elkaar."_s,
    u"De lettergrepen zijn door elkaar geraakt."_s,
    u"De letters zitten aan elkaar vast."_s,
    u"Ik heb de woorden verstopt."_s,
    u"Kan jij deze sommen maken?"_s,
};

// Prints the kind on the next worksheet form to the printers' file and closes the form.
[[nodiscard]] lx::test::ModalGuard PrintKindOnNextSheet(int kind, bool &printed)
{
    // The guard must be kept and armed before the click that opens the form. Printed is read
    // before CloseButton closes the form and is written to the caller's flag through the
    // reference.
    return lx::test::OnModal<TBrSheetsForm>([kind, &printed](TBrSheetsForm *sheets) {
        sheets->lbSheets->setCurrentRow(kind);
        sheets->PrintButton->click();
        printed = sheets->Printed;
        sheets->CloseButton->click();
    });
}

class SheetsOnTheDemoSchool : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        AdminSchool::SetUp();
        // Every PDF path lives in this folder; without it no sheet could be written.
        ASSERT_TRUE(m_out.isValid());
    }
    QString pdf(int kind) const { return m_out.filePath(u"werkblad%1.pdf"_s.arg(kind)); }
    // Counts rows of the central log.dat that match both pupil and action, adding each comparison
    // as 0 or 1. For example, four rows of the pupil with two of them matching the action give 2.
    int logRows(int pupil, const QString &action)
    {
        auto log = table(Aliases::Central, u"log.dat"_s);
        int count = 0;
        for (log->First(); !log->Eof(); log->Next())
            count += log->FieldByName(u"PupilNo"_s).AsInteger() == pupil
                     && log->FieldByName(u"Action"_s).AsString() == action;
        return count;
    }
    void expectSheet(int kind, const QString &footer)
    {
        // simplified() turns the line breaks of the extracted text into single spaces, so a phrase
        // wrapped across lines still matches.
        const QString text = lxtest::pdfText(pdf(kind)).simplified();
        EXPECT_TRUE(text.contains(Instructions.at(kind))) << kind << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(u"Werkblad Lexvane 3"_s)) << kind << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(footer)) << kind << ": " << text.toStdString();
    }

    QTemporaryDir m_out;
    PdfOnly m_printers;
};

TEST_F(SheetsOnTheDemoSchool, TeacherPrintsEveryKindForAPupilAndOneForAChosenLevel)
{
    if (!lxtest::canReadPdf())
        GTEST_SKIP() << "pdftotext is not installed";
    // The block closes the registry section before the teacher program starts and reads it.
    const int julia = pupilNo(u"Julia"_s);
    {
        // The teacher program reads the group and pupil chosen last from the registry.
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMap"_s, groupOf(julia));
        registry->setValue(u"LastPupil"_s, julia);
    }
    // Records the text of every message box shown; the test expects none.
    lx::ui::ScriptedBoxes boxes;
    lx::admin::TMainFormLXNET teacher;
    teacher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&teacher));
    lx::ui::THTMLabel *label = teacher.HtmlLabel(u"htmSheet"_s);
    ASSERT_TRUE(label);
    for (int kind = 0; kind < 5; ++kind) {
        m_printers.path = pdf(kind);
        bool printed = false;
        // The form opens after the link's click is over: the mouse works in it at once.
        auto onSheetByTeacherForm = lx::test::OnModal<lx::admin::TSheetByTeacherForm>([kind, &printed](lx::admin::TSheetByTeacherForm *choice) {
            auto sheet = PrintKindOnNextSheet(kind, printed);
            QTest::mouseClick(choice->btSheet, Qt::LeftButton);
            sheet.Wait();
            QTest::mouseClick(choice->btExit, Qt::LeftButton);
        });
        // Clicks the centre of the link's anchor, as a teacher would.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->anchorRect(u"WerkbladBijNiveauLeerling"_s).center());
        ASSERT_TRUE(onSheetByTeacherForm.Wait()) << kind;
        EXPECT_TRUE(printed) << kind;
        expectSheet(kind, u"Julia de Boer - Demoschool De Regenboog"_s);
    }

    // By level: the first item of the demo folder, without a pupil's name.
    m_printers.path = m_out.filePath(u"niveau.pdf"_s);
    bool printed = false;
    auto onSheetByTeacherOnLevelForm = lx::test::OnModal<lx::admin::TSheetByTeacherOnLevelForm>([&printed](lx::admin::TSheetByTeacherOnLevelForm *choice) {
        // The level is picked with the mouse, as a teacher does.
        int column = 0;
        while (choice->DBGrid2->isColumnHidden(column))
            ++column;
        const QRect row = choice->DBGrid2->visualRect(choice->DBGrid2->model()->index(2, column));
        QTest::mouseClick(choice->DBGrid2->viewport(), Qt::LeftButton, {}, row.center());
        // Kind 4 is the last row of the sheet list.
        auto sheet = PrintKindOnNextSheet(4, printed);
        QTest::mouseClick(choice->btWerkblad, Qt::LeftButton);
        sheet.Wait();
        QTest::mouseClick(choice->CloseButton, Qt::LeftButton);
    });
    QTest::mouseClick(label, Qt::LeftButton, {}, label->anchorRect(u"WerkbladBijNiveauNaarkeuze"_s).center());
    ASSERT_TRUE(onSheetByTeacherOnLevelForm.Wait());
    EXPECT_TRUE(printed);
    const QString text = lxtest::pdfText(m_out.filePath(u"niveau.pdf"_s)).simplified();
    EXPECT_TRUE(text.contains(u"Breek de code."_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Julia"_s)) << text.toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    // No sheet file may be left behind once the printing is done.
    EXPECT_FALSE(QFile::exists(TBrSheetsForm::SheetFileName()));
    teacher.close();
}

TEST_F(SheetsOnTheDemoSchool, PupilPrintsEveryKindFromTheLauncherAndEachPrintIsLogged)
{
    if (!lxtest::canReadPdf())
        GTEST_SKIP() << "pdftotext is not installed";
    const int noah = pupilNo(u"Noah"_s);
    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, groupOf(noah));
        registry->setValue(u"LastPupilWorked"_s, noah);
    }
    // A count taken beforehand, so log rows from earlier runs do not matter.
    const int loggedBefore = logRows(noah, u"werkblad afgedrukt"_s);
    lx::ui::ScriptedBoxes boxes;
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    ASSERT_EQ(launcher.CurrentPupilNo(), noah);
    QTest::qWait(1500);  // the launcher's first activation pauses and drops clicks meanwhile
    ASSERT_TRUE(launcher.cellSheet->isEnabled());
    for (int kind = 0; kind < 5; ++kind) {
        m_printers.path = pdf(kind);
        bool printed = false;
        auto sheet = PrintKindOnNextSheet(kind, printed);
        // The guard is armed before the click, so the form the cell opens is answered.
        lx::test::ClickAndFinish(launcher.cellSheet);
        EXPECT_TRUE(printed) << kind;
        expectSheet(kind, u"Noah Smit - Demoschool De Regenboog"_s);
    }
    // A print the pupil cancels in the file dialog is not logged.
    m_printers.path.clear();
    bool printed = true;
    auto cancelled = PrintKindOnNextSheet(0, printed);
    lx::test::ClickAndFinish(launcher.cellSheet);
    EXPECT_FALSE(printed);

    // Five prints were logged and the cancelled one was not.
    EXPECT_EQ(logRows(noah, u"werkblad afgedrukt"_s), loggedBefore + 5);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_FALSE(QFile::exists(TBrSheetsForm::SheetFileName()));
}

TEST_F(SheetsOnTheDemoSchool, LauncherWarnsWhenThePupilsExerciseIsGone)
{
    const int sem = pupilNo(u"Sem"_s);
    // The pupil's exercise is saved here and put back after the launcher is gone.
    const int exercise = settingsOf(sem)->FieldByName(u"ExerciseNo"_s).AsInteger();
    // The test expects the launcher not to find an exercise with this number.
    setSettings(sem, u"ExerciseNo"_s, 987654);
    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, groupOf(sem));
        registry->setValue(u"LastPupilWorked"_s, sem);
    }
    lx::ui::ScriptedBoxes boxes;
    {
        // The scope destroys the launcher before the settings are restored.
        lx::pupil::TMainFormLXNETPupil launcher;
        launcher.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
        ASSERT_EQ(launcher.CurrentPupilNo(), sem);
        QTest::qWait(1500);  // the launcher's first activation pauses and drops clicks meanwhile
        lx::test::ClickAndFinish(launcher.cellSheet);
    }
    setSettings(sem, u"ExerciseNo"_s, exercise);
    // Exactly one box is shown, and it is the one saying the exercise cannot be found.
    EXPECT_EQ(boxes.texts(), QStringList{u"Ik kan deze oefening niet vinden."_s});
    EXPECT_FALSE(QFile::exists(TBrSheetsForm::SheetFileName()));
}

} // namespace
