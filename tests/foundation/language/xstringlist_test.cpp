/*
 * Exercises TXStringList, a QStringList whose lines are bar-separated records laid out by a schema
 * of field names and walked with the record pointer RP and the Bof and Eof flags. Each test builds
 * a list from a schema and adds or appends lines. It then reads or writes fields by name and
 * checks the raw lines that result. Field lookup, navigation, deletion, Locate and SortList are
 * checked at their edges. For each bad case, all three field accessors must throw
 * EXStringListError with the same Dutch message.
 */
#include "foundation/language/xstringlist.h"
#include "platform/base/random.h"

#include "tests/foundation/language/printers.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Five fields, where "Count" is part of "ErrorCount", so a lookup by a piece of a name lands on
// the first field that contains it.
const QString PSchema = u"ErrorCount|WordStr|Date|AnswerStr|CAangeboden|"_s;

TEST(XStringListTest, SchemaRecordsAndValues)
{
    TXStringList list(u"a|b"_s);
    // The schema is kept with a closing bar even when it is given without one.
    EXPECT_EQ(list.Schema(), u"a|b|"_s);
    EXPECT_TRUE(list.Eof);
    EXPECT_TRUE(list.Bof);
    list.AddRecord();
    // AddRecord appends one empty field per schema field, so two fields give "||", and it points
    // RP at the new line.
    EXPECT_EQ(list.at(0), u"||"_s);
    EXPECT_EQ(list.RP, 0);
    list.SetValueByName(u"b"_s, 5);
    EXPECT_EQ(list.at(0), u"|5|"_s);
    // IncValueByName reads the field as a number and adds to it: 5 + 2 = 7.
    list.IncValueByName(u"b"_s, 2);
    EXPECT_EQ(list.at(0), u"|7|"_s);
    // Field names are matched without regard to case, so "B" finds field b.
    EXPECT_EQ(list.GetValueAsInteger(u"B"_s), 7);
    EXPECT_EQ(list.GetValueAsString(u"a"_s), QString());
    list.SetValueByName(u"a"_s, u"huis"_s);
    EXPECT_EQ(list.at(0), u"huis|7|"_s);
}

TEST(XStringListTest, FieldIndexIsTheFirstSubstringHit)
{
    const TXStringList list(PSchema);
    EXPECT_EQ(list.GetFieldIndex(u"ErrorCount"_s), 0);
    EXPECT_EQ(list.GetFieldIndex(u"wordstr"_s), 1);
    // The search is by substring, not whole name: "Count" matches inside "ErrorCount", which gives
    // index 0.
    EXPECT_EQ(list.GetFieldIndex(u"Count"_s), 0);
    EXPECT_EQ(list.GetFieldIndex(u"CAangeboden"_s), 4);
    EXPECT_EQ(list.GetFieldIndex(u"Naam"_s), -1);
    // An empty name finds nothing, even though an empty substring would occur in every field name.
    EXPECT_EQ(list.GetFieldIndex(QString()), -1);
}

TEST(XStringListTest, NonNumbersReadAsZero)
{
    TXStringList list(PSchema);
    list.append(u"x|huis|1-2-2008|hius|1|"_s);
    // The text "x" is not a number, so it reads as 0, and adding 3 then writes "3".
    EXPECT_EQ(list.GetValueAsInteger(u"ErrorCount"_s), 0);
    list.IncValueByName(u"ErrorCount"_s, 3);
    EXPECT_EQ(list.GetValueAsString(u"ErrorCount"_s), u"3"_s);
}

TEST(XStringListTest, FieldBeyondTheLineChangesNothing)
{
    TXStringList list(u"a|b|c|d|"_s);
    list.append(u"1|2|"_s);
    // Field d has index 3, but the line holds only two fields, so setting it leaves the line as it
    // was and reading it gives a null string.
    list.SetValueByName(u"d"_s, u"x"_s);
    EXPECT_EQ(list.at(0), u"1|2|"_s);
    EXPECT_EQ(list.GetValueAsString(u"d"_s), QString());
}

