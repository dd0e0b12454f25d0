/*
 * Tests the pass that mails every due group its report. It runs once against a local SMTP sink,
 * once against a port nobody listens on, once without the mail library, and once in a school
 * without groups. The fixture adds four groups whose addresses carry a per-test marker, so only
 * this test's mails are read from the sink's shared directory. After each pass the LastSentLX
 * column shows which groups were stamped.
 */
#include "tests/foundation/reports/reportschool.h"
#include "tests/support/mailsink.h"

#include "foundation/reports/makerep.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QFile>
#include <QTcpServer>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DueReports : public lx::test::ReportSchool
{
protected:
    void SetUp() override
    {
        lx::test::ReportSchool::SetUp();
        // A fresh marker per test keeps mails left by earlier runs out of the count.
        m_marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    // The installer puts the mail library beside the programs.
    void installMailLibrary()
    {
        // Copies only when the library is missing, because QFile::copy does not overwrite an
        // existing file.
        if (!QFile::exists(ProductDir() + u"/sendora.so"_s)) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(LX_BIN_DIR "/sendora.so"), ProductDir() + u"/sendora.so"_s));
        }
    }
    void writeMailIni(const QString &host, const QString &port)
    {
        // The old file is removed first so only the given host and port remain.
        QFile::remove(CentralDir() + u"/mail.ini"_s);
        ASSERT_TRUE(lx::test::WriteMailIni(CentralDir() + u"/mail.ini"_s, host, port, u"lexvane@school.nl"_s));
    }
    QString address(const QString &who) const { return who + u'-' + m_marker + u"@school.nl"_s; }

    QDate lastSent(int group)
    {
        auto pmaps = rows->table(Aliases::Central, u"pmaps"_s);
        pmaps->Locate(u"PupilMapNo"_s, group);
        return pmaps->FieldByName(u"LastSentLX"_s).AsDate();
    }

    // Group 7 (never sent, daily) and group 8 (fortnightly, last sent two weeks ago) are due;
    // group 9 has no frequency and group 10 was mailed yesterday.
    struct Groups
    {
        int seven, eight, nine, ten;
    };
    Groups addGroups()
    {
        Groups g;
        // Group 7 is daily and never sent. Group 8 runs every two weeks and was sent 14 days
        // before the fixed 4 March, which is 18 February. Group 9 has frequency 0, and group 10
        // was sent on 3 March.
        g.seven = AddGroupSeven(address(u"juf7"_s), 1, 1);
        const QDate today = lx::Clock::today();
        g.eight = rows->AddGroup(u"Groep 8"_s, address(u"meester8"_s), 2, 2, today.addDays(-14));
        const int folder = rows->AddFolder(u"Map groep 8"_s);
        const int exercise = rows->AddExercise(folder, 1, u"Klankgroepen"_s);
        const int ilse = rows->AddPupil(g.eight, u"Ilse"_s, QString(), u"Jansen"_s);
        rows->AddSettings(ilse, folder, exercise);
        rows->AddResult(ilse, folder, exercise, u"1. Klankgroepen"_s, 10, 10, true);
        g.nine = rows->AddGroup(u"Groep 9"_s, address(u"juf9"_s), 0, 1);
        rows->AddPupil(g.nine, u"Kees"_s, QString(), u"Kok"_s);
        g.ten = rows->AddGroup(u"Groep 10"_s, address(u"juf10"_s), 1, 2, today.addDays(-1));
        rows->AddPupil(g.ten, u"Lies"_s, QString(), u"Lam"_s);
        return g;
    }

    QString m_marker;
};

