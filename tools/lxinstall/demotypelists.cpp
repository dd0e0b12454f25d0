/*
 * Adds typing-list rows for demo pupils looked up by first name in the central pupils table. Each
 * row ties the pupil's number to a word and to how often it was typed correctly out of how often
 * it was typed. A first name with no pupil is skipped without error.
 */
#include "tools/lxinstall/demotypelists.h"

#include "foundation/settings/databases.h"
#include "foundation/typelist/typelist.h"
#include "platform/db/table.h"

using namespace Qt::StringLiterals;

namespace lx::install {

void AddDemoTypeLists(lx::db::TSession &session)
{
    struct Row
    {
        QString firstName;
        QString word;
        int typedCorrect;
        int totalTyped;
    };
    const Row rows[] = {
        {u"Lotte"_s, u"tafel"_s, 3, 4},   {u"Lotte"_s, u"fiets"_s, 1, 3},  {u"Lotte"_s, u"boterham"_s, 0, 2},
        {u"Lotte"_s, u"konijn"_s, 2, 2},  {u"Lotte"_s, u"paraplu"_s, 0, 1}, {u"Lotte"_s, u"kabouter"_s, 3, 5},
        {u"Noah"_s, u"school"_s, 1, 1},   {u"Noah"_s, u"winkel"_s, 0, 1},  {u"Noah"_s, u"lepel"_s, 3, 3},
    };
    lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
    pupils.SetSession(session);
    pupils.SetReadOnly(true);
    pupils.Open();
    lx::db::TTable typeList(Aliases::Product, TypeList::TableName);
    typeList.SetSession(session);
    typeList.Open();
    for (const Row &row : rows) {
        // The pupil number read below is the one in the record Locate found. Rows of pupils who
        // are not in the table add nothing.
        if (!pupils.Locate(u"FirstName"_s, row.firstName))
            continue;
        typeList.Append();
        typeList.FieldByName(u"PupilNo"_s).SetAsInteger(pupils.FieldByName(u"PupilNo"_s).AsInteger());
        typeList.FieldByName(u"WordStr"_s).SetAsString(row.word);
        typeList.FieldByName(u"CTypedCorrect"_s).SetAsInteger(row.typedCorrect);
        typeList.FieldByName(u"CTotalTyped"_s).SetAsInteger(row.totalTyped);
        // Each Post stores one row. For example, Lotte's "tafel" holds 3 correct out of 4 typed,
        // and her "boterham" holds 0 of 2.
        typeList.Post();
    }
    typeList.Close();
    pupils.Close();
}

} // namespace lx::install
