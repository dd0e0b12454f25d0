/*
 * Tests the row operations behind one exercise folder's list on a throwaway product database:
 * moving rows, inserting headings and items at the current row, renumbering pages, and how the
 * heading delegate draws the grid. Each test gets a fresh database in a temporary folder and an
 * Exer table indexed by folder, then OrderNo, and ranged to one folder, so record numbers count
 * list positions from 1. The helpers fill the folder by letter, give rows arbitrary OrderNo
 * values, and read the names back in list order without losing the current row, which the
 * assertions on current() depend on.
 */
#include "admin/compose/contenttables.h"
#include "admin/widgets/headingdelegate.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "tests/support/rowname.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::db::TTable;
namespace content = lx::admin::content;

namespace {

// One exercise folder's rows, as the exercises window has them: Exer in list order within the
// folder, new rows numbered from the product counter.
class ContentTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Everything below writes into this folder, so a folder that could not be made stops the
        // test before any database is created.
        ASSERT_TRUE(dir.isValid());
        lx::schema::CreateEmptyDatabase(lx::db::TSession::Default(), Aliases::Product, dir.path(),
                                        lx::schema::DatabaseKind::Product);
        exer = std::make_unique<TTable>(Aliases::Product, u"Exer"_s);
        // The range below selects on this index's first field, ExerciseMapNo, and its second field
        // gives the list order that MoveUp, MoveDown and record numbers follow.
        exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
        // Every appended row gets its ExerciseNo from content::NumberNewRow and this folder's
        // number before any other field is filled, so rows made by the helpers and by
        // InsertAtPosition stay inside the range.
        exer->OnNewRecord = [](TTable &t) {
            content::NumberNewRow(t, u"ExerciseNo"_s);
            t.FieldByName(u"ExerciseMapNo"_s).SetAsInteger(kFolder);
        };
        exer->Open();
        // Only kFolder's rows are visible from here on; with the index above, record 1 is the row
        // with the lowest OrderNo in the folder.
        exer->SetRange({kFolder}, {kFolder});
    }
    void TearDown() override
    {
        // The table is released first, while its session is still active.
        exer.reset();
        lx::db::TSession::Default().SetActive(false);
    }

    // Rows by tag: 'M' main heading, 'S' sub heading, 'I' item; names are their letters.
    void fill(const QString &rows)
    {
        for (const QChar c : rows) {
            exer->Append();
            exer->FieldByName(u"Name"_s).SetAsString(QString(c));
            // Any letter other than M or S becomes an item with tag 0, so fill(u"MSI") gives the
            // tags 2, 1 and 0.
            exer->FieldByName(u"Tag"_s).SetAsInteger(c == u'M' ? 2 : c == u'S' ? 1 : 0);
            exer->Post();
        }
    }
    // Rows named by the letters of `names`, then given the OrderNo values as listed (an empty
    // entry leaves the field empty), as an import from another school can leave them.
    void fillNumbered(const QString &names, const QString &orderNos)
    {
        for (const QChar c : names) {
            exer->Append();
            exer->FieldByName(u"Name"_s).SetAsString(QString(c));
            exer->Post();
        }
        // Entries pair with the letters by position, so ",,3," clears OrderNo on A, B and D and
        // gives C the number 3.
        const QStringList numbers = orderNos.split(u',');
        for (int i = 0; i < numbers.size(); ++i) {
            // Each row is found again by its name rather than its position, because posting a new
            // OrderNo can move the row in the index order; the letters must differ for this to
            // find the right row.
            exer->Locate(u"Name"_s, QString(names.at(i)));
            exer->Edit();
            if (numbers.at(i).isEmpty())
                exer->FieldByName(u"OrderNo"_s).Clear();
            else
                exer->FieldByName(u"OrderNo"_s).SetAsInteger(numbers.at(i).toInt());
            exer->Post();
        }
    }
    // The names in list order, and the current row's name.
    QString names()
    {
        // The bookmark puts the cursor back after the walk, so a test can call names() and still
        // check current() afterwards.
        const lx::db::TBookmark here = exer->GetBookmark();
        QString result;
        for (exer->First(); !exer->Eof(); exer->Next())
            result += exer->FieldByName(u"Name"_s).AsString();
        exer->GotoBookmark(here);
        return result;
    }
    QString current() { return exer->FieldByName(u"Name"_s).AsString(); }
    // Record numbers start at 1, as InsertRow's currentRecNo does.
    void go(int recNo) { exer->SetRecNo(recNo); }

    static constexpr int kFolder = 7;
    QTemporaryDir dir;
    std::unique_ptr<TTable> exer;
};

