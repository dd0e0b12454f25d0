/*
 * Tests the text helpers in Misc and the list shuffle. Parameterized rows hold their input and
 * expected output as UTF-8 literals, which are converted with QString::fromUtf8 so accented text
 * compares correctly; most row names come from the input text.
 */
#include "foundation/helpers/misc.h"

#include "platform/base/random.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct TextRow
{
    const char *in;
    const char *out;
};

class TrimSpaces : public ::testing::TestWithParam<TextRow>
{};

TEST_P(TrimSpaces, RemovesOuterBlanks)
{
    EXPECT_EQ(Misc::TrimSpaces(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimSpaces, ::testing::Values(
    TextRow{"  kat  ", "kat"}, TextRow{"de kat", "de kat"}, TextRow{"   ", ""}, TextRow{"", ""},
    TextRow{" één ", "één"}),
    lx::test::NamedBy([](const TextRow &r) {
        const QString in = QString::fromUtf8(r.in);
        return in.isEmpty() ? u"nothing"_s : in.trimmed().isEmpty() ? u"only blanks"_s : in;
    }));

TEST(TrimSpacesLong, LongAnswerWithLeadingBlanksKeepsEveryCharacter)
{
    const QString answer = QString(300, u'a');
    EXPECT_EQ(Misc::TrimSpaces(u"  "_s + answer + u" "_s), answer);
}

class CorrectWordSpelling : public ::testing::TestWithParam<TextRow>
{};

TEST_P(CorrectWordSpelling, KnownWordsOnly)
{
    EXPECT_EQ(Misc::CorrectWordSpelling(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// Matching ignores case, as the mixed-case rows show, but the whole text must be a known word: the
// plural form and an unknown word come back unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, CorrectWordSpelling, ::testing::Values(
    TextRow{"paddestoel", "paddenstoel"}, TextRow{"PaddeStoel", "paddenstoel"}, TextRow{"Drente", "Drenthe"},
    TextRow{"drente", "Drenthe"}, TextRow{"paddestoelen", "paddestoelen"}, TextRow{"Twente", "Twente"}),
    lx::test::NamedBy(&TextRow::in));

// GetBracketText gives an empty string when there is no bracket or no closing one.
// ReplaceMarkedText swaps the bracketed part, brackets included, and leaves text without brackets
// alone.
TEST(Brackets, BracketTextAndReplacement)
{
    EXPECT_EQ(Misc::GetBracketText(u"de [boom] is"_s), u"boom"_s);
    EXPECT_EQ(Misc::GetBracketText(u"de boom is"_s), QString());
    EXPECT_EQ(Misc::GetBracketText(u"de [boom is"_s), QString());
    EXPECT_EQ(Misc::ReplaceMarkedText(u"ko[e]k"_s, QString()), u"kok"_s);
    EXPECT_EQ(Misc::ReplaceMarkedText(u"de [boom] is"_s, u"..."_s), u"de ... is"_s);
    EXPECT_EQ(Misc::ReplaceMarkedText(u"geen haken"_s, u"x"_s), u"geen haken"_s);
}

class MarkedWord : public ::testing::TestWithParam<TextRow>
{};

TEST_P(MarkedWord, FirstWordWithABracket)
{
    EXPECT_EQ(Misc::GetMarkedWord(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// A trailing full stop is not part of the word, and when there are two marked words only the first
// is returned.
INSTANTIATE_TEST_SUITE_P(Cases, MarkedWord, ::testing::Values(
    TextRow{"de [boom] is groen", "[boom]"}, TextRow{"ik eet een ko[e]k.", "ko[e]k"},
    TextRow{"geen haak", ""}, TextRow{"", ""}, TextRow{"[a] en [b]", "[a]"}),
    lx::test::NamedBy(&TextRow::in));

TEST(RandomizeList, OneItemStaysAndEveryItemIsKept)
{
    // The generator is seeded and fixed so the shuffles below can be repeated.
    lx::Random::seed(7);
    lx::Random::setFixed(true);
    QStringList one{u"kat"_s};
    Misc::RandomizeList(one);
    EXPECT_EQ(one, QStringList{u"kat"_s});
    QStringList empty;
    Misc::RandomizeList(empty);
    EXPECT_TRUE(empty.isEmpty());

    QStringList words;
    for (int i = 0; i < 30; ++i)
        words << QString::number(i);
    QStringList shuffled = words;
    lx::Random::seed(7);
    Misc::RandomizeList(shuffled);
    // With 30 items, a shuffle that kept the order would be very unlikely. Because the seed is
    // fixed, the result is the same on every run, so this check does not come and go.
    EXPECT_NE(shuffled, words);
    // Sorting by number gives back the input, which proves no item was lost or doubled.
    QStringList sorted = shuffled;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(sorted, words);

    lx::Random::seed(7);
    QStringList again = words;
    Misc::RandomizeList(again);
    // Turned off before the last check so later tests don't inherit a fixed generator.
    lx::Random::setFixed(false);
    EXPECT_EQ(again, shuffled) << "a seeded generator gives the same order";
}