TEST(XStringListTest, Navigation)
{
    TXStringList list(u"a|"_s);
    // On a list with no records, Last leaves RP at 0 with both Bof and Eof set.
    list.Last();
    EXPECT_TRUE(list.Eof);
    EXPECT_TRUE(list.Bof);
    EXPECT_EQ(list.RP, 0);
    list.Next();
    EXPECT_TRUE(list.Eof);
    // Appending lines moves neither RP nor the flags, which is why First is called next.
    list.append({u"1|"_s, u"2|"_s, u"3|"_s});
    list.First();
    EXPECT_TRUE(list.Bof);
    EXPECT_FALSE(list.Eof);
    list.Next();
    list.Next();
    EXPECT_EQ(list.RP, 2);
    EXPECT_FALSE(list.Eof);
    // Next past the last record only sets Eof. RP stays on record 2.
    list.Next();
    EXPECT_TRUE(list.Eof);
    EXPECT_EQ(list.RP, 2);
    list.Last();
    EXPECT_EQ(list.RP, 2);
    EXPECT_FALSE(list.Bof);
    EXPECT_TRUE(list.Eof);
    // Stepping back to record 0 does not set Bof. It is set only when Previous is called once more
    // on record 0.
    list.Previous();
    list.Previous();
    EXPECT_EQ(list.RP, 0);
    EXPECT_FALSE(list.Bof);
    list.Previous();
    EXPECT_TRUE(list.Bof);
    EXPECT_EQ(list.RP, 0);
    // With RP outside the three records, Previous from 10 ends on 1, the record before the last
    // one.
    list.RP = 10;
    list.Previous();
    EXPECT_EQ(list.RP, 1);
}

TEST(XStringListTest, DeleteCurrentThenFieldAccessClamps)
{
    TXStringList list(u"a|"_s);
    list.DeleteCurrent(); // empty: nothing
    list.append({u"1|"_s, u"2|"_s});
    list.Last();
    // Deleting the last of two records leaves RP at 1, past the end. The field read that follows
    // brings RP back to 0 and reads "1" there.
    list.DeleteCurrent();
    EXPECT_EQ(list.RP, 1);
    EXPECT_EQ(list.GetValueAsString(u"a"_s), u"1"_s);
    EXPECT_EQ(list.RP, 0);
    // DeleteCurrent with RP out of range throws, whereas field access brings RP into range.
    list.RP = 5;
    EXPECT_THROW(list.DeleteCurrent(), EXStringListError);
}

// One failing case: the schema, the lines to append, the field asked for, and the Dutch message
// expected.
struct ErrorRow
{
    QString schema;
    QStringList lines;
    QString field;
    QString message;
};

// Names each parameterised case in gtest output by its expected message.
void PrintTo(const ErrorRow &row, std::ostream *os)
{
    *os << row.message.toStdString();
}

class XStringListErrorTest : public ::testing::TestWithParam<ErrorRow>
{
};

TEST_P(XStringListErrorTest, FieldAccessFailsWithTheDutchMessage)
{
    const ErrorRow &row = GetParam();
    TXStringList list(row.schema);
    list.append(row.lines);
    // Each accessor must throw the row's message. ADD_FAILURE rather than FAIL lets the loop go on
    // to the other accessors.
    for (const auto &access : std::initializer_list<std::function<void()>>{
             [&] { list.GetValueAsString(row.field); },
             [&] { list.SetValueByName(row.field, u"x"_s); },
             [&] { list.IncValueByName(row.field, 1); }}) {
        try {
            access();
            ADD_FAILURE() << "no error";
        } catch (const EXStringListError &e) {
            EXPECT_EQ(e.Message(), row.message);
        }
    }
}

// No records gives the range message, no schema gives the unknown-schema message, and an unknown
// field gives a message that names the field.
INSTANTIATE_TEST_SUITE_P(Rows, XStringListErrorTest,
    ::testing::Values(ErrorRow{u"a|"_s, {}, u"a"_s, u"Recordindex buiten bereik"_s},
                      ErrorRow{QString(), {u"1|"_s}, u"a"_s, u"Schema is onbekend"_s},
                      ErrorRow{u"a|"_s, {u"1|"_s}, u"Naam"_s, u"Veld Naam niet gevonden"_s}),
    lx::test::NamedBy(&ErrorRow::message));

TEST(XStringListTest, AddRecordAndLocateErrors)
{
    // A default-built list has no schema, so both AddRecord and Locate throw.
    TXStringList noSchema;
    EXPECT_THROW(noSchema.AddRecord(), EXStringListError);
    EXPECT_THROW(noSchema.Locate(u"a"_s, u"x"_s), EXStringListError);
    TXStringList list(u"a|"_s);
    // An unknown field makes Locate throw instead of returning false.
    EXPECT_THROW(list.Locate(u"b"_s, u"x"_s), EXStringListError);
}

