/*
 * Prints a table, a tagged text and a panel through the real print code into PDF files, then
 * checks the text extracted from them. A PdfPrinters object is installed as the printer set for
 * each test. Its printerNames returns an empty list and its askPdfFileName returns whatever
 * target() last stored, so target() must be called before each print call. readBack checks that
 * the file exists and returns its text only when the PDF reader is available. Without the reader,
 * the test still writes all three files and then skips the content checks.
 */
#include "foundation/print/dbprinttable.h"
#include "foundation/print/printpage.h"
#include "foundation/print/printtext.h"

#include "foundation/cells/wordbankcell.h"
#include "platform/print/printers.h"
#include "tests/support/pdftext.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QHeaderView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::printing;

namespace {

// No printer is set up: every job goes to the PDF file the "user" names.
class PdfPrinters : public lx::print::SystemPrinters
{
public:
    // Holds the path handed out for the next PDF request. Nothing clears it after use, so a job
    // started without a new target() call would be given the same path again.
    QString nextFile;

protected:
    QStringList printerNames() const override { return {}; }
    QString askPdfFileName(const QString &, QWidget *) override { return nextFile; }
};

// Prints a sample table, a sample tagged text and a sample panel as PDF files into the build
// folder (kept there to look at) and reads them back.
class PdfArtefacts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // LX_BIN_DIR is a build-time macro, so the files land in a fixed folder beside the build
        // output and outlive the test run. A failed mkpath aborts set-up.
        folder = QDir(QStringLiteral(LX_BIN_DIR)).absoluteFilePath(u"../test-artefacts/print"_s);
        ASSERT_TRUE(QDir().mkpath(folder));
        // printers is a fixture member that is destroyed with the fixture, so TearDown resets the
        // global to nullptr; otherwise later tests would reach a dead object.
        lx::print::setPrinters(&printers);
    }

    void TearDown() override { lx::print::setPrinters(nullptr); }

    QString target(const QString &name)
    {
        const QString path = QDir(folder).filePath(name);
        // Removing any earlier file first means the existence check in readBack passes only if
        // this job wrote the file.
        QFile::remove(path);
        printers.nextFile = path;
        return path;
    }

    QString readBack(const QString &path)
    {
        // The existence check runs even without a PDF reader, so writing the files is always
        // tested.
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        if (!lxtest::canReadPdf())
            return {};
        return lxtest::pdfText(path);
    }

    QString folder;
    PdfPrinters printers;
};

TEST_F(PdfArtefacts, TableTextAndPanel)
{
    // Read once at the start so that all three files get written before the test can skip.
    const bool canRead = lxtest::canReadPdf();

    QStandardItemModel model;
    model.setHorizontalHeaderLabels({u"Woord"_s, u"Keer goed"_s, u"Beheerst"_s});
    // The third column mixes "true", "false" and "False". The expectations below count one "ja"
    // and two "nee", so the table printer must show these values as yes/no words and treat "False"
    // as false. The accented words check that non-ASCII text survives.
    const QList<QStringList> rows = {{u"fiets"_s, u"4"_s, u"true"_s}, {u"café"_s, u"1"_s, u"false"_s},
                                     {u"coördinatie"_s, u"0"_s, u"False"_s}};
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : row)
            items << new QStandardItem(cell);
        model.appendRow(items);
    }
    const QString table = target(u"tabel.pdf"_s);
    // The title contains quotes, an accented letter and a date, and it must reappear verbatim in
    // the PDF text.
    PrintDataSet(model, u"Typlijst 'Zoë de Vries', 14-3-2026"_s);
    const QString tableText = readBack(table);

    const QString text = target(u"tekst.pdf"_s);
    TPrintText printer;
    // {b1}/{b0} switch bold, {p1}/{p6} jump to tab stops, {z5} draws a dot leader, {u1}/{u0}
    // switch underline and {n} starts a page. The checks below expect dots after "Letters", no
    // leftover brace and a second page.
    printer.PrintStrings({u"{b1}Overzicht oefeningen{b0}"_s, u""_s, u"1.{p1}Letters{z5}{p6}{u1}klaar{u0}"_s,
                          u"2.{p1}Lettergrepen{p6}bezig"_s, u"{n}Tweede bladzijde"_s},
                         u"Overzicht oefeningen Lexvane 3"_s);
    const QString textText = readBack(text);

    QWidget window;
    window.setWindowTitle(u"Werkbladen"_s);
    auto *panel = new QFrame(&window);
    // Sizes are in screen pixels; TPrintPage scales the panel to the page.
    panel->setGeometry(0, 0, 315, 445);
    auto *header = new QLabel(u"Werkblad Lexvane 3"_s, panel);
    header->setGeometry(14, 6, 285, 10);
    header->setAlignment(Qt::AlignRight);
    QFont small = header->font();
    small.setPixelSize(5);
    header->setFont(small);
    auto *line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(12, 17, 288, 2);
    // Only two cells of the first column are filled; "café" must survive the grid's printing.
    auto *grid = new QTableWidget(5, 4, panel);
    grid->setGeometry(15, 37, 274, 71);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setFrameShape(QFrame::NoFrame);
    grid->setShowGrid(false);
    QFont gridFont = grid->font();
    gridFont.setPixelSize(8);
    grid->setFont(gridFont);
    for (int column = 0; column < 4; ++column)
        grid->setColumnWidth(column, 65);
    for (int row = 0; row < 5; ++row)
        grid->setRowHeight(row, 12);
    grid->setItem(0, 0, new QTableWidgetItem(u"fiets"_s));
    grid->setItem(1, 0, new QTableWidgetItem(u"café"_s));
    // The word-bank cell's text must come through as real text, not only as pixels.
    auto *cell = new lx::cells::TWordBankCell(panel);
    cell->setGeometry(15, 150, 290, 40);
    cell->SetCellText(u"Kan jij de woorden weer goed maken?"_s);
    const QString panelFile = target(u"paneel.pdf"_s);
    TPrintPage page;
    page.Panel = panel;
    page.Print();
    const QString panelText = readBack(panelFile);

    // Skipping only after all three prints keeps the artefacts available for manual inspection.
    if (!canRead)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; the PDF files were written "
                        "but not read back";
    EXPECT_TRUE(tableText.contains(u"Typlijst 'Zoë de Vries', 14-3-2026"_s)) << tableText.toStdString();
    EXPECT_TRUE(tableText.contains(u"Keer goed"_s));
    EXPECT_TRUE(tableText.contains(u"coördinatie"_s));
    // "nee" appears twice, from "false" and "False", and "ja" once, from "true".
    EXPECT_EQ(tableText.count(u"nee"_s), 2);
    EXPECT_EQ(tableText.count(u"ja"_s), 1);

    EXPECT_TRUE(textText.contains(u"Overzicht oefeningen"_s)) << textText.toStdString();
    EXPECT_TRUE(textText.contains(u"Letters......."_s));
    EXPECT_FALSE(textText.contains(u"{"_s));
    // pdftotext ends every page with a form feed, so two form feeds mean two pages.
    EXPECT_EQ(textText.count(u'\f'), 2); // two pages
    // section(u'\f', 1) keeps the text after the first form feed, so this checks that the text
    // after {n} went to the second page.
    EXPECT_TRUE(textText.section(u'\f', 1).contains(u"Tweede bladzijde"_s));

    EXPECT_TRUE(panelText.contains(u"Werkblad Lexvane 3"_s)) << panelText.toStdString();
    EXPECT_TRUE(panelText.contains(u"café"_s));
    EXPECT_TRUE(panelText.contains(u"Kan jij de woorden weer goed maken?"_s));
}

} // namespace
