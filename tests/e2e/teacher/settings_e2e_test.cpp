/*
 * Two settings made in lxadmin's forms are checked for their effect. The first is a pass norm in a
 * pupil's exercise set-up, which then decides the launcher's turn. The second is a mail account:
 * its test message must reach an SMTP sink, and it must be stored where the post office reads it.
 * The fixture points XDG_CONFIG_HOME at a fresh temporary directory for each test. Its helpers
 * read and rewrite an exercise's word list and pick words that the exercise driver can tell apart
 * on screen.
 */
#include "tests/admin/adminschool.h"
#include "tests/e2e/turn/exercisedriver.h"
#include "tests/support/mailsink.h"
#include "tests/support/modal.h"

#include "admin/pupils/brpupils.h"
#include "admin/pupils/setupexercises.h"
#include "admin/settings/setmailform.h"
#include "admin/settings/setupform.h"
#include "admin/start/mainformlxnet.h"
#include "exercises/support/spellingerror.h"
#include "foundation/cells/wordbankcell.h"
#include "platform/desktop/registry.h"
#include "platform/text/inifile.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::TBrPupilsForm;
using lx::admin::TMainFormLXNET;

namespace {

// The teacher sets things in lxadmin's forms, reached from its start page; the launcher and its
// exercise module then work with what was stored.
class TeacherSettings : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        AdminSchool::SetUp();
        // m_config is a member, so it already exists when SetUp runs. The variable is set after
        // the base set-up, so configuration written during the test lands in this directory.
        ASSERT_TRUE(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }
    static void clickAnchor(lx::ui::THTMLabel *label, const QString &href)
    {
        ASSERT_TRUE(label);
        // The form opens once the click is over; it is answered before this returns.
        lx::test::ClickAndFinish(label, label->anchorRect(href).center());
    }
    QStringList wordsOf(int exerciseNo)
    {
        // The words are found by following the exercise's WordListNo into LISTS and splitting its
        // Lines on whitespace. The results of Locate are not checked here.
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
        // The words are joined with single spaces, the same separator that wordsOf splits on.
        lists->FieldByName(u"Lines"_s).SetAsString(words.join(u' '));
        lists->Post();
    }
    // Words the driver tells apart by the letters the grid shows (no two differ in one unit).
    static QStringList distinctWords(const QStringList &words, int count)
    {
        // Picks words greedily in list order. A word is dropped when an already chosen word has as
        // many letter units and differs from it in at most one position. For example, units
        // [h,o,n,d] against [h,o,n,t] differ once, so the second is dropped, while words of
        // different lengths are always kept apart. The result can hold fewer than count words.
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
                // Once any chosen word looks alike, the flag stays set for the remaining
                // comparisons.
                lookAlike = lookAlike || differ <= 1;
            }
            if (!lookAlike)
                chosen << word;
            if (chosen.size() == count)
                break;
        }
        return chosen;
    }

    QTemporaryDir m_config;
};