TEST_F(ContentTables, MovesSwapTwoNeighboursAndStopAtTheEnds)
{
    for (const QString &name : {u"a"_s, u"b"_s, u"c"_s}) {
        exer->Append();
        exer->FieldByName(u"Name"_s).SetAsString(name);
        exer->Post();
    }
    // Starting on b, record 2 of abc, MoveUp swaps it with a and the cursor stays on the moved
    // row; a second MoveUp from the first place returns false and leaves the order alone. Record 2
    // is then a, and MoveDown takes it to the end, where a further MoveDown fails.
    go(2);
    EXPECT_TRUE(content::MoveUp(*exer));
    EXPECT_EQ(names(), u"bac"_s);
    EXPECT_EQ(current(), u"b"_s);
    EXPECT_FALSE(content::MoveUp(*exer));
    EXPECT_EQ(names(), u"bac"_s);
    go(2);
    EXPECT_TRUE(content::MoveDown(*exer));
    EXPECT_EQ(names(), u"bca"_s);
    EXPECT_EQ(current(), u"a"_s);
    EXPECT_FALSE(content::MoveDown(*exer));
    EXPECT_EQ(names(), u"bca"_s);
}

// One insertion case: the rows fill() builds, the record to stand on, the kind of row to insert
// and the expected names in list order.
struct InsertRow
{
    const char *name;
    const char *rows;
    int currentRecNo; // 0: the list is empty
    content::InsertKind kind;
    const char *expected; // the new row shows as its first letter: K kop, S subkop, N oefening
};

// Google Test prints a parameter with this overload, so a failure names the case instead of
// dumping its bytes.
void PrintTo(const InsertRow &row, std::ostream *out) { *out << row.name; }

class InsertAt : public ContentTables, public ::testing::WithParamInterface<InsertRow> {};

TEST_P(InsertAt, PutsTheNewRowWhereTheCurrentOneStood)
{
    const InsertRow row = GetParam();
    fill(QString::fromLatin1(row.rows));
    if (row.currentRecNo > 0)
        go(row.currentRecNo);
    // The test expects the heading kinds to come out named "Nieuwe kop" or "Nieuwe subkop"
    // whatever name is passed, and an item to carry the name given here.
    content::InsertAtPosition(*exer, row.kind, u"Nieuwe oefening"_s);
    QString compact = names();
    // Each new row's name is shortened to one letter so that it compares with the single-letter
    // names of the filled rows; MII with a subheading inserted at record 2 reads MSII.
    compact.replace(u"Nieuwe kop"_s, u"K"_s).replace(u"Nieuwe subkop"_s, u"S"_s).replace(u"Nieuwe oefening"_s, u"N"_s);
    EXPECT_EQ(compact, QString::fromLatin1(row.expected)) << row.name;
    // Whichever case, the cursor ends on the new row.
    EXPECT_TRUE(current().startsWith(u"Nieuwe"_s)) << row.name;
}

// Inserting at record n places the new row before the row that stood there, so record 3 of MII
// gives MINI rather than MIIN; an empty list just gets the one new row.
INSTANTIATE_TEST_SUITE_P(Rows, InsertAt, ::testing::Values(
    InsertRow{"into an empty list", "", 0, content::InsertKind::Item, "N"},
    InsertRow{"before the first row", "MII", 1, content::InsertKind::MainHeading, "KMII"},
    InsertRow{"in the middle", "MII", 2, content::InsertKind::SubHeading, "MSII"},
    InsertRow{"at the last row", "MII", 3, content::InsertKind::Item, "MINI"}),
    lx::test::RowName());

// Rows that share an OrderNo or carry another school's numbers: every step ends and moves.
struct NumberedRow
{
    const char *name;
    // Comma-separated; an empty entry leaves that row without an OrderNo.
    const char *orderNos; // for the rows A, B, C, D in that order
    int currentRecNo;
};

void PrintTo(const NumberedRow &row, std::ostream *out) { *out << row.name; }

class OddNumbers : public ContentTables, public ::testing::WithParamInterface<NumberedRow> {};

TEST_P(OddNumbers, InsertPutsTheNewRowWhereTheCurrentOneStood)
{
    const NumberedRow row = GetParam();
    // With shared or missing numbers the order of A to D in the index does not follow the letters,
    // so the expectation is built from the order actually read back.
    fillNumbered(u"ABCD"_s, QString::fromLatin1(row.orderNos));
    const QString before = names();
    go(row.currentRecNo);
    const QString currentName = current();
    content::InsertAtPosition(*exer, content::InsertKind::Item, u"N"_s);
    QString expected = before;
    // The new row goes right before the current one: with ABCD read back and record 2 current (B),
    // the expectation is ANBCD.
    expected.insert(before.indexOf(currentName), u'N');
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(current(), u"N"_s);
}