TEST_F(DueReports, TwoDueGroupsAreMailedWithTheirOwnReportsAndOnlyTheyAreStamped)
{
    const lx::test::MailSink sink;
    if (!sink.available())
        GTEST_SKIP() << "no SMTP sink: LX_SMTP_HOST, LX_SMTP_PORT and LX_SMTP_MAILDIR unset (scripts/test sets them)";
    ASSERT_NO_FATAL_FAILURE(installMailLibrary());
    ASSERT_NO_FATAL_FAILURE(writeMailIni(sink.host, sink.port));
    const Groups groups = addGroups();

    TMakeReportForm form;
    QList<int> visited;
    // The callback records each group the pass visits.
    form.OnGroupVisited = [&visited](int n) { visited << n; };
    form.SendDueReports();
    EXPECT_FALSE(form.HtmlMode);
    // Four calls, so groups that are not due are visited as well.
    EXPECT_EQ(visited, (QList<int>{1, 2, 3, 4}));

    const QList<QJsonObject> mails = lx::test::ReadMails(sink.maildir, m_marker.toLatin1(), 2);
    ASSERT_EQ(mails.size(), 2);
    QMap<QString, QJsonObject> byRecipient;
    for (const QJsonObject &mail : mails)
        byRecipient[mail[u"to"_s].toString()] = mail;
    ASSERT_TRUE(byRecipient.contains(address(u"juf7"_s)));
    ASSERT_TRUE(byRecipient.contains(address(u"meester8"_s)));

    const QJsonObject seven = byRecipient[address(u"juf7"_s)];
    EXPECT_EQ(seven[u"subject"_s].toString(), u"Rapportage Lexvane - groep Groep 7"_s);
    EXPECT_EQ(seven[u"content_type"_s].toString(), u"text/html"_s);
    const QString body7 = seven[u"body"_s].toString();
    EXPECT_TRUE(body7.startsWith(u"<html>\n<font face=\"Arial\" size=\"2\">\n"_s)) << body7.toStdString();
    EXPECT_TRUE(body7.contains(u"<B>Rapportage Lexvane 3 Groep 7 4-3-2026</B>"_s))
        << body7.toStdString();
    // The pupil's name is escaped in the mail just as in MailHtmlFromRtf.
    EXPECT_TRUE(body7.contains(u"Fenna &lt;Klein&gt; &amp; Co"_s)) << body7.toStdString();
    // Eva's line from 4 February is exactly 28 days old and still appears.
    EXPECT_TRUE(body7.contains(u"<table><tr><td><font face=\"Arial\" size=\"2\">band (bant: 5)</td>"_s))
        << body7.toStdString();
    // Each mail holds only its own group's pupils.
    EXPECT_FALSE(body7.contains(u"Ilse"_s));

    const QString body8 = byRecipient[address(u"meester8"_s)][u"body"_s].toString();
    EXPECT_EQ(byRecipient[address(u"meester8"_s)][u"subject"_s].toString(), u"Rapportage Lexvane - groep Groep 8"_s);
    EXPECT_TRUE(body8.contains(u"Rapportage Lexvane 3 Groep 8 4-3-2026"_s)) << body8.toStdString();
    EXPECT_TRUE(body8.contains(u"Ilse heeft de laatste 1 beurten 1 niveau voldoende gemaakt. "_s)) << body8.toStdString();
    EXPECT_FALSE(body8.contains(u"Anna"_s));

    EXPECT_EQ(lastSent(groups.seven), QDate(2026, 3, 4));
    EXPECT_EQ(lastSent(groups.eight), QDate(2026, 3, 4));
    EXPECT_FALSE(lastSent(groups.nine).isValid());
    // Group ten keeps yesterday's date because it was not mailed.
    EXPECT_EQ(lastSent(groups.ten), QDate(2026, 3, 3));

    // Stamped groups are not due again the same day.
    form.SendDueReports();
    // The second pass must add no mail, so there are still only two with the marker.
    EXPECT_EQ(lx::test::ReadMails(sink.maildir, m_marker.toLatin1(), 3).size(), 2);
}

TEST_F(DueReports, ServerThatCannotBeReachedStampsNothing)
{
    ASSERT_NO_FATAL_FAILURE(installMailLibrary());
    QTcpServer closed;
    // Listening and closing again yields a local port that nothing listens on.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    ASSERT_NO_FATAL_FAILURE(writeMailIni(u"127.0.0.1"_s, port));
    const Groups groups = addGroups();

    TMakeReportForm form;
    try {
        form.SendDueReports();
        // Reached only when the pass returns without throwing.
        ADD_FAILURE() << "the pass reported no failure";
    } catch (const lx::ui::UserError &error) {
        EXPECT_EQ(error.message(), u"De mailserver is niet bereikbaar."_s);
    }
    EXPECT_FALSE(form.HtmlMode);
    EXPECT_FALSE(lastSent(groups.seven).isValid());
    // Group 8 keeps its date from 14 days before the fixed clock, so nothing was stamped.
    EXPECT_EQ(lastSent(groups.eight), QDate(2026, 2, 18));
    EXPECT_FALSE(lastSent(groups.nine).isValid());
}

TEST_F(DueReports, MailLibraryThatCannotBeLoadedSendsAndStampsNothing)
{
    ASSERT_NO_FATAL_FAILURE(writeMailIni(u"127.0.0.1"_s, u"25"_s));
    QFile::remove(ProductDir() + u"/sendora.so"_s);
    const Groups groups = addGroups();
    // Captures the message boxes the pass shows, so the error text can be checked.
    lx::ui::ScriptedBoxes boxes;
    TMakeReportForm form;
    EXPECT_THROW(form.SendDueReports(), lx::ui::Abort);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(u"DLL fout: "_s)) << boxes.texts().first().toStdString();
    EXPECT_FALSE(lastSent(groups.seven).isValid());
    EXPECT_EQ(lastSent(groups.eight), QDate(2026, 2, 18));
}

TEST_F(DueReports, SchoolWithoutGroupsSendsNothing)
{
    TMakeReportForm form;
    // No library or mail.ini is installed here, yet the pass must not throw when there is no group
    // to send.
    EXPECT_NO_THROW(form.SendDueReports());
}

} // namespace
