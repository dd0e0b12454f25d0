/*
 * Tests reading word lists by module and page. RulesForModule picks the rules, WordListItems
 * splits a text into items under them, ApplyWordRule filters a single word, and ItemCountFor sizes
 * a run. A fixture writes small letter-list files into a temporary directory and loads them
 * through Fonems::ReadFonemStrings. The classifier and LetterUnits then use those groups. TearDown
 * points the loader at a subdirectory that was never written.
 */
#include "exercises/support/spellingerror.h"
#include "exercises/support/wordlistrules.h"
#include "foundation/language/fonemparser.h"
#include "tests/support/rowname.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

struct ListRow
{
    int module;
    int page;
    QString lines;
    QStringList items;
};

class WordListRead : public ::testing::TestWithParam<ListRow> {};

TEST_P(WordListRead, ModuleRules)
{
    const ListRow row = GetParam();
    EXPECT_EQ(WordListItems(row.lines, RulesForModule(row.module, row.page)), row.items) << row.module;
}

// Module 5 splits on spaces and line breaks, turns underscores into spaces and drops bracketed
// items. Module 4 keeps only "hond" here. Module 11 and module 7 page 9 respell "paddestoel" as
// "paddenstoel", and 11 also rewrites "drente" as "Drenthe". Module 1 keeps brackets but drops
// "paddestoel". Module 3 keeps capitals, brackets and punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, WordListRead, ::testing::Values(
    ListRow{5, 5, u"trein klein\r\nde_trein [kist] ijs"_s, {u"trein"_s, u"klein"_s, u"de trein"_s, u"ijs"_s}},
    ListRow{5, 5, u"paddestoel Drente café"_s, {u"paddestoel"_s, u"Drente"_s, u"café"_s}},
    ListRow{4, 4, u"paddestoel Drenthe hond"_s, {u"hond"_s}},
    ListRow{11, 11, u"PADDESTOEL drente"_s, {u"paddenstoel"_s, u"Drenthe"_s}},
    ListRow{7, 9, u"paddestoel"_s, {u"paddenstoel"_s}},
    ListRow{1, 1, u"[kist] hond [doos] kat paddestoel"_s, {u"[kist]"_s, u"hond"_s, u"[doos]"_s, u"kat"_s}},
    ListRow{3, 3, u"De [hond] blaft."_s, {u"De"_s, u"[hond]"_s, u"blaft."_s}},
    ListRow{5, 5, QString(), {}}),
    lx::test::NamedBy([](const ListRow &r) {
        // section with 0, 0 takes the text before the first space, so each row is named by its
        // first word.
        const QString firstWord = r.lines.isEmpty() ? u"no words"_s : r.lines.section(u' ', 0, 0);
        return u"praxmod %1 page %2 %3"_s.arg(r.module).arg(r.page).arg(firstWord);
    }));

TEST(WordListRead, Page7DropsLongWords)
{
    const WordListRules rules = RulesForModule(7, 7);
    EXPECT_TRUE(ApplyWordRule(rules, u"abcdefghijklmno"_s).has_value());     // 15 units
    EXPECT_FALSE(ApplyWordRule(rules, u"abcdefghijklmnop"_s).has_value());   // 16 units
}

TEST(WordListRead, ShuffleKinds)
{
    // Modules 4 and 5 shuffle the list itself, module 6 leaves shuffling to the parser, and module
    // 13 does not shuffle. The page argument is omitted here.
    EXPECT_EQ(RulesForModule(5).shuffle, WordListRules::Shuffle::RandomizeList);
    EXPECT_EQ(RulesForModule(4).shuffle, WordListRules::Shuffle::RandomizeList);
    EXPECT_EQ(RulesForModule(6).shuffle, WordListRules::Shuffle::ParserShuffle);
    EXPECT_EQ(RulesForModule(13).shuffle, WordListRules::Shuffle::None);
}

struct CountRow
{
    int module;
    int words;
    int maxItems;
    int items;
};

class ItemCount : public ::testing::TestWithParam<CountRow> {};

TEST_P(ItemCount, PerModule)
{
    const CountRow row = GetParam();
    EXPECT_EQ(ItemCountFor(row.module, row.words, row.maxItems), row.items);
}

