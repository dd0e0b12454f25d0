/*
 * Builds a record list whose schema comes from the first input piece, cut to 200 characters, and
 * whose text comes from the second. It reads every field of every record, then sorts and searches
 * by each field. Finally it adds, changes and deletes a record and copies the list.
 */
#include "tests/fuzz/fuzzsupport.h"

#include "foundation/language/xstringlist.h"

// A record list from a damaged memo field, walked and changed through its schema; errors are
// the list's own Dutch ones, and a stored value reads back as stored.
LX_FUZZ_TARGET(recordlist)
{
    lx::fuzz::ensureApplication();
    const QStringList parts = lx::fuzz::pieces(data, size, 3);
    TXStringList list(parts[0].left(200));
    list.SetText(parts[1]);
    // Field names are the schema split on the list's separator, or on "|" when it has none; empty
    // names are dropped.
    const QStringList fields = list.Schema().split(list.SeparatorStr().isEmpty() ? QStringLiteral("|") : list.SeparatorStr(),
                                                   Qt::SkipEmptyParts);
    try {
        for (list.First(); !list.Eof; list.Next()) {
            for (const QString &field : fields) {
                list.GetValueAsString(field);
                list.GetValueAsInteger(field);
            }
        }
        for (const QString &field : fields) {
            list.SortList(field);
            list.Locate(field, parts[2]);
        }
        if (!fields.isEmpty()) {
            list.AddRecord();
            // The read-back check compares against the SafeValue of the piece, not the raw piece.
            const QString value = TXStringList::SafeValue(parts[2]);
            list.SetValueByName(fields.first(), value);
            lx::fuzz::check(list.GetValueAsString(fields.first()) == value, "recordlist: stored value reads back differently");
            list.IncValueByName(fields.last(), 3);
            list.DeleteCurrent();
        }
        TXStringList copy;
        copy.Assign(list);
        copy.SetText(list.Text());
        lx::fuzz::check(copy.Text() == list.Text(), "recordlist: text does not round-trip");
    } catch (const EXStringListError &) {
    }
    return 0;
}
