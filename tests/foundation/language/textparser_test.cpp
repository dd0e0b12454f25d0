/*
 * Checks the word finders: TTextParser over a QString and over a Windows-1252 text file read line
 * by line, TStreamParser over raw Windows-1252 bytes, and Parser::ShuffleList. Both parsers walk
 * by FindFirst, then FindNext until Found turns false. A letter set decides which characters
 * belong to a word. The tests change that set, check the 1-based word positions, and push past
 * 16-bit offsets and long words.
 */
#include "foundation/language/streamparser.h"
#include "foundation/language/textparser.h"
#include "platform/base/random.h"
#include "platform/text/cp1252.h"

#include <QTemporaryDir>

#include "tests/foundation/language/printers.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Collects every word of the text through the FindFirst/FindNext walk, stopping once Found is
// false.
QStringList Words(TTextParser &parser, const QString &text)
{
    QStringList words;
    for (QString w = parser.FindFirst(text); parser.Found; w = parser.FindNext())
        words.append(w);
    return words;
}

struct TextRow
{
    QString text;
    QStringList words;
};

void PrintTo(const TextRow &row, std::ostream *os)
{
    *os << row.text.toStdString();
}

class TextParserWordsTest : public ::testing::TestWithParam<TextRow>
{
};

TEST_P(TextParserWordsTest, YieldsTheWords)
{
    TTextParser parser;
    EXPECT_EQ(Words(parser, GetParam().text), GetParam().words);
}

// Per the rows, digits are dropped and split words apart; hyphen, apostrophe and underscore stay
// inside a word; and capital É is not in the letter set, so "Écht" yields "cht".
INSTANTIATE_TEST_SUITE_P(Rows, TextParserWordsTest,
    ::testing::Values(
        TextRow{u"de  kat, de-hond"_s, {u"de"_s, u"kat"_s, u"de-hond"_s}},
        TextRow{u"l'auto en auto's"_s, {u"l'auto"_s, u"en"_s, u"auto's"_s}},
        TextRow{u"3 katten"_s, {u"katten"_s}},
        TextRow{u"Écht"_s, {u"cht"_s}},
        TextRow{u"twee_woorden ja"_s, {u"twee_woorden"_s, u"ja"_s}},
        TextRow{u"dat is u"_s, {u"dat"_s, u"is"_s, u"u"_s}},
        TextRow{u"a"_s, {u"a"_s}},
        TextRow{u" ... "_s, {}},
        TextRow{QString(), {}},
        TextRow{u"één café"_s, {u"één"_s, u"café"_s}}),
    lx::test::NamedBy([](const TextRow &r) {
        // Rows are named by their text, with dots spelled out and the empty row called "nothing".
        return r.text.isEmpty() ? u"nothing"_s : QString(r.text).replace(u'.', u" dot "_s);
    }));

TEST(TextParserTest, PositionsOfTheLastWord)
{
    TTextParser parser;
    parser.FindFirst(u"de  kat"_s);
    // Positions are 1-based and inclusive: "de" spans 1 to 2, and after two spaces "kat" spans 5
    // to 7.
    EXPECT_EQ(parser.StartOfWord, 1);
    EXPECT_EQ(parser.EndOfWord, 2);
    parser.FindNext();
    EXPECT_EQ(parser.StartOfWord, 5);
    EXPECT_EQ(parser.EndOfWord, 7);
    EXPECT_EQ(parser.LastFound, u"kat"_s);
    parser.FindNext();
    EXPECT_FALSE(parser.Found);
    // Past the last word Found is false and LastFound is emptied.
    EXPECT_EQ(parser.LastFound, QString());
}

TEST(TextParserTest, ChangedLetterSets)
{
    TTextParser parser;
    // With "-" removed from the letters, the hyphen separates "de" from "hond".
    parser.DeleteLetterSymbols(u"-"_s);
    EXPECT_EQ(Words(parser, u"de  kat, de-hond"_s),
              (QStringList{u"de"_s, u"kat"_s, u"de"_s, u"hond"_s}));
    TTextParser digits;
    digits.AddLetterSymbols(u"0123456789"_s);
    EXPECT_EQ(Words(digits, u"3 katten"_s), (QStringList{u"3"_s, u"katten"_s}));
    TTextParser umlaut;
    umlaut.DeleteLetterSymbols(u"ÿ"_s);
    // The removed character is gone from the set LetterSymbols returns.
    EXPECT_FALSE(umlaut.LetterSymbols().contains(u'ÿ'));
}

TEST(TextParserTest, TextLongerThanSixteenBitPositions)
{
    QString text;
    // 20000 copies of "kat " make 80000 characters, so "hond" starts past any position a 16-bit
    // counter could hold; the text has 20001 words in all.
    for (int k = 0; k < 20000; ++k)
        text += u"kat "_s;
    text += u"hond"_s;
    TTextParser parser;
    const QStringList words = Words(parser, text);
    ASSERT_EQ(words.size(), 20001);
    EXPECT_EQ(words.last(), u"hond"_s);
}

