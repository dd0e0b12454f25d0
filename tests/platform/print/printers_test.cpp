#include "platform/print/printers.h"

#include "platform/ui/messagebox.h"
#include "tests/support/pdftext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
}

TEST_F(SystemPrintersTest, UnwritableFileGivesADutchMessage)
{
    printers.pdfAnswer = dir.filePath(u"bestaat-niet/lijst.pdf"_s);
    EXPECT_EQ(printers.beginJob(u"Lijst"_s), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Error);
    EXPECT_TRUE(boxes.texts().front().contains(u"kan niet worden aangemaakt"_s));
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
