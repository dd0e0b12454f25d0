/*
 * Tests the print layer through two classes. SystemPrinters has its printer list and dialogs
 * answered by AnsweredPrinters; ImagePrinters draws pages into images. With no printers listed,
 * beginJob asks for a PDF file name and prints there. The tests check the suggested name, the
 * pages written, and the rights and group of the file. They also check that links are never
 * written through, and that an earlier PDF stays byte for byte when the new one cannot be written
 * whole. One Dutch error box, read through ScriptedBoxes, must say why. Some rows switch accounts,
 * lower the file size limit or mount memory disks, and the disk rows skip where mounting is
 * refused.
 */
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

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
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
    // The printer names reported, the answers the two dialogs give, and counts of how often each
    // was asked; suggested keeps the last file name offered.
    QStringList names;
    bool dialogAnswer = true;
    int dialogs = 0;
    QString pdfAnswer;
    QString suggested;
    int pdfQuestions = 0;

protected:
    QStringList printerNames() const override { return names; }
    // Counts each print dialog, so a test can tell whether choosePrinter showed one.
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
    // boxes.shown() and texts() give the message boxes shown during the test, their kind and their
    // text.
    lx::ui::ScriptedBoxes boxes;
};

TEST_F(SystemPrintersTest, WithoutPrintersThereIsNothingToChoose)
{
    // With an empty list, choosePrinter succeeds without a dialog.
    EXPECT_TRUE(printers.choosePrinter());
    EXPECT_EQ(printers.dialogs, 0);
}

TEST_F(SystemPrintersTest, WithPrintersTheDialogDecides)
{
    printers.names = {u"Lokaal 12"_s};
    printers.dialogAnswer = false;
    // Both calls show the dialog, and its answer is what each call returns.
    EXPECT_FALSE(printers.choosePrinter());
    printers.dialogAnswer = true;
    EXPECT_TRUE(printers.choosePrinter());
    EXPECT_EQ(printers.dialogs, 2);
}

TEST_F(SystemPrintersTest, CancelledFileQuestionStartsNoJob)
{
    // pdfAnswer is empty by default, which counts as a cancelled question: no job and no error
    // box.
    EXPECT_EQ(printers.beginJob(u"Typlijst"_s), nullptr);
    EXPECT_EQ(printers.pdfQuestions, 1);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SystemPrintersTest, SuggestedNameIsMadeSafeFromTheTitle)
{
    // The quote and the slash each become '_' and .pdf is added, so a title can never name another
    // folder.
    printers.beginJob(u"Overzicht oefeningen \"map/1\""_s);
    EXPECT_EQ(QFileInfo(printers.suggested).fileName(), u"Overzicht oefeningen _map_1_.pdf"_s);
    // The dialog opens in a folder that is there, not in the program's own.
    EXPECT_TRUE(QFileInfo(printers.suggested).dir().exists()) << printers.suggested.toStdString();
}