// With maxItems 0, each module has its own cap (14 for 5, 10 for 1 and 3, 12 for 13, 16 for 7).
// Fewer words lower it, a nonzero maxItems such as 8 caps it, and module 4 always gives 0 items in
// these rows.
INSTANTIATE_TEST_SUITE_P(Rows, ItemCount, ::testing::Values(
    CountRow{5, 20, 0, 14}, CountRow{5, 6, 0, 6}, CountRow{5, 0, 0, 0}, CountRow{1, 20, 0, 10},
    CountRow{3, 20, 0, 10}, CountRow{13, 20, 0, 12}, CountRow{7, 20, 0, 16}, CountRow{6, 20, 8, 8},
    CountRow{11, 5, 8, 5}, CountRow{4, 20, 0, 0}),
    lx::test::NamedBy([](const CountRow &r) {
        return u"praxmod %1 %2 words max %3"_s.arg(r.module).arg(r.words).arg(r.maxItems);
    }));

// The classifier on the letter units of real letter lists.
class LetterListUnits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Each file holds one letter group per line with CRLF line ends.
        write(u"vowels.fon"_s, "aai\r\noe\r\nie\r\nei\r\nij\r\nau\r\nou\r\n");
        write(u"consonan.fon"_s, "sch\r\nch\r\nng\r\n");
        // Both files must exist before this call reads the directory, so loading comes last in
        // SetUp.
        Fonems::ReadFonemStrings(m_dir.path());
    }
    void TearDown() override { Fonems::ReadFonemStrings(m_dir.path() + u"/none"_s); }
    void write(const QString &name, const char *text)
    {
        QFile file(m_dir.filePath(name));
        // An ASSERT inside the void helper returns only from write, not from SetUp, so SetUp
        // continues to the loader even if a file failed to open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The temporary directory lives as long as the fixture and is removed with it.
    QTemporaryDir m_dir;
};

struct UnitRow
{
    QString typed;
    QString expected;
    TSpellingError kind;
    QString marked;
};

class LetterListClassify : public LetterListUnits, public ::testing::WithParamInterface<UnitRow> {};

TEST_P(LetterListClassify, Units)
{
    const UnitRow row = GetParam();
    QString typed = row.typed;
    // No splitter is passed, so the classifier splits by the letter lists loaded in SetUp.
    EXPECT_EQ(ClassifySpellingError(typed, row.expected), row.kind);
    EXPECT_EQ(typed, row.marked);
}

// With "sch" as one unit, "sgip" differs over several units and is marked whole. "aai" as one unit
// makes "draien" unrecognized instead of one letter too few. "au" and "ou" are single units, so
// "kaud" has one wrong unit.
INSTANTIATE_TEST_SUITE_P(Rows, LetterListClassify, ::testing::Values(
    UnitRow{u"apel"_s, u"appel"_s, TSpellingError::seLetterTooFew, u"ap*  *el"_s},
    UnitRow{u"apple"_s, u"appel"_s, TSpellingError::seLettersTurned, u"app*le*"_s},
    UnitRow{u"Appel"_s, u"appel"_s, TSpellingError::seLetterWrong, u"*A*ppel"_s},
    UnitRow{u"trijn"_s, u"trein"_s, TSpellingError::seLetterWrong, u"tr*ij*n"_s},
    UnitRow{u"bken"_s, u"boeken"_s, TSpellingError::seLetterTooFew, u"b*  *ken"_s},
    UnitRow{u"sgip"_s, u"schip"_s, TSpellingError::seUnrecognizedMistake, u"*sgip*"_s},
    UnitRow{u"draien"_s, u"draaien"_s, TSpellingError::seUnrecognizedMistake, u"dr*aien*"_s},
    UnitRow{u"kaud"_s, u"koud"_s, TSpellingError::seLetterWrong, u"k*au*d"_s}),
    lx::test::NamedBy([](const UnitRow &r) { return r.typed + u" for "_s + r.expected; }));

TEST_F(LetterListUnits, JoinedUnitsGiveTheWordBack)
{
    // The longest listed group wins: "schaap" starts with "sch", and since "aa" is not listed it
    // stays two units. Joining the units gives the word back with its case.
    EXPECT_EQ(LetterUnits(u"schaap"_s), (QStringList{u"sch"_s, u"a"_s, u"a"_s, u"p"_s}));
    EXPECT_EQ(LetterUnits(u"draaien"_s), (QStringList{u"d"_s, u"r"_s, u"aai"_s, u"e"_s, u"n"_s}));
    EXPECT_EQ(JoinStrings(LetterUnits(u"Oester"_s)), u"Oester"_s);
}

} // namespace
