/*
 * Helpers that keep the OrderNo field of an ordered content table in step with row positions. A
 * row moves by swapping OrderNo with its neighbour, which changes its place only when the table is
 * ordered by OrderNo. A guard suspends the bound controls during the swap. InsertAtPosition
 * appends a heading or item and swaps it upward until it takes the place of the row that was
 * current. RenumberPages numbers the item rows' Page field 1, 2, 3 in table order. Every entry
 * first posts any pending edit, so its own Edit/Post pairs start from browse state.
 */
#include "admin/contenttables.h"

#include "foundation/levels/levellist.h"
#include "foundation/settings/counters.h"
#include "platform/db/table.h"
#include "platform/ui/hourglass.h"

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin::content {

namespace {

const QString kOrderNo = u"OrderNo"_s;

// Finishes a pending edit or insert so the helper's own Edit/Post pairs do not mix with it.
void postPending(TTable &table)
{
    if (table.State() == lx::db::TDataSetState::Edit || table.State() == lx::db::TDataSetState::Insert)
        table.Post();
}

// Keeps the grids quiet while rows swap places; one refresh at the end.
class SuspendedDisplay
{
public:
    // EnableControls runs in the destructor, so the grids are enabled again even when a Post
    // inside the scope throws.
    explicit SuspendedDisplay(TTable &table) : m_table(table) { m_table.DisableControls(); }
    ~SuspendedDisplay() { m_table.EnableControls(); }

private:
    TTable &m_table;
};

void storeOrderNo(TTable &table, int orderNo)
{
    table.Edit();
    table.FieldByName(kOrderNo).SetAsInteger(orderNo);
    table.Post();
}

// Swaps the current row with its neighbour one step away (-1 previous, +1 next).
bool swapWithNeighbour(TTable &table, int step)
{
    postPending(table);
    if (table.IsEmpty())
        return false;
    SuspendedDisplay suspended(table);
    // Rows are found again by bookmark, not by position, because a posted OrderNo can move a row
    // within the index order.
    const lx::db::TBookmark moving = table.GetBookmark();
    const int p = table.FieldByName(kOrderNo).AsInteger();
    if (step < 0)
        table.Prior();
    else
        table.Next();
    // There is no neighbour past the first or last row: the row that was current is restored and
    // nothing changes.
    if (step < 0 ? table.Bof() : table.Eof()) {
        table.GotoBookmark(moving);
        return false;
    }
    const lx::db::TBookmark neighbour = table.GetBookmark();
    const int q = table.FieldByName(kOrderNo).AsInteger();
    table.GotoBookmark(moving);
    // Example: the current row has 7 and the previous row has 4. The current row gets 4 and the
    // previous row gets 7, so the two rows trade places.
    storeOrderNo(table, q);
    // The bookmark is taken again after the post; the table ends on this row, so the moved row
    // stays current.
    const lx::db::TBookmark moved = table.GetBookmark();
    table.GotoBookmark(neighbour);
    storeOrderNo(table, p);
    table.GotoBookmark(moved);
    return true;
}

} // namespace

void NumberNewRow(TTable &table, const QString &keyField)
{
    // The order number and the key come from two separate calls of the same counter.
    table.FieldByName(kOrderNo).SetAsInteger(Misc::GetNextNo());
    table.FieldByName(keyField).SetAsInteger(Misc::GetNextNo());
}

bool MoveUp(TTable &table)
{
    return swapWithNeighbour(table, -1);
}

bool MoveDown(TTable &table)
{
    return swapWithNeighbour(table, +1);
}

void InsertAtPosition(TTable &table, InsertKind kind, const QString &itemName)
{
    postPending(table);
    lx::ui::Hourglass hourglass;
    SuspendedDisplay suspended(table);
    // a is the OrderNo of the row that was current before the append, or 0 in an empty table.
    const int a = table.IsEmpty() ? 0 : table.FieldByName(kOrderNo).AsInteger();
    table.Append();
    switch (kind) {
    case InsertKind::MainHeading:
        table.FieldByName(u"Name"_s).SetAsString(u"Nieuwe kop"_s);
        table.FieldByName(u"Tag"_s).SetAsInteger(lx::levels::ltMainHeading);
        break;
    case InsertKind::SubHeading:
        table.FieldByName(u"Name"_s).SetAsString(u"Nieuwe subkop"_s);
        table.FieldByName(u"Tag"_s).SetAsInteger(lx::levels::ltSubHeading);
        break;
    case InsertKind::Item:
        table.FieldByName(u"Name"_s).SetAsString(itemName);
        table.FieldByName(u"Tag"_s).SetAsInteger(lx::levels::ltItem);
        break;
    }
    table.Post();
    // Example: OrderNo 10, 20, 30 with 20 current, and the new row appended as 40. The swaps give
    // it 30 and then 20. The loop stops because 20 is not above a = 20, so the new row takes the
    // current row's place and that row moves down one.
    while (table.RecNo() > 1 && table.FieldByName(kOrderNo).AsInteger() > a) {
        // MoveUp returns false at the first row, which ends the loop.
        if (!MoveUp(table))
            break;
    }
}

void RenumberPages(TTable &exercises)
{
    postPending(exercises);
    SuspendedDisplay suspended(exercises);
    // An empty table yields an invalid bookmark, and the jump back at the end is skipped.
    const lx::db::TBookmark remembered = exercises.IsEmpty() ? lx::db::TBookmark{} : exercises.GetBookmark();
    int page = 1;
    for (exercises.First(); !exercises.Eof(); exercises.Next()) {
        // Headings get no page; only item rows count, so the pages stay consecutive across
        // headings.
        if (exercises.FieldByName(u"Tag"_s).AsInteger() != lx::levels::ltItem)
            continue;
        // Only a row whose Page is null or different is edited, so a correctly numbered table is
        // not written at all.
        if (exercises.FieldByName(u"Page"_s).IsNull() || exercises.FieldByName(u"Page"_s).AsInteger() != page) {
            exercises.Edit();
            exercises.FieldByName(u"Page"_s).SetAsInteger(page);
            exercises.Post();
        }
        ++page;
    }
    // Returns to the row that was current before, if it still exists.
    if (remembered.isValid() && exercises.BookmarkValid(remembered))
        exercises.GotoBookmark(remembered);
}

} // namespace lx::admin::content