TEST_F(SystemPrintersTest, PrintsToTheNamedPdfFile)
{
    // The answer has no extension; the check on lijst.pdf shows that .pdf is added.
    printers.pdfAnswer = dir.filePath(u"lijst"_s);
    {
        // The job lives in its own block, so it is destroyed before the file is checked.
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
    // pdftotext ends each page with a form feed, so two pages give two.
    EXPECT_EQ(text.count(u'\f'), 2);
}

TEST_F(SystemPrintersTest, AbortedJobLeavesNoFile)
{
    printers.pdfAnswer = dir.filePath(u"weg.pdf"_s);
    std::unique_ptr<PrintJob> job = printers.beginJob(u"Weg"_s);
    ASSERT_NE(job, nullptr);
    job->painter().drawText(100, 100, u"x"_s);
    // Aborting and then destroying the job must leave neither the PDF nor any hidden temporary
    // file in the folder.
    job->abort();
    job.reset();
    EXPECT_FALSE(QFile::exists(dir.filePath(u"weg.pdf"_s)));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // An earlier print by that name stays as it was.
    QFile old(dir.filePath(u"weg.pdf"_s));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("%PDF van gisteren");
    old.close();
    // A second job over an existing file, aborted, must leave the old bytes untouched. So the old
    // file is never written over before the job finishes.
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
    // The group given to the folder, and the one the PDF must end up with.
    gid_t folderGroup;
    // Prepares the target before printing, given a private file outside the folder and the PDF's
    // path.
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
    // The folder gets owner 0 and the row's group and mode. In 02775 the setgid bit makes new
    // files take the folder's group.
    ASSERT_TRUE(lx::test::SetOwnerAndMode(folder, 0, row.folderGroup, row.folderMode));
    const QString outside = dir.filePath(u"leerlingen.txt"_s);
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Daan Jansen");
    file.close();
    // The private file that the link rows point at; it must keep both its content and its 0600
    // mode.
    ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), 0600), 0);
    const QString pdf = folder + u"/Werkblad Daan.pdf"_s;
    row.before(outside, pdf);

    printers.pdfAnswer = pdf;
    // Under umask 022 a new file would be 0644. The expected 0640 and 0660 therefore show the job
    // drops the rights of other accounts itself. The old mask is restored after the job.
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
    // A single link, so the PDF is a new file and not the outside file reached through a hard
    // link.
    EXPECT_EQ(st.st_nlink, nlink_t(1));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Daan Jansen")) << "never written through a link";
    EXPECT_EQ(lx::test::ModeOf(outside), mode_t(0600));
    // Only the PDF is in the folder: no temporary file is left, and a symbolic link at that name
    // was replaced rather than followed.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"Werkblad Daan.pdf"_s});
}

// A 0755 folder gives 0640, and the setgid shared folder gives a group-writable 0660. An earlier
// print that was 0644 comes back as 0640. A symbolic or hard link at the PDF's name is replaced,
// and the outside file is left as it was.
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

// A worksheet printed again over the PDF of an earlier print: the good PDF is replaced only by a
// whole one. Qt's PDF engine reports success for a file that a full disk or a size limit cut
// short, so what cannot be written whole keeps the earlier PDF byte for byte and says why.
// Fills the disk of the folder to its last byte.
void fillDisk(const QString &folder)
{
    // Writes 4 KB blocks until a write or a flush fails. The filler file vol stays in the folder,
    // and the later checks leave it out.
    QFile filler(folder + u"/vol"_s);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
}

class OverAnEarlierPdf : public SystemPrintersTest
{
protected:
    // QTemporaryDir makes its folder 0700; 0755 lets the other accounts used by some rows reach
    // the folder inside it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }
    void TearDown() override
    {
        // MNT_DETACH unmounts even while a file on the disk is still open, so every memory disk
        // goes at the end of the test.
        for (const QString &disk : std::as_const(m_mounted))
            ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    }

