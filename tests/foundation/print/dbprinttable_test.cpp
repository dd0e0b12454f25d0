/*
 * Checks how TDBPrintTable lays out a QStandardItemModel as a table on a print canvas. The fixture
 * prints through FakePrinter, whose canvas has fixed character widths, and rendered turns the
 * drawn pieces into "page:x,y:style:text" strings for comparison. Columns, header, boolean cells,
 * empty cells and cells holding tabs or line ends are checked this way. PrintDataSet goes to
 * lx::print::ImagePrinters instead, and there the test looks at jobs asked and pixels drawn.
 */
#include "foundation/print/dbprinttable.h"

#include "platform/print/printers.h"
#include "tests/foundation/print/fakecanvas.h"

#include <QGuiApplication>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::printing;
using namespace lx::printing::testing;

namespace {

QStandardItem *item(const QVariant &value)
{
    // The value goes in as DisplayRole data, so a bool stays a bool and is not turned into text.
    auto *cell = new QStandardItem;
    cell->setData(value, Qt::DisplayRole);
    return cell;
}

// Three columns; the second row has an empty first cell, the third an empty last cell.
class PrintTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({u"Naam"_s, u"Aantal"_s, u"Klaar"_s});
        model.appendRow({item(u"Anna"_s), item(u"12"_s), item(true)});
        // The text "FALSE" is expected to print as "nee", just like a false bool.
        model.appendRow({item(u""_s), item(u"3"_s), item(u"FALSE"_s)});
        model.appendRow({item(u"Bert"_s), item(u"7"_s), item(u""_s)});
    }

    QStringList print(const QString &title)
    {
        TDBPrintTable table(printer.opener());
        table.PrintTable(model, title);
        // Each print must open exactly one job.
        EXPECT_EQ(printer.jobs.size(), 1u);
        return printer.jobs.empty() ? QStringList() : rendered(*printer.jobs.front());
    }

    QStandardItemModel model;
    FakePrinter printer;
};

// Widest texts 40, 60 and 50 pixels and a "w" of 10: columns start at 90, 140 and 210.
TEST_F(PrintTableTest, ColumnsTitleAndHeader)
{
    // The title is bold and underlined, and the header is underlined. Rows are 22 pixels apart. An
    // empty cell draws nothing, so row 2 has no piece at x 90 and row 3 no Klaar piece.
    const QStringList expected = {
        u"1:90,90:bu:Overzicht"_s,
        u"1:90,132:u:Naam"_s, u"1:140,132:u:Aantal"_s, u"1:210,132:u:Klaar"_s,
        u"1:90,154:-:Anna"_s, u"1:140,154:-:12"_s, u"1:210,154:-:ja"_s,
        u"1:140,176:-:3"_s, u"1:210,176:-:nee"_s,
        u"1:90,198:-:Bert"_s, u"1:140,198:-:7"_s,
    };
    EXPECT_EQ(print(u"Overzicht"_s), expected);
}

TEST_F(PrintTableTest, JobCarriesTheApplicationsTitle)
{
    // The job is titled with the application's display name, not the table title. The name is
    // cleared again so later tests do not see it.
    QGuiApplication::setApplicationDisplayName(u"Lexvane leraar"_s);
    print(u"Overzicht"_s);
    QGuiApplication::setApplicationDisplayName(QString());
    EXPECT_EQ(printer.jobs.front()->title, u"Lexvane leraar"_s);
}

TEST_F(PrintTableTest, CellWithTabOrLineEndStaysInItsColumn)
{
    // A tab and a line end each print as a space. That makes the widest first-column text five
    // characters, or 50 pixels, so column 2 moves from 140 to 90 + 50 + 10 = 150.
    model.item(0, 0)->setData(u"An\tna"_s, Qt::DisplayRole);
    model.item(2, 0)->setData(u"Be\nrt"_s, Qt::DisplayRole);
    const QStringList lines = print(u"Overzicht"_s);
    EXPECT_TRUE(lines.contains(u"1:90,154:-:An na"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"1:90,198:-:Be rt"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"1:150,198:-:7"_s));
}

TEST_F(PrintTableTest, MoreColumnsThanTabStops)
{
    // Sixty columns of "c" need at least sixty tab stops, still increasing past the fiftieth.
    QStandardItemModel wide(1, 60);
    for (int column = 0; column < 60; ++column)
        wide.setItem(0, column, item(u"c"_s));
    TDBPrintTable table(printer.opener());
    table.PrintTable(wide, u"Breed"_s);
    ASSERT_EQ(printer.jobs.size(), 1u);
    // 60 different column positions, even where they run off the page onto new lines.
    EXPECT_GE(table.TabStops.size(), 60u);
    EXPECT_GT(table.TabStops[59], table.TabStops[50]);
}

TEST(PrintDataSet, EmptyTableStartsNoJob)
{
    lx::print::ImagePrinters printers;
    QStandardItemModel empty(0, 3);
    // An empty model does not even ask the printers for a job.
    PrintDataSet(empty, u"Leeg"_s);
    EXPECT_EQ(printers.jobsAsked(), 0);
    EXPECT_TRUE(printers.jobs().empty());
}

TEST(PrintDataSet, PrintsOnTheCurrentPrinter)
{
    lx::print::ImagePrinters printers;
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({u"Woord"_s});
    model.appendRow(item(u"fiets"_s));
    PrintDataSet(model, u"Typlijst"_s);
    ASSERT_EQ(printers.jobs().size(), 1u);
    EXPECT_TRUE(printers.jobs().front().finished);
    ASSERT_EQ(printers.jobs().front().pages.size(), 1u);
    const QImage &page = printers.jobs().front().pages.front();
    // Something dark was drawn below the top margin and nothing above it.
    auto darkRows = [&page](int from, int to) {
        int count = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < page.width(); ++x)
                count += qGray(page.pixel(x, y)) < 128;
        return count;
    };
    // The rows above y = 70 must stay blank, while the rows from 70 to 200 hold the title and
    // table.
    EXPECT_EQ(darkRows(0, 70), 0);
    EXPECT_GT(darkRows(70, 200), 0);
}

} // namespace
