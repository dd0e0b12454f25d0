/*
 * Tests the worksheet form TBrSheetsForm: the kind it opens on, how choosing a kind in lbSheets
 * turns the notebook page and fills that sheet's grids, the footer made from title and school
 * name, the layout of the sheet panels, and printing to image pages or a PDF. The SheetsForm
 * fixture points MainDir at a temporary folder holding an lx.ini with the school name. It reads
 * the phoneme lists, opens syllables with no stored splits, and fixes the random seed to 5 so word
 * placement repeats. It also writes the list file at SheetFileName with one bracketed heading and
 * hyphen-split words. Printing tests swap in printer objects so no real printer is used.
 */
#include "foundation/sheets/brsheets.h"

#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "platform/base/random.h"
#include "platform/print/printers.h"
#include "platform/text/cp1252.h"
#include "platform/ui/stringgrid.h"
#include "tests/support/pdftext.h"
#include "tests/support/rowname.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A teacher's computer without a printer: the sheet goes to a PDF file.
class PdfOnly : public lx::print::SystemPrinters
{
public:
    // Registers itself as the printers for as long as it lives; the destructor removes it again.
    explicit PdfOnly(QString path)
        : m_path(std::move(path))
    {
        lx::print::setPrinters(this);
    }
    ~PdfOnly() override { lx::print::setPrinters(nullptr); }

protected:
    // No printer names means the print goes to a PDF, and the file name asked for is always the
    // fixed path.
    QStringList printerNames() const override { return {}; }
    QString askPdfFileName(const QString &, QWidget *) override { return m_path; }

private:
    QString m_path;
};

class SheetsForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_main.isValid());
        m_oldMain = XDos::MainDir();
        XDos::SetMainDir(m_main.path());
        // The school name here is the one expected in every footer.
        ASSERT_TRUE(lx::cp1252::writeLines(m_main.filePath(u"lx.ini"_s), {u"[school]"_s, u"name=De Regenboog"_s}));
        Fonems::ReadFonemStrings(m_main.path());
        Syllables().OpenWith({});
        lx::Random::seed(5);
        lx::Random::setFixed(true);
        // Five words in all: "wijn ijs-beer" puts two on one line, and the heading is not a word.
        writeList({u"[Woorden_met_ij]"_s, u"kin-de-ren"_s, u"wijn ijs-beer"_s, u"vlin-der"_s, u"tak-ken"_s});
    }
    void TearDown() override
    {
        QFile::remove(TBrSheetsForm::SheetFileName());
        lx::Random::setFixed(false);
        Syllables().Close();
        XDos::SetMainDir(m_oldMain);
    }
    static void writeList(const QStringList &lines)
    {
        ASSERT_TRUE(lx::cp1252::writeLines(TBrSheetsForm::SheetFileName(), lines));
    }
    // Reads every cell row by row, left to right, drops empty ones and joins the rest with '|', so
    // "1|2|3|4|5|6" means six filled cells in that order.
    static QString cells(const TBrSheetsForm &form, const QString &grid)
    {
        QStringList texts;
        const lx::ui::TStringGrid *g = form.GridNamed(grid);
        for (int row = 0; row < g->rowCount(); ++row)
            for (int col = 0; col < g->columnCount(); ++col)
                texts << g->Cells(col, row);
        texts.removeAll(QString());
        return texts.join(u'|');
    }

    QTemporaryDir m_main;
    QString m_oldMain;
};

TEST_F(SheetsForm, OpensOnTheThirdKindWithTitleAndSchoolInTheFooter)
{
    TBrSheetsForm form;
    form.SheetTitle = u"Julia Smit"_s;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), u"Werkbladen"_s);
    // The list and the notebook both open on index 2, the third kind.
    EXPECT_EQ(form.lbSheets->currentRow(), 2);
    EXPECT_EQ(form.NotebookSheets->currentIndex(), 2);
    EXPECT_EQ(form.lbToelichting->text(),
              u"Dit werkblad is bruikbaar bij iedere woordenlijst. Vooral voorwoorden met één lettergreep."_s);
    for (QLabel *footer : form.FooterLabels)
        EXPECT_EQ(footer->text(), u"Julia Smit - De Regenboog"_s);
    // Placement is random, so the words are sorted before comparing; they appear without hyphens.
    QStringList words = cells(form, u"sgList8"_s).split(u'|');
    words.sort();
    EXPECT_EQ(words, (QStringList{u"ijsbeer"_s, u"kinderen"_s, u"takken"_s, u"vlinder"_s, u"wijn"_s}));
    EXPECT_FALSE(cells(form, u"sgWoordenAanElkaar"_s).isEmpty());
}

TEST_F(SheetsForm, ChoosingAKindShowsAndBuildsItsSheet)
{
    TBrSheetsForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // No title: the school alone.
    EXPECT_EQ(form.FooterLabels.front()->text(), u"De Regenboog"_s);
    // The code sheet is still empty because it is built only when its kind is chosen.
    EXPECT_TRUE(cells(form, u"sgCodes"_s).isEmpty());
    form.lbSheets->setCurrentRow(4);
    EXPECT_EQ(form.NotebookSheets->currentIndex(), 4);
    EXPECT_EQ(form.lbToelichting->text(), u"Dit werkblad is alleen voor woorden met meer lettergrepen."_s);
    EXPECT_EQ(cells(form, u"sgCodes"_s).split(u'|').size(), 5);
    // Row e, column 3 of the code table holds "ij" as a single cell.
    EXPECT_EQ(form.GridNamed(u"sgCodeTabel"_s)->Cells(2, 4), u"ij"_s);
    form.lbSheets->setCurrentRow(3);
    EXPECT_FALSE(cells(form, u"sgZoeker"_s).isEmpty());
    EXPECT_FALSE(cells(form, u"sgZoeker"_s).contains(u'-'));
}