    // A memory disk of 256 KB on an empty folder; false (the test skips) where it cannot be had.
    bool smallDisk(const QString &folder)
    {
        // Mounting tmpfs needs rights the test may not have; on failure the skip message prints
        // errno.
        if (!QDir().mkpath(folder)
            || ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            return false;
        m_mounted << folder;
        return true;
    }

    // A worksheet for Daan of three pages, and twice as many this week (the new PDF grows by more
    // than a disk's block), each line saying `text`; whether the job finished.
    bool printWorksheet(const QString &pdf, const QString &text)
    {
        const int pages = text == ThisWeek ? 6 : 3;
        printers.pdfAnswer = pdf;
        std::unique_ptr<PrintJob> job = printers.beginJob(u"Werkblad Daan"_s);
        if (!job)
            return false;
        QFont font(u"Arial"_s);
        font.setPointSize(12);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                job->newPage();
            job->painter().setFont(font);
            for (int line = 0; line < 40; ++line)
                job->painter().drawText(200, 400 + line * 250, u"%1 %2.%3"_s.arg(text).arg(page + 1).arg(line + 1));
        }
        return job->finish();
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static inline const QString ThisWeek = u"deze week, met de nieuwe woorden van groep 5"_s;
    QStringList m_mounted;
};

struct KeptPdfRow
{
    const char *name;
    bool smallDisk;                                   // the folder on a memory disk of its own
    std::function<void(const QString &folder, const QString &pdf)> after; // once the earlier PDF is there
    uid_t account;                                    // who prints again (0: the one who printed before)
    rlim_t sizeLimit;                                 // the largest file the program may write; 0: none
    bool refusedAtStart;                              // said before anything is drawn
    const char *reason;
};

class KeptPdf : public OverAnEarlierPdf, public ::testing::WithParamInterface<KeptPdfRow>
{
};

TEST_P(KeptPdf, TheEarlierPdfStaysByteForByteAndTheCauseIsSaid)
{
    const KeptPdfRow &row = GetParam();
    const QString folder = dir.filePath(u"map"_s);
    if (row.smallDisk && !smallDisk(folder))
        GTEST_SKIP() << "a memory disk of 256 KB cannot be mounted here (it needs root): " << std::strerror(errno);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pdf = folder + u"/Werkblad Daan.pdf"_s;
    // The earlier PDF is printed with no limits and its bytes are kept for the comparison; ending
    // in %%EOF shows it is whole.
    ASSERT_TRUE(printWorksheet(pdf, u"vorige week"_s)) << boxes.texts().join(u" / "_s).toStdString();
    const QByteArray earlier = bytesOf(pdf);
    ASSERT_TRUE(earlier.trimmed().endsWith("%%EOF"));
    // ASSERT_NO_FATAL_FAILURE stops the test when an assertion inside the hook fails; such a
    // failure would otherwise only leave the lambda.
    ASSERT_NO_FATAL_FAILURE(row.after(folder, pdf));

    bool printed = false;
    {
        // The other account is held only within this block, so the checks below run outside it.
        std::optional<lx::test::AsAccount> other;
        if (row.account != 0) {
            other.emplace(row.account);
            ASSERT_TRUE(other->Active());
        }
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would end the process; with it ignored,
        // the write fails with EFBIG instead. Only the soft limit is lowered, and both the limit
        // and the signal are restored right after the print.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        if (row.sizeLimit != 0) {
            struct rlimit small = limit;
            small.rlim_cur = row.sizeLimit;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        printed = printWorksheet(pdf, ThisWeek);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
    }
    // The print must fail, keep the earlier bytes and show one error box. Its text depends on
    // whether the file was refused before drawing or could not be written whole.
    EXPECT_FALSE(printed);
    EXPECT_EQ(bytesOf(pdf), earlier) << "the earlier PDF was not kept as it was";
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Error);
    const QString file = QDir::toNativeSeparators(pdf);
    const QString said = boxes.texts().front();
    const QString reason = QString::fromUtf8(row.reason);
    EXPECT_EQ(said, row.refusedAtStart
                        ? u"Het PDF-bestand \"%1\" kan niet worden aangemaakt (%2)."_s.arg(file, reason)
                        : u"Ik kan het bestand \"%1\" niet schrijven (%2). Het bestand is gebleven zoals het was."_s.arg(
                              file, reason));
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // vol is fillDisk's filler; apart from it, only the PDF may remain.
    left.removeAll(u"vol"_s);
    EXPECT_EQ(left, QStringList{u"Werkblad Daan.pdf"_s}) << "nothing is left beside it";
}

