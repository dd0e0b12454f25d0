/*
 * Tests the group report form against a fresh school holding group 7, whose pupils cover every
 * kind of report section; one of them is locked by a second session. The plain-text report and the
 * HTML mail built from the saved RTF are compared with golden files. The other tests drive the
 * form through its grid, close and print buttons. They check which group the form opens on, how
 * the pupil filter and the remembered group in CFG interact, and that printing yields one inked
 * job under the group's title.
 */
#include "tests/foundation/reports/reportschool.h"

#include "foundation/print/makertf.h"
#include "foundation/reports/duereports.h"
#include "foundation/reports/makerep.h"
#include "platform/db/table.h"
#include "platform/print/printers.h"

#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Compares with a golden file; LX_UPDATE_GOLDEN=1 writes the file instead.
void ExpectGolden(const QString &actual, const QString &name)
{
    // The directory comes from the LX_TEST_DATA_DIR macro, fixed at build time.
    const QString path = QStringLiteral(LX_TEST_DATA_DIR "/") + name;
    // In update mode the file is written and the function returns without comparing, so the test
    // passes whatever the text is.
    if (qEnvironmentVariableIsSet("LX_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    // Both sides are converted to std::string so googletest prints the full texts on a mismatch.
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(in.readAll()).toStdString()) << name.toStdString();
}

class GroupReport : public lx::test::ReportSchool
{
protected:
    // Holds the row of a pupil as the central manager does while editing him.
    struct ManagerEdit
    {
        // A session of its own, so the lock on the row is held apart from the default session the
        // form uses.
        lx::db::TSession session{u"manager"_s};
        lx::db::TTable pupils;
        ManagerEdit(const QString &productDir, int pupilNo)
        {
            SetUpDatabases(productDir, session);
            pupils.SetSession(session);
            pupils.SetDatabaseName(Aliases::Central);
            pupils.SetTableName(u"pupils"_s);
            pupils.Open();
            // EXPECT rather than ASSERT, because googletest's fatal assertions cannot be used in a
            // constructor.
            EXPECT_TRUE(pupils.Locate(u"PupilNo"_s, pupilNo));
            pupils.Edit();
        }
        ~ManagerEdit()
        {
            // Cancel throws the edit away, so the pupil row is never changed, and the lock is
            // released before the table and session close.
            pupils.Cancel();
            pupils.Close();
            session.SetActive(false);
        }
    };

    QString reportText(TMakeReportForm &form) { return form.RichEdit1->toPlainText(); }
};

TEST_F(GroupReport, WholeReportOfAGroupMatchesItsGoldenTextAndMail)
{
    const int group = AddGroupSeven();
    // The manager object keeps Cas's row in edit until the end of the test, so the report is
    // written while that row is locked.
    ManagerEdit manager(ProductDir(), lockedPupil);
    TMakeReportForm form;
    ASSERT_TRUE(form.tbPupilMaps->Locate(u"PupilMapNo"_s, group));
    form.WriteGroupReport();
    ExpectGolden(reportText(form), u"group_report.txt"_s);
    // The text in MakeRTF's own editor must equal what the form shows.
    EXPECT_EQ(form.MakeRTF->RichEdit()->toPlainText(), reportText(form));

    form.HtmlMode = true;
    form.WriteGroupReport();
    // In HTML mode the control shows the saved rich-text source.
    QFile saved(TMakeReportForm::ReportFileName());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file is read as Latin-1 and must equal the control's text byte for byte.
    EXPECT_EQ(QString::fromLatin1(saved.readAll()), reportText(form));
    ExpectGolden(Reports::MailHtmlFromRtf(reportText(form)), u"group_report_mail.html"_s);
}

TEST_F(GroupReport, FormOpensOnTheLastGroupFollowsTheGridAndRemembersTheChoice)
{
    const int first = rows->AddGroup(u"Groep 3"_s);
    const int second = AddGroupSeven();
    CFG.LastPupilMap = second;
    TMakeReportForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The form opens on LastPupilMap, the second group, and its title carries the fixed clock
    // date.
    EXPECT_TRUE(reportText(form).startsWith(u"Rapportage Lexvane 3 Groep 7 4-3-2026\n"_s))
        << reportText(form).toStdString();

    // A group without pupils: the title and the introduction only.
    form.DBGrid1->selectRow(0);
    EXPECT_EQ(reportText(form),
              u"Rapportage Lexvane 3 Groep 3 4-3-2026\n\nDit rapport heeft steeds betrekking op de resultaten in de "
              u"huidige oefeningenmap van de leerling. Verder gaat de rapportage uit van de huidige "
              u"leerlinginstellingen.\n\n"_s);
    QTest::mouseClick(form.CloseButton, Qt::LeftButton);
    // Closing stores the group chosen in the grid, not the one the form opened with.
    EXPECT_EQ(CFG.LastPupilMap, first);
    EXPECT_FALSE(form.isVisible());
}

// A remembered group that is gone leaves the grid on its first group, whose report is shown.
TEST_F(GroupReport, GroupFilterWinsAndAnUnknownGroupShowsTheGroupTheGridSelects)
{
    const int seven = AddGroupSeven();
    rows->AddGroup(u"Groep 8"_s);
    {
        CFG.SetPupilFilter = true;
        CFG.PupilFilter = seven;
        // 12345 matches no group; the filter on group seven must win over it.
        CFG.LastPupilMap = 12345;
        TMakeReportForm form;
        form.show();
        EXPECT_TRUE(reportText(form).startsWith(u"Rapportage Lexvane 3 Groep 7"_s));
    }
    // Resetting CFG turns the filter off, so only the unknown remembered group is left.
    CFG = TCFG{};
    CFG.LastPupilMap = 12345;
    TMakeReportForm form;
    form.show();
    const QString selected = form.tbPupilMaps->FieldByName(u"Name"_s).AsString();
    EXPECT_FALSE(selected.isEmpty());
    // The expected title is built from whatever row the grid ended on, so the test does not depend
    // on which group that is.
    EXPECT_TRUE(reportText(form).startsWith(u"Rapportage Lexvane 3 "_s + selected + u' ')) << reportText(form).toStdString();
}

TEST_F(GroupReport, PrintButtonPrintsTheReportUnderTheGroupsTitle)
{
    const int group = AddGroupSeven();
    CFG.LastPupilMap = group;
    // Jobs sent to the printers during this scope are captured as page images.
    lx::print::ImagePrinters printers;
    TMakeReportForm form;
    form.show();
    QTest::mouseClick(form.PrintButton, Qt::LeftButton);
    ASSERT_EQ(printers.jobs().size(), 1u);
    EXPECT_EQ(printers.jobs().front().title, u"Rapportage groep Groep 7"_s);
    EXPECT_TRUE(printers.jobs().front().finished);
    ASSERT_FALSE(printers.jobs().front().pages.empty());
    // Something was drawn on the first page.
    const QImage &page = printers.jobs().front().pages.front();
    bool inked = false;
    // Samples every fourth row and every second column and stops at the first pixel darker than
    // mid grey.
    for (int y = 0; y < page.height() && !inked; y += 4) {
        for (int x = 0; x < page.width() && !inked; x += 2)
            inked = qGray(page.pixel(x, y)) < 128;
    }
    EXPECT_TRUE(inked);
}

} // namespace
