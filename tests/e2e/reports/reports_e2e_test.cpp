/*
 * Runs end-to-end tests on the demo school for the reports pupils and teachers see: the launcher's
 * progress view with one turn's mistakes, the teacher's group report shown, saved as rich text and
 * printed to PDF, the file modes of documents holding pupils' data, and the launcher mailing due
 * group reports when it closes as post office. Every test builds on the SchoolSession fixture and
 * its table, pupilNo and groupOf helpers. WhenShown drives a dialog that runs modally by polling
 * the top-level widgets from a timer. PdfOnly routes printing to a file for as long as it lives.
 * Three of the four tests capture message boxes with ScriptedBoxes and expect none to have been
 * shown.
 */
#include "tests/support/demoschool.h"
#include "tests/support/schoolsession.h"
#include "tests/support/mailsink.h"
#include "tests/support/modal.h"
#include "tests/support/otheraccount.h"
#include "tests/support/pdftext.h"

#include "foundation/helpers/xdos.h"
#include "foundation/print/makertf.h"
#include "foundation/reports/makerep.h"
#include "foundation/sheets/brsheets.h"
#include "foundation/sheets/showworksheet.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"
#include "platform/print/printers.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/errorform.h"
#include "pupil/launcher/pupilprogress.h"
#include "pupil/launcher/topract.h"
#include "foundation/cells/wordbankcell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

// Runs `act` on the shown dialog of type T once it is up; gives up (and closes every modal dialog)
// after 20 s so the test fails instead of hanging.
template<typename T>
void WhenShown(const std::function<void(T &)> &act, bool &done)
{
    // Timer and clock live on the heap because the lambda runs long after WhenShown has returned;
    // both are freed inside the lambda once polling stops.
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    // done is captured by reference, so the caller's bool must outlive the polling; it is set only
    // when the dialog was found and act has run.
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, &done] {
        T *found = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // When several visible dialogs of type T exist, the last one in the list wins.
            if (auto *dialog = qobject_cast<T *>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        if (found) {
            timer->stop();
            // act runs on a timer tick inside the event loop of the shown dialog, so it can click
            // the buttons that close it.
            act(*found);
            done = true;
        } else if (clock->elapsed() > 20000) {
            timer->stop();
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible() && dialog->isModal())
                    dialog->reject();
            }
        } else {
            // Neither found nor timed out: return without cleanup, and the timer keeps its 50 ms
            // polling.
            return;
        }
        // deleteLater rather than delete, because this code runs inside the timer's own timeout
        // signal.
        timer->deleteLater();
        delete clock;
    });
    // At 50 ms per tick, roughly 400 polls fit within the 20 s limit.
    timer->start(50);
}

// A teacher's computer without a printer: the report goes to a PDF file.
class PdfOnly : public lx::print::SystemPrinters
{
public:
    // Installs itself as the global printers; the destructor resets them to nullptr, so the tests
    // scope each instance so that only one is alive at a time.
    explicit PdfOnly(QString path) : m_path(std::move(path)) { lx::print::setPrinters(this); }
    ~PdfOnly() override { lx::print::setPrinters(nullptr); }

protected:
    // An empty list of printer names makes printing ask for a PDF file name instead.
    QStringList printerNames() const override { return {}; }
    // Answers that request with the given path without showing any dialog.
    QString askPdfFileName(const QString &, QWidget *) override { return m_path; }

private:
    QString m_path;
};

class DemoSchoolReports : public lx::test::SchoolSession<lx::test::DemoSchoolTest>
{
protected:
    void registry(const QString &key, const QVariant &value)
    {
        // Values written here are read by a launcher constructed afterwards.
        lx::desktop::openRegistrySection()->setValue(key, value);
    }
};

