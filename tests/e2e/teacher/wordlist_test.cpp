/*
 * End-to-end test of a teacher's language work in the in-process teacher program. Through the
 * settings hub, a syllable split is recorded and a letter group is added; then a word list is
 * composed, split and measured in the editor. The results are checked in the LISTS table, through
 * a second database session that sets the syllables up again, and in userdef.fon. Before each test
 * the fixture sets the syllables up on the default session, and after it writes userdef.fon back
 * from the lines the test read at its start.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"

#include "admin/compose/editor/dbeditor.h"
#include "admin/compose/editor/makelist.h"
#include "admin/compose/editor/statisticsdocument.h"
#include "admin/settings/brfonems.h"
#include "admin/settings/setupform.h"
#include "admin/settings/syllableforms.h"
#include "admin/start/mainformlxnet.h"
#include "foundation/language/syllables.h"
#include "platform/text/cp1252.h"
#include "platform/ui/messagebox.h"

#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::admin;

namespace {

class TeacherLanguageWork : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        AdminSchool::SetUp();
        SetUpSyllables(ProductDir(), lx::db::TSession::Default());
    }
    void TearDown() override
    {
        // The lines kept in m_userDef are written back, so the letter group this test adds does
        // not stay in the file.
        lx::cp1252::writeLines(ProductDir() + u"/userdef.fon"_s, m_userDef);
        AdminSchool::TearDown();
    }
    void type(QLineEdit *edit, const QString &text)
    {
        // Focus comes first, so the keys go into the edit as a teacher types them.
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    QStringList m_userDef;
};

// A teacher records how "overal" is split and adds a letter group from the start page, builds a
// word list in the editor from the demo story, splits it and reads its statistics; the stored
// list, the syllable table and the letter list are read back as another program would.
TEST_F(TeacherLanguageWork, RecordsASplitComposesAListAndSplitsIt)
{
    // The file's lines before the test are kept for the restore in TearDown and for the comparison
    // at the end.
    ASSERT_TRUE(lx::cp1252::readLines(ProductDir() + u"/userdef.fon"_s, m_userDef));
    lx::ui::ScriptedBoxes boxes;
    TMainFormLXNET main;
    main.show();

    // Both through the settings hub of the start page.
    auto onSetUpForm = lx::test::OnModal<lx::admin::TSetUpForm>([this](lx::admin::TSetUpForm *hub) {
        // Each section form's guard is made before the OpenSection call that opens that form
        // modally.
        auto onBrSyllablesForm = lx::test::OnModal<TBrSyllablesForm>([this](TBrSyllablesForm *form) {
            form->btNew->click();
            type(form->edWord, u"overal"_s);
            type(form->edSyllables, u"o-ver-al"_s);
            form->btClose->click();
        });
        hub->OpenSection(u"LetterGrepen"_s);
        auto onBrFonemsForm = lx::test::OnModal<TBrFonemsForm>([](TBrFonemsForm *form) {
            // The new group goes into the first row after the lines sgUser already holds.
            const int row = TBrFonemsForm::GridLines(*form->sgUser).size();
            form->sgUser->setItem(row, 0, new QTableWidgetItem(u"aai"_s));
            form->btOK->click();
        });
        hub->OpenSection(u"WelkeLetters"_s);
        hub->btClose->click();
    });
    main.RunLink(u"HTMLabel4"_s, u"Instellingen"_s);

    // The word list "Open lettergrepen" gets the story's words ending in "en" and "overal".
    auto lists = table(Aliases::Product, u"LISTS"_s);
    ASSERT_TRUE(lists->Locate(u"Name"_s, u"Open lettergrepen"_s));
    const int listNo = lists->FieldByName(u"WordListNo"_s).AsInteger();
    QString statistics;
    // In the editor a new text starts with overal. The composer adds the words of the first file
    // in teksten that match *en, then the list is split and its statistics are read.
    auto onDBEditorForm = lx::test::OnModal<TDBEditorForm>([&](TDBEditorForm *editor) {
        editor->actNew->trigger();
        editor->Memo->insertPlainText(u"overal "_s);
        auto onMakeListForm = lx::test::OnModal<TMakeListForm>([](TMakeListForm *composer) {
            composer->SetFolder(ProductDir() + u"/teksten"_s);
            composer->lbFiles->setCurrentRow(0);
            composer->edPattern->setText(u"*en"_s);
            composer->btImport->click();
            composer->btClose->click();
        });
        editor->actCompose->trigger();
        editor->actSplit->trigger();
        auto onStatisticsDocumentForm = lx::test::OnModal<TStatisticsDocumentForm>([&](TStatisticsDocumentForm *window) {
            // Kept as words/sentences for the check below.
            statistics = window->lbWords->text() + u'/' + window->lbSentences->text();
            window->findChild<QPushButton *>(u"btOK"_s)->click();
        });
        editor->actStatistics->trigger();
        editor->btOK->click();
    });
    // EditWordList opens the editor on this list, and the guard above answers it.
    ASSERT_TRUE(EditWordList(listNo, &main));

    lists = table(Aliases::Product, u"LISTS"_s);
    ASSERT_TRUE(lists->Locate(u"WordListNo"_s, listNo));
    const QString stored = lists->FieldByName(u"Lines"_s).AsString();
    EXPECT_TRUE(stored.startsWith(u"o-ver-al kin-de-ren lo-pen "_s)) << stored.toStdString();
    EXPECT_TRUE(stored.contains(u"re-ge-nen"_s)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(u"bos"_s));
    // The word count must equal the number of space-separated entries in the stored list, with 0
    // sentences; for example, three entries give 3/0.
    EXPECT_EQ(statistics, u"%1/0"_s.arg(stored.split(u' ', Qt::SkipEmptyParts).size()));
    // Exactly one box whose text contains vergeleken may appear during the run.
    EXPECT_EQ(boxes.texts().filter(u"vergeleken"_s).size(), 1);

    // Another program sets its syllables up from the tables and finds the new split.
    lx::db::TSession other(u"other-program"_s);
    // A separate session sets the syllables up from the tables, so the split must come from stored
    // data.
    SetUpSyllables(ProductDir(), other);
    EXPECT_EQ(Syllables().Split(u"overal"_s), u"o-ver-al"_s);
    QStringList userDef;
    ASSERT_TRUE(lx::cp1252::readLines(ProductDir() + u"/userdef.fon"_s, userDef));
    EXPECT_EQ(userDef, m_userDef + QStringList{u"aai"_s});
    // The syllables go back to the default session before the other session is closed.
    SetUpSyllables(ProductDir(), lx::db::TSession::Default());
    other.SetActive(false);
}

} // namespace