// A 4096-byte limit is below the size of the new PDF, and a filled disk leaves no room. In the
// permission row the folder and PDF get owner 0 and no write right for the group or others, so the
// teacher's job is refused at once. In the 03777 folder the sticky bit lets only the PDF's owner
// replace or remove it, so the teacher's job must write into the pupil's file in place and still
// keep it intact.
INSTANTIATE_TEST_SUITE_P(
    Causes, KeptPdf,
    ::testing::Values(
        KeptPdfRow{"under a size limit", false, [](const QString &, const QString &) {}, 0, 4096, false,
                   "het bestand wordt te groot"},
        KeptPdfRow{"on a full disk", true, [](const QString &folder, const QString &) { fillDisk(folder); }, 0, 0, false,
                   "de schijf is vol"},
        KeptPdfRow{"without permission", false,
                   [](const QString &folder, const QString &pdf) {
                       ASSERT_TRUE(lx::test::SetOwnerAndMode(folder, 0, 0, 0755));
                       ASSERT_TRUE(lx::test::SetOwnerAndMode(pdf, 0, 0, 0644));
                   },
                   lx::test::TeacherAccount, 0, true, "geen toestemming om daar te schrijven"},
        // Another teacher's PDF in the school's shared folder is written in place.
        KeptPdfRow{"another teachers file in a shared folder under a size limit", false,
                   [](const QString &folder, const QString &pdf) {
                       ASSERT_TRUE(lx::test::SetOwnerAndMode(folder, 0, lx::test::SchoolGroup, 03777));
                       ASSERT_TRUE(lx::test::SetOwnerAndMode(pdf, lx::test::PupilAccount, lx::test::SchoolGroup, 0660));
                   },
                   lx::test::TeacherAccount, 4096, false, "het bestand wordt te groot"},
        KeptPdfRow{"another teachers file in a shared folder on a full disk", true,
                   [](const QString &folder, const QString &pdf) {
                       ASSERT_TRUE(lx::test::SetOwnerAndMode(folder, 0, lx::test::SchoolGroup, 03777));
                       ASSERT_TRUE(lx::test::SetOwnerAndMode(pdf, lx::test::PupilAccount, lx::test::SchoolGroup, 0660));
                       fillDisk(folder);
                   },
                   lx::test::TeacherAccount, 0, false, "de schijf is vol"}),
    lx::test::RowName());

// The plain print replaces the earlier PDF by the whole new one, also with the temporary folder
// full (where the PDF used to be drawn first) and over another teacher's PDF in a shared folder.
struct ReplacedPdfRow
{
    const char *name;
    bool fullTemporaryFolder;
    bool othersFileInSharedFolder;
};

class ReplacedPdf : public OverAnEarlierPdf, public ::testing::WithParamInterface<ReplacedPdfRow>
{
};

