/*
 * Exercises the pupil results form against the admin test school. The fixture empties one pupil's
 * rows in the Results table, and each test adds rows with addResult, opens TResultsForm through
 * SetPupil, and checks its grid, its report list, printing and deletion. PdfPrinters replaces the
 * system printers for the life of the test, so a print job lands in a PDF file the test names, and
 * it records every orientation the job sets. The fixture's ScriptedBoxes records each message box
 * and answers with queued replies, so tests can check what the user would have been asked.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/pdftext.h"

#include "admin/results/results.h"
#include "foundation/settings/counters.h"
#include "platform/base/clock.h"
#include "platform/print/printers.h"
#include "platform/text/numbers.h"
#include "platform/ui/messagebox.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using lx::admin::TResultsForm;

namespace {

// The system's printers without a printer set up: every job becomes the PDF file the test names.
class PdfPrinters : public lx::print::SystemPrinters
{
public:
    // The constructor registers this object as the process-wide printers and the destructor clears
    // that registration. An instance must therefore outlive every print it captures, and only one
    // should exist at a time.
    explicit PdfPrinters(QString path) : m_path(std::move(path)) { lx::print::setPrinters(this); }
    ~PdfPrinters() override { lx::print::setPrinters(nullptr); }
    // Every orientation the form sets, in call order; the print test compares the whole sequence.
    QList<QPageLayout::Orientation> orientations;
    void setOrientation(QPageLayout::Orientation orientation) override
    {
        // Recorded before handing on, so the base class still applies the orientation to the job.
        orientations << orientation;
        SystemPrinters::setOrientation(orientation);
    }

protected:
    // Reports no printer names, so the class comment's fallback applies and every job becomes a
    // PDF file.
    QStringList printerNames() const override { return {}; }
    // Ignores the proposed name and the parent widget, so no file dialog appears and every job is
    // written to m_path.
    QString askPdfFileName(const QString &, QWidget *) override { return m_path; }

private:
    QString m_path;
};

class ResultsOverview : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        // Runs first so the school's tables and pupils exist before the Results range is opened.
        AdminSchool::SetUp();
        emma = pupilNo(u"Emma"_s);
        auto results = table(Aliases::Product, u"Results"_s);
        results->SetIndexFieldNames(u"PupilNo"_s);
        // With the PupilNo index, a range from this pupil's number to the same number limits the
        // table to this pupil's rows, so the loop below leaves other pupils' results alone.
        results->SetRange({emma}, {emma});
        // Deletes from the first row until the range is empty, so each test starts with no results
        // for this pupil.
        while (!results->IsEmpty()) {
            results->First();
            results->Delete();
        }
    }
    // A result row of Emma's; returns its ResultNo.
    int addResult(const QString &exercise, int items, int correct, int perc, bool ok, const QString &report,
                  int exerciseMapNo = 1)
    {
        // The fixed date and worked time make the grid's time and date cells predictable, for
        // example "0:04:07" in the first test.
        auto results = table(Aliases::Product, u"Results"_s);
        results->Append();
        results->FieldByName(u"PupilNo"_s).SetAsInteger(emma);
        results->FieldByName(u"ExerciseName"_s).SetAsString(exercise);
        results->FieldByName(u"ItemCount"_s).SetAsInteger(items);
        results->FieldByName(u"CorrectCount"_s).SetAsInteger(correct);
        results->FieldByName(u"PercCorrect"_s).SetAsInteger(perc);
        results->FieldByName(u"ResultsOK"_s).SetAsBoolean(ok);
        results->FieldByName(u"Report"_s).SetAsString(report);
        results->FieldByName(u"Date"_s).SetAsDate(QDate(2026, 3, 4));
        results->FieldByName(u"WorkedTime"_s).SetAsTime(QTime(0, 4, 7));
        results->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(exerciseMapNo);
        results->Post();
        // ResultNo is read only after Post, from the row that was stored.
        return results->FieldByName(u"ResultNo"_s).AsInteger();
    }
    QStringList listLines(const TResultsForm &form)
    {
        QStringList lines;
        // Report lines in the order the list shows them.
        for (int i = 0; i < form.ListBox1->count(); ++i)
            lines << form.ListBox1->item(i)->text();
        return lines;
    }
    QString cell(const TResultsForm &form, int row, int column)
    {
        // Uses the model's default display role, so the text is what the grid shows, suffixes
        // included.
        return form.DBGrid3->model()->index(row, column).data().toString();
    }
    // Pixels of the row's cells in the passed colour.
    int greenPixels(TResultsForm &form, int row)
    {
        // Grabs what the viewport actually paints, so the selection colour counts and not only the
        // model's data.
        const QImage image = form.DBGrid3->viewport()->grab().toImage();
        const int top = form.DBGrid3->rowViewportPosition(row);
        const int height = form.DBGrid3->rowHeight(row);
        int green = 0;
        // Stops at the image's bottom edge in case the row is only partly in view.
        for (int y = top; y < top + height && y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as green when its green channel is above 90 and red and blue are
                // both below 80. For example (30, 140, 40) counts, while a grey (200, 200, 200)
                // does not.
                green += c.green() > 90 && c.red() < 80 && c.blue() < 80 ? 1 : 0;
            }
        }
        return green;
    }

    int emma = 0;
    // Lives as long as the fixture, so every box shown during a test is recorded; tests queue
    // answers before the click that asks.
    lx::ui::ScriptedBoxes boxes;
};

TEST_F(ResultsOverview, ShowsEveryTurnWithTheChosenReport)
{
    // Report lines are separated by CRLF, and the list shows one item per line with the brace
    // prefixes kept.
    addResult(u"1. Vul de letter in: ei en ij"_s, 10, 6, 60, false, u"{h}Vul de letter in - 4-3-2026\r\n{b}trein\r\n{w}trijn"_s);
    const int dictation = addResult(u"3. Dictee: typ het woord dat je ziet"_s, 4, 3, 50, false,
                                    u"{h}Dictee - 4-3-2026\r\n{b}tafel\r\ntafel\r\n{i}Emma herhaalt het woord: fiets"_s, 2);
    TResultsForm form;
    // Passing a result number makes that row current, so its report is listed before any click.
    ASSERT_TRUE(form.SetPupil(emma, dictation));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), u"Werkoverzicht Emma"_s);
    ASSERT_EQ(form.DBGrid3->model()->rowCount(), 2);
    QStringList headers;
    for (int c = 0; c < form.DBGrid3->model()->columnCount(); ++c)
        headers << form.DBGrid3->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{u"Oefening"_s, u"Opdrachten"_s, u"Goed"_s, u"Percentage"_s, u"Tijd"_s, u"Datum"_s}));
    EXPECT_EQ(form.CurrentResultNo(), dictation);
    EXPECT_EQ(form.DBGrid3->currentIndex().row(), 1);
    EXPECT_EQ(listLines(form), (QStringList{u"{h}Dictee - 4-3-2026"_s, u"{b}tafel"_s, u"tafel"_s,
                                            u"{i}Emma herhaalt het woord: fiets"_s}));
    // Only the dictation row, with exercise map 2, shows "(tot.)" after its percentage; the print
    // test checks that the suffix never reaches the PDF.
    EXPECT_EQ(cell(form, 1, 3), u"50 (tot.)"_s);
    EXPECT_EQ(cell(form, 0, 3), u"60"_s);
    EXPECT_EQ(cell(form, 0, 4), u"0:04:07"_s);
    EXPECT_EQ(cell(form, 0, 5), u"4-3-2026"_s);

    // A click on the other row shows its report.
    const QRect first = form.DBGrid3->visualRect(form.DBGrid3->model()->index(0, 0));
    // Clicking row 0 makes it current, and the list switches to that row's report, whose third
    // line is the {w} line.
    QTest::mouseClick(form.DBGrid3->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(listLines(form).value(2), u"{w}trijn"_s);
}

TEST_F(ResultsOverview, PassedRowIsGreenAlsoWhenSelected)
{
    const int passed = addResult(u"1. Klik de lettergrepen aan"_s, 5, 5, 100, true, u"{h}x"_s);
    addResult(u"2. Klik de lettergrepen aan"_s, 5, 1, 20, false, u"{h}y"_s);
    TResultsForm form;
    ASSERT_TRUE(form.SetPupil(emma, passed));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Row 0 is both passed and selected, yet it still shows green; the failed row shows none.
    EXPECT_GT(greenPixels(form, 0), 0) << "selected and passed";
    EXPECT_EQ(greenPixels(form, 1), 0);
    // Moves the selection so that both cases are checked again from the other side.
    form.DBGrid3->selectRow(1);
    EXPECT_GT(greenPixels(form, 0), 0) << "passed, not selected";
    EXPECT_EQ(greenPixels(form, 1), 0) << "selected, not passed";
}

TEST_F(ResultsOverview, PrintsTheRowsToPdfInLandscape)
{
    addResult(u"1. Vul de letter in: ei en ij"_s, 10, 6, 60, false, u"{h}a"_s);
    addResult(u"2. Dictee: typ het woord dat je hoort"_s, 8, 8, 75, true, u"{h}b"_s);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"resultaten.pdf"_s);
    // Constructed before the form, so the print button's job goes to the PDF path.
    PdfPrinters printers(pdf);
    TResultsForm form;
    ASSERT_TRUE(form.SetPupil(emma));
    form.PrintButton->click();
    ASSERT_TRUE(QFile::exists(pdf));
    // The job sets landscape and then portrait, in that order.
    EXPECT_EQ(printers.orientations, (QList<QPageLayout::Orientation>{QPageLayout::Landscape, QPageLayout::Portrait}));
    // The file and orientation checks have already run; only the text checks need pdftotext.
    if (!lxtest::canReadPdf())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = lxtest::pdfText(pdf);
    // The heading carries today's date from lx::Clock in the shortDate format.
    EXPECT_TRUE(text.contains(u"Overzicht resultaten 'Emma', "_s + lx::shortDate(lx::Clock::today()))) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Oefening"_s) && text.contains(u"Percentage"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"1. Vul de letter in: ei en ij"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"2. Dictee: typ het woord dat je hoort"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"(tot.)"_s));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u" / "_s).toStdString();
}

TEST_F(ResultsOverview, WithoutResultsPrintAndDeleteDoNothing)
{
    QTemporaryDir dir;
    PdfPrinters printers(dir.filePath(u"leeg.pdf"_s));
    TResultsForm form;
    ASSERT_TRUE(form.SetPupil(emma));
    form.PrintButton->click();
    form.DeleteButton->click();
    // With no rows, print writes no file and delete shows no question.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"leeg.pdf"_s)));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(form.ListBox1->count(), 0);
}

TEST_F(ResultsOverview, DeleteAsksAndRemovesEveryFolder)
{
    addResult(u"1. a"_s, 1, 1, 100, true, u"{h}a"_s, 1);
    // The second row uses a different exercise map number, so deletion must cover both.
    addResult(u"2. b"_s, 1, 0, 0, false, u"{h}b"_s, 7);
    // Another pupil's row count is taken first, to show that the delete is limited to this pupil.
    const int others = rowsOf(u"Results"_s, pupilNo(u"Lotte"_s));
    TResultsForm form;
    ASSERT_TRUE(form.SetPupil(emma));
    // The first answer is No: the question is shown and both rows stay.
    boxes.queue(lx::ui::Answer::No);
    form.DeleteButton->click();
    EXPECT_EQ(boxes.texts(), QStringList{u"De resultaten van Emma verwijderen?"_s});
    EXPECT_EQ(rowsOf(u"Results"_s, emma), 2);
    boxes.queue(lx::ui::Answer::Yes);
    form.DeleteButton->click();
    EXPECT_EQ(rowsOf(u"Results"_s, emma), 0);
    EXPECT_EQ(form.ResultCount(), 0);
    EXPECT_EQ(form.ListBox1->count(), 0);
    // The grid stays enabled after it has been emptied.
    EXPECT_TRUE(form.DBGrid3->isEnabled());
    EXPECT_EQ(rowsOf(u"Results"_s, pupilNo(u"Lotte"_s)), others);
}

TEST_F(ResultsOverview, DeleteIsRefusedWhileThePupilIsLocked)
{
    addResult(u"1. a"_s, 1, 1, 100, true, u"{h}a"_s);
    TResultsForm form;
    ASSERT_TRUE(form.SetPupil(emma));
    // The central register manager is editing Emma.
    lx::db::TSession manager(u"manager"_s);
    SetUpDatabases(ProductDir(), manager, Aliases::Central);
    lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
    pupils.SetSession(manager);
    pupils.Open();
    ASSERT_TRUE(pupils.Locate(u"PupilNo"_s, emma));
    // Putting the central pupils row in edit mode holds the pupil while delete is tried.
    pupils.Edit();
    form.DeleteButton->click();
    // Instead of the delete question, the form shows only the locked message, and no row is
    // removed.
    EXPECT_EQ(boxes.texts(), QStringList{Misc::PupilLockedMessage});
    EXPECT_EQ(rowsOf(u"Results"_s, emma), 1);
    // Cancelling the edit and closing the session release the lock before the fixture tears down.
    pupils.Cancel();
    manager.SetActive(false);
}

TEST_F(ResultsOverview, UnknownPupilIsReported)
{
    // A pupil number that is not in the school, with a null parent; ShowForPupil reports it in one
    // box.
    TResultsForm::ShowForPupil(nullptr, 987654);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.texts().value(0).contains(u"niet"_s));
}

} // namespace