TEST_F(DemoSchoolReports, PupilSeesHowFarHeIsAndTheMistakesOfATurn)
{
    // Last group and pupil worked are set so the launcher opens on Noah, which the assertion below
    // checks.
    const int noah = pupilNo(u"Noah"_s);
    registry(u"LastPupilMapWorked"_s, groupOf(noah));
    registry(u"LastPupilWorked"_s, noah);
    // Captures any message box; the list must still be empty after the view has closed.
    lx::ui::ScriptedBoxes boxes;
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    ASSERT_EQ(launcher.CurrentPupilNo(), noah);
    QTest::qWait(1500);  // the launcher's first activation pauses and drops clicks meanwhile
    // The progress cell must be enabled, or the click below would do nothing.
    ASSERT_TRUE(launcher.cellProgress->isEnabled());

    bool seen = false;
    QList<int> values;
    QString title, advice, mistakes;
    // The poll is armed before the click that opens the view.
    WhenShown<lx::pupil::TPupilProgressForm>(
        [&](lx::pupil::TPupilProgressForm &view) {
            // Values, title and advice are read before the marker click, which may open the error
            // form.
            values = view.Values();
            title = view.lbTitleGraph->text();
            advice = view.RichEdit1->toPlainText();
            // The third turn: the one he failed.
            QTest::mouseClick(view.Markers.at(2), Qt::LeftButton);
            // When the marker click opened no error form, mistakes stays empty and the startsWith
            // check below fails.
            if (view.ErrorForm)
                mistakes = view.ErrorForm->Memo1->toPlainText();
            QTest::mouseClick(view.btOK, Qt::LeftButton);
        },
        seen);
    lx::test::ClickAndFinish(launcher.cellProgress);
    ASSERT_TRUE(seen) << "the progress view did not open";
    EXPECT_EQ(title, u"Je laatste 4 niveaus."_s);
    // Five values go with the title's four levels; the repeated 3 sits at the third turn.
    EXPECT_EQ(values, (QList<int>{1, 2, 3, 3, 4}));
    EXPECT_TRUE(advice.startsWith(u"Noah Smit\nJe hebt de laatste 4 beurten 3 niveaus voldoende gemaakt. \n"_s))
        << advice.toStdString();
    EXPECT_TRUE(advice.contains(u"Deze woorden vind je moeilijk:\n  hond\n"_s)) << advice.toStdString();
    EXPECT_TRUE(mistakes.startsWith(u"3. "_s)) << mistakes.toStdString();
    // The misspelled words of that turn, one per line, then the count of right answers.
    EXPECT_TRUE(mistakes.contains(u"\nhont\npaart\nkaard\nbant\nwolt\nJe hebt 9 opdrachten goed."_s))
        << mistakes.toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();

    // The launcher logged the look.
    auto log = table(Aliases::Central, u"log.dat"_s);
    bool logged = false;
    // Scans the whole log; once a matching row is found, logged stays true.
    for (log->First(); !log->Eof(); log->Next()) {
        logged = logged || (log->FieldByName(u"PupilNo"_s).AsInteger() == noah
                            && log->FieldByName(u"Action"_s).AsString() == u"bekijkt de vooruitgang"_s);
    }
    EXPECT_TRUE(logged);
}

TEST_F(DemoSchoolReports, TeacherOpensPrintsAndSavesTheGroupReport)
{
    // The PDF checks need pdftotext to read the printed file back.
    if (!lxtest::canReadPdf())
        GTEST_SKIP() << "pdftotext is not installed";
    // The form opens on the remembered group, so the checks on Julia's sentences need her group
    // selected.
    CFG.LastPupilMap = groupOf(pupilNo(u"Julia"_s));
    // As the teacher program does at its start.
    SetUpDatabases(ProductDir(), lx::db::TSession::Default());
    QTemporaryDir out;
    // Kept alive to the end of the test, so the print click below writes into the temporary
    // folder.
    PdfOnly printers(out.path() + u"/rapport.pdf"_s);
    TMakeReportForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString shown = form.RichEdit1->toPlainText();
    EXPECT_TRUE(shown.contains(u"Julia heeft de laatste 9 beurten 4 niveaus voldoende gemaakt. \n"
                               u"De oefeningen zijn moeilijk voor Julia. "_s))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"Tess heeft nog niet met de oefeningenmap"_s));

    // Saved as rich text for the mail and for the teacher's word processor.
    QFile saved(TMakeReportForm::ReportFileName());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray rtf = saved.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("Noah Smit"));

    // With no printers, this click produces rapport.pdf through PdfOnly.
    QTest::mouseClick(form.PrintButton, Qt::LeftButton);
    const QString pdf = lxtest::pdfText(out.path() + u"/rapport.pdf"_s);
    EXPECT_TRUE(pdf.contains(u"Rapportage Lexvane 3 Groep 6"_s)) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(u"De moeilijke-woordenlijst van Julia bestaat uit 5 woorden."_s)) << pdf.toStdString();
}