class TextParserFileTest : public ::testing::Test
{
protected:
    // The QFile closes when it goes out of scope here, so the bytes are on disk before a parser
    // opens the path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(TextParserFileTest, WalksTheLinesOfAWindows1252File)
{
    // Lines end in CR LF. The empty line and the line of dots give no words, and byte 0xE9 is read
    // as "é" under Windows-1252.
    const QString path = write(u"lijst.txt"_s, "de kat\r\n\r\n... \r\ncaf\xe9 ho-nd\r\n");
    TTextParser parser;
    // The first word is taken without checking Found because the first line holds one.
    QStringList words{parser.FindFirstWordFile(path)};
    EXPECT_TRUE(parser.FileOpened);
    EXPECT_FALSE(parser.Error);
    EXPECT_EQ(parser.CurrentLine, 1);
    for (QString w = parser.FindNextWordFile(); parser.Found; w = parser.FindNextWordFile())
        words.append(w);
    EXPECT_EQ(words, (QStringList{u"de"_s, u"kat"_s, u"café"_s, u"ho-nd"_s}));
    EXPECT_EQ(parser.CurrentLine, 4);
}

TEST_F(TextParserFileTest, FirstLineWithoutAWordEndsAtOnce)
{
    // A first line with only digits has no word, so Found is false without Error. The next call
    // still moves on to "kat", so a walk that stops on the first Found would miss it.
    const QString path = write(u"lijst.txt"_s, "123\r\nkat\r\n");
    TTextParser parser;
    parser.FindFirstWordFile(path);
    EXPECT_FALSE(parser.Found);
    EXPECT_FALSE(parser.Error);
    EXPECT_EQ(parser.FindNextWordFile(), u"kat"_s);
}

TEST_F(TextParserFileTest, MissingOrEmptyFileIsAnError)
{
    TTextParser parser;
    // An empty file counts as an error and leaves FileOpened false, like a missing file or an
    // empty path.
    parser.FindFirstWordFile(write(u"leeg.txt"_s, QByteArray()));
    EXPECT_TRUE(parser.Error);
    EXPECT_FALSE(parser.FileOpened);
    parser.FindFirstWordFile(dir.filePath(u"weg.txt"_s));
    EXPECT_TRUE(parser.Error);
    parser.FindFirstWordFile(QString());
    EXPECT_TRUE(parser.Error);
    EXPECT_FALSE(parser.Found);
    // After a failed open the next call finds nothing.
    parser.FindNextWordFile();
    EXPECT_FALSE(parser.Found);
}

QStringList StreamWords(TStreamParser &parser, const QByteArray &bytes)
{
    QStringList words;
    for (QString w = parser.FindFirst(bytes); parser.Found; w = parser.FindNext())
        words.append(w);
    return words;
}

TEST(StreamParserTest, WalksWindows1252Bytes)
{
    TStreamParser parser;
    // "\xc9" and "\x63" are written apart because a hex escape takes every hex digit after it and
    // "c" is one; byte 0xC9 is not a letter, so "cht" is found alone.
    EXPECT_EQ(StreamWords(parser, "de  kat,\r\ncaf\xe9 \xc9\x63ht"),
              (QStringList{u"de"_s, u"kat"_s, u"café"_s, u"cht"_s}));
    EXPECT_EQ(StreamWords(parser, "kat"), QStringList{u"kat"_s});
    EXPECT_EQ(StreamWords(parser, "a b"), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(StreamWords(parser, "  "), QStringList());
    EXPECT_EQ(StreamWords(parser, QByteArray()), QStringList());
}

TEST(StreamParserTest, PositionsAndLongWords)
{
    TStreamParser parser;
    parser.FindFirst("ab cd");
    EXPECT_EQ(parser.StartOfWord, 1);
    // Unlike TTextParser, EndOfWord here is one past the word: "ab" gives 3, and "cd", at 4 to 5,
    // gives 6.
    EXPECT_EQ(parser.EndOfWord, 3);
    parser.FindNext();
    EXPECT_EQ(parser.LastFound, u"cd"_s);
    EXPECT_EQ(parser.EndOfWord, 6);
    const QByteArray longWord(2000, 'a');
    // A 2000-byte word comes back whole.
    EXPECT_EQ(StreamWords(parser, longWord + " b"), (QStringList{QString(2000, u'a'), u"b"_s}));
}

TEST(StreamParserTest, AddedLetterSymbols)
{
    TStreamParser parser;
    parser.AddLetterSymbols(u"0123456789€"_s);
    // 0x80 is "€" in Windows-1252; added to the letters with the digits, it joins "5" into one
    // word, and the escapes are apart for the same hex-digit reason.
    EXPECT_EQ(StreamWords(parser, "3 katten \x80\x35"), (QStringList{u"3"_s, u"katten"_s, u"€5"_s}));
}

TEST(ShuffleListTest, KeepsTheItemsAndFollowsTheSeed)
{
    QStringList empty;
    Parser::ShuffleList(empty);
    EXPECT_TRUE(empty.isEmpty());
    QStringList one{u"kat"_s};
    Parser::ShuffleList(one);
    EXPECT_EQ(one, QStringList{u"kat"_s});

    const QStringList words{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s};
    // Fixed mode with the same seed before each shuffle makes both orders equal; fixed mode is
    // turned off again before the checks.
    lx::Random::setFixed(true);
    lx::Random::seed(3);
    QStringList first = words;
    Parser::ShuffleList(first);
    lx::Random::seed(3);
    QStringList second = words;
    Parser::ShuffleList(second);
    lx::Random::setFixed(false);
    EXPECT_EQ(first, second);
    QStringList sorted = first;
    sorted.sort();
    // Sorting the shuffled list gives back the input, so the shuffle only reorders.
    EXPECT_EQ(sorted, words);
}

} // namespace
