/*
 * Tests for the typing-list results form, run against a demo school in which each test fills the
 * typing-list table for two pupils, Julia and Tess. Each test opens the form on a pupil through
 * `openOn` and then checks the summary label, the mastered marks and the grids. It also drives the
 * print, delete and close buttons. Message boxes go through a scripted `boxes` object that records
 * their texts and returns queued answers. Printing is sent to a PDF file by `PdfPrinters`, which
 * stands in for the system printers while it lives.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"
#include "tests/support/pdftext.h"
#include "tests/support/typinglist.h"

#include "admin/results/brtypelists.h"
#include "admin/results/results.h"
#include "admin/start/mainformlxnet.h"
#include "foundation/settings/counters.h"
#include "foundation/typelist/typelist.h"
#include "platform/base/clock.h"
#include "platform/db/tablemodel.h"
#include "platform/print/printers.h"
#include "platform/text/numbers.h"
#include "platform/ui/messagebox.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using lx::admin::TBrTypeListsForm;

namespace {

// Replaces the system printer list for its lifetime: the constructor registers it with
// `setPrinters` and the destructor clears the registration with `nullptr`, so one instance must
// live on the stack for the duration of a print. It reports no printer names and answers every PDF
// file-name question with `m_path`; the print tests then expect that file to exist, or not to
// exist.
class PdfPrinters : public lx::print::SystemPrinters
{
public:
    explicit PdfPrinters(QString path) : m_path(std::move(path)) { lx::print::setPrinters(this); }
    ~PdfPrinters() override { lx::print::setPrinters(nullptr); }

protected:
    QStringList printerNames() const override { return {}; }
    QString askPdfFileName(const QString &, QWidget *) override { return m_path; }

private:
    QString m_path;
};

class TypingListsView : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        // The base set-up runs first so the school's tables exist before the pupils are looked up
        // and their lists cleared; clearing both lists gives every test an empty start.
        AdminSchool::SetUp();
        julia = pupilNo(u"Julia"_s);
        tess = pupilNo(u"Tess"_s);
        clearList(julia);
        clearList(tess);
    }
    void clearList(int pupil) { lx::test::clearTypingList(*table(Aliases::Product, TypeList::TableName), pupil); }
    // Appends one typing-list row for `pupil`; `streak` goes into `CTypedCorrect` (times typed
    // right in a row) and `total` into `CTotalTyped`.
    void addWord(int pupil, const QString &word, int streak, int total)
    {
        auto t = table(Aliases::Product, TypeList::TableName);
        t->Append();
        t->FieldByName(u"PupilNo"_s).SetAsInteger(pupil);
        t->FieldByName(u"WordStr"_s).SetAsString(word);
        t->FieldByName(u"CTypedCorrect"_s).SetAsInteger(streak);
        t->FieldByName(u"CTotalTyped"_s).SetAsInteger(total);
        t->Post();
    }
    // Julia's list: one word typed right once in a row, one twice, one three times.
    void fillJulia()
    {
        addWord(julia, u"boterham"_s, 1, 3);
        addWord(julia, u"konijn"_s, 2, 2);
        addWord(julia, u"tafel"_s, 3, 4);
    }
    // Selects the pupil's group before the pupil, because `LocatePupil` runs inside the group
    // already chosen. A failed `LocatePupil` is recorded by `EXPECT_TRUE`, but the form is still
    // returned.
    std::unique_ptr<TBrTypeListsForm> openOn(int pupil)
    {
        auto form = std::make_unique<TBrTypeListsForm>();
        form->LocateGroup(groupOf(pupil));
        EXPECT_TRUE(form->LocatePupil(pupil));
        return form;
    }

    int julia = 0;
    int tess = 0;
    // Records the texts of the message boxes raised by the code under test and answers them in the
    // order queued with `queue`.
    lx::ui::ScriptedBoxes boxes;
};

// One rule of mastery for the exercise and the view: the pupil's own norm.
TEST_F(TypingListsView, MarksAndSummaryFollowThePupilsNorm)
{
    fillJulia();
    struct Case
    {
        int norm;
        QString summary;
        QList<bool> marked;
    };
    // Julia's streaks are 1, 2 and 3, and a word counts as mastered once its streak reaches the
    // norm. With norm 2, konijn and tafel count, so 2 of 3 gives "66,7". With norm 3 only tafel
    // counts, giving 1 of 3 = "33,3". With norm 1 all three count, giving "100,0". The marks lists
    // assume the grid shows boterham, konijn and tafel in that order.
    for (const Case &c : {Case{2, u"Nu is 66,7 correct nagetypt."_s, {false, true, true}},
                          Case{3, u"Nu is 33,3 correct nagetypt."_s, {false, false, true}},
                          Case{1, u"Nu is 100,0 correct nagetypt."_s, {true, true, true}}}) {
        setSettings(julia, u"Ex8TypeCorrectNorm"_s, c.norm);
        auto form = openOn(julia);
        EXPECT_EQ(form->lbSummary->text(), c.summary) << c.norm;
        // Asserts the row count first so that the `RowMastered` loop below never reads past the
        // grid.
        ASSERT_EQ(form->DBGrid3->model()->rowCount(), 3);
        QList<bool> marked;
        for (int row = 0; row < 3; ++row)
            marked << form->RowMastered(row);
        EXPECT_EQ(marked, c.marked) << c.norm;
    }
    auto form = openOn(julia);
    QStringList headers;
    for (int c = 0; c < form->DBGrid3->model()->columnCount(); ++c)
        headers << form->DBGrid3->model()->headerData(c, Qt::Horizontal).toString();
    // The grid shows exactly these three columns, so the pupil-number column of the table is
    // hidden.
    EXPECT_EQ(headers, (QStringList{u"Woord"_s, u"Achtereen correct nagetypt"_s, u"Totaal nagetypt"_s}));
    EXPECT_EQ(form->FullName(), u"Julia de Boer"_s);
}

TEST_F(TypingListsView, ClickingAnotherPupilShowsHisList)
{
    fillJulia();
    addWord(tess, u"school"_s, 0, 1);
    auto form = openOn(julia);
    form->show();
    // The mouse click below relies on `visualRect`, which only gives real coordinates once the
    // window has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto *pupils = form->DBGrid2->model();
    int tessRow = -1;
    // Scans every cell, because the full-name column is not known until the lookup below; if the
    // name appears in more than one row, the last match wins.
    for (int row = 0; row < pupils->rowCount(); ++row) {
        for (int c = 0; c < pupils->columnCount(); ++c) {
            if (pupils->index(row, c).data().toString() == u"Tess Bos"_s)
                tessRow = row;
        }
    }
    ASSERT_GE(tessRow, 0);
    // Assumes that the pupils grid's model is a `TTableModel`, so the click can land on the
    // `FullName` cell itself.
    const int column = static_cast<lx::db::TTableModel *>(pupils)->columnOfField(u"FullName"_s);
    QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {},
                      form->DBGrid2->visualRect(pupils->index(tessRow, column)).center());
    EXPECT_EQ(form->PupilNo(), tess);
    ASSERT_EQ(form->DBGrid3->model()->rowCount(), 1);
    EXPECT_EQ(form->DBGrid3->model()->index(0, 0).data().toString(), u"school"_s);
    // Tess's only word has a streak of 0, so 0 of 1 words count as mastered.
    EXPECT_EQ(form->lbSummary->text(), u"Nu is 0,0 correct nagetypt."_s);
}

// With an empty list, print writes no file and delete asks no question, because `boxes` records no
// box at all.
TEST_F(TypingListsView, EmptyListPrintsAndDeletesNothing)
{
    QTemporaryDir dir;
    PdfPrinters printers(dir.filePath(u"leeg.pdf"_s));
    auto form = openOn(tess);
    EXPECT_EQ(form->lbSummary->text(), u"Nu is 0,0 correct nagetypt."_s);
    form->btPrint->click();
    form->btDelete->click();
    EXPECT_FALSE(QFile::exists(dir.filePath(u"leeg.pdf"_s)));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(TypingListsView, PrintsThePupilsListToPdf)
{
    fillJulia();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"typlijst.pdf"_s);
    PdfPrinters printers(pdf);
    auto form = openOn(julia);
    form->btPrint->click();
    ASSERT_TRUE(QFile::exists(pdf));
    if (!lxtest::canReadPdf())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = lxtest::pdfText(pdf);
    // The PDF title joins the pupil's full name with today's date in short form, as given by
    // `lx::Clock`.
    EXPECT_TRUE(text.contains(u"Typlijst 'Julia de Boer', "_s + lx::shortDate(lx::Clock::today()))) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Achtereen correct nagetypt"_s)) << text.toStdString();
    for (const QString &word : {u"boterham"_s, u"konijn"_s, u"tafel"_s})
        EXPECT_TRUE(text.contains(word)) << word.toStdString();
    // The pupil-number field must not leak into the printed table.
    EXPECT_FALSE(text.contains(u"PupilNo"_s));
}

TEST_F(TypingListsView, DeleteAsksAndRemovesOnlyThisPupilsList)
{
    fillJulia();
    addWord(tess, u"school"_s, 0, 1);
    auto form = openOn(julia);
    // The first delete is answered "No" and must leave all 3 rows. The second is answered "Yes"
    // and must remove Julia's 3 rows while Tess's 1 row stays.
    boxes.queue(lx::ui::Answer::No);
    form->btDelete->click();
    EXPECT_EQ(boxes.texts(), QStringList{u"De typlijst van Julia de Boer verwijderen?"_s});
    EXPECT_EQ(rowsOf(TypeList::TableName, julia), 3);
    boxes.queue(lx::ui::Answer::Yes);
    form->btDelete->click();
    EXPECT_EQ(rowsOf(TypeList::TableName, julia), 0);
    EXPECT_EQ(rowsOf(TypeList::TableName, tess), 1);
    EXPECT_EQ(form->lbSummary->text(), u"Nu is 0,0 correct nagetypt."_s);
}

TEST_F(TypingListsView, DeleteIsRefusedWhileTheManagerEditsThePupil)
{
    fillJulia();
    auto form = openOn(julia);
    // A second database session stands for another user. It holds Julia's row in the central
    // pupils table in edit mode while the form tries to delete her list.
    lx::db::TSession manager(u"manager"_s);
    SetUpDatabases(ProductDir(), manager, Aliases::Central);
    lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
    pupils.SetSession(manager);
    pupils.Open();
    ASSERT_TRUE(pupils.Locate(u"PupilNo"_s, julia));
    pupils.Edit();
    form->btDelete->click();
    // The delete is refused with the locked-pupil message alone, with no confirmation question,
    // and the rows stay.
    EXPECT_EQ(boxes.texts(), QStringList{Misc::PupilLockedMessage});
    EXPECT_EQ(rowsOf(TypeList::TableName, julia), 3);
    // Releases the edit and closes the second session so later tests find the pupil row unlocked.
    pupils.Cancel();
    manager.SetActive(false);
}

// "&Afsluiten" remembers the group and pupil; the next view opens on them.
TEST_F(TypingListsView, ClosingRemembersTheChoice)
{
    {
        // The inner scope destroys the form after the close click, before the settings are reread.
        auto form = openOn(tess);
        form->btClose->click();
    }
    // Resets the in-memory settings and reloads them from the registry, so the checks below can
    // only pass if closing actually wrote the choice out.
    CFG = TCFG{};
    Misc::ReadRegistry(ProductDir());
    EXPECT_EQ(CFG.LastPupil, tess);
    EXPECT_EQ(CFG.LastPupilMap, groupOf(tess));
    // A form created without `openOn` must start on the remembered group and pupil.
    TBrTypeListsForm again;
    again.show();
    EXPECT_EQ(again.PupilNo(), tess);
}

// The start page's results section leads to the typing lists.
TEST_F(TypingListsView, TheStartPageLeadsToTheTypingLists)
{
    lx::admin::TMainFormLXNET main;
    bool typingLists = false;
    // When a `TBrTypeListsForm` is shown modally, the callback notes it and closes it, so that
    // `RunLink` can return.
    auto onBrTypeListsForm = lx::test::OnModal<TBrTypeListsForm>([&](TBrTypeListsForm *form) {
        typingLists = true;
        form->btClose->click();
    });
    main.RunLink(u"htmResults"_s, u"TypLijsten"_s);
    EXPECT_TRUE(typingLists);
}

} // namespace
