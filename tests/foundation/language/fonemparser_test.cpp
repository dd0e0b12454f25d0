/*
 * Checks how the letter lists are read from a folder's .fon files and how TFonemParser cuts a word
 * into units, taking the longest listed group at each position. Fonems::ReadFonemStrings fills
 * shared lists that later parsers and the static helpers GetFonemCount, SplitInFonems and
 * GetFonemByIndex use, so each test reads its lists before parsing. Fixture folders sit under
 * LX_TEST_DATA_DIR, and some tests write their own cp1252 lists into a temporary folder. A parser
 * copies the lists when it is created, so the lists must be read before the parser is made.
 */
#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "platform/text/cp1252.h"

#include <QDir>
#include <QTemporaryDir>

#include "tests/foundation/language/printers.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString DataDir(const QString &name)
{
    // Resolves a fixture folder name against the compile-time test data directory.
    return QDir(QStringLiteral(LX_TEST_DATA_DIR)).filePath(name);
}

// Collects units through FindFirst and then FindNext while Found holds; the call that clears Found
// adds nothing, so an empty word gives an empty list.
QStringList Units(const QString &word)
{
    TFonemParser parser;
    QStringList units;
    for (QString u = parser.FindFirst(word); parser.Found; u = parser.FindNext())
        units.append(u);
    return units;
}

TEST(LetterListsTest, ListsAreBlankSeparatedWithALeadingBlank)
{
    Fonems::ReadFonemStrings(DataDir(u"boeken"_s));
    // Entries are joined with a blank on each side, so a group such as " oe " can be matched
    // whole.
    EXPECT_EQ(Fonems::VowelStr(), u" oe ie "_s);
    EXPECT_EQ(Fonems::ConsonantStr(), u" ch ng "_s);
    EXPECT_EQ(Fonems::UserDefStr(), QString()); // no userdef.fon there
}

TEST(LetterListsTest, ProgramFolderListsByDefault)
{
    // Without an argument the lists come from XDos::MainDir; the folder is restored at once, while
    // the lists read from it stay in place.
    const QString saved = XDos::MainDir();
    XDos::SetMainDir(DataDir(u"dutch"_s));
    Fonems::ReadFonemStrings();
    XDos::SetMainDir(saved);
    EXPECT_EQ(Fonems::UserDefStr(), u" ig tj dt "_s);
    // The file order is kept, so "sch" comes before "ch".
    EXPECT_TRUE(Fonems::ConsonantStr().startsWith(u" sch ch ng nk b "_s));
}

// The vowel list is " y" (2 characters) plus 50 entries of 4 characters each; 2 + 30*4 = 122, and
// " x3" brings it to 125, so x30 to x49 are lost.
TEST(LetterListsTest, LongListIsCutAt125Characters)
{
    QTemporaryDir dir;
    QStringList lines{u"y"_s};
    for (int k = 0; k < 50; ++k)
        lines.append(u"x%1"_s.arg(k, 2, 10, QChar(u'0')));
    ASSERT_TRUE(lx::cp1252::writeLines(dir.filePath(u"vowels.fon"_s), lines));
    ASSERT_TRUE(lx::cp1252::writeLines(dir.filePath(u"userdef.fon"_s), QStringList{u"ÉÉ"_s}));
    Fonems::ReadFonemStrings(dir.path());
    EXPECT_EQ(Fonems::VowelStr().size(), 125);
    EXPECT_TRUE(Fonems::VowelStr().startsWith(u" y x00 x01 "_s));
    EXPECT_TRUE(Fonems::VowelStr().endsWith(u" x29 x3"_s));
    // The cut applies to the vowel list only; userdef.fon keeps its cp1252 "É" intact.
    EXPECT_EQ(Fonems::UserDefStr(), u" ÉÉ "_s);
    // "x30" lost its closing blank: no longer a group; the groups before it still are.
    EXPECT_EQ(Fonems::GetFonemCount(u"x29"_s), 1);
    // Neither x30 nor x40 survives as a group, so each splits into x, 3, 0 or x, 4, 0.
    EXPECT_EQ(Fonems::GetFonemCount(u"x30"_s), 3);
    EXPECT_EQ(Fonems::GetFonemCount(u"x40"_s), 3);
}

