/*
 * Declares the tables of the two sibling products for this program's own use: a small helper
 * builds each field with a zero default matching its type, two builders list every table's fields
 * and indexes, and SiblingTables keeps one list per product for the program's lifetime.
 * CreateSiblingTables walks the chosen list in order, creates only the tables the database lacks
 * and prepares every table, new or old, for sharing. In every table the first index has an empty
 * name.
 */
#include "foundation/schema/siblingschema.h"

using namespace Qt::StringLiterals;
using lx::db::TFieldDef;
using lx::db::TFieldType;
using lx::db::TTableDef;

namespace lx::schema {
namespace {

// Builds one field definition; the fourth member is false for every field built here.
TFieldDef field(const QString &name, TFieldType type, int size = 0)
{
    // Only Integer, Smallint, Float and Boolean fields get a zero default; String, Memo, Date and
    // AutoInc fields keep an invalid QVariant as their default.
    QVariant zero;
    if (type == TFieldType::Integer || type == TFieldType::Smallint)
        zero = 0;
    else if (type == TFieldType::Float)
        zero = 0.0;
    else if (type == TFieldType::Boolean)
        zero = false;
    return {name, type, size, false, zero};
}

QList<TTableDef> pelmo()
{
    // These one-letter aliases only shorten the long field lists below.
    const auto I = TFieldType::Integer;
    const auto S = TFieldType::Smallint;
    const auto F = TFieldType::Float;
    // Each table entry is a name, its fields in order, and its indexes, each given as a name, its
    // key fields and a flag.
    return {
        {u"psettings"_s,
         {field(u"PupilNo"_s, I), field(u"WordListMapNo"_s, I), field(u"WordListNo"_s, I),
          field(u"PelmoDuurOplezen"_s, F), field(u"PauzeDuurOplezen"_s, F), field(u"PelmoDuurNaTypen"_s, F),
          field(u"NormOplezen"_s, S), field(u"NormNatypen"_s, S), field(u"Sticky"_s, S), field(u"TypeCorrectNorm"_s, S),
          field(u"ToonWijze"_s, I)},
         {{QString(), {u"PupilNo"_s}, true}}},
        {u"RESULTS"_s,
         {field(u"ResultNo"_s, TFieldType::AutoInc), field(u"PupilNo"_s, I), field(u"WordListMapNo"_s, I),
          field(u"WordListNo"_s, I), field(u"TypeOver"_s, TFieldType::Boolean), field(u"StandardList"_s, S)},
         {{QString(), {u"ResultNo"_s}, true}, {u"byPupilNo&WordListMapNo"_s, {u"PupilNo"_s, u"WordListMapNo"_s}, false}}},
        {u"LMAPS"_s, {field(u"WordListMapNo"_s, I), field(u"Name"_s, TFieldType::String, 50)},
         {{QString(), {u"WordListMapNo"_s}, true}}},
        {u"LISTS"_s,
         {field(u"WordListNo"_s, I), field(u"Name"_s, TFieldType::String, 50), field(u"Lines"_s, TFieldType::Memo),
          field(u"Page"_s, I)},
         {{QString(), {u"WordListNo"_s}, true}}},
        {u"TYPELIST"_s,
         {field(u"PupilNo"_s, I), field(u"WordStr"_s, TFieldType::String, 64), field(u"WordNo"_s, I),
          field(u"CTypedCorrect"_s, S), field(u"CTotalTyped"_s, S)},
         {{QString(), {u"PupilNo"_s, u"WordStr"_s, u"WordNo"_s}, true}}},
    };
}

// The settings table's field list grows in a loop below, so it is built apart from the returned
// list.
QList<TTableDef> tormina()
{
    const auto I = TFieldType::Integer;
    const auto S = TFieldType::Smallint;
    QList<TFieldDef> settings{field(u"PupilNo"_s, I), field(u"ExerciseMapNo"_s, I), field(u"ExerciseNo"_s, I),
                              field(u"Teruggezet"_s, I), field(u"Teruggezet1VanExerciseNo"_s, I),
                              field(u"OrgExerciseNo"_s, I), field(u"Tag"_s, I),
                              field(u"Status"_s, TFieldType::String, 12), field(u"TestLevelCount"_s, I),
                              field(u"DeltaThinkingTime"_s, I), field(u"PersonalSums"_s, TFieldType::Memo)};
    // Adds two Smallint fields per page, e.g. "Ex44PercCorrect" and "Ex44SumCorrectNorm". The six
    // pages add 12 fields to the 11 listed above, so the table has 23 fields.
    for (const QString &page : {u"44"_s, u"39"_s, u"40"_s, u"41"_s, u"45"_s, u"5"_s})
        settings << field(u"Ex%1PercCorrect"_s.arg(page), S) << field(u"Ex%1SumCorrectNorm"_s.arg(page), S);
    return {
        {u"psettings"_s, settings, {{QString(), {u"PupilNo"_s}, true}, {u"ByPupilNo"_s, {u"PupilNo"_s}, true}}},
        {u"results"_s,
         {field(u"ResultNo"_s, TFieldType::AutoInc), field(u"PupilNo"_s, I),
          field(u"ExerciseName"_s, TFieldType::String, 80), field(u"ExerciseMapNo"_s, I),
          field(u"ExercisePageNo"_s, I), field(u"BT"_s, I), field(u"ItemCount"_s, S), field(u"Afgebroken"_s, S),
          field(u"Date"_s, TFieldType::Date), field(u"ResultsOK"_s, TFieldType::Boolean),
          field(u"Status"_s, TFieldType::String, 12)},
         {{QString(), {u"ResultNo"_s}, true}, {u"ByPupilNo&ExerciseMapNo"_s, {u"PupilNo"_s, u"ExerciseMapNo"_s}, false}}},
        {u"emaps"_s, {field(u"ExerciseMapNo"_s, I), field(u"Name"_s, TFieldType::String, 50)},
         {{QString(), {u"ExerciseMapNo"_s}, true}, {u"ind_ExerciseMapNo"_s, {u"ExerciseMapNo"_s}, true}}},
        {u"exer"_s,
         {field(u"ExerciseNo"_s, I), field(u"Name"_s, TFieldType::String, 80), field(u"ExerciseMapNo"_s, I),
          field(u"OrderNo"_s, I), field(u"Page"_s, I), field(u"Tag"_s, I), field(u"ExercisePageNo"_s, I)},
         {{QString(), {u"ExerciseNo"_s}, true},
          {u"ind_ExerciseNo"_s, {u"ExerciseNo"_s}, true},
          {u"ind_ExerciseMap_OrderNo"_s, {u"ExerciseMapNo"_s, u"OrderNo"_s}, false},
          {u"ByPage"_s, {u"Page"_s}, false}}}, // the register manager's take-over looks exercises up by page
    };
}

} // namespace

// Function-local statics are built on first use, once, with thread-safe initialisation, so the
// returned reference stays valid until the program ends.
const QList<TTableDef> &SiblingTables(Sibling product)
{
    static const QList<TTableDef> pelmoTables = pelmo();
    static const QList<TTableDef> torminaTables = tormina();
    // Any value other than Sibling::Pelmo selects the second list.
    return product == Sibling::Pelmo ? pelmoTables : torminaTables;
}

QStringList CreateSiblingTables(lx::db::TDatabase &db, Sibling product)
{
    QStringList created;
    // Tables are created in list order.
    for (const TTableDef &t : SiblingTables(product)) {
        // CreateTable's result decides whether a table counts as created; existing tables are not
        // listed.
        if (db.CreateTable(t))
            created << t.name;
        // Runs for every table in the list, including ones that already existed.
        db.PrepareForSharing(t.name);
    }
    return created;
}

} // namespace lx::schema
