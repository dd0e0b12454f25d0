/*
 * Checks StrMatch::MatchWordPattern, which tests a word against a pattern. A pattern holds literal
 * letters, "?" for one character, "*" for any rest, the capitals K, M and G, and digits that give
 * allowed syllable counts. SetUp loads the fonem strings from the test data and opens the shared
 * syllable table empty, so counts come from the rule. The third argument asks for the word to be
 * split into syllables first. The last cases check that long words and many stars still give the
 * right answers.
 */
#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "foundation/language/wordpattern.h"

#include <QDir>

#include "tests/foundation/language/printers.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct PatternRow
{
    QString word;
    QString pattern;
    bool fits;
};

void PrintTo(const PatternRow &row, std::ostream *os)
{
    *os << row.word.toStdString() << " ~ " << row.pattern.toStdString();
}

class WordPatternTest : public ::testing::TestWithParam<PatternRow>
{
protected:
    void SetUp() override
    {
        Fonems::ReadFonemStrings(QDir(QStringLiteral(LX_TEST_DATA_DIR)).filePath(u"pattern"_s));
        // An empty table makes syllable counts come from the rule alone.
        Syllables().OpenWith({});
    }
    void TearDown() override { Syllables().Close(); }
};

TEST_P(WordPatternTest, Matches)
{
    const PatternRow &row = GetParam();
    // False leaves the word unsplit, so hyphens in the word do not have to appear in the pattern.
    EXPECT_EQ(StrMatch::MatchWordPattern(row.word, row.pattern, false), row.fits);
}

// Per the rows, K covers "oe" in "boek" and "a" in "ba", so "bKK" does not fit "boe", and G fits
// the "i" of "dig" but not the "a" of "dag". "BOEK" fits a lowercase pattern, while "CAFÉ" does
// not fit "café". A "?" does not match "é", and without a star the pattern must cover the whole
// word.
INSTANTIATE_TEST_SUITE_P(Rows, WordPatternTest,
    ::testing::Values(
        PatternRow{u"boek"_s, u"*"_s, true}, PatternRow{QString(), u"*"_s, true},
        PatternRow{QString(), QString(), true}, PatternRow{u"boek"_s, QString(), false},
        PatternRow{u"boek"_s, u"bK*"_s, true}, PatternRow{u"boek"_s, u"bKk"_s, true},
        PatternRow{u"boek"_s, u"b?k"_s, true}, PatternRow{u"boek"_s, u"*k"_s, true},
        PatternRow{u"boek"_s, u"b*"_s, true}, PatternRow{u"boek"_s, u"?*"_s, true},
        PatternRow{u"boek"_s, u"bKKk"_s, false}, PatternRow{u"boek"_s, u"Bk*"_s, false},
        PatternRow{u"BOEK"_s, u"bKk"_s, true}, PatternRow{u"lachen"_s, u"lKMKn"_s, true},
        PatternRow{u"lachen"_s, u"MKMKM"_s, true}, PatternRow{u"lopen"_s, u"*en"_s, true},
        PatternRow{u"en"_s, u"*en"_s, true}, PatternRow{u"lopend"_s, u"*en"_s, false},
        PatternRow{u"xyz"_s, u"?*"_s, true}, PatternRow{QString(), u"?*"_s, false},
        PatternRow{u"kind"_s, u"kind-"_s, false}, PatternRow{u"kin-de-ren"_s, u"kinderen"_s, true},
        PatternRow{u"boeken"_s, u"boek"_s, false}, PatternRow{u"boek"_s, u"boek*"_s, true},
        PatternRow{u"kind"_s, u"kind?"_s, false}, PatternRow{u"kind"_s, u"k1nd"_s, false},
        PatternRow{u"kind"_s, u"ki d"_s, false}, PatternRow{u"dig"_s, u"dG"_s, true},
        PatternRow{u"dag"_s, u"dG"_s, false}, PatternRow{u"ringen"_s, u"riMeM"_s, true},
        PatternRow{u"café"_s, u"caf?"_s, false}, PatternRow{u"café"_s, u"café"_s, true},
        PatternRow{u"CAFÉ"_s, u"café"_s, false}, PatternRow{u"boterham"_s, u"*r*m"_s, true},
        PatternRow{u"boterham"_s, u"*r*n"_s, false}, PatternRow{u"boterham"_s, u"**"_s, true},
        PatternRow{u"ba"_s, u"bK"_s, true}, PatternRow{u"boe"_s, u"bKK"_s, false},
        // Runs of stars keep their answers, the odd ones included.
        PatternRow{u"boterham"_s, u"b***m"_s, true}, PatternRow{u"boterham"_s, u"***x"_s, false},
        PatternRow{u"a"_s, u"a**"_s, false}, PatternRow{QString(), u"**"_s, false}),
    lx::test::NamedBy([](const PatternRow &r) {
        // Stars, question marks and hyphens are spelled out so each row gets a readable name.
        QString pattern = QString(r.pattern).replace(u'*', u" star "_s).replace(u'?', u" any "_s);
        return r.word + u' ' + pattern.replace(u'-', u" dash "_s);
    }));