TEST_F(TeacherSettings, ANormSetInTheTeacherProgramDecidesThePupilsTurn)
{
    const int sanne = pupilNo(u"Sanne"_s);
    const int exercise = settingsOf(sanne)->FieldByName(u"ExerciseNo"_s).AsInteger();
    // The exercise is cut down to four words the driver can tell apart, so one wrong word makes
    // the result exactly 75 %.
    const QStringList words = distinctWords(wordsOf(exercise), 4);
    ASSERT_EQ(words.size(), 4);
    setWords(exercise, words);

    lx::ui::ScriptedBoxes boxes;
    {
        TMainFormLXNET teacher;
        teacher.show();
        bool normsShown = false;
        auto onBrPupilsForm = lx::test::OnModal<TBrPupilsForm>([&](TBrPupilsForm *pupils) {
            // Sanne's group is selected first, because the second grid shows only the pupils of
            // the selected group.
            for (int row = 0; row < pupils->DBGrid1->model()->rowCount(); ++row) {
                pupils->DBGrid1->selectRow(row);
                if (pupils->tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger() == groupOf(sanne))
                    break;
            }
            for (int row = 0; row < pupils->DBGrid2->model()->rowCount(); ++row) {
                pupils->DBGrid2->selectRow(row);
                if (pupils->PupilNo() == sanne)
                    break;
            }
            EXPECT_EQ(pupils->PupilNo(), sanne);
            // Tab 1 holds the exercise settings, where bbOefenen opens the norms form.
            pupils->PageControl1->setCurrentIndex(1);
            auto onSetUpExercisesForm = lx::test::OnModal<lx::admin::TSetUpExercisesForm>([&](lx::admin::TSetUpExercisesForm *norms) {
                normsShown = true;
                QLineEdit *pass = norms->EditOf(u"Ex5PercCorrect"_s);
                // Selecting everything first makes the typed "100" replace the old value instead
                // of adding to it.
                pass->selectAll();
                QTest::keyClicks(pass, u"100"_s);
                norms->btOK->click();
            });
            pupils->bbOefenen->click();
            ASSERT_TRUE(onSetUpExercisesForm.Wait()); // the form opens once the click is over
            pupils->btClose->click();
        });
        clickAnchor(teacher.HtmlLabel(u"HTMLabel1"_s), u"LeerlingInstellen"_s);
        EXPECT_TRUE(normsShown);
        teacher.close();
    }
    // Storing the norm must raise no message box at all.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(settingsOf(sanne)->FieldByName(u"Ex5PercCorrect"_s).AsInteger(), 100);

    // Three of four right would pass the demo's norm of 70 %; with 100 % the pupil stays.
    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, groupOf(sanne));
        registry->setValue(u"LastPupilWorked"_s, sanne);
    }
    const int before = rowsOf(u"Results"_s, sanne);
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.show();
    ASSERT_EQ(launcher.CurrentPupilNo(), sanne);
    ExerciseDriver driver(words);
    // Word 0 gets a plan of its own and the other words are answered right. That gives 3 of 4, or
    // 75 %, which is below the new norm of 100.
    driver.plans = {{0, ExerciseDriver::Plan::SayFor}};
    driver.start();
    lx::test::ClickAndFinish(launcher.btOK);
    driver.stop();
    EXPECT_FALSE(driver.gaveUp);
    ASSERT_EQ(driver.wordsSeen.size(), 4);
    ASSERT_EQ(rowsOf(u"Results"_s, sanne), before + 1);
    auto results = table(Aliases::Product, u"Results"_s);
    // Sorting by ResultNo and moving to the last row picks the result this turn just added.
    results->SetIndexFieldNames(u"ResultNo"_s);
    results->Last();
    EXPECT_EQ(results->FieldByName(u"PupilNo"_s).AsInteger(), sanne);
    EXPECT_EQ(results->FieldByName(u"PercCorrect"_s).AsInteger(), 75);
    EXPECT_FALSE(results->FieldByName(u"ResultsOK"_s).AsBoolean());
    // An unchanged ExerciseNo shows that the failed turn did not move Sanne on to another
    // exercise.
    EXPECT_EQ(settingsOf(sanne)->FieldByName(u"ExerciseNo"_s).AsInteger(), exercise);
}

TEST_F(TeacherSettings, TheAdministratorSetsTheAccountAndTheTestMailArrives)
{
    const lx::test::MailSink sink;
    if (!sink.available())
        GTEST_SKIP() << "no SMTP sink (scripts/test starts one)";
    // Each run uses a new address, so reading the shared maildir finds only this test's message.
    const QString address = u"e2e-%1@demoschool.invalid"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
    // The braces, the accented letter and the trailing space check that the password comes back
    // unchanged from the stored account.
    const QString password = u"Geheim wachtwoord {met} é "_s;
    lx::ui::ScriptedBoxes boxes;
    {
        TMainFormLXNET teacher;
        teacher.show();
        auto onSetUpForm = lx::test::OnModal<lx::admin::TSetUpForm>([&](lx::admin::TSetUpForm *hub) {
            auto onSetMailForm = lx::test::OnModal<lx::admin::TSetMailForm>([&](lx::admin::TSetMailForm *mail) {
                mail->edHost->setText(sink.host);
                mail->edPort->setText(sink.port);
                mail->edUserName->setText(u"beheer@demoschool.invalid"_s);
                mail->edPassWord->setText(password);
                mail->cbUseAsPostOffice->setChecked(true);
                // The queued input answers the question btTest asks for the address to send the
                // test message to.
                boxes.queueInput(address);
                mail->btTest->click();
                mail->btOK->click();
            });
            // OpenSection opens the mail form from the settings hub. Its handler above fills in
            // the form, sends the test and confirms with OK.
            hub->OpenSection(u"EMailGegevens"_s);
            hub->btClose->click();
        });
        clickAnchor(teacher.HtmlLabel(u"HTMLabel4"_s), u"Instellingen"_s);
        teacher.close();
    }
    EXPECT_EQ(boxes.texts(), (QStringList{u"Naar welk emailadres moet ik een testberichtje sturen?"_s,
                                          u"Ik heb het bericht verstuurd."_s}));
    const QList<QJsonObject> mails = lx::test::ReadMails(sink.maildir, address.toUtf8(), 1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0][u"subject"_s].toString(), u"Test Rapportage Lexvane"_s);
    EXPECT_TRUE(mails[0][u"from"_s].toString().contains(u"beheer@demoschool.invalid"_s));

    // What the post office's mail library reads, and the mark the launcher goes by.
    lx::mail::MailAccount account;
    // The account file lives in the cdbzandor directory next to the program directory.
    ASSERT_TRUE(lx::mail::readMailAccount(QDir::cleanPath(ProductDir() + u"/../cdbzandor/mail.ini"_s), account));
    EXPECT_EQ(account.host, sink.host);
    EXPECT_EQ(account.password, password);
    EXPECT_TRUE(lx::desktop::openRegistrySection()->value(u"UseAsPostOffice"_s).toBool());
}

} // namespace
