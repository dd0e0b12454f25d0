/*
 * Declares the tables of the central, product and speech databases as field and index lists, each
 * list built once on first use, and creates in a database the tables it lacks. After creating, it
 * gives the NEXTNO.DAT counter a first number above every key the counter hands out, and gives
 * cfg.dat its one row in a product database. FindTable finds a declaration by its base table name.
 */
#include "foundation/schema/lexvaneschema.h"

#include "platform/db/table.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using lx::db::TFieldDef;
using lx::db::TFieldType;
using lx::db::TIndexDef;
using lx::db::TTableDef;

namespace lx::schema {
namespace {

// The field builders fill a definition in the order name, type, size, required, default; a default
// left out is an invalid QVariant.
TFieldDef str(const QString &name, int size, QVariant dflt = {}) { return {name, TFieldType::String, size, false, dflt}; }
TFieldDef integer(const QString &name, QVariant dflt = {}) { return {name, TFieldType::Integer, 0, false, dflt}; }
TFieldDef smallint(const QString &name, QVariant dflt = {}, bool required = false)
{
    return {name, TFieldType::Smallint, 0, required, dflt};
}
TFieldDef boolean(const QString &name, QVariant dflt = {}) { return {name, TFieldType::Boolean, 0, false, dflt}; }
TFieldDef flt(const QString &name, QVariant dflt = {}, bool required = false)
{
    return {name, TFieldType::Float, 0, required, dflt};
}
TFieldDef of(const QString &name, TFieldType type) { return {name, type, 0, false, {}}; }

// A one-field counter table without an index, declared in both the product and the central
// database.
TTableDef counterTable()
{
    return {u"NEXTNO.DAT"_s, {integer(u"No"_s)}, {}};
}

// The norms a new pupil starts with: pass at 80 %, skip a word after 3 mistakes, 20 words a
// turn, 2 seconds flash time, reports on.
constexpr int PassMark = 80;
constexpr int SkipAfter = 3;
constexpr int WordsPerTurn = 20;

TTableDef psettings()
{
    // The settings row of a pupil, keyed on PupilNo alone.
    TTableDef t{u"PSettings"_s, {}, {{QString(), {u"PupilNo"_s}, true}}};
    auto &f = t.fields;
    f << integer(u"PupilNo"_s) << integer(u"PupilMapNo"_s, 0) << str(u"Name"_s, 50) << integer(u"ExerciseMapNo"_s, 0)
      << integer(u"ExerciseNo"_s, 0) << boolean(u"MakeReport"_s, true);
    f << smallint(u"Ex1PercCorrect"_s, PassMark) << boolean(u"Ex1ShowCompliments"_s, true);
    f << smallint(u"Ex2PercCorrect"_s, PassMark) << smallint(u"Ex2SkipWordCount"_s, SkipAfter)
      << boolean(u"Ex2ShowCompliments"_s, true);
    f << smallint(u"Ex3PercCorrect"_s, PassMark) << smallint(u"Ex3SkipWordCount"_s, SkipAfter)
      << boolean(u"Ex3ShowCompliments"_s, true);
    f << smallint(u"Ex4PercCorrect"_s, PassMark) << boolean(u"Ex4ShowCompliments"_s, true)
      << smallint(u"Ex4ShowHintCount"_s, 0) << smallint(u"Ex4MaxItems"_s, WordsPerTurn);
    f << smallint(u"Ex5PercCorrect"_s, PassMark) << smallint(u"Ex5SkipWordCount"_s, SkipAfter)
      << boolean(u"Ex5ShowCompliments"_s, true) << smallint(u"Ex5RowCount"_s, 4);
    f << smallint(u"Ex6PercCorrect"_s, PassMark) << smallint(u"Ex6SkipWordCount"_s, SkipAfter)
      << smallint(u"Ex6MaxItems"_s, WordsPerTurn) << boolean(u"Ex6ShowCompliments"_s, true)
      << flt(u"Ex6FlashTime"_s, 2.0);
    f << smallint(u"Ex7PercCorrect"_s, PassMark) << smallint(u"Ex7SkipWordCount"_s, SkipAfter)
      << boolean(u"Ex7ShowCompliments"_s, true);
    // The only fields of this table marked required; Ex8PercCorrect is the dictation norm the text
    // report reads.
    f << flt(u"Ex8FlashTime"_s, 2.0, true) << smallint(u"Ex8SkipWordCount"_s, SkipAfter, true)
      << smallint(u"Ex8PercCorrect"_s, PassMark, true) << boolean(u"Ex8ShowCompliments"_s, true)
      << smallint(u"Ex8TypeCorrectNorm"_s, 3) << flt(u"Ex8PauseTime"_s, 1.0) << smallint(u"Ex8MaxItems"_s, WordsPerTurn);
    f << smallint(u"Ex9SkipWordCount"_s, SkipAfter) << smallint(u"Ex9PercCorrect"_s, PassMark)
      << smallint(u"Ex9MaxItems"_s, WordsPerTurn) << boolean(u"Ex9ShowCompliments"_s, true);
    f << smallint(u"PupilsEx10ShowHintCount"_s, 0) << smallint(u"Ex10ShowHintCount"_s, 0)
      << smallint(u"Ex10PercCorrect"_s, PassMark) << smallint(u"Ex10MaxItems"_s, WordsPerTurn)
      << boolean(u"Ex10ShowCompliments"_s, true);
    f << smallint(u"Ex11PercCorrect"_s, PassMark) << smallint(u"Ex11SkipWordCount"_s, SkipAfter)
      << boolean(u"Ex11ShowCompliments"_s, true) << smallint(u"Ex11MaxItems"_s, WordsPerTurn);
    f << smallint(u"Ex12PercCorrect"_s, PassMark) << smallint(u"Ex12SkipWordCount"_s, SkipAfter)
      << boolean(u"Ex12ShowCompliments"_s, true);
    f << smallint(u"Ex13PercCorrect"_s, PassMark) << boolean(u"Ex13ShowCompliments"_s, true);
    f << smallint(u"Ex14PercCorrect"_s, PassMark) << smallint(u"Ex14SkipWordCount"_s, SkipAfter)
      << boolean(u"Ex14ShowCompliments"_s, true);
    // The six mistake counters all start at 0.
    for (const QString &name : {u"CNoMistake"_s, u"CLetterTooFew"_s, u"CLetterTooMany"_s, u"CLettersTurned"_s,
                                u"CLetterWrong"_s, u"CUnrecognizedMistake"_s})
        f << integer(name, 0);
    f << integer(u"Tag"_s, 0) << boolean(u"CanPrintpaper"_s, true) << boolean(u"CanSeeProgress"_s, true)
      << boolean(u"CanCreateDisk"_s, true) << of(u"ExerciseList"_s, TFieldType::Memo)
      << of(u"PersonalWords"_s, TFieldType::Memo);
    return t;
}

QList<TTableDef> makeProduct()
{
    QList<TTableDef> tables;
    // The ind_PupilNo_ExerciseMapNo index has the fields by which the text report ranges a pupil's
    // results to his current folder.
    tables << TTableDef{u"Results"_s,
                        {integer(u"PupilNo"_s), of(u"ResultNo"_s, TFieldType::AutoInc), str(u"ExerciseName"_s, 80),
                         of(u"WorkedTime"_s, TFieldType::Time), smallint(u"ItemCount"_s, 0),
                         smallint(u"CorrectCount"_s, 0), of(u"Date"_s, TFieldType::Date), of(u"Report"_s, TFieldType::Memo),
                         smallint(u"PercCorrect"_s, 0), boolean(u"ResultsOK"_s, false), integer(u"ExerciseNo"_s, 0),
                         integer(u"ExerciseMapNo"_s, 0)},
                        {{QString(), {u"ResultNo"_s}, true},
                         {u"ind_PupilNo"_s, {u"PupilNo"_s}, false},
                         {u"ind_PupilNo_ExerciseMapNo"_s, {u"PupilNo"_s, u"ExerciseMapNo"_s}, false}}};
    tables << psettings();
    tables << TTableDef{u"TYPELIST"_s,
                        {integer(u"PupilNo"_s), str(u"WordStr"_s, 128), smallint(u"CTypedCorrect"_s, 0),
                         smallint(u"CTotalTyped"_s, 0)},
                        {{QString(), {u"PupilNo"_s, u"WordStr"_s}, false}}};
    tables << TTableDef{u"gp"_s, {integer(u"Tag"_s)}, {}};
    tables << TTableDef{u"SPELLING"_s,
                        {str(u"UserStr"_s, 80), integer(u"Remark"_s, 0), integer(u"CMatch"_s, 0), of(u"Date"_s, TFieldType::Date)},
                        {{QString(), {u"UserStr"_s}, false}}};
    tables << TTableDef{u"REMARKS"_s, {integer(u"Remark"_s), str(u"RemarkStr"_s, 80), str(u"Memo"_s, 100)},
                        {{QString(), {u"Remark"_s}, true}}};
    // Ordered by OrderNo; the second index serves lookups by folder number.
    tables << TTableDef{u"EMAPS"_s,
                        {str(u"Name"_s, 80), integer(u"ExerciseMapNo"_s), integer(u"OrderNo"_s), of(u"Memo"_s, TFieldType::Memo)},
                        {{QString(), {u"OrderNo"_s}, false}, {u"ind_ExerciseMapNo"_s, {u"ExerciseMapNo"_s}, false}}};
    tables << TTableDef{u"Exer"_s,
                        {str(u"Name"_s, 80), integer(u"ExerciseNo"_s), integer(u"ExerciseMapNo"_s), integer(u"OrderNo"_s),
                         integer(u"Tag"_s, 0), integer(u"Page"_s, 0), integer(u"ExercisePageNo"_s, 0),
                         integer(u"WordListMapNo"_s, 0), integer(u"WordListNo"_s, 0), boolean(u"UseVoice"_s, false),
                         integer(u"Tag2"_s, 0), integer(u"Categorie"_s, 0)},
                        {{QString(), {u"ExerciseMapNo"_s, u"OrderNo"_s}, false},
                         {u"ind_MapNo_ExerciseNo"_s, {u"ExerciseMapNo"_s, u"ExerciseNo"_s}, false},
                         {u"ind_ExerciseNo"_s, {u"ExerciseNo"_s}, false}}};
    tables << TTableDef{u"EXERPAGE"_s,
                        {integer(u"ExercisePageNo"_s), str(u"Name"_s, 50), smallint(u"ExerciseType"_s, 0),
                         str(u"Remark"_s, 128), of(u"Picture"_s, TFieldType::Graphic)},
                        {{QString(), {u"ExercisePageNo"_s}, false}, {u"ind_ExerciseType"_s, {u"ExerciseType"_s}, false}}};
    tables << TTableDef{u"LMAPS"_s, {str(u"Name"_s, 80), integer(u"WordListMapNo"_s), integer(u"OrderNo"_s)},
                        {{QString(), {u"WordListMapNo"_s}, false}, {u"ind_OrderNo"_s, {u"OrderNo"_s}, false}}};
    tables << TTableDef{u"LISTS"_s,
                        {str(u"Name"_s, 80), integer(u"WordListNo"_s), integer(u"WordListMapNo"_s), integer(u"OrderNo"_s),
                         integer(u"Tag"_s, 0), of(u"Lines"_s, TFieldType::Memo)},
                        {{QString(), {u"WordListMapNo"_s, u"OrderNo"_s}, false},
                         {u"ind_WordListNo"_s, {u"WordListNo"_s}, false}}};
    tables << TTableDef{u"SYLLABLE"_s, {str(u"TextStr"_s, 30), str(u"InSyllables"_s, 35)},
                        {{QString(), {u"TextStr"_s}, true}}};
    tables << TTableDef{u"cfg.dat"_s, {str(u"CDRomVoicePath"_s, 200)}, {}};
    tables << counterTable();
    return tables;
}

QList<TTableDef> makeCentral()
{
    QList<TTableDef> tables;
    // Four date fields of last sending; LastSentLX is the one the text report stamps and reads.
    tables << TTableDef{u"pmaps"_s,
                        {integer(u"OrderNo"_s), str(u"Name"_s, 50), str(u"EMailAddress"_s, 100), integer(u"Frequency"_s, 0),
                         integer(u"Period"_s, 0), integer(u"PupilMapNo"_s), of(u"LastSentTM"_s, TFieldType::Date),
                         of(u"LastSentPelmo"_s, TFieldType::Date), of(u"LastSentLX"_s, TFieldType::Date),
                         of(u"LastSentWDRX"_s, TFieldType::Date)},
                        {{QString(), {u"PupilMapNo"_s}, true}, {u"ind_OrderNo"_s, {u"OrderNo"_s}, false}}};
    // ind_MapNo_FirstName has the fields the text report orders a group's pupils by.
    tables << TTableDef{u"pupils"_s,
                        {integer(u"PupilMapNo"_s), str(u"FirstName"_s, 50), integer(u"PupilNo"_s), str(u"InBetween"_s, 50),
                         str(u"LastName"_s, 50), str(u"Address"_s, 60), str(u"PostCode"_s, 7), str(u"City"_s, 60),
                         str(u"Telephone"_s, 10), of(u"BornDate"_s, TFieldType::Date)},
                        {{QString(), {u"PupilNo"_s}, true},
                         {u"ind_MapNo_FirstName"_s, {u"PupilMapNo"_s, u"FirstName"_s, u"PupilNo"_s}, false},
                         {u"ind_MapNo_LastName"_s, {u"PupilMapNo"_s, u"LastName"_s}, false}}};
    tables << TTableDef{u"log.dat"_s,
                        {str(u"AppName"_s, 15), of(u"Datum"_s, TFieldType::Time), str(u"Action"_s, 40), integer(u"PupilNo"_s)},
                        {{QString(), {u"PupilNo"_s}, false}}};
    tables << counterTable();
    return tables;
}

QList<TTableDef> makeSpeech()
{
    // The speech database has no counter table, so CreateMissingTables seeds none for it.
    return {TTableDef{u"VOICE"_s, {str(u"TextStr"_s, 128), of(u"Sound"_s, TFieldType::Blob)},
                      {{QString(), {u"TextStr"_s}, false}}}};
}

// The keys a database's counter hands out: exercise folders, exercises, word-list folders,
// word lists and their order numbers; groups, pupils and their order numbers.
struct GuardedKey
{
    const char16_t *table;
    const char16_t *field;
};
// Each entry names a table and a field whose numbers the counter hands out; the counter must start
// above the highest of them.
constexpr GuardedKey ProductKeys[] = {{u"EMAPS", u"ExerciseMapNo"}, {u"EMAPS", u"OrderNo"}, {u"Exer", u"ExerciseNo"},
                                      {u"Exer", u"OrderNo"},        {u"LMAPS", u"WordListMapNo"}, {u"LMAPS", u"OrderNo"},
                                      {u"LISTS", u"WordListNo"},    {u"LISTS", u"OrderNo"}};
constexpr GuardedKey CentralKeys[] = {{u"pmaps", u"PupilMapNo"}, {u"pmaps", u"OrderNo"}, {u"pupils", u"PupilNo"}};

// Opens the table on the database's session, indexed on the field, and reads the last row, which
// holds the highest value: an Exer table whose highest ExerciseNo is 57 gives 57. An empty table
// gives 0.
int highestKey(lx::db::TDatabase &db, const GuardedKey &key)
{
    lx::db::TTable t(db.DatabaseName(), QString::fromUtf16(key.table));
    t.SetSession(db.Session());
    t.SetIndexFieldNames(QString::fromUtf16(key.field));
    t.Open();
    t.Last();
    return t.IsEmpty() ? 0 : t.FieldByName(QString::fromUtf16(key.field)).AsInteger();
}

// Gives a one-row table its row when it has none.
void ensureRow(lx::db::TDatabase &db, const QString &tableName, const QString &field, const QVariant &value)
{
    lx::db::TTable t(db.DatabaseName(), tableName);
    t.SetSession(db.Session());
    t.Open();
    if (t.IsEmpty()) {
        t.Append();
        if (value.isValid())
            t.FieldByName(field).SetValue(value);
        t.Post();
    }
    t.Close();
}

} // namespace

// The highest of FirstCounterNo and each guarded key plus one: keys of 120 and 45 give 121 when
// that is above FirstCounterNo. A speech database keeps FirstCounterNo.
int FirstFreeNumber(lx::db::TDatabase &db, DatabaseKind kind)
{
    int next = FirstCounterNo;
    if (kind == DatabaseKind::Product) {
        for (const GuardedKey &key : ProductKeys)
            next = std::max(next, highestKey(db, key) + 1);
    } else if (kind == DatabaseKind::Central) {
        for (const GuardedKey &key : CentralKeys)
            next = std::max(next, highestKey(db, key) + 1);
    }
    return next;
}

// Built on the first call and kept for the rest of the program, so the returned reference and
// pointers into the list stay valid.
const QList<TTableDef> &CentralTables()
{
    static const QList<TTableDef> tables = makeCentral();
    return tables;
}

const QList<TTableDef> &ProductTables()
{
    static const QList<TTableDef> tables = makeProduct();
    return tables;
}

const QList<TTableDef> &SpeechTables()
{
    static const QList<TTableDef> tables = makeSpeech();
    return tables;
}

const QList<TTableDef> &Tables(DatabaseKind kind)
{
    switch (kind) {
    case DatabaseKind::Central: return CentralTables();
    case DatabaseKind::Product: return ProductTables();
    case DatabaseKind::Speech: return SpeechTables();
    }
    // Reached only by a value outside the enumeration, which then gets the product tables.
    return ProductTables();
}

const TTableDef *FindTable(DatabaseKind kind, const QString &tableName)
{
    // Both names are compared after lx::db::baseTableName, so any form of a name that reduces to
    // the same base finds the table.
    const QString base = lx::db::baseTableName(tableName);
    for (const TTableDef &t : Tables(kind)) {
        if (lx::db::baseTableName(t.name) == base)
            return &t;
    }
    return nullptr;
}

QStringList CreateMissingTables(lx::db::TDatabase &db, DatabaseKind kind)
{
    QStringList created;
    for (const TTableDef &t : Tables(kind)) {
        // CreateTable is true only for a table it made; PrepareForSharing runs for every table,
        // new or old.
        if (db.CreateTable(t))
            created << t.name;
        db.PrepareForSharing(t.name);
    }
    // Runs after all tables exist, as highestKey opens the guarded tables; an existing counter row
    // is kept, never lowered or reset.
    if (kind != DatabaseKind::Speech)
        ensureRow(db, u"NEXTNO.DAT"_s, u"No"_s, FirstFreeNumber(db, kind));
    if (kind == DatabaseKind::Product)
        ensureRow(db, u"cfg.dat"_s, u"CDRomVoicePath"_s, QVariant());
    return created;
}

lx::db::TDatabase &CreateEmptyDatabase(lx::db::TSession &session, const QString &alias, const QString &folder,
                                       DatabaseKind kind)
{
    // The database the session holds under the alias, pointed at the folder; the list of created
    // tables is not passed on.
    lx::db::TDatabase &db = session.Database(alias);
    db.SetDirectory(folder);
    CreateMissingTables(db, kind);
    return db;
}

} // namespace lx::schema