TEST_F(WordPatternTest, SyllableCounts)
{
    // A digit asks for that many syllables: "lopen" splits as "lo-pen", so 2 fits, and "boek",
    // with one syllable, does not.
    EXPECT_TRUE(StrMatch::MatchWordPattern(u"lopen"_s, u"2"_s, false));
    EXPECT_TRUE(StrMatch::MatchWordPattern(u"boeken"_s, u"2"_s, false));
    EXPECT_FALSE(StrMatch::MatchWordPattern(u"boek"_s, u"2"_s, false));
    // Several digits allow any of those counts: "12" takes one or two, and "kinderen" has three,
    // which is in "345" but not in "13".
    EXPECT_TRUE(StrMatch::MatchWordPattern(u"boek"_s, u"12"_s, false));
    EXPECT_TRUE(StrMatch::MatchWordPattern(u"kinderen"_s, u"345"_s, false));
    EXPECT_FALSE(StrMatch::MatchWordPattern(u"kinderen"_s, u"13"_s, false));
    // After a "*" the rest of the pattern is a pattern of its own, a count included.
    EXPECT_TRUE(StrMatch::MatchWordPattern(u"lopen"_s, u"l*2"_s, false));
}

TEST_F(WordPatternTest, ClosedSyllableTableCountsOneSyllable)
{
    Syllables().Close();
    // With the table closed every word counts as one syllable, as GetSyllableCount gives.
    EXPECT_TRUE(StrMatch::MatchWordPattern(u"kinderen"_s, u"1"_s, false));
    EXPECT_FALSE(StrMatch::MatchWordPattern(u"kinderen"_s, u"3"_s, false));
}

TEST_F(WordPatternTest, SplitFirstKeepsTheHyphensUpToAStar)
{
    // With true the word is split first, so the pattern must carry the hyphens and plain
    // "kinderen" no longer fits.
    EXPECT_TRUE(StrMatch::MatchWordPattern(u"kinderen"_s, u"kin-de-ren"_s, true));
    EXPECT_FALSE(StrMatch::MatchWordPattern(u"kinderen"_s, u"kinderen"_s, true));
    // After the star the rest is matched without hyphens: "deren" fits the tail of "kin-de-ren" in
    // the last row.
    EXPECT_TRUE(StrMatch::MatchWordPattern(u"kinderen"_s, u"kin-*ren"_s, true));
    EXPECT_TRUE(StrMatch::MatchWordPattern(u"kinderen"_s, u"kin-*deren"_s, true));
}

TEST_F(WordPatternTest, LongWordsAndManyStars)
{
    // 400 letters "a" followed by one "b".
    const QString word = QString(400, u'a') + u"b"_s;
    EXPECT_TRUE(StrMatch::MatchWordPattern(word, u"*b"_s, false));
    EXPECT_TRUE(StrMatch::MatchWordPattern(word, u"a*a*a*b"_s, false));
    EXPECT_FALSE(StrMatch::MatchWordPattern(word, u"*c"_s, false));
}

// Every star tries each rest of the word; runs of stars used to retry the same rests without
// end (12 stars against 20 letters took seconds, each more star many times that).
TEST_F(WordPatternTest, RunsOfStarsDoNotMultiplyTheWork)
{
    // 60 letters against 40 stars, with the answers expected without the search retrying the same
    // rests.
    const QString word = QString(60, u'a');
    const QString stars = QString(40, u'*');
    EXPECT_FALSE(StrMatch::MatchWordPattern(word, stars + u"x"_s, false));
    EXPECT_TRUE(StrMatch::MatchWordPattern(word, stars + u"a"_s, false));
    EXPECT_FALSE(StrMatch::MatchWordPattern(word, u"*a"_s.repeated(40) + u"x"_s, false));
    EXPECT_TRUE(StrMatch::MatchWordPattern(word, u"*a"_s.repeated(40) + u"*"_s, false));
    // Six copies of "kin-de-ren-" make a 66-character split word, so the star runs meet hyphens
    // too.
    EXPECT_FALSE(StrMatch::MatchWordPattern(u"kin-de-ren-"_s.repeated(6), stars + u"x"_s, true));
    EXPECT_FALSE(StrMatch::MatchWordPattern(word, u"*K"_s.repeated(30) + u"M"_s, false));
}

} // namespace