// Every document the suite writes with pupils' names or results is for its owner and group only,
// with umask 022 and in a home folder open to all too; in the school's shared folder (the group
// install's lxnet3/export) the group may write it as well.
TEST_F(DemoSchoolReports, DocumentsWithPupilsDataAreForOwnerAndGroupOnly)
{
    if (!lxtest::canReadPdf())
        GTEST_SKIP() << "pdftotext is not installed";
    CFG.LastPupilMap = groupOf(pupilNo(u"Julia"_s));
    SetUpDatabases(ProductDir(), lx::db::TSession::Default());
    QTemporaryDir out;
    const QString shared = out.filePath(u"export"_s);
    const QString home = out.filePath(u"juf"_s);
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(home));
    // Owner and group are set explicitly; the shared folder gets setgid 02775 with the school
    // group, so files made in it take that group, which the check near the end relies on.
    ASSERT_TRUE(lx::test::SetOwnerAndMode(out.path(), 0, 0, 0755));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(shared, 0, lx::test::SchoolGroup, 02775));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(home, 0, 0, 0755));
    struct Document
    {
        const char *kind;
        QString path;
        mode_t expected;
        // A document whose mode is never recorded keeps 0 and fails its comparison.
        mode_t mode = 0; // as found right after it was written
    };
    std::vector<Document> documents = {
        {"text report", TMakeReportForm::ReportFileName(), 0640},
        {"group report as PDF", home + u"/rapport.pdf"_s, 0640},
        {"word list handed to the worksheet", TBrSheetsForm::SheetFileName(), 0640},
        {"worksheet as PDF", shared + u"/Werkblad Daan.pdf"_s, 0660},
        {"pupil's progress as rich text", XDos::GetTempPathName() + u"/temp.rtf"_s, 0640},
    };
    // Records the mode right after each write, before later steps could touch the file.
    const auto found = [&documents](std::size_t row) {
        documents[row].mode = lx::test::ModeOf(documents[row].path);
    };
    // Under umask 022 a plain file comes out 0644, so 0640 or 0660 can only come from the code
    // that writes it; the old mask is restored afterwards.
    const mode_t mask = ::umask(022);
    lx::ui::ScriptedBoxes boxes;
    {
        // Each PdfOnly sits in its own block, so its destructor clears the printers before the
        // next one is installed.
        PdfOnly printers(documents[1].path);
        TMakeReportForm form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        found(0);
        QTest::mouseClick(form.PrintButton, Qt::LeftButton);
        found(1);
    }
    {
        PdfOnly printers(documents[3].path);
        // The word list is recorded while the sheets dialog is up; then the first sheet is printed
        // and the dialog closed.
        auto sheet = lx::test::OnModal<TBrSheetsForm>([&](TBrSheetsForm *form) {
            found(2);
            form->lbSheets->setCurrentRow(0);
            form->PrintButton->click();
            form->CloseButton->click();
        });
        // Hyphens mark the syllable breaks of each word, and the name is printed on the sheet.
        EXPECT_TRUE(lx::sheets::ShowWorksheet(u"[Woorden]\r\nkin-de-ren\r\nvlin-der\r\ntak-ken\r\n"_s,
                                              u"Daan Jansen"_s, nullptr));
        // Confirms that the modal handler actually ran.
        EXPECT_TRUE(sheet.Wait());
        found(3);
    }
    {
        lx::printing::TMakeRTF progress;
        progress.AppendLine(u"Noah Smit"_s);
        // The rich text must land at temp.rtf in the temp folder, the path whose mode is checked.
        EXPECT_EQ(progress.SaveToTempFile(), documents[4].path);
        found(4);
    }
    ::umask(mask);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    for (const Document &document : documents)
        EXPECT_EQ(document.mode, document.expected) << document.kind << ": " << std::oct << document.mode;
    EXPECT_EQ(QFileInfo(documents[3].path).groupId(), lx::test::SchoolGroup);
    EXPECT_TRUE(lxtest::pdfText(documents[3].path).contains(u"Daan Jansen - Demoschool De Regenboog"_s));
    EXPECT_TRUE(lxtest::pdfText(documents[1].path).contains(u"Rapportage Lexvane 3"_s));
}

