/*
 * Exercises the admin settings forms against the test school. It covers the start page's link into
 * the settings hub and the hub's sections, the mail form's storage in mail.ini together with the
 * post-office mark, the stations file, and the feedback texts in the REMARKS table. Modal forms
 * are driven by OnModal callbacks that press a button once a form opens, and ScriptedBoxes records
 * every message and answers queued input. Several tests open two forms over the same stored data.
 * They check that OK keeps another user's changes to fields this form left alone, and that a field
 * both forms changed is refused and nothing is stored until it is typed again. The helpers read
 * stored values straight from the INI files rather than through a form.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/mailsink.h"
#include "tests/support/modal.h"
#include "tests/support/otheraccount.h"

#include "admin/settings/edfeedback.h"
#include "admin/settings/edstations.h"
#include "admin/settings/mailsettings.h"
#include "admin/settings/setmailform.h"
#include "admin/settings/setupform.h"
#include "admin/start/mainformlxnet.h"
#include "platform/text/cp1252.h"
#include "platform/text/inifile.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::TEdFeedbackForm;
using lx::admin::TedStationsForm;
using lx::admin::TSetMailForm;
using lx::admin::TSetUpForm;

namespace {

// The question the test-mail button asks before sending; the tests compare it as the first box
// text.
const QString kPrompt = u"Naar welk emailadres moet ik een testberichtje sturen?"_s;

class SettingsForms : public lx::test::AdminSchool
{
protected:
    QString rawMailValue(const QString &key) const
    {
        // Returns the text exactly as stored under SetUp, without the form's decoding, so tests
        // see what is on disk, such as the scrambled password.
        return lx::IniFile(lx::admin::MailIniPath()).readString(u"SetUp"_s, key);
    }
    void clickAnchor(lx::ui::THTMLabel *label, const QString &href)
    {
        ASSERT_TRUE(label);
        // Clicks at the centre of the rectangle the label reports for href, so the label's own
        // link handling runs.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->anchorRect(href).center());
    }
    // The sink's account, typed into the form as the administrator would.
    void typeAccount(TSetMailForm &form, const QString &host, const QString &port)
    {
        // Sets every account field, including an empty password and verification turned off, so
        // values from earlier tests do not carry into the form.
        form.edHost->setText(host);
        form.edPort->setText(port);
        form.edUserName->setText(u"juf@demoschool.invalid"_s);
        form.edPassWord->setText(QString());
        form.cbVerificatie->setChecked(false);
    }
};

TEST_F(SettingsForms, TheStartPageOpensTheHubAndTheHubItsForms)
{
    lx::ui::ScriptedBoxes boxes;
    lx::admin::TMainFormLXNET main;
    main.show();
    auto *label = main.HtmlLabel(u"HTMLabel4"_s);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->anchors(), QStringList{u"Instellingen"_s});
    // The callback runs when a TSetUpForm opens modally; Wait below reports whether it did.
    auto onSetUpForm = lx::test::OnModal<TSetUpForm>([](TSetUpForm *hub) {
        EXPECT_EQ(hub->windowTitle(), u"Instellingen Lexvane"_s);
        for (const QString &anchor :
             {u"EMailGegevens"_s, u"WelkeLetters"_s, u"LetterGrepen"_s, u"spellingsregels"_s, u"stations"_s})
            EXPECT_TRUE(hub->SectionLabel(anchor)) << anchor.toStdString();
        // The hub's own forms, each opened from its link and closed without saving.
        auto onSetMailForm = lx::test::OnModal<TSetMailForm>([](TSetMailForm *form) { form->btCancel->click(); });
        // Each child's OnModal is created before OpenSection, so its callback closes the child and
        // OpenSection can return.
        hub->OpenSection(u"EMailGegevens"_s);
        auto onEdFeedbackForm = lx::test::OnModal<TEdFeedbackForm>([](TEdFeedbackForm *form) { form->btClose->click(); });
        hub->OpenSection(u"spellingsregels"_s);
        auto onTedStationsForm = lx::test::OnModal<TedStationsForm>([](TedStationsForm *form) { form->CloseButton->click(); });
        hub->OpenSection(u"stations"_s);
        // Closing the hub ends its modal run, which lets the anchor click return.
        hub->btClose->click();
    });
    clickAnchor(label, u"Instellingen"_s);
    EXPECT_TRUE(onSetUpForm.Wait());
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
}

TEST_F(SettingsForms, AnAnchorClickInTheHubOpensItsSection)
{
    TSetUpForm hub;
    hub.show();
    // Same path as the hub test, but reached through a real anchor click on the section label
    // instead of OpenSection.
    auto onTedStationsForm2 = lx::test::OnModal<TedStationsForm>([](TedStationsForm *form) { form->CloseButton->click(); });
    clickAnchor(hub.SectionLabel(u"stations"_s), u"stations"_s);
    EXPECT_TRUE(onTedStationsForm2.Wait());
}

TEST_F(SettingsForms, OKStoresTheAccountAndMarksThePostOffice)
{
    lx::ui::ScriptedBoxes boxes;
    // Set to false first, so that only OK can make it true.
    CFG.UseAsPostOffice = false;
    {
        TSetMailForm form;
        form.show();
        // A port made of letters, to check how such a value is read back by the next form.
        typeAccount(form, u"smtp.demoschool.invalid"_s, u"vijfentwintig"_s);
        form.cbVerificatie->setChecked(true);
        form.cbUseAsPostOffice->setChecked(true);
        QTest::mouseClick(form.btOK, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(rawMailValue(u"Host"_s), u"smtp.demoschool.invalid"_s);
    EXPECT_EQ(rawMailValue(u"Port"_s), u"vijfentwintig"_s); // as typed
    EXPECT_EQ(rawMailValue(u"Verificatie"_s), u"1"_s);
    // The exact keys and their order; the post-office tick is not stored in mail.ini.
    EXPECT_EQ(lx::IniFile(lx::admin::MailIniPath()).keys(u"setup"_s),
              (QStringList{u"Host"_s, u"Port"_s, u"UserName"_s, u"Verificatie"_s, u"PassWord"_s}));
    // The password is only scrambled: other accounts may not read the file.
    EXPECT_FALSE(QFile::permissions(lx::admin::MailIniPath()) & QFileDevice::ReadOther);
    EXPECT_TRUE(CFG.UseAsPostOffice);
    // The mark is kept in three places: CFG, the registry section, and lexvane.ini under this
    // computer's name.
    EXPECT_TRUE(lx::desktop::openRegistrySection()->value(u"UseAsPostOffice"_s).toBool());
    EXPECT_EQ(lx::IniFile(ProductDir() + u"/lexvane.ini"_s)
                  .readString(u"UseAsPostOffice"_s, XDos::GetComputerName()),
              u"1"_s);

    TSetMailForm again;
    again.show();
    EXPECT_EQ(again.edPort->text(), u"25"_s); // a port that is no number reads as 25
    EXPECT_EQ(again.edHost->text(), u"smtp.demoschool.invalid"_s);
    EXPECT_TRUE(again.cbVerificatie->isChecked());
    EXPECT_TRUE(again.cbUseAsPostOffice->isChecked());
    // Unticking and pressing OK writes "0" rather than removing the key.
    again.cbUseAsPostOffice->setChecked(false);
    QTest::mouseClick(again.btOK, Qt::LeftButton);
    EXPECT_FALSE(CFG.UseAsPostOffice);
    EXPECT_EQ(lx::IniFile(ProductDir() + u"/lexvane.ini"_s)
                  .readString(u"UseAsPostOffice"_s, XDos::GetComputerName()),
              u"0"_s);
}

// The teachers share the school's folder with the sticky bit (none may replace another's file):
// the post office mark one teacher saved, the next teacher of the group saves over it; an account
// outside the group cannot read it.
TEST_F(SettingsForms, EveryTeacherOfTheGroupSavesThePostOfficeMarkAndNoOneElseReadsIt)
{
    using namespace lx::test;
    // The parent of the product folder, whose mode is set and restored along with it.
    const QString root = QFileInfo(ProductDir()).path();
    const QString path = lx::admin::LexvaneIniPath();
    // Owner, group and mode of both folders are saved so the guard can restore them.
    struct stat rootBefore = {};
    struct stat productBefore = {};
    ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &rootBefore), 0);
    ASSERT_EQ(::stat(QFile::encodeName(ProductDir()).constData(), &productBefore), 0);
    QByteArray before;
    if (QFile file(path); file.open(QIODevice::ReadOnly))
        before = file.readAll();
    // The guard runs on every exit, including a failed ASSERT. It restores the file's earlier
    // contents, or leaves the file removed when it had none, and then the folders' owners and
    // modes.
    const auto restore = qScopeGuard([&] {
        QFile::remove(path);
        if (!before.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(before);
        }
        // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        SetOwnerAndMode(ProductDir(), productBefore.st_uid, productBefore.st_gid, productBefore.st_mode & 07777);
        SetOwnerAndMode(root, rootBefore.st_uid, rootBefore.st_gid, rootBefore.st_mode & 07777);
    });
    ASSERT_TRUE(SetOwnerAndMode(root, rootBefore.st_uid, rootBefore.st_gid, 0755));
    // Mode 03775 sets setgid, so new files take the school group, and the sticky bit, so no
    // account can replace another's file.
    ASSERT_TRUE(SetOwnerAndMode(ProductDir(), 0, SchoolGroup, 03775));
    QFile::remove(path);
    // The first account writes the mark true and the second writes false over it; the stored "0"
    // shows that the second write succeeded.
    for (const auto &[account, mark] : {std::pair{TeacherAccount, true}, std::pair{PupilAccount, false}}) {
        AsAccount teacher(account);
        ASSERT_TRUE(teacher.Active());
        EXPECT_NO_THROW(lx::admin::WritePostOfficeMark(path, u"lokaal12"_s, mark)) << account;
    }
    EXPECT_EQ(lx::IniFile(path).readString(u"UseAsPostOffice"_s, u"lokaal12"_s), u"0"_s);
    // The file ends up as 0660: the owner and the group read and write, and all others get
    // nothing.
    EXPECT_EQ(ModeOf(path), mode_t(0660)) << std::oct << ModeOf(path);
    EXPECT_EQ(QFileInfo(path).groupId(), SchoolGroup);
    AsAccount outsider(OutsiderAccount);
    ASSERT_TRUE(outsider.Active());
    QFile file(path);
    EXPECT_FALSE(file.open(QIODevice::ReadOnly)) << "an account outside the school reads the settings";
}

TEST_F(SettingsForms, AMailIniThatCannotBeReadIsNamedAndNeverOverwritten)
{
    const QString path = lx::admin::MailIniPath();
    // The real file is moved aside and put back by the guard below.
    ASSERT_TRUE(QFile::rename(path, path + u".bewaard"_s));
    // A folder at the path makes the file unreadable; the form names mail.ini in one box when it
    // opens.
    ASSERT_TRUE(QDir().mkdir(path)); // something that is no file stands in its place
    const auto restore = qScopeGuard([path] {
        QDir().rmdir(path);
        QFile::rename(path + u".bewaard"_s, path);
    });
    lx::ui::ScriptedBoxes boxes;
    TSetMailForm form;
    form.show();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.texts().first().contains(u"mail.ini"_s)) << boxes.texts().first().toStdString();
    form.edHost->setText(u"smtp.demoschool.invalid"_s);
    // OK shows a second box, keeps the form open and leaves the folder in place.
    QTest::mouseClick(form.btOK, Qt::LeftButton);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(form.isVisible()); // the teacher keeps what he typed
    EXPECT_TRUE(QFileInfo(path).isDir());
    form.btCancel->click();
}

// Two teachers have the e-mail settings open. What one stores stays when the other stores a field
// she left alone; a field both changed is refused to the second, named (never the password
// itself), shown as stored, and stored when she types it again.
TEST_F(SettingsForms, TwoTeachersMailSettingsKeepEachOthersChanges)
{
    lx::ui::ScriptedBoxes boxes;
    {
        // Stores a known account first, so both later forms load the same stored state.
        TSetMailForm first;
        first.show();
        typeAccount(first, u"smtp.oud.invalid"_s, u"25"_s);
        first.edPassWord->setText(u"oud geheim"_s);
        QTest::mouseClick(first.btOK, Qt::LeftButton);
        ASSERT_EQ(first.result(), QDialog::Accepted);
    }
    {
        // Both forms load before either saves. A changes only the host and B changes only the user
        // name, so both OKs are accepted and each field keeps its own change.
        TSetMailForm a;
        a.show();
        TSetMailForm b;
        b.show();
        a.edHost->setText(u"smtp.van-a.invalid"_s);
        QTest::mouseClick(a.btOK, Qt::LeftButton);
        EXPECT_EQ(a.result(), QDialog::Accepted);
        b.edUserName->setText(u"juf.b"_s);
        QTest::mouseClick(b.btOK, Qt::LeftButton);
        EXPECT_EQ(b.result(), QDialog::Accepted);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    }
    EXPECT_EQ(rawMailValue(u"Host"_s), u"smtp.van-a.invalid"_s) << "A's host stays";
    EXPECT_EQ(rawMailValue(u"UserName"_s), u"juf.b"_s);

    // Pairs the caption named in the refusal, the form's edit as a member pointer, the INI key,
    // and the matching member of the loaded settings.
    struct SameField
    {
        QString caption;
        QLineEdit *TSetMailForm::*edit;
        QString key;
        QString lx::admin::TMailSettings::*value;
    };
    // One round for the host and one for the password, the field whose value must never appear in
    // the message.
    for (const SameField &field :
         {SameField{u"Host"_s, &TSetMailForm::edHost, u"Host"_s, &lx::admin::TMailSettings::host},
          SameField{u"Wachtwoord"_s, &TSetMailForm::edPassWord, u"PassWord"_s, &lx::admin::TMailSettings::password}}) {
        SCOPED_TRACE(field.caption.toStdString());
        // Boxes are cleared each round so the count starts at zero.
        boxes.clear();
        TSetMailForm a;
        a.show();
        TSetMailForm b;
        b.show();
        (a.*field.edit)->setText(u"waarde van A"_s);
        QTest::mouseClick(a.btOK, Qt::LeftButton);
        ASSERT_EQ(a.result(), QDialog::Accepted);
        // A's stored value and the user name before B's attempt, to prove that B's refused OK
        // stores nothing.
        const QString storedByA = rawMailValue(field.key);
        const QString userBefore = rawMailValue(u"UserName"_s);
        // B's user name differs per round, for example "juf.b.Host", so it is a real change in
        // both rounds.
        const QString userOfB = u"juf.b."_s + field.key;
        b.edUserName->setText(userOfB);
        (b.*field.edit)->setText(u"waarde van B"_s);
        QTest::mouseClick(b.btOK, Qt::LeftButton);

        ASSERT_EQ(boxes.shown().size(), 1u) << "B's change is refused with a message";
        const QString refusal = boxes.texts().first();
        EXPECT_TRUE(refusal.contains(u"het veld "_s + field.caption + u" intussen gewijzigd"_s)) << refusal.toStdString();
        // The refusal names the field but neither value.
        EXPECT_FALSE(refusal.contains(u"waarde van"_s)) << refusal.toStdString();
        EXPECT_TRUE(b.isVisible()) << "her form stays open";
        EXPECT_EQ(rawMailValue(field.key), storedByA) << "A's value stays";
        EXPECT_EQ(rawMailValue(u"UserName"_s), userBefore) << "nothing of B's is stored";
        // The refused field is reloaded with the stored value, while B's other edit stays in the
        // form.
        EXPECT_EQ((b.*field.edit)->text(), u"waarde van A"_s) << "her form shows the field as stored";
        EXPECT_EQ(b.edUserName->text(), userOfB) << "her other change stays in the form";

        (b.*field.edit)->setText(u"waarde van B"_s);
        QTest::mouseClick(b.btOK, Qt::LeftButton);
        EXPECT_EQ(b.result(), QDialog::Accepted);
        EXPECT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u'\n').toStdString();
        // Compared through LoadMailSettings because the raw password value is stored scrambled.
        EXPECT_EQ(lx::admin::LoadMailSettings(lx::admin::MailIniPath()).*field.value, u"waarde van B"_s);
        EXPECT_EQ(rawMailValue(u"UserName"_s), userOfB);
    }
    EXPECT_NE(rawMailValue(u"PassWord"_s), u"waarde van B"_s) << "the password is stored scrambled";
}

// Two teachers on one computer have the e-mail settings open. OK of one who left the tick alone
// keeps the mark the other stored meanwhile; a tick both changed is refused to the second with
// nothing stored, shown as stored, and her account is stored with her next OK.
TEST_F(SettingsForms, TwoTeachersKeepEachOthersPostOfficeMark)
{
    const QString computer = XDos::GetComputerName();
    const auto mark = [&computer] {
        return lx::IniFile(lx::admin::LexvaneIniPath()).readString(u"UseAsPostOffice"_s, computer);
    };
    // The mark is reset to "0" and CFG to false, so A's tick is a real change.
    lx::admin::WritePostOfficeMark(lx::admin::LexvaneIniPath(), computer, false);
    CFG.UseAsPostOffice = false;
    lx::ui::ScriptedBoxes boxes;
    {
        TSetMailForm a;
        a.show();
        TSetMailForm b;
        b.show();
        a.cbUseAsPostOffice->setChecked(true);
        QTest::mouseClick(a.btOK, Qt::LeftButton);
        ASSERT_EQ(a.result(), QDialog::Accepted);
        // B's OK with the tick untouched keeps A's "1".
        QTest::mouseClick(b.btOK, Qt::LeftButton); // she left the tick alone
        EXPECT_EQ(b.result(), QDialog::Accepted);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    }
    EXPECT_EQ(mark(), u"1"_s) << "A's mark stays";
    EXPECT_TRUE(CFG.UseAsPostOffice);

    const QString hostBefore = rawMailValue(u"Host"_s);
    TSetMailForm a;
    a.show();
    TSetMailForm b;
    b.show();
    // Both forms loaded the mark as "1" and both untick it; A saves first, so B's change of the
    // mark is refused.
    a.cbUseAsPostOffice->setChecked(false);
    QTest::mouseClick(a.btOK, Qt::LeftButton);
    ASSERT_EQ(a.result(), QDialog::Accepted);
    b.edHost->setText(u"smtp.van-b.invalid"_s);
    b.cbUseAsPostOffice->setChecked(false);
    QTest::mouseClick(b.btOK, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u) << "B's change of the mark is refused with a message";
    // The exact refusal names the Postkantoor field and says that nothing was stored.
    EXPECT_EQ(boxes.texts().first(), u"Een andere gebruiker heeft het veld Postkantoor intussen gewijzigd; u ziet het "
                                     u"zoals het nu is opgeslagen. Typ uw wijziging opnieuw. Er is niets opgeslagen."_s);
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(rawMailValue(u"Host"_s), hostBefore) << "nothing of B's is stored";
    EXPECT_EQ(mark(), u"0"_s);
    // The tick is shown as stored, unticked, while B's host edit stays.
    EXPECT_FALSE(b.cbUseAsPostOffice->isChecked()) << "shown as stored";
    EXPECT_EQ(b.edHost->text(), u"smtp.van-b.invalid"_s) << "her other change stays in the form";

    // A second OK, with the tick untouched since the reload, is accepted and stores B's host; the
    // mark stays "0".
    QTest::mouseClick(b.btOK, Qt::LeftButton);
    EXPECT_EQ(b.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(rawMailValue(u"Host"_s), u"smtp.van-b.invalid"_s);
    EXPECT_EQ(mark(), u"0"_s);
}

// Runs the password test once per string from the list below.
class MailPasswords : public SettingsForms, public ::testing::WithParamInterface<const char *>
{};

TEST_P(MailPasswords, APasswordSurvivesSaveAndReloadInTheForm)
{
    const QString password = QString::fromUtf8(GetParam());
    lx::ui::ScriptedBoxes boxes;
    {
        TSetMailForm form;
        form.show();
        form.edPassWord->setText(password);
        QTest::mouseClick(form.btOK, Qt::LeftButton);
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    // The empty password is exempt from the check that the stored value differs from the clear
    // text.
    if (!password.isEmpty()) {
        EXPECT_NE(rawMailValue(u"PassWord"_s), password); // never in the clear
    }
    TSetMailForm again;
    again.show();
    EXPECT_EQ(again.edPassWord->text(), password);
    // The mail library reads the same file on its own, so it must undo the form's scrambling to
    // the same password.
    lx::mail::MailAccount account; // the mail library reads what the form wrote
    ASSERT_TRUE(lx::mail::readMailAccount(lx::admin::MailIniPath(), account));
    EXPECT_EQ(account.password, password);
}

INSTANTIATE_TEST_SUITE_P(Passwords, MailPasswords, ::testing::Values(
    "", "Geheim123", "eindigt op een blanco ", " begint met een blanco", "twee  blanco's  ", "{accolade}",
    "eindigt op {", "crème brûlée", "€ ~|} é", "a=b;c[d]", "abcdefghijklmnopqrstuvwxyz0123456789"),
    lx::test::ValueName());

TEST_F(SettingsForms, TheTestMailReachesTheSinkAndCancelKeepsWhatTheTestSaved)
{
    const lx::test::MailSink sink;
    // The test is skipped when no SMTP sink is reachable.
    if (!sink.available())
        GTEST_SKIP() << "no SMTP sink (scripts/test starts one)";
    CFG.UseAsPostOffice = false;
    // A unique address per run, so only this run's mail is matched.
    const QString address = u"test-%1@demoschool.invalid"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
    lx::ui::ScriptedBoxes boxes;
    {
        TSetMailForm form;
        form.show();
        typeAccount(form, sink.host, sink.port);
        form.cbUseAsPostOffice->setChecked(true);
        // The queued input answers the prompt, and a success box follows.
        boxes.queueInput(address);
        QTest::mouseClick(form.btTest, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), (QStringList{kPrompt, u"Ik heb het bericht verstuurd."_s}));
        EXPECT_EQ(boxes.shown().front().title, u"Test Rapportage Lexvane"_s);
        boxes.clear();
        // No input cancels the prompt, so nothing is sent and only the prompt is shown.
        boxes.queueInput(std::nullopt); // a second test, cancelled: nothing is sent
        QTest::mouseClick(form.btTest, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{kPrompt});
        // Cancel after a test keeps the account the test saved, but not the tick.
        QTest::mouseClick(form.btCancel, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    // Reads the mails sent to this address from the sink's maildir, expecting one.
    const QList<QJsonObject> mails = lx::test::ReadMails(sink.maildir, address.toUtf8(), 1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0][u"subject"_s].toString(), u"Test Rapportage Lexvane"_s);
    EXPECT_TRUE(mails[0][u"body"_s].toString().contains(u"Dit is een test."_s));
    EXPECT_TRUE(mails[0][u"to"_s].toString().contains(address));
    // What the test saved stays; the post-office mark only changes with OK.
    EXPECT_EQ(rawMailValue(u"Host"_s), sink.host);
    EXPECT_EQ(rawMailValue(u"Port"_s), sink.port);
    EXPECT_FALSE(CFG.UseAsPostOffice);
}

TEST_F(SettingsForms, ATestMailThatFailsShowsWhyInsteadOfSuccess)
{
    QTcpServer closed;
    // Binds a free local port and then closes it, so a connection there is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString port = QString::number(closed.serverPort());
    closed.close(); // nothing listens there any more
    lx::ui::ScriptedBoxes boxes;
    TSetMailForm form;
    form.show();
    typeAccount(form, u"127.0.0.1"_s, port);
    boxes.queueInput(u"juf@demoschool.invalid"_s);
    QTest::mouseClick(form.btTest, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 2u);
    // The second box is an error that gives the reason instead of reporting success.
    EXPECT_EQ(boxes.shown()[1].kind, lx::ui::BoxKind::Error);
    EXPECT_EQ(boxes.shown()[1].text,
              u"Ik heb het bericht niet kunnen versturen. De mailserver is niet bereikbaar."_s);

    boxes.clear();
    // An invalid address gives its own reason.
    boxes.queueInput(u"geen adres"_s);
    QTest::mouseClick(form.btTest, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, u"Ik heb het bericht niet kunnen versturen. Het e-mailadres is niet geldig."_s);
    form.btCancel->click();
}

TEST_F(SettingsForms, StationsAreReadSavedAndOnlyOKWrites)
{
    const QString path = ProductDir() + u"/stations.txt"_s;
    // Starts without the file.
    QFile::remove(path);
    {
        TedStationsForm form; // without a file the memo is empty
        EXPECT_TRUE(form.mmStations->toPlainText().isEmpty());
        // A drive letter means nothing here: the form asks for the stick's folder.
        const QString help = form.findChild<QLabel *>(u"lbHelp"_s)->text();
        EXPECT_TRUE(help.contains(u"/media/"_s)) << help.toStdString();
        EXPECT_FALSE(help.contains(u"stationsletter"_s)) << help.toStdString();
        form.mmStations->setPlainText(u"E:\nF:\n"_s);
        // Close discards the typed text, so no file is written.
        QTest::mouseClick(form.CloseButton, Qt::LeftButton);
    }
    EXPECT_FALSE(QFile::exists(path));
    {
        TedStationsForm form;
        form.mmStations->setPlainText(u"E:\n/media/stick"_s);
        // OpenButton saves: the file gets CRLF line endings, including after the last line.
        QTest::mouseClick(form.OpenButton, Qt::LeftButton);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("E:\r\n/media/stick\r\n"));
    file.close();
    {
        TedStationsForm form;
        EXPECT_EQ(form.mmStations->toPlainText(), u"E:\n/media/stick"_s);
        form.mmStations->clear();
        // Saving an empty memo leaves an empty file rather than removing it.
        QTest::mouseClick(form.OpenButton, Qt::LeftButton);
    }
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

// Two teachers have the stations open. OK of one who left the text alone keeps what the other
// stored meanwhile; a text both changed is refused to the second, told, shown as stored, and
// stored when she types her change again.
TEST_F(SettingsForms, TwoTeachersStationsKeepEachOthersChanges)
{
    const QString path = ProductDir() + u"/stations.txt"_s;
    const auto storedLines = [&path] {
        QStringList lines;
        // Uses the same cp1252 line helpers, so the checks see the lines as stored.
        lx::cp1252::readLines(path, lines);
        return lines;
    };
    ASSERT_TRUE(lx::cp1252::writeLines(path, {u"E:"_s, u"/media/oud"_s}));
    lx::ui::ScriptedBoxes boxes;
    {
        TedStationsForm a;
        TedStationsForm b;
        a.mmStations->setPlainText(u"E:\n/media/oud\n/media/van-a"_s);
        QTest::mouseClick(a.OpenButton, Qt::LeftButton);
        ASSERT_EQ(a.result(), QDialog::Accepted);
        // B's OK with her text untouched keeps A's added station.
        QTest::mouseClick(b.OpenButton, Qt::LeftButton); // she changed nothing
        EXPECT_EQ(b.result(), QDialog::Accepted);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    }
    EXPECT_EQ(storedLines(), (QStringList{u"E:"_s, u"/media/oud"_s, u"/media/van-a"_s})) << "A's station stays";

    TedStationsForm a;
    TedStationsForm b;
    // B is shown so that the test can check she stays open after the refusal.
    b.show();
    a.mmStations->setPlainText(u"E:\n/media/van-a"_s); // A removes a station
    QTest::mouseClick(a.OpenButton, Qt::LeftButton);
    ASSERT_EQ(a.result(), QDialog::Accepted);
    // B adds a station to the text she loaded, while A has meanwhile removed /media/oud; B's OK is
    // refused.
    b.mmStations->setPlainText(u"E:\n/media/oud\n/media/van-a\n/media/van-b"_s);
    QTest::mouseClick(b.OpenButton, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u) << "B's change is refused with a message";
    EXPECT_EQ(boxes.texts().first(), u"Een andere gebruiker heeft de stations intussen gewijzigd; u ziet ze zoals ze "
                                     u"nu zijn opgeslagen. Typ uw wijziging opnieuw. Er is niets opgeslagen."_s);
    EXPECT_TRUE(b.isVisible()) << "her form stays open";
    EXPECT_EQ(storedLines(), (QStringList{u"E:"_s, u"/media/van-a"_s})) << "A's removal stays";
    EXPECT_EQ(b.mmStations->toPlainText(), u"E:\n/media/van-a"_s) << "her form shows the stations as stored";

    // Appending to the reloaded text and pressing OK is accepted with no new box.
    b.mmStations->appendPlainText(u"/media/van-b"_s);
    QTest::mouseClick(b.OpenButton, Qt::LeftButton);
    EXPECT_EQ(b.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(storedLines(), (QStringList{u"E:"_s, u"/media/van-a"_s, u"/media/van-b"_s}));
}

class FeedbackForm : public lx::test::AdminSchool
{
protected:
    QString remarkOf(int remark)
    {
        auto remarks = table(Aliases::Product, u"REMARKS"_s);
        // Returns a marker text when no row exists, so a missing row can be told apart from an
        // empty text.
        return remarks->Locate(u"Remark"_s, remark) ? remarks->FieldByName(u"RemarkStr"_s).AsString() : u"<geen rij>"_s;
    }
};

TEST_F(FeedbackForm, ShowsEveryTextAndOKStoresTheChangedOnes)
{
    const QString oldKindOne = remarkOf(1);
    const QString oldRule = remarkOf(1010);
    TEdFeedbackForm form;
    form.show();
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    // Eight tabs, the last one for other errors.
    ASSERT_EQ(form.PageControl1->count(), 8);
    EXPECT_EQ(form.PageControl1->tabText(7), u"Overige fouten"_s);
    EXPECT_EQ(form.EditOf(1)->text(), oldKindOne);
    EXPECT_EQ(form.EditOf(1010)->text(), oldRule);
    // Each edit carries its remark number in its Tag property.
    EXPECT_EQ(form.EditOf(1042)->property("Tag").toInt(), 1042);
    // Remark numbers 6 and 999 have no edit.
    EXPECT_FALSE(form.EditOf(6));
    EXPECT_FALSE(form.EditOf(999));

    // The edit takes at most 80 characters.
    form.EditOf(1000)->clear();
    // Typing 90 characters leaves 80 in the edit.
    QTest::keyClicks(form.EditOf(1000), QString(90, u'x'));
    EXPECT_EQ(form.EditOf(1000)->text(), QString(80, u'x'));
    form.EditOf(1)->clear(); // emptied: the popup falls back to its own text
    form.EditOf(1004)->setText(u"Let op de ng aan het eind."_s);
    QTest::mouseClick(form.btOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(remarkOf(1000), QString(80, u'x'));
    EXPECT_EQ(remarkOf(1), QString());
    EXPECT_EQ(remarkOf(1004), u"Let op de ng aan het eind."_s);
    // Rows that were not touched keep their old text.
    EXPECT_EQ(remarkOf(1010), oldRule);
}

TEST_F(FeedbackForm, AfsluitenKeepsTheOldTexts)
{
    const QString old = remarkOf(1020);
    TEdFeedbackForm form;
    form.show();
    form.EditOf(1020)->setText(u"Nieuwe tekst"_s);
    QTest::mouseClick(form.btClose, Qt::LeftButton);
    // Closing discards the typed text, and the stored text stays.
    EXPECT_EQ(remarkOf(1020), old);
}

TEST_F(FeedbackForm, AMissingRowIsAddedWhenItsTextIsSaved)
{
    {
        auto remarks = table(Aliases::Product, u"REMARKS"_s);
        // Removes both rows if present, so the form must cope with missing rows.
        for (const int key : {1041, 1042}) {
            if (remarks->Locate(u"Remark"_s, key))
                remarks->Delete();
        }
    }
    TEdFeedbackForm form;
    form.show();
    // A missing row shows as an empty edit.
    EXPECT_TRUE(form.EditOf(1042)->text().isEmpty());
    form.EditOf(1042)->setText(u"Schrijf -tie met t-i-e."_s);
    QTest::mouseClick(form.btOK, Qt::LeftButton);
    EXPECT_EQ(remarkOf(1042), u"Schrijf -tie met t-i-e."_s);
    EXPECT_EQ(remarkOf(1041), u"<geen rij>"_s); // left empty: no row is made for nothing
}

} // namespace
