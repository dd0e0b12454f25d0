/*
 * Loads a personal word list from the first input piece, adds the same word twice and deletes both
 * pieces. It also checks that any date parsed from the third piece writes and parses back
 * unchanged.
 */
#include "tests/fuzz/fuzzsupport.h"

#include "foundation/language/plist.h"
#include "foundation/settings/settings.h"

// A pupil's personal word list as stored (possibly damaged), then words added and removed.
LX_FUZZ_TARGET(plist)
{
    lx::fuzz::ensureApplication();
    const QStringList parts = lx::fuzz::pieces(data, size, 3);
    DoSavePWords = true;
    TPList list;
    list.SetText(parts[0]);
    try {
        list.RemoveOldWords();
        list.AddWord(parts[1], parts[2]);
        list.AddWord(parts[1], parts[2]);
        list.DeleteWord(parts[1]);
        list.DeleteWord(parts[2]);
    } catch (const EXStringListError &) {
    }
    TPList::RecordedWord(parts[1]);
    const QDate date = TPList::ParseDate(parts[2]);
    if (date.isValid())
        lx::fuzz::check(TPList::ParseDate(TPList::DateText(date)) == date, "plist: date does not round-trip");
    return 0;
}