TEST_F(DemoSchoolReports, PostOfficeLauncherMailsTheDueReportsWhenItCloses)
{
    const lx::test::MailSink sink;
    if (!sink.available())
        GTEST_SKIP() << "no SMTP sink: LX_SMTP_HOST, LX_SMTP_PORT and LX_SMTP_MAILDIR unset (scripts/test sets them)";
    // The old mail.ini is removed so that WriteMailIni writes one pointing at the sink.
    const QString central = ProductDir() + u"/../cdbzandor/mail.ini"_s;
    QFile::remove(central);
    ASSERT_TRUE(lx::test::WriteMailIni(central, sink.host, sink.port, u"lexvane@demoschool.nl"_s));
    // A fresh UUID goes into every address, so ReadMails picks out only this run's mails from a
    // shared maildir.
    const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList names;
    {
        auto pmaps = table(Aliases::Central, u"pmaps"_s);
        for (pmaps->First(); !pmaps->Eof(); pmaps->Next()) {
            names << pmaps->FieldByName(u"Name"_s).AsString();
            pmaps->Edit();
            // For example juf-1-<marker>@demoschool.nl for the first group; LastSentLX is cleared
            // so each group's report is due.
            pmaps->FieldByName(u"EMailAddress"_s).SetAsString(u"juf-%1-%2@demoschool.nl"_s.arg(names.size()).arg(marker));
            pmaps->FieldByName(u"LastSentLX"_s).Clear();
            pmaps->Post();
        }
    }
    // In post office mode the launcher mails the due reports as it closes.
    registry(u"UseAsPostOffice"_s, u"true"_s);
    lx::ui::ScriptedBoxes boxes;
    {
        lx::pupil::TMainFormLXNETPupil launcher;
        launcher.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
        QTest::qWait(1500);
        // Clicking stop closes the launcher; the mails are sent during that close.
        lx::test::ClickAndFinish(launcher.cellStop);
        EXPECT_FALSE(launcher.isVisible());
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();

    // Waits for two mails carrying the marker, one per group of the demo school.
    const QList<QJsonObject> mails = lx::test::ReadMails(sink.maildir, marker.toLatin1(), 2);
    ASSERT_EQ(mails.size(), 2);
    QStringList subjects;
    for (const QJsonObject &mail : mails) {
        subjects << mail[u"subject"_s].toString();
        if (mail[u"subject"_s].toString().endsWith(u"Groep 6"_s)) {
            EXPECT_TRUE(mail[u"body"_s].toString().contains(u"Julia heeft de laatste 9 beurten"_s));
        }
    }
    subjects.sort();
    EXPECT_EQ(subjects, (QStringList{u"Rapportage Lexvane - groep Groep 4"_s, u"Rapportage Lexvane - groep Groep 6"_s}));
    auto pmaps = table(Aliases::Central, u"pmaps"_s);
    for (pmaps->First(); !pmaps->Eof(); pmaps->Next())
        EXPECT_EQ(pmaps->FieldByName(u"LastSentLX"_s).AsDate(), lx::Clock::today());
    // Turns post office mode off again so later launchers send no mail.
    registry(u"UseAsPostOffice"_s, u"false"_s);
}

} // namespace