// One row holds a fixture folder, a word and its expected units in order.
struct UnitRow
{
    QString lists; // fixture folder
    QString word;
    QStringList units;
};

// Used by gtest to name a failing row by folder and word.
void PrintTo(const UnitRow &row, std::ostream *os)
{
    *os << row.lists.toStdString() << ": " << row.word.toStdString();
}

class FonemUnitsTest : public ::testing::TestWithParam<UnitRow>
{
};

TEST_P(FonemUnitsTest, CutsTheWordLongestFirst)
{
    const UnitRow &row = GetParam();
    Fonems::ReadFonemStrings(DataDir(row.lists));
    EXPECT_EQ(Units(row.word), row.units);
    // The helpers must agree with the parser: the count equals the number of units, and the split
    // joins them with '-'.
    EXPECT_EQ(Fonems::GetFonemCount(row.word), row.units.size());
    EXPECT_EQ(Fonems::SplitInFonems(row.word), row.units.join(u'-'));
    for (int k = 0; k < row.units.size(); ++k)
        EXPECT_EQ(Fonems::GetFonemByIndex(row.word, k + 1), row.units.at(k));
    // Indices are 1-based; 0 and one past the last unit both give an empty string.
    EXPECT_EQ(Fonems::GetFonemByIndex(row.word, int(row.units.size()) + 1), QString());
    EXPECT_EQ(Fonems::GetFonemByIndex(row.word, 0), QString());
}

// The rows show that groups match words in any case and keep the word's own letters ("Oe", "OE"),
// that "aai" wins over "aa", and that a blank is a unit of its own.
INSTANTIATE_TEST_SUITE_P(Rows, FonemUnitsTest,
    ::testing::Values(
        UnitRow{u"boeken"_s, u"boeken"_s, {u"b"_s, u"oe"_s, u"k"_s, u"e"_s, u"n"_s}},
        UnitRow{u"boeken"_s, u"zingen"_s, {u"z"_s, u"i"_s, u"ng"_s, u"e"_s, u"n"_s}},
        UnitRow{u"boeken"_s, u"Oest"_s, {u"Oe"_s, u"s"_s, u"t"_s}},
        UnitRow{u"boeken"_s, u"lach"_s, {u"l"_s, u"a"_s, u"ch"_s}},
        UnitRow{u"boeken"_s, u"BOEK"_s, {u"B"_s, u"OE"_s, u"K"_s}},
        UnitRow{u"boeken"_s, u"ÉÉN"_s, {u"É"_s, u"É"_s, u"N"_s}},
        UnitRow{u"boeken"_s, QString(), {}},
        UnitRow{u"draaien"_s, u"draaien"_s, {u"d"_s, u"r"_s, u"aai"_s, u"e"_s, u"n"_s}},
        UnitRow{u"draaien"_s, u"kaas"_s, {u"k"_s, u"aa"_s, u"s"_s}},
        UnitRow{u"draaien"_s, u"naa"_s, {u"n"_s, u"aa"_s}},
        UnitRow{u"dutch"_s, u"schooltje"_s, {u"sch"_s, u"oo"_s, u"l"_s, u"t"_s, u"j"_s, u"e"_s}},
        UnitRow{u"dutch"_s, u"leeuw"_s, {u"l"_s, u"eeu"_s, u"w"_s}},
        UnitRow{u"dutch"_s, u"mooie"_s, {u"m"_s, u"ooi"_s, u"e"_s}},
        UnitRow{u"dutch"_s, u"bank"_s, {u"b"_s, u"a"_s, u"nk"_s}},
        UnitRow{u"dutch"_s, u"vijf"_s, {u"v"_s, u"ij"_s, u"f"_s}},
        UnitRow{u"dutch"_s, u"café"_s, {u"c"_s, u"a"_s, u"f"_s, u"é"_s}},
        UnitRow{u"dutch"_s, u"de kat"_s, {u"d"_s, u"e"_s, u" "_s, u"k"_s, u"a"_s, u"t"_s}}),
    lx::test::NamedBy([](const UnitRow &r) { return r.lists + u' ' + r.word; }));

