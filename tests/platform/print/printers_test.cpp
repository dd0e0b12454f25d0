#include "platform/print/printers.h"

#include "platform/ui/messagebox.h"
#include "tests/support/otheraccount.h"
#include "tests/support/pdftext.h"
#include "tests/support/rowname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using lx::print::ImagePrinters;
using lx::print::PrintJob;
using lx::print::SystemPrinters;

namespace {

// The system's printers with the dialogs answered by the test.
class AnsweredPrinters : public SystemPrinters
{
public:
    QStringList names;
    bool dialogAnswer = true;
    int dialogs = 0;
    QString pdfAnswer;
    QString suggested;
    int pdfQuestions = 0;

protected:
    QStringList printerNames() const override { return names; }
    bool execPrintDialog(QPrinter &, QWidget *) override
    {
        ++dialogs;
        return dialogAnswer;
    }
    QString askPdfFileName(const QString &suggestion, QWidget *) override
    {
        ++pdfQuestions;
        suggested = suggestion;
        return pdfAnswer;
    }
};

class SystemPrintersTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    AnsweredPrinters printers;
    lx::ui::ScriptedBoxes boxes;
};

TEST_F(SystemPrintersTest, WithoutPrintersThereIsNothingToChoose)
{
    EXPECT_TRUE(printers.choosePrinter());
    EXPECT_EQ(printers.dialogs, 0);
}

TEST_F(SystemPrintersTest, WithPrintersTheDialogDecides)
{
    printers.names = {u"Lokaal 12"_s};
    printers.dialogAnswer = false;
    EXPECT_FALSE(printers.choosePrinter());
    printers.dialogAnswer = true;
    EXPECT_TRUE(printers.choosePrinter());
    EXPECT_EQ(printers.dialogs, 2);
}

TEST_F(SystemPrintersTest, CancelledFileQuestionStartsNoJob)
{
    EXPECT_EQ(printers.beginJob(u"Typlijst"_s), nullptr);
    EXPECT_EQ(printers.pdfQuestions, 1);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SystemPrintersTest, SuggestedNameIsMadeSafeFromTheTitle)
{
    printers.beginJob(u"Overzicht oefeningen \"map/1\""_s);
    EXPECT_EQ(QFileInfo(printers.suggested).fileName(), u"Overzicht oefeningen _map_1_.pdf"_s);
    // The dialog opens in a folder that is there, not in the program's own.
    EXPECT_TRUE(QFileInfo(printers.suggested).dir().exists()) << printers.suggested.toStdString();
}

TEST_F(SystemPrintersTest, PrintsToTheNamedPdfFile)
{
    printers.pdfAnswer = dir.filePath(u"lijst"_s);
    {
        std::unique_ptr<PrintJob> job = printers.beginJob(u"Woordenlijst"_s);
        ASSERT_NE(job, nullptr);
        EXPECT_GT(job->pageSize().width(), 0);
        QFont font(u"Arial"_s);
        font.setPointSize(12);
        job->painter().setFont(font);
        job->painter().drawText(200, 400, u"eerste bladzijde"_s);
        job->newPage();
        job->painter().setFont(font);
        job->painter().drawText(200, 400, u"tweede bladzijde"_s);
        EXPECT_TRUE(job->finish());
    }
    const QString path = dir.filePath(u"lijst.pdf"_s);
    ASSERT_TRUE(QFile::exists(path));
    if (!lxtest::canReadPdf())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString text = lxtest::pdfText(path);
    EXPECT_TRUE(text.contains(u"eerste bladzijde"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"tweede bladzijde"_s));
    EXPECT_EQ(text.count(u'\f'), 2);
}

TEST_F(SystemPrintersTest, AbortedJobLeavesNoFile)
{
    printers.pdfAnswer = dir.filePath(u"weg.pdf"_s);
    std::unique_ptr<PrintJob> job = printers.beginJob(u"Weg"_s);
    ASSERT_NE(job, nullptr);
    job->painter().drawText(100, 100, u"x"_s);
    job->abort();
    job.reset();
    EXPECT_FALSE(QFile::exists(dir.filePath(u"weg.pdf"_s)));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // An earlier print by that name stays as it was.
    QFile old(dir.filePath(u"weg.pdf"_s));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("%PDF van gisteren");
    old.close();
    job = printers.beginJob(u"Weg"_s);
    ASSERT_NE(job, nullptr);
    job->abort();
    job.reset();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("%PDF van gisteren"));
}

// What stands in the folder before a PDF is printed there, and the rights the PDF gets: printed
// pages hold pupils' names and results, so other accounts get none (umask 022, as on a school's
// computers).
struct PdfRightsRow
{
    const char *name;
    mode_t folderMode;
    gid_t folderGroup;
    std::function<void(const QString &outside, const QString &pdf)> before;
    mode_t expected;
};

class PdfRights : public SystemPrintersTest, public ::testing::WithParamInterface<PdfRightsRow>
{
};