TEST(XStringListTest, LocateIgnoresCase)
{
    TXStringList list(PSchema);
    list.append({u"1|boom|1-2-2008||1|"_s, u"3|huis|1-2-2008|hius|1|"_s});
    // Eof is set by hand so that the test shows a successful Locate clears it.
    list.Eof = true;
    // "HUIS" matches "huis" in record 1 without regard to case, and RP moves there.
    EXPECT_TRUE(list.Locate(u"WordStr"_s, u"HUIS"_s));
    EXPECT_EQ(list.RP, 1);
    EXPECT_FALSE(list.Eof);
    EXPECT_FALSE(list.Bof);
    // A failed Locate returns false and leaves RP on the record it was on.
    EXPECT_FALSE(list.Locate(u"WordStr"_s, u"kat"_s));
    EXPECT_EQ(list.RP, 1);
}

TEST(XStringListTest, SortIsNumeric)
{
    // Seeding lx::Random makes any random choice inside SortList repeat from run to run.
    lx::Random::seed(1);
    TXStringList list(u"n|w|"_s);
    list.append({u"3|x|"_s, u"10|y|"_s, u"2|z|"_s});
    list.SortList(u"n"_s);
    // Values compare as numbers, so 10 sorts after 3 rather than before it as text.
    EXPECT_EQ(list, (QStringList{u"2|z|"_s, u"3|x|"_s, u"10|y|"_s}));
    // Sorting by a field the schema lacks keeps the order unchanged.
    list.SortList(u"onbekend"_s);
    EXPECT_EQ(list, (QStringList{u"2|z|"_s, u"3|x|"_s, u"10|y|"_s}));
}

TEST(XStringListTest, SortOfManyLinesAndUnreadableValues)
{
    lx::Random::seed(5);
    TXStringList list(u"n|"_s);
    // (k * 7919) % 211 gives 500 values from 0 to 210 in scrambled order with repeats, for example
    // k = 1 gives 7919 - 37 * 211 = 112.
    for (int k = 0; k < 500; ++k)
        list.append(QString::number((k * 7919) % 211) + u"|"_s);
    // The check below reads "kapot" as 0 with toInt. To pass, it must therefore sort among the
    // zero values.
    list.append(u"kapot|"_s);
    list.SortList(u"n"_s);
    ASSERT_EQ(list.size(), 501);
    EXPECT_TRUE(list.contains(u"kapot|"_s));
    int previous = -1;
    for (const QString &line : std::as_const(list)) {
        const int value = line.section(u'|', 0, 0).toInt();
        EXPECT_GE(value, previous);
        previous = value;
    }
}

TEST(XStringListTest, ValuesCannotBreakTheRecord)
{
    TXStringList list(PSchema);
    list.AddRecord();
    // The bar in a value becomes "/", the CR LF pair becomes one space, and the double quote
    // becomes a single quote. Leading spaces stay, so no value can add a field or a line.
    list.SetValueByName(u"AnswerStr"_s, u"a|b\r\nc"_s);
    list.SetValueByName(u"WordStr"_s, u"  \"kat"_s);
    list.SetValueByName(u"CAangeboden"_s, 1);
    EXPECT_EQ(list.at(0), u"|  'kat||a/b c|1|"_s);
    EXPECT_EQ(list.GetValueAsString(u"CAangeboden"_s), u"1"_s);
    // The only CR LF in the text ends the one record, so no value added a line break.
    EXPECT_EQ(list.Text().count(u"\r\n"_s), 1);
}

TEST(XStringListTest, TextRoundTripAndAssign)
{
    TXStringList list(PSchema);
    // SetText splits on CR LF, and Text writes every record back with CR LF, including the last.
    list.SetText(u"1|a|1-1-2020|x|1|\r\n2|b|2-1-2020|y|1|\r\n"_s);
    EXPECT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.Text(), u"1|a|1-1-2020|x|1|\r\n2|b|2-1-2020|y|1|\r\n"_s);
    // Bare LF also separates records, and a last line without a line end still counts.
    list.SetText(u"1|a|\n2|b|"_s);
    EXPECT_EQ(list.RecordCount(), 2);
    list.SetText(QString());
    EXPECT_EQ(list.RecordCount(), 0);

    TXStringList source(u"x|y|"_s);
    source.append(u"1|2|"_s);
    // RP and Eof are set by hand so that the copy shows Assign carries them over along with the
    // schema and lines.
    source.RP = 0;
    source.Eof = false;
    TXStringList copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Schema(), u"x|y|"_s);
    EXPECT_FALSE(copy.Eof);
    EXPECT_EQ(copy.GetValueAsString(u"y"_s), u"2"_s);
}

} // namespace