// Hyphens are stripped before splitting, but GetFonemCount does not strip them: b, oe, -, k, e, n
// makes 6.
TEST(FonemParserTest, SplitRemovesHyphensFirst)
{
    Fonems::ReadFonemStrings(DataDir(u"boeken"_s));
    EXPECT_EQ(Fonems::SplitInFonems(u"boe-ken"_s), u"b-oe-k-e-n"_s);
    EXPECT_EQ(Fonems::SplitInFonems(u"--"_s), QString());
    EXPECT_EQ(Fonems::GetFonemCount(u"boe-ken"_s), 6);
}

TEST(FonemParserTest, IsLastAndPositions)
{
    Fonems::ReadFonemStrings(DataDir(u"boeken"_s));
    TFonemParser parser;
    // FonemSymbols is the vowel list followed by the consonant list, which leaves two blanks at
    // the join.
    EXPECT_EQ(parser.FonemSymbols, u" oe ie  ch ng "_s);
    parser.FindFirst(u"boek"_s);
    // cFonemAsked counts FindFirst as 1 and each FindNext as one more, including the call that
    // finds nothing; "boek" has 3 units, so it ends at 4.
    EXPECT_EQ(parser.cFonemAsked, 1);
    EXPECT_FALSE(parser.IsLast());
    parser.FindNext();
    EXPECT_EQ(parser.LastFound, u"oe"_s);
    // Start and end are 1-based and inclusive, so "oe" in "boek" spans 2 to 3.
    EXPECT_EQ(parser.StartOfFonem, 2);
    EXPECT_EQ(parser.EndOfFonem, 3);
    parser.FindNext();
    EXPECT_TRUE(parser.IsLast());
    parser.FindNext();
    EXPECT_FALSE(parser.Found);
    EXPECT_EQ(parser.cFonemAsked, 4);
    // An empty word clears both Found and LastFound.
    parser.FindFirst(QString());
    EXPECT_FALSE(parser.Found);
    EXPECT_EQ(parser.LastFound, QString());
}

TEST(FonemParserTest, AParserKeepsTheListsOfItsCreation)
{
    Fonems::ReadFonemStrings(DataDir(u"boeken"_s));
    TFonemParser before;
    Fonems::ReadFonemStrings(DataDir(u"draaien"_s));
    // "before" still holds the boeken lists with "oe"; "after" holds the draaien lists, which lack
    // "oe".
    EXPECT_EQ(before.FindFirst(u"oest"_s), u"oe"_s);
    TFonemParser after;
    EXPECT_EQ(after.FindFirst(u"oest"_s), u"o"_s);
}

// With no .fon files, every character becomes a unit.
TEST(FonemParserTest, MissingListsMakeEveryCharacterAUnit)
{
    QTemporaryDir empty;
    Fonems::ReadFonemStrings(empty.path());
    EXPECT_EQ(Fonems::VowelStr(), QString());
    EXPECT_EQ(Fonems::SplitInFonems(u"boek"_s), u"b-o-e-k"_s);
}

TEST(FonemParserTest, ListLinesInCapitalsNeverMatch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(lx::cp1252::writeLines(dir.filePath(u"vowels.fon"_s), {u"OE"_s, u"ie"_s}));
    Fonems::ReadFonemStrings(dir.path());
    // The capitalised list line "OE" never matches, while lower-case "ie" matches "IE".
    EXPECT_EQ(Fonems::SplitInFonems(u"OEIE"_s), u"O-E-IE"_s);
}

// The word is 300 single-k units plus "oe", 301 in all, with no cut at 255.
TEST(FonemParserTest, WordsLongerThan255Characters)
{
    Fonems::ReadFonemStrings(DataDir(u"boeken"_s));
    const QString word = QString(300, u'k') + u"oe"_s;
    EXPECT_EQ(Fonems::GetFonemCount(word), 301);
    EXPECT_EQ(Units(word).size(), 301);
    EXPECT_EQ(Fonems::GetFonemByIndex(word, 301), u"oe"_s);
}

} // namespace
