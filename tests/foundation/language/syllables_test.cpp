/*
 * Checks the syllable splitter TSyllables and the walker TSyllableParser that reads its output. A
 * table is opened with OpenWith. An empty table sends every word through the consonant-run rule,
 * and stored word/split pairs win over that rule. Found then tells whether the last Split came
 * from the table. The parser tests use the shared Syllables() instance, which SetUp opens and
 * TearDown closes so its state does not reach other tests. A closed table splits to an empty
 * string and counts one syllable.
 */
#include "foundation/language/syllableparser.h"
#include "foundation/language/syllables.h"

#include "tests/foundation/language/printers.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct SplitRow
{
    // Word handed to Split and GetSyllableCount.
    QString word;
    // Expected split; its number of hyphens plus one is also the expected syllable count.
    QString split;
};

// Prints each row as its word in failure output.
void PrintTo(const SplitRow &row, std::ostream *os)
{
    *os << row.word.toStdString();
}

class SyllableRuleTest : public ::testing::TestWithParam<SplitRow>
{
};

TEST_P(SyllableRuleTest, SplitsByTheConsonantRun)
{
    TSyllables syllables;
    // An empty table sends every row through the rule, which is why Found must stay false.
    syllables.OpenWith({});
    EXPECT_EQ(syllables.Split(GetParam().word), GetParam().split);
    EXPECT_FALSE(syllables.Found);
    // The count must agree with the split: "kin-de-ren" has two hyphens, so three syllables.
    EXPECT_EQ(syllables.GetSyllableCount(GetParam().word), GetParam().split.count(u'-') + 1);
}

// Rows with hyphens show these are dropped before splitting: "kin-de-ren" is split again to the
// same form, and "zee-egel" is split as "zeeegel", giving "zeee-gel". The empty and one-letter
// rows come back unchanged.
INSTANTIATE_TEST_SUITE_P(Rows, SyllableRuleTest,
    ::testing::Values(SplitRow{u"kinderen"_s, u"kin-de-ren"_s}, SplitRow{u"lachen"_s, u"la-chen"_s},
                      SplitRow{u"vijver"_s, u"vij-ver"_s}, SplitRow{u"school"_s, u"school"_s},
                      SplitRow{u"dansten"_s, u"dan-sten"_s}, SplitRow{u"angstig"_s, u"ang-stig"_s},
                      SplitRow{u"angst"_s, u"angst"_s}, SplitRow{u"School"_s, u"School"_s},
                      SplitRow{u"baby"_s, u"ba-by"_s}, SplitRow{u"boeken"_s, u"boe-ken"_s},
                      SplitRow{u"lopen"_s, u"lo-pen"_s}, SplitRow{u"kin-de-ren"_s, u"kin-de-ren"_s},
                      SplitRow{u"appel"_s, u"ap-pel"_s}, SplitRow{u"eten"_s, u"e-ten"_s},
                      SplitRow{u"aaa"_s, u"aaa"_s}, SplitRow{u"a"_s, u"a"_s},
                      SplitRow{u"k"_s, u"k"_s}, SplitRow{QString(), QString()},
                      SplitRow{u"tischen"_s, u"ti-schen"_s}, SplitRow{u"KINDEREN"_s, u"KIN-DE-REN"_s},
                      SplitRow{u"ernstig"_s, u"ern-stig"_s}, SplitRow{u"herfststorm"_s, u"herfststorm"_s},
                      SplitRow{u"café"_s, u"ca-fé"_s}, SplitRow{u"zee-egel"_s, u"zeee-gel"_s}),
    lx::test::NamedBy(&SplitRow::word));

TEST(SyllablesTest, UpperCaseSchIsNotOneSymbolButChIs)
{
    TSyllables syllables;
    syllables.OpenWith({});
    // "S" + "ch" is a run of two at the start: never split. In "aSCHa" the capitals are three
    // consonants, in "aScha" the "S" and the "ch" are two.
    EXPECT_EQ(syllables.Split(u"School"_s), u"School"_s);
    EXPECT_EQ(syllables.Split(u"aSCHa"_s), u"aS-CHa"_s);
    EXPECT_EQ(syllables.Split(u"aScha"_s), u"aS-cha"_s);
    // In lowercase the "sch" stays whole behind the vowel, as a single consonant would.
    EXPECT_EQ(syllables.Split(u"tascha"_s), u"ta-scha"_s);
}

TEST(SyllablesTest, ControlCharactersInTheWordStayThemselves)
{
    TSyllables syllables;
    syllables.OpenWith({});
    const QString word = u"a\u0001b\u0002c\u0003"_s;
    // Removing the hyphens must give back the word, so no control character is dropped or
    // replaced.
    EXPECT_EQ(syllables.Split(word).remove(u'-'), word);
}

TEST(SyllablesTest, StoredSplitsComeFirst)
{
    TSyllables syllables;
    syllables.OpenWith({{u"kinderen"_s, u"kind-e-ren"_s}, {u"Appel"_s, u"Appel"_s}});
    EXPECT_EQ(syllables.Split(u"kinderen"_s), u"kind-e-ren"_s);
    EXPECT_TRUE(syllables.Found);
    EXPECT_EQ(syllables.Split(u"kin-de-ren"_s), u"kind-e-ren"_s); // looked up without "-"
    EXPECT_EQ(syllables.Split(u"appel"_s), u"ap-pel"_s);          // exact key only
    EXPECT_FALSE(syllables.Found);
    EXPECT_EQ(syllables.GetSyllableCount(u"kinderen"_s), 3);
    // A stored split with no hyphen counts as one syllable, even where the rule would give
    // "ap-pel".
    EXPECT_EQ(syllables.GetSyllableCount(u"Appel"_s), 1);
}