TEST_P(PdfRights, APrintToAFileIsForOwnerAndGroupOnly)
{
    const PdfRightsRow &row = GetParam();
    const QString folder = dir.filePath(u"map"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"map"_s));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(folder, 0, row.folderGroup, row.folderMode));
    const QString outside = dir.filePath(u"leerlingen.txt"_s);
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Daan Jansen");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), 0600), 0);
    const QString pdf = folder + u"/Werkblad Daan.pdf"_s;
    row.before(outside, pdf);

    printers.pdfAnswer = pdf;
    const mode_t mask = ::umask(022);
    bool finished = false;
    {
        std::unique_ptr<PrintJob> job = printers.beginJob(u"Werkblad Daan"_s);
        if (job) {
            job->painter().drawText(200, 400, u"Daan Jansen - Demoschool De Regenboog"_s);
            finished = job->finish();
        }
    }
    ::umask(mask);
    ASSERT_TRUE(finished) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(lx::test::ModeOf(pdf), row.expected) << std::oct << lx::test::ModeOf(pdf);
    EXPECT_EQ(QFileInfo(pdf).groupId(), row.folderGroup);
    struct stat st = {};
    ASSERT_EQ(::lstat(QFile::encodeName(pdf).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, nlink_t(1));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Daan Jansen")) << "never written through a link";
    EXPECT_EQ(lx::test::ModeOf(outside), mode_t(0600));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"Werkblad Daan.pdf"_s});
}

INSTANTIATE_TEST_SUITE_P(Folders, PdfRights, ::testing::Values(
    PdfRightsRow{"a home open to all", 0755, 0, [](const QString &, const QString &) {}, 0640},
    PdfRightsRow{"the schools shared folder", 02775, lx::test::SchoolGroup, [](const QString &, const QString &) {},
                 0660},
    PdfRightsRow{"over an earlier print open to all", 0755, 0,
                 [](const QString &, const QString &pdf) {
                     QFile old(pdf);
                     ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                     ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther));
                 },
                 0640},
    PdfRightsRow{"over a link to a file outside", 0755, 0,
                 [](const QString &outside, const QString &pdf) { ASSERT_TRUE(QFile::link(outside, pdf)); }, 0640},
    PdfRightsRow{"over a hard link to a file outside", 02775, lx::test::SchoolGroup,
                 [](const QString &outside, const QString &pdf) {
                     ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(pdf).constData()), 0);
                 },
                 0660}),
    lx::test::RowName());

TEST_F(SystemPrintersTest, UnwritableFileGivesADutchMessage)
{
    printers.pdfAnswer = dir.filePath(u"bestaat-niet/lijst.pdf"_s);
    EXPECT_EQ(printers.beginJob(u"Lijst"_s), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Error);
    EXPECT_EQ(boxes.texts().front(), u"Het PDF-bestand \"%1\" kan niet worden aangemaakt (de map bestaat niet)."_s.arg(
                                         QDir::toNativeSeparators(printers.pdfAnswer)));
}

TEST_F(SystemPrintersTest, LandscapePageIsWiderThanHigh)
{
    printers.pdfAnswer = dir.filePath(u"breed.pdf"_s);
    printers.setOrientation(QPageLayout::Landscape);
    std::unique_ptr<PrintJob> job = printers.beginJob(u"Resultaten"_s);
    ASSERT_NE(job, nullptr);
    EXPECT_GT(job->pageSize().width(), job->pageSize().height());
    job->finish();
    printers.setOrientation(QPageLayout::Portrait);
    EXPECT_EQ(printers.orientation(), QPageLayout::Portrait);
}

TEST(ImagePrinters, KeepsPagesAndFinishesJobsLeftOpen)
{
    ImagePrinters printers(QSize(200, 300), 50, QPoint(4, 6));
    EXPECT_EQ(&lx::print::printers(), &printers);
    {
        std::unique_ptr<PrintJob> job = printers.beginJob(u"Werkblad"_s);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->printOffset(), QPoint(4, 6));
        job->painter().fillRect(0, 0, 10, 10, Qt::black);
        job->newPage();
    }
    ASSERT_EQ(printers.jobs().size(), 1u);
    const ImagePrinters::Job &job = printers.jobs().front();
    EXPECT_EQ(job.title, u"Werkblad"_s);
    EXPECT_TRUE(job.finished);
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.pages[0].pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(job.pages[1].pixelColor(5, 5), QColor(Qt::white));

    printers.setOrientation(QPageLayout::Landscape);
    EXPECT_EQ(printers.beginJob(u"x"_s)->pageSize(), QSize(300, 200));
}

TEST(ImagePrinters, RestoresThePreviousPrinters)
{
    ImagePrinters outer;
    {
        ImagePrinters inner;
        EXPECT_EQ(&lx::print::printers(), &inner);
    }
    EXPECT_EQ(&lx::print::printers(), &outer);
}

} // namespace