TEST_F(SheetsForm, AnEmptyListGivesTheFixedTextsOnly)
{
    writeList({u"[Leeg]"_s});
    TBrSheetsForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Every kind is chosen once, so each sheet is built from the list that holds only a heading.
    for (int kind = 0; kind < 5; ++kind)
        form.lbSheets->setCurrentRow(kind);
    EXPECT_TRUE(cells(form, u"sgList10"_s).isEmpty());
    // The digits of the code table are fixed text and appear even without words.
    EXPECT_EQ(cells(form, u"sgCodeTabelCijfers"_s), u"1|2|3|4|5|6"_s);
    EXPECT_EQ(form.findChild<QLabel *>(u"Label24"_s)->text(), u"Breek de code."_s);
}

TEST_F(SheetsForm, EverySheetControlLiesOnThePage)
{
    TBrSheetsForm form;
    // The form is never shown, so this checks the layout as constructed: each direct child must
    // lie inside its panel.
    for (QFrame *sheet : form.pnSheet) {
        for (QWidget *control : sheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(sheet->rect().contains(control->geometry()))
                << control->objectName().toStdString() << " of " << sheet->objectName().toStdString();
    }
}

TEST_F(SheetsForm, MissingListFileIsRefused)
{
    QFile::remove(TBrSheetsForm::SheetFileName());
    // Without a list file the constructor throws, so no form exists.
    EXPECT_THROW(TBrSheetsForm form, std::runtime_error);
}

TEST_F(SheetsForm, CancelledPrintDialogPrintsNothing)
{
    lx::print::ImagePrinters printers;
    printers.setChooseAnswer(false);
    TBrSheetsForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.PrintButton->click();
    EXPECT_FALSE(form.Printed);
    EXPECT_EQ(printers.jobsAsked(), 0);
    // The header text is set only when a print goes ahead, so a cancelled dialog leaves it empty.
    EXPECT_EQ(form.HeaderLabels.front()->text(), QString());
}

// Dark pixels of the page inside the rectangle.
int darkPixels(const QImage &page, const QRect &area)
{
    int count = 0;
    // Clipping to the page makes parts of the area outside the page count nothing; a gray level
    // below 128 counts as dark.
    const QRect inside = area & page.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(page.pixel(x, y)) < 128;
    return count;
}

TEST_F(SheetsForm, PrintedSheetFillsThePageWithItsLinesAtTopAndBottom)
{
    // 630 x 890 device pixels for the 315 x 445 panel: two device pixels a screen pixel.
    lx::print::ImagePrinters printers(QSize(630, 890), 100);
    TBrSheetsForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.PrintButton->click();
    EXPECT_TRUE(form.Printed);
    EXPECT_EQ(form.HeaderLabels.at(4)->text(), u"Werkblad Lexvane 3"_s);
    ASSERT_EQ(printers.jobs().size(), 1u);
    const QImage &page = printers.jobs().front().pages.front();
    // The top line lies on the top edge of its bevel (screen row 17), the bottom line on the
    // bottom edge of its own (screen row 420).
    EXPECT_GT(darkPixels(page, QRect(100, 33, 400, 3)), 300);
    EXPECT_EQ(darkPixels(page, QRect(100, 37, 400, 4)), 0);
    // Screen row 420 is device rows 840-841, inside rows 839-841; rows 830-836 above it must be
    // blank.
    EXPECT_GT(darkPixels(page, QRect(100, 839, 400, 3)), 300);
    EXPECT_EQ(darkPixels(page, QRect(100, 830, 400, 7)), 0);
}

// The kinds of sheet in the order of the form's list, for the rows' names.
constexpr const char *kKinds[] = {"LettersDoorElkaar", "LettergrepenDoorElkaar", "LettersAanElkaarVast",
                                  "WoordzoekerEnRoosters", "WoordsommenEnCoderoosters"};

// The parameter is the index of the kind in lbSheets, from 0 to 4.
class SheetsToPdf : public SheetsForm, public ::testing::WithParamInterface<int>
{};

TEST_P(SheetsToPdf, EachKindPrintsItsTextsAndWords)
{
    // The PDF text is read with pdftotext; without it the check cannot run.
    if (!lxtest::canReadPdf())
        GTEST_SKIP() << "pdftotext is not installed";
    static const QStringList instructions = {
        u"Kan jij de woorden weer goed maken?"_s, u"De lettergrepen zijn door elkaar geraakt."_s,
        u"Sommige letters zijn zoek."_s, u"Ik heb de woorden verstopt."_s, u"Kan jij deze sommen maken?"_s};
    QTemporaryDir out;
    PdfOnly printers(out.filePath(u"werkblad.pdf"_s));
    TBrSheetsForm form;
    form.SheetTitle = u"Noah Smit"_s;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.lbSheets->setCurrentRow(GetParam());
    form.PrintButton->click();
    EXPECT_TRUE(form.Printed);
    // simplified() folds line breaks and runs of blanks into single blanks, so phrases split
    // across lines in the PDF still match.
    const QString text = lxtest::pdfText(out.filePath(u"werkblad.pdf"_s)).simplified();
    EXPECT_TRUE(text.contains(instructions.at(GetParam()))) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Werkblad Lexvane 3"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Noah Smit - De Regenboog"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"vlinder"_s)) << text.toStdString();
}

// Range(0, 5) gives the kinds 0 to 4, each named after its entry in kKinds.
INSTANTIATE_TEST_SUITE_P(Kinds, SheetsToPdf, ::testing::Range(0, 5),
    lx::test::NamedBy([](int kind) { return kKinds[kind]; }));

} // namespace