TEST(SyllablesTest, WithoutClearWordTheHyphensStay)
{
    TSyllables syllables;
    syllables.OpenWith({{u"kinderen"_s, u"kind-e-ren"_s}});
    syllables.ClearWord = false;
    // The rule then sees each "-" as one more non-consonant.
    EXPECT_EQ(syllables.Split(u"kin-deren"_s), u"ki-n--de-ren"_s);
    // The lookup uses the word with its hyphen, so the stored "kinderen" row is not hit.
    EXPECT_FALSE(syllables.Found);
}

TEST(SyllablesTest, WordsLongerThanTheKeyAreNotLookedUp)
{
    // The stored key is 30 characters; appending "ng" makes a 32-character word that misses the
    // table even though it starts with the key.
    const QString stored = u"arbeidsongeschiktheidsverzekeri"_s.left(30);
    TSyllables syllables;
    syllables.OpenWith({{stored, u"kapot"_s}});
    EXPECT_EQ(syllables.Split(stored), u"kapot"_s);
    const QString longer = stored + u"ng"_s;
    EXPECT_EQ(syllables.Split(longer).remove(u'-'), longer);
    EXPECT_FALSE(syllables.Found);
}

TEST(SyllablesTest, LongWordsAreSplitToTheirEnd)
{
    TSyllables syllables;
    syllables.OpenWith({});
    QString word;
    for (int k = 0; k < 100; ++k)
        word += u"ka"_s;
    QString split = syllables.Split(word);
    // Each "ka" is one syllable, so 100 of them give 99 hyphens and the split reaches the end of
    // the word.
    EXPECT_EQ(split.count(u'-'), 99);
    EXPECT_EQ(split.remove(u'-'), word);
}

TEST(SyllablesTest, ClosedTableSplitsNothing)
{
    TSyllables syllables;
    // A default-constructed table stays closed until OpenWith.
    EXPECT_FALSE(syllables.Active());
    EXPECT_EQ(syllables.Split(u"kinderen"_s), QString());
    // With no table the count falls back to one, for an empty word too, and an empty word still
    // counts one once the table is open.
    EXPECT_EQ(syllables.GetSyllableCount(u"kinderen"_s), 1);
    EXPECT_EQ(syllables.GetSyllableCount(QString()), 1);
    syllables.OpenWith({});
    EXPECT_EQ(syllables.GetSyllableCount(QString()), 1);
    // Close returns the table to the closed state, so Split again yields an empty string.
    syllables.Close();
    EXPECT_EQ(syllables.Split(u"kinderen"_s), QString());
}

class SyllableParserTest : public ::testing::Test
{
protected:
    // The shared table gets one stored row so "fietsen" is walked by its stored split; TearDown
    // closes it so later tests start closed.
    void SetUp() override { Syllables().OpenWith({{u"fietsen"_s, u"fiet-sen"_s}}); }
    void TearDown() override { Syllables().Close(); }

    // Calls FindFirst, then FindNext while Found holds, collecting each syllable and, when asked,
    // whether IsLast was set for it.
    static QStringList Walk(const QString &word, QList<bool> *lastFlags = nullptr)
    {
        TSyllableParser parser;
        QStringList syllables;
        for (QString s = parser.FindFirst(word); parser.Found; s = parser.FindNext()) {
            syllables.append(s);
            if (lastFlags)
                lastFlags->append(parser.IsLast());
        }
        return syllables;
    }
};

TEST_F(SyllableParserTest, WalksTheSplit)
{
    QList<bool> last;
    EXPECT_EQ(Walk(u"kinderen"_s, &last), (QStringList{u"kin"_s, u"de"_s, u"ren"_s}));
    EXPECT_EQ(last, (QList<bool>{false, false, true}));
    // "fiet" and "sen" come from the row stored in SetUp, not from the rule.
    EXPECT_EQ(Walk(u"fietsen"_s), (QStringList{u"fiet"_s, u"sen"_s}));
    EXPECT_EQ(Walk(u"kat"_s), QStringList{u"kat"_s});
    EXPECT_EQ(Walk(QString()), QStringList());
}

TEST_F(SyllableParserTest, GetSyllableByIndex)
{
    // Indexes are 1-based: 1 is the first syllable, and 0 or any index past the count gives an
    // empty string.
    EXPECT_EQ(GetSyllableByIndex(u"kinderen"_s, 1), u"kin"_s);
    EXPECT_EQ(GetSyllableByIndex(u"kinderen"_s, 3), u"ren"_s);
    EXPECT_EQ(GetSyllableByIndex(u"kinderen"_s, 4), QString());
    EXPECT_EQ(GetSyllableByIndex(u"kinderen"_s, 0), QString());
}

TEST(SyllableParserClosedTest, FindsNothingWhileTheTableIsClosed)
{
    // The shared table is closed here as well, so the parser and GetSyllableByIndex have nothing
    // to split.
    Syllables().Close();
    TSyllableParser parser;
    parser.FindFirst(u"kinderen"_s);
    EXPECT_FALSE(parser.Found);
    EXPECT_EQ(GetSyllableByIndex(u"kinderen"_s, 1), QString());
}

} // namespace