TEST_P(ReplacedPdf, TheNewWorksheetReplacesTheEarlierPdfWhole)
{
    const ReplacedPdfRow &row = GetParam();
    const QString folder = dir.filePath(u"map"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pdf = folder + u"/Werkblad Daan.pdf"_s;
    ASSERT_TRUE(printWorksheet(pdf, u"vorige week"_s)) << boxes.texts().join(u" / "_s).toStdString();
    const QByteArray earlier = bytesOf(pdf);
    uid_t account = 0;
    // The shared folder is setgid, sticky and writable by all, and the PDF now belongs to another
    // account, which the teacher prints over.
    if (row.othersFileInSharedFolder) {
        ASSERT_TRUE(lx::test::SetOwnerAndMode(folder, 0, lx::test::SchoolGroup, 03777));
        ASSERT_TRUE(lx::test::SetOwnerAndMode(pdf, lx::test::PupilAccount, lx::test::SchoolGroup, 0660));
        account = lx::test::TeacherAccount;
    }
    // For one row TMPDIR points at a filled memory disk, showing the print needs no room in the
    // temporary folder. The old value is put back after the print.
    const QByteArray temporary = qgetenv("TMPDIR");
    if (row.fullTemporaryFolder) {
        const QString full = dir.filePath(u"tmp"_s);
        if (!smallDisk(full))
            GTEST_SKIP() << "a memory disk of 256 KB cannot be mounted here (it needs root): " << std::strerror(errno);
        // 01777 matches the rights of /tmp, so any account may create files there.
        ASSERT_EQ(::chmod(QFile::encodeName(full).constData(), 01777), 0);
        ASSERT_NO_FATAL_FAILURE(fillDisk(full));
        qputenv("TMPDIR", QFile::encodeName(full));
    }
    bool printed = false;
    {
        std::optional<lx::test::AsAccount> other;
        if (account != 0) {
            other.emplace(account);
            ASSERT_TRUE(other->Active());
        }
        printed = printWorksheet(pdf, ThisWeek);
    }
    qputenv("TMPDIR", temporary);
    EXPECT_TRUE(printed) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u" / "_s).toStdString();
    const QByteArray now = bytesOf(pdf);
    EXPECT_NE(now, earlier);
    EXPECT_TRUE(now.startsWith("%PDF-") && now.trimmed().endsWith("%%EOF")) << now.size() << " bytes";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"Werkblad Daan.pdf"_s});
    // The owner is unchanged, so the file was written in place and not replaced.
    if (row.othersFileInSharedFolder) {
        EXPECT_EQ(QFileInfo(pdf).ownerId(), lx::test::PupilAccount) << "written in place";
    }
    if (!lxtest::canReadPdf())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString text = lxtest::pdfText(pdf);
    // The last line of the sixth page shows every page was written; the old text is gone and six
    // form feeds count six pages.
    EXPECT_TRUE(text.contains(ThisWeek + u" 6.40"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"vorige week"_s));
    EXPECT_EQ(text.count(u'\f'), 6);
}

INSTANTIATE_TEST_SUITE_P(Folders, ReplacedPdf,
                         ::testing::Values(ReplacedPdfRow{"a plain print", false, false},
                                           ReplacedPdfRow{"with the temporary folder full", true, false},
                                           ReplacedPdfRow{"another teachers file in a shared folder", false, true}),
                         lx::test::RowName());

TEST_F(SystemPrintersTest, UnwritableFileGivesADutchMessage)
{
    printers.pdfAnswer = dir.filePath(u"bestaat-niet/lijst.pdf"_s);
    EXPECT_EQ(printers.beginJob(u"Lijst"_s), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Error);
    // A folder that does not exist is reported as soon as the job starts, with the path in native
    // separators.
    EXPECT_EQ(boxes.texts().front(), u"Het PDF-bestand \"%1\" kan niet worden aangemaakt (de map bestaat niet)."_s.arg(
                                         QDir::toNativeSeparators(printers.pdfAnswer)));
}

TEST_F(SystemPrintersTest, LandscapePageIsWiderThanHigh)
{
    printers.pdfAnswer = dir.filePath(u"breed.pdf"_s);
    // The orientation belongs to the printers object and stays until it is set again, as the last
    // check shows.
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
    // Constructing the object makes it lx::print::printers(); the page size 200×300 and the offset
    // (4,6) come back through the job.
    ImagePrinters printers(QSize(200, 300), 50, QPoint(4, 6));
    EXPECT_EQ(&lx::print::printers(), &printers);
    {
        // The job is destroyed without finish. The checks show it was finished anyway, and that
        // the page newPage started was kept as a second, white page.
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
    // Landscape swaps the page size to 300×200; the job returned here is a temporary, destroyed at
    // the end of the statement.
    EXPECT_EQ(printers.beginJob(u"x"_s)->pageSize(), QSize(300, 200));
}

TEST(ImagePrinters, RestoresThePreviousPrinters)
{
    // Instances nest: the inner one takes over lx::print::printers() and its destructor hands it
    // back to the outer one.
    ImagePrinters outer;
    {
        ImagePrinters inner;
        EXPECT_EQ(&lx::print::printers(), &inner);
    }
    EXPECT_EQ(&lx::print::printers(), &outer);
}

} // namespace