TEST_P(OddNumbers, MovesAlwaysMoveTheRowOnePlace)
{
    const NumberedRow row = GetParam();
    fillNumbered(u"ABCD"_s, QString::fromLatin1(row.orderNos));
    const QString before = names();
    go(row.currentRecNo);
    const QString moving = current();
    // Position of the moving row counted from 0; the first row cannot move up, so that half is
    // skipped for it.
    const int at = before.indexOf(moving);
    if (at > 0) {
        ASSERT_TRUE(content::MoveUp(*exer));
        QString expected = before;
        // Moving up swaps the row with its upper neighbour even when both share an OrderNo, and
        // moving back down must restore the first order.
        std::swap(expected[at], expected[at - 1]);
        EXPECT_EQ(names(), expected) << "up";
        EXPECT_EQ(current(), moving);
        ASSERT_TRUE(content::MoveDown(*exer));
        EXPECT_EQ(names(), before) << "back down";
    }
    // Record numbers count from 1, so this is the second-to-last row, record 3 of four; one
    // MoveDown makes it last, and a second one at the end returns false.
    go(int(before.size()) - 1);
    const QString last = current();
    ASSERT_TRUE(content::MoveDown(*exer));
    EXPECT_EQ(names().back(), last.front()) << "down to the end";
    EXPECT_FALSE(content::MoveDown(*exer));
}

// Cases where OrderNo alone cannot order the rows: repeated values after or around the current
// row, large values, and rows with no value at all.
INSTANTIATE_TEST_SUITE_P(Rows, OddNumbers, ::testing::Values(
    NumberedRow{"equal numbers after the current row", "5,10,10,10", 1},
    NumberedRow{"equal numbers after the current row, inserted later", "5,10,10,10", 2},
    NumberedRow{"all numbers equal, first row", "7,7,7,7", 1},
    NumberedRow{"all numbers equal, middle row", "7,7,7,7", 3},
    NumberedRow{"numbers above the counter, first row", "50010,50011,50012,50013", 1},
    NumberedRow{"numbers above the counter, last row", "50010,50011,50012,50013", 4},
    NumberedRow{"rows without a number", ",,3,", 2}),
    lx::test::RowName());

TEST_F(ContentTables, InsertedRowsCarryTheirTagAndFreshNumbers)
{
    fill(u"I"_s);
    // The only row's OrderNo, which the new row inserted in front of it is expected to take over.
    const int firstOrder = exer->FieldByName(u"OrderNo"_s).AsInteger();
    content::InsertAtPosition(*exer, content::InsertKind::SubHeading, u"Nieuwe oefening"_s);
    EXPECT_EQ(exer->FieldByName(u"Tag"_s).AsInteger(), 1);
    EXPECT_EQ(exer->FieldByName(u"OrderNo"_s).AsInteger(), firstOrder);
    EXPECT_NE(exer->FieldByName(u"ExerciseNo"_s).AsInteger(), 0);
}

TEST_F(ContentTables, PagesNumberTheItemsOnlyInListOrder)
{
    // Rows MISIIMI: record 2 is the first item, given the stale page 9, and record 1 is the first
    // heading, given page 5. RenumberPages overwrites the four items with 1 to 4 in list order and
    // leaves the two headings and the subheading as they were: 5 for the first heading, 0 for the
    // others.
    fill(u"MISIIMI"_s);
    go(2);
    exer->Edit();
    exer->FieldByName(u"Page"_s).SetAsInteger(9);
    exer->Post();
    go(1);
    exer->Edit();
    exer->FieldByName(u"Page"_s).SetAsInteger(5); // a heading keeps whatever it holds
    exer->Post();
    content::RenumberPages(*exer);
    QStringList pages;
    for (exer->First(); !exer->Eof(); exer->Next())
        pages << exer->FieldByName(u"Page"_s).AsString();
    EXPECT_EQ(pages.join(u','), u"5,1,0,2,3,0,4"_s);
}

TEST_F(ContentTables, GridsDrawHeadingsBoldAndPagesOfItemsOnly)
{
    fill(u"MSI"_s);
    content::RenumberPages(*exer);
    // The model shows the same table, so model row r is record r + 1.
    lx::db::TTableModel model(exer.get());
    const int tag = model.columnOfField(u"Tag"_s);
    const int page = model.columnOfField(u"Page"_s);
    const int name = model.columnOfField(u"Name"_s);
    // The delegate is told which columns hold the tag and the page; it reads the tag to decide how
    // the name and page cells look.
    lx::admin::THeadingDelegate exercises(lx::admin::THeadingDelegate::Kind::Exercises, tag, page);
    const QFont base;
    struct Expect { int row; QString page; bool bold; bool underline; };
    // A main heading is bold and underlined, a subheading only bold, and an item plain with its
    // page followed by a dot; headings show no page at all.
    for (const Expect &e : {Expect{0, QString(), true, true}, Expect{1, QString(), true, false},
                            Expect{2, u"1."_s, false, false}}) {
        EXPECT_EQ(exercises.displayText(model.index(e.row, page)), e.page) << e.row;
        const QFont font = exercises.cellFont(model.index(e.row, name), base);
        EXPECT_EQ(font.bold(), e.bold) << e.row;
        EXPECT_EQ(font.underline(), e.underline) << e.row;
    }
    // A new exercise is numbered only when the window closes: until then no "0.".
    go(3);
    // Record 3 is the item, shown in model row 2.
    exer->Edit();
    exer->FieldByName(u"Page"_s).SetAsInteger(0);
    exer->Post();
    EXPECT_EQ(exercises.displayText(model.index(2, page)), QString());
}

} // namespace
