/*
 * Test fixture base that runs an exercise module form inside the test process against the demo
 * school databases. SetUp points the settings and the registry at a temporary folder, sets the
 * product directory, reads the phoneme strings, resets CFG and opens the databases. It then starts
 * a 10 ms timer that accepts and counts any visible continue-arrow or spelling popup. A test calls
 * prepare(), may call clearTypeList(), then builds a form and reads back only the newer Results
 * rows through results(). Each helper opens tables on m_check and deactivates that session when it
 * is done.
 */
#pragma once

#include "tests/support/demoschool.h"
#include "tests/support/typinglist.h"
#include "exercises/support/modulesession.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "foundation/typelist/typelist.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace lx::test {

// An exercise module's form driven inside the test process on the demo school: Sanne's current
// exercise becomes the demo exercise of one page, with the words and settings a test gives.
class ModuleFormTest : public DemoSchoolTest
{
protected:
    void SetUp() override
    {
        // User-scope settings in both native and INI format go to the temporary folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_registry.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_registry.path());
        lx::desktop::setRegistryFolder(m_registry.path());
        const QString product = ProductDir();
        XDos::SetMainDir(product);
        Fonems::ReadFonemStrings(product);
        // CFG is reset to a default TCFG so values from an earlier test do not carry over.
        CFG = TCFG{};
        SetUpDatabases(product, m_check, Aliases::Central);
        // Every continue arrow and spelling-error popup is clicked away at once.
        QObject::connect(&m_arrows, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // Dialogs are matched by objectName. Each accept() ends that dialog's exec(), and
                // the counters let tests check how many came up.
                if (w->isVisible() && w->objectName() == QStringLiteral("RemarkForm")) {
                    ++arrows;
                    static_cast<QDialog *>(w)->accept();
                }
                if (w->isVisible() && w->objectName() == QStringLiteral("ViewSpellingErrorForm")) {
                    ++spellingPopups;
                    static_cast<QDialog *>(w)->accept();
                }
            }
        });
        // The timer polls every 10 ms for the whole test, including inside modal exec() loops,
        // because those loops still deliver timer events.
        m_arrows.start(10);
    }
    void TearDown() override
    {
        m_arrows.stop();
        // The arrow timer is stopped before the module session and m_check are deactivated.
        lx::exercise::ModuleSession().SetActive(false);
        m_check.SetActive(false);
    }

    // Each call opens a new table on m_check and hands ownership to the caller.
    std::unique_ptr<lx::db::TTable> table(const QString &alias, const QString &name)
    {
        auto t = std::make_unique<lx::db::TTable>(alias, name);
        t->SetSession(m_check);
        t->Open();
        return t;
    }

    int pupilNo(const QString &firstName)
    {
        auto pupils = table(Aliases::Central, QStringLiteral("pupils"));
        pupils->Locate(QStringLiteral("FirstName"), firstName);
        return pupils->FieldByName(QStringLiteral("PupilNo")).AsInteger();
    }

    // Makes the first demo exercise of the page the pupil's current one, with these words;
    // returns the pupil number. `settings` are fields of PSettings. Results rows written before
    // are not read back by results().
    int prepare(int page, const QString &words, bool useVoice, const QVariantMap &settings = {},
                const QString &firstName = QStringLiteral("Sanne"))
    {
        const int pupil = pupilNo(firstName);
        {
            // m_lastResultNo only grows. For example, existing ResultNo values 3, 7 and 5 leave it
            // at 7, and results() then returns only rows numbered 8 and up.
            auto old = table(Aliases::Product, QStringLiteral("Results"));
            for (old->First(); !old->Eof(); old->Next())
                m_lastResultNo = qMax(m_lastResultNo, old->FieldByName(QStringLiteral("ResultNo")).AsInteger());
        }
        auto exer = table(Aliases::Product, QStringLiteral("Exer"));
        bool found = false;
        // The loop stops on the first Exer row of the page without calling Next, so the cursor
        // stays on that row for the edits below. If no row matches, Eof ends the loop and a
        // failure is recorded.
        for (exer->First(); !exer->Eof() && !found; ) {
            if (exer->FieldByName(QStringLiteral("ExercisePageNo")).AsInteger() == page)
                found = true;
            else
                exer->Next();
        }
        EXPECT_TRUE(found) << "no demo exercise of page " << page;
        exerciseNo = exer->FieldByName(QStringLiteral("ExerciseNo")).AsInteger();
        exer->Edit();
        exer->FieldByName(QStringLiteral("UseVoice")).SetAsBoolean(useVoice);
        exer->Post();
        auto lists = table(Aliases::Product, QStringLiteral("LISTS"));
        lists->Locate(QStringLiteral("WordListNo"), exer->FieldByName(QStringLiteral("WordListNo")).AsInteger());
        lists->Edit();
        // The exercise's word list row is overwritten with the given lines.
        lists->FieldByName(QStringLiteral("Lines")).SetAsString(words);
        lists->Post();
        auto pset = table(Aliases::Product, QStringLiteral("PSettings"));
        pset->Locate(QStringLiteral("PupilNo"), pupil);
        pset->Edit();
        pset->FieldByName(QStringLiteral("ExerciseNo")).SetAsInteger(exerciseNo);
        // MakeReport is set to true before the settings loop, so a MakeReport entry in settings
        // overrides it.
        pset->FieldByName(QStringLiteral("MakeReport")).SetAsBoolean(true);
        for (auto it = settings.begin(); it != settings.end(); ++it)
            pset->FieldByName(it.key()).SetValue(it.value());
        pset->Post();
        m_check.SetActive(false);
        return pupil;
    }

    // Empties the pupil's typing list of the dictation.
    void clearTypeList(int pupil)
    {
        lx::test::clearTypingList(*table(Aliases::Product, TypeList::TableName), pupil);
        m_check.SetActive(false);
    }

    struct Row
    {
        // -1 marks a field that was never read.
        int itemCount = -1, correctCount = -1, percCorrect = -1;
        bool resultsOK = false;
        QString exerciseName;
        QStringList report;
    };
    // The newest Results rows of the pupil, oldest first.
    QList<Row> results(int pupil)
    {
        auto t = table(Aliases::Product, QStringLiteral("Results"));
        t->SetIndexFieldNames(QStringLiteral("PupilNo"));
        t->SetRange({pupil}, {pupil});
        QList<Row> rows;
        for (t->First(); !t->Eof(); t->Next()) {
            if (t->FieldByName(QStringLiteral("ResultNo")).AsInteger() <= m_lastResultNo)
                continue;
            Row row;
            row.itemCount = t->FieldByName(QStringLiteral("ItemCount")).AsInteger();
            row.correctCount = t->FieldByName(QStringLiteral("CorrectCount")).AsInteger();
            row.percCorrect = t->FieldByName(QStringLiteral("PercCorrect")).AsInteger();
            row.resultsOK = t->FieldByName(QStringLiteral("ResultsOK")).AsBoolean();
            row.exerciseName = t->FieldByName(QStringLiteral("ExerciseName")).AsString();
            // Report lines are split on CRLF with empty parts dropped, so a trailing CRLF adds no
            // empty last line.
            row.report = t->FieldByName(QStringLiteral("Report")).AsString().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            rows << row;
        }
        m_check.SetActive(false);
        return rows;
    }

    int exerciseNo = 0;
    int arrows = 0;
    int spellingPopups = 0;
    // The highest ResultNo seen by prepare(). It stays 0 until then, so results() called before
    // prepare() returns every row above 0.
    int m_lastResultNo = 0;
    QTemporaryDir m_registry;
    // A separate named session for the fixture's own reads and writes, apart from ModuleSession().
    lx::db::TSession m_check{QStringLiteral("modulecheck")};
    QTimer m_arrows;
    lx::ui::ScriptedBoxes m_boxes;
};

} // namespace lx::test
