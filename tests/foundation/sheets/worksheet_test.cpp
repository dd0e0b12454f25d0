/*
 * Tests TWorksheet, which builds the grids of each sheet kind from a word list whose hyphens mark
 * syllables, and its helpers for marks, the "ij" placeholder and hiding a word in a roster.
 * SheetFixture writes vowels.fon and consonan.fon so that "oe", "ie", "ij", "ch" and "sch" count
 * as one letter unit. It opens syllables with no stored splits and fixes the random seed, so each
 * grid repeats run to run. Tests call Make(kind) and then read grids by name, checking properties
 * that must hold whatever the shuffle, across five seeds or several list sizes. TearDown points
 * the phoneme lists at a folder that does not exist, so the groups written here stay with these
 * tests.
 */
#include "foundation/sheets/worksheet.h"

#include "foundation/language/fonemparser.h"
#include "foundation/language/syllableparser.h"
#include "foundation/language/syllables.h"
#include "platform/base/random.h"
#include "tests/support/rowname.h"

#include <QFile>
#include <QPoint>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using lx::sheets::TSheetGrid;
using lx::sheets::TWorksheet;

namespace {

// Twelve words with 22 syllables in all; eight have more than one syllable, while hond, fiets,
// wijn and boom have one.
const QStringList SampleWords = {
    u"kin-de-ren"_s, u"hond"_s, u"fiets"_s, u"schoe-nen"_s, u"wijn"_s, u"boer-de-rij"_s, u"tak-ken"_s,
    u"ijs-beer"_s, u"vlin-der"_s, u"ap-pel"_s, u"sla-pen"_s, u"boom"_s,
};

// Letter lists with "oe", "ie", "ij" and "ch", "sch" as groups, the syllable rule without stored
// splits and a fixed random seed.
class SheetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Each group is written on its own CRLF-ended line.
        write(u"vowels.fon"_s, "oe\r\nie\r\nij\r\n");
        write(u"consonan.fon"_s, "ch\r\nsch\r\n");
        Fonems::ReadFonemStrings(m_dir.path());
        Syllables().OpenWith({});
        seed(11);
    }
    void TearDown() override
    {
        lx::Random::setFixed(false);
        Syllables().Close();
        Fonems::ReadFonemStrings(m_dir.path() + u"/none"_s);
    }
    // Seeds the shared generator and switches on fixed mode, so a test can reseed in the middle
    // and get a known sequence.
    static void seed(std::uint32_t value)
    {
        lx::Random::seed(value);
        lx::Random::setFixed(true);
    }
    void write(const QString &name, const char *text)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Returns one column top to bottom with empty cells kept, so an index in the result is the
    // row.
    static QStringList column(const TSheetGrid &grid, int col = 0)
    {
        QStringList cells;
        for (int row = 0; row < grid.Rows(); ++row)
            cells << grid.Cell(col, row);
        return cells;
    }
    static QStringList stripped(const QStringList &words)
    {
        QStringList result;
        for (const QString &word : words)
            result << lx::sheets::WithoutMarks(word);
        return result;
    }

    QTemporaryDir m_dir;
};

// Thirty distinct words after the heading: for example i = 27 gives "woordbxx". The bracketed
// "[hond]" must not survive either.
TEST_F(SheetFixture, ListTextKeepsAtMostTwentyWordsAndNoBracketedOnes)
{
    QStringList lines = {u"[Lijst 1]"_s, u"de [hond] blaft"_s};
    for (int i = 0; i < 30; ++i)
        lines << u"woord%1"_s.arg(QChar(u'a' + i % 26)) + QString(i / 26 + 1, u'x');
    const QStringList words = TWorksheet::WordsOfText(lines);
    EXPECT_EQ(words.size(), 20);
    for (const QString &word : words)
        EXPECT_FALSE(word.contains(u'[')) << word.toStdString();

    // The heading is dropped and a line with two words gives two words.
    const QStringList three = TWorksheet::WordsOfText({u"[Kop]"_s, u"kin-de-ren hond"_s, u"fiets"_s});
    QStringList sorted = three;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{u"fiets"_s, u"hond"_s, u"kin-de-ren"_s}));
}

TEST_F(SheetFixture, MissingListFileIsAClearError)
{
    EXPECT_THROW(TWorksheet::WordsOfFile(m_dir.filePath(u"sheet.txt"_s)), std::runtime_error);
}

// Every kind on every list size: the word grid shows the words without marks, column by column,
// and no grid holds a syllable mark where the pupil would read it as a letter.
struct SizeCase
{
    int words;
    std::uint32_t seed;
};

class SheetSizes : public SheetFixture, public ::testing::WithParamInterface<SizeCase>
{};

// The list is SampleWords repeated to the requested length, so the 20-word case holds duplicates,
// and they count as well.
TEST_P(SheetSizes, WordGridAndRowsFollowTheListSize)
{
    QStringList words;
    for (int i = 0; i < GetParam().words; ++i)
        words << SampleWords.at(i % SampleWords.size());
    seed(GetParam().seed);
    TWorksheet sheet(words);
    for (int kind = 0; kind < lx::sheets::SheetKindCount; ++kind) {
        sheet.Make(kind);
        // The first grid of each kind is its word list over four columns; the filled cells must
        // number min(words, 20).
        const TSheetGrid &list = sheet.Grid(TWorksheet::GridNames(kind).constFirst());
        QStringList shown;
        for (int col = 0; col < 4; ++col)
            shown << column(list, col);
        shown.removeAll(QString());
        EXPECT_EQ(shown.size(), std::min(int(words.size()), 20)) << "kind " << kind;
        // Checked after every kind, whether or not that kind builds these grids.
        for (const QString &name : {u"sgZoeker"_s, u"sgCodes"_s, u"sgInLetters"_s, u"sgLettersWeg"_s}) {
            const TSheetGrid &grid = sheet.Grid(name);
            for (int row = 0; row < grid.Rows(); ++row)
                for (int col = 0; col < grid.Columns(); ++col)
                    EXPECT_FALSE(grid.Cell(col, row).contains(u'-')) << name.toStdString();
        }
    }
    const int filled = std::min(int(words.size()), 20);
    sheet.Make(lx::sheets::skLettersMixed);
    const QStringList numbers = column(sheet.Grid(u"sgNumbers1"_s));
    for (int row = 0; row < 20; ++row) {
        // Numbered rows run "1." up to the list size, with rows past it blank; sgFillIn1 has an
        // answer line exactly on those rows.
        EXPECT_EQ(numbers.at(row), row < filled ? QString::number(row + 1) + u'.' : QString());
        EXPECT_EQ(sheet.Grid(u"sgFillIn1"_s).Cell(0, row).isEmpty(), row >= filled);
    }
}

// Sizes 0, 3, 12 and 20, with 20 run under two seeds.
INSTANTIATE_TEST_SUITE_P(Sizes, SheetSizes,
                         ::testing::Values(SizeCase{0, 1}, SizeCase{3, 2}, SizeCase{12, 3}, SizeCase{20, 4},
                                           SizeCase{20, 5}),
    lx::test::NamedBy([](const SizeCase &c) { return u"%1 words seed %2"_s.arg(c.words).arg(c.seed); }));

class SheetSeeds : public SheetFixture, public ::testing::WithParamInterface<std::uint32_t>
{
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        // Reseeds after the base SetUp, so the parameter replaces the fixed seed 11.
        seed(GetParam());
    }
};

TEST_P(SheetSeeds, MixedLettersAndSyllablesUseEachPartOnce)
{
    TWorksheet sheet(SampleWords);
    sheet.Make(lx::sheets::skLettersMixed);
    for (int row = 0; row < SampleWords.size(); ++row) {
        // sheet.Words() gives the row order, which can differ from SampleWords.
        const QString word = lx::sheets::WithoutMarks(sheet.Words().at(row));
        QStringList units;
        // The units come from the phoneme lists, so "wijn" gives w, ij, n. The shown letters are
        // split on two blanks, and both sides are sorted so only the shuffle order is ignored.
        for (int u = 1; u <= Fonems::GetFonemCount(word); ++u)
            units << Fonems::GetFonemByIndex(word, u);
        QStringList shown = sheet.Grid(u"sgInLetters"_s).Cell(0, row).split(u"  "_s, Qt::SkipEmptyParts);
        units.sort();
        shown.sort();
        EXPECT_EQ(shown, units) << word.toStdString();
    }
    sheet.Make(lx::sheets::skSyllablesMixed);
    for (int row = 0; row < SampleWords.size(); ++row) {
        const QString &word = sheet.Words().at(row);
        QStringList parts;
        for (int s = 1; s <= Syllables().GetSyllableCount(word); ++s)
            parts << GetSyllableByIndex(word, s);
        QStringList shown = sheet.Grid(u"sgInSyllables"_s).Cell(0, row).split(u"  "_s, Qt::SkipEmptyParts);
        parts.sort();
        shown.sort();
        EXPECT_EQ(shown, parts) << word.toStdString();
    }
}

TEST_P(SheetSeeds, RunTogetherLinesHoldListWordsAndOneLetterInThreeShows)
{
    TWorksheet sheet(SampleWords);
    sheet.Make(lx::sheets::skRunTogether);
    const TSheetGrid &together = sheet.Grid(u"sgWoordenAanElkaar"_s);
    int letters = 0;
    for (int row = 0; row < together.Rows(); ++row) {
        // Only rows 0, 2 and 4 hold text; odd rows and rows from 6 on stay empty.
        EXPECT_EQ(together.Cell(0, row).isEmpty(), row % 2 == 1 || row / 2 >= 3) << row;
        letters += int(together.Cell(0, row).size());
    }
    // Twelve different words, all of them run together on three lines.
    EXPECT_EQ(letters, int(SampleWords.join(QString()).size()));

    // Each row: the slots of one list word ("ij" one slot), each a letter or ". ", one shown in
    // every three.
    const TSheetGrid &missing = sheet.Grid(u"sgLettersWeg"_s);
    const QStringList candidates = stripped(SampleWords);
    for (int row = 0; row < missing.Rows(); ++row) {
        QString text = missing.Cell(0, row);
        // "ij" takes one slot but two characters. Replacing it with the one-character placeholder
        // makes every slot two characters, so ". ij . " becomes three slots.
        text.replace(u"ij"_s, QString(lx::sheets::IjPlaceholder));
        ASSERT_EQ(text.size() % 2, 0) << text.toStdString();
        const int slotCount = int(text.size() / 2);
        int shown = 0;
        for (int i = 0; i < slotCount; ++i) {
            // Within each group of three slots exactly one letter shows; a shorter last group
            // shows at most one.
            shown += text.at(2 * i) != u'.';
            if (i % 3 == 2) {
                EXPECT_EQ(shown, 1) << missing.Cell(0, row).toStdString();
                shown = 0;
            }
        }
        EXPECT_LE(shown, 1);
        // The row must fit some list word: the same number of slots, and every shown letter in its
        // place.
        const bool fromList = std::any_of(candidates.begin(), candidates.end(), [&](const QString &word) {
            const QString letters = lx::sheets::WithIjPlaceholder(word);
            if (letters.size() != slotCount)
                return false;
            for (int i = 0; i < slotCount; ++i) {
                if (text.at(2 * i) != u'.' && text.at(2 * i) != letters.at(i))
                    return false;
            }
            return true;
        });
        EXPECT_TRUE(fromList) << missing.Cell(0, row).toStdString();
    }
}

// Reads a word in the search grid from a cell, rightwards or downwards.
QString readFrom(const TSheetGrid &grid, int column, int row, bool down, int cells)
{
    // An empty cell means no word starts here in that direction. trimmed() drops the blank set
    // before each letter.
    QString word;
    for (int i = 0; i < cells; ++i) {
        const QString cell = grid.Cell(down ? column : column + i, down ? row + i : row);
        if (cell.isEmpty())
            return {};
        word += cell.trimmed();
    }
    return word;
}

bool foundInSearch(const TSheetGrid &grid, const QString &word)
{
    // Length in cells, with "ij" counted as one cell.
    const int cells = int(lx::sheets::WithIjPlaceholder(word).size());
    for (int row = 0; row < grid.Rows(); ++row)
        for (int column = 0; column < grid.Columns(); ++column)
            for (const bool down : {false, true})
                if (readFrom(grid, column, row, down, cells) == word)
                    return true;
    return false;
}

TEST_P(SheetSeeds, EveryWordListedForTheSearchIsInTheGrid)
{
    // Two longer words are added, and at least 8 words must still be placed.
    TWorksheet sheet(SampleWords + QStringList{u"ka-me-ra-man"_s, u"ge-boor-te-dag"_s});
    sheet.Make(lx::sheets::skWordSearch);
    const TSheetGrid &search = sheet.Grid(u"sgZoeker"_s);
    const QStringList used = column(sheet.Grid(u"sgWordsUsed"_s));
    int placed = 0;
    for (const QString &listWord : used) {
        if (listWord.isEmpty())
            continue;
        ++placed;
        EXPECT_TRUE(foundInSearch(search, lx::sheets::WithoutMarks(listWord))) << listWord.toStdString();
    }
    EXPECT_GE(placed, 8);
    // Cells no word uses stay empty; used cells are a blank and one letter (or "ij").
    int letters = 0;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) {
            const QString cell = search.Cell(col, row);
            if (!cell.isEmpty()) {
                EXPECT_TRUE(cell.size() == 2 || cell == u" ij"_s) << cell.toStdString();
                ++letters;
            }
        }
    int expected = 0;
    for (const QString &word : used)
        expected += int(lx::sheets::WithIjPlaceholder(lx::sheets::WithoutMarks(word)).size());
    // Letter cells must equal the sum of the placed words' lengths, so placed words share no cell;
    // empty rows of sgWordsUsed add zero.
    EXPECT_EQ(letters, expected);
}

TEST_P(SheetSeeds, FoldedRostersHoldAListWord)
{
    TWorksheet sheet(SampleWords);
    sheet.Make(lx::sheets::skWordSearch);
    // Each 5x5 roster holds exactly the letter units of one list word, in any arrangement, and
    // nothing else.
    for (int n = 1; n <= 4; ++n) {
        const TSheetGrid &roster = sheet.Grid(u"sgZoekRooster%1"_s.arg(n));
        QStringList cells;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 5; ++col)
                if (!roster.Cell(col, row).isEmpty())
                    cells << roster.Cell(col, row);
        cells.sort();
        bool matches = false;
        for (const QString &word : stripped(SampleWords)) {
            QStringList letters;
            for (const QChar c : lx::sheets::WithIjPlaceholder(word))
                letters << (c == lx::sheets::IjPlaceholder ? u"ij"_s : QString(c));
            letters.sort();
            matches = matches || letters == cells;
        }
        EXPECT_TRUE(matches) << n << ": " << cells.join(u',').toStdString();
    }
}

TEST_P(SheetSeeds, SumsPointAtTheSyllablesOfTheirWord)
{
    TWorksheet sheet(SampleWords);
    sheet.Make(lx::sheets::skSumsAndCode);
    const TSheetGrid &syllables = sheet.Grid(u"sgLosseLettergrepen"_s);
    const TSheetGrid &sums = sheet.Grid(u"sgSommen"_s);
    QStringList words;
    for (const QString &word : SampleWords) {
        // Only words with more than one syllable get a sum, in list order.
        if (Syllables().GetSyllableCount(word) > 1)
            words << lx::sheets::WithoutMarks(word);
    }
    QStringList built;
    for (int row = 0; row < sums.Rows(); ++row) {
        const QString sum = sums.Cell(0, row);
        EXPECT_EQ(sheet.Grid(u"sgFillIn5"_s).Cell(0, row).isEmpty(), sum.isEmpty());
        if (sum.isEmpty())
            continue;
        ASSERT_TRUE(sum.endsWith(u" = "_s)) << sum.toStdString();
        QString word;
        for (const QString &number : sum.chopped(3).split(u" + "_s)) {
            const int n = number.toInt();
            // Syllables 1-14 are in column 0 and 15-28 in column 1: for example 17 is column 1,
            // row 2, and that cell must start "17. ".
            const QString cell = syllables.Cell(n <= 14 ? 0 : 1, n <= 14 ? n - 1 : n - 15);
            ASSERT_TRUE(cell.startsWith(number + u". "_s)) << cell.toStdString();
            word += cell.mid(number.size() + 2);
        }
        built << word;
    }
    EXPECT_EQ(built, words);
}

TEST_P(SheetSeeds, CodesReadBackThroughTheCodeTable)
{
    TWorksheet sheet(SampleWords);
    sheet.Make(lx::sheets::skSumsAndCode);
    const TSheetGrid &table = sheet.Grid(u"sgCodeTabel"_s);
    EXPECT_EQ(table.Cell(2, 4), u"ij"_s);
    EXPECT_EQ(table.Cell(3, 4), QString());
    for (int row = 0; row < 6; ++row) {
        QString decoded;
        for (const QString &code : sheet.Grid(u"sgCodes"_s).Cell(0, row).split(u' ')) {
            ASSERT_EQ(code.size(), 2) << code.toStdString();
            // A code is a row letter followed by a column digit: "e3" is row 4, column 2, the "ij"
            // cell.
            decoded += table.Cell(code.at(1).digitValue() - 1, code.at(0).unicode() - u'a');
        }
        EXPECT_EQ(decoded, lx::sheets::WithoutMarks(sheet.Words().at(row)));
        EXPECT_FALSE(sheet.Grid(u"sgFillIn6"_s).Cell(0, row).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SheetSeeds, ::testing::Values(1u, 2u, 3u, 42u, 2024u),
    lx::test::NamedBy([](unsigned seed) { return u"seed %1"_s.arg(seed); }));

// Across five seeds the 10-character "schoolbord" is always placed, while the 12-character
// "schoolborden" is left out.
TEST_F(SheetFixture, WordSearchTakesTenLettersButNeverEleven)
{
    for (std::uint32_t s = 1; s <= 5; ++s) {
        seed(s);
        TWorksheet sheet({u"schoolbord"_s, u"schoolborden"_s});
        sheet.Make(lx::sheets::skWordSearch);
        EXPECT_EQ(column(sheet.Grid(u"sgWordsUsed"_s)).first(), u"schoolbord"_s);
        EXPECT_EQ(column(sheet.Grid(u"sgWordsUsed"_s)).at(1), QString());
        EXPECT_TRUE(foundInSearch(sheet.Grid(u"sgZoeker"_s), u"schoolbord"_s));
    }
}

TEST_F(SheetFixture, IjWordsTakeOneCellForThePair)
{
    TWorksheet sheet({u"wijn"_s, u"ijs-beer"_s});
    sheet.Make(lx::sheets::skSumsAndCode);
    const QStringList codes = column(sheet.Grid(u"sgCodes"_s));
    // Each of the two words holds one "ij", so its code row holds "e3" exactly once.
    for (const QString &row : codes.mid(0, 2))
        EXPECT_EQ(row.count(u"e3"_s), 1) << row.toStdString();
    sheet.Make(lx::sheets::skRunTogether);
    for (int row = 0; row < 2; ++row) {
        const QString text = sheet.Grid(u"sgLettersWeg"_s).Cell(0, row);
        // Only the "wijn" row is short enough. Its three slots w, ij, n show one letter each time,
        // in one of three forms.
        if (sheet.Words().contains(u"wijn"_s) && text.size() <= 7) {
            EXPECT_TRUE(text == u"w . . "_s || text == u". ij . "_s || text == u". . n "_s) << text.toStdString();
        }
    }
}

// Thirteen "ap-pel" fill 26 of the 28 places. "kin-de-ren" needs 3 and is skipped, "tak-ken" fills
// the last 2, and this gives 14 sums.
TEST_F(SheetFixture, FullSyllableGridSkipsAWordThatNoLongerFitsButTakesALaterOne)
{
    QStringList words;
    for (int i = 0; i < 13; ++i)
        words << u"ap-pel"_s;  // 26 places
    words << u"kin-de-ren"_s << u"tak-ken"_s;  // 3 do not fit, 2 do
    TWorksheet sheet(words);
    sheet.Make(lx::sheets::skSumsAndCode);
    const QStringList sums = column(sheet.Grid(u"sgSommen"_s));
    EXPECT_EQ(sums.size(), 14);
    EXPECT_EQ(std::count_if(sums.begin(), sums.end(), [](const QString &s) { return !s.isEmpty(); }), 14);
    for (int n = 1; n <= 28; ++n)
        EXPECT_TRUE(sheet.Grid(u"sgLosseLettergrepen"_s)
                        .Cell(n <= 14 ? 0 : 1, n <= 14 ? n - 1 : n - 15)
                        .startsWith(QString::number(n) + u". "_s));
}

// Cases with an empty list, words of 24 and 25 letters, and a word of 40 letters. No word is used,
// yet the fixed code-table texts are still filled and every kind returns.
TEST_F(SheetFixture, LongOrNoWordsGiveFixedTextsAndNeverHang)
{
    for (const QStringList &words : {QStringList{}, QStringList{QString(24, u'a'), QString(25, u'b')},
                                     QStringList{QString(40, u'c')}}) {
        TWorksheet sheet(words);
        for (int kind = 0; kind < lx::sheets::SheetKindCount; ++kind)
            sheet.Make(kind);
        EXPECT_EQ(column(sheet.Grid(u"sgWordsUsed"_s)).join(QString()), QString());
        EXPECT_EQ(sheet.Grid(u"sgCodeTabelCijfers"_s).Cell(5, 0), u"6"_s);
        EXPECT_EQ(sheet.Grid(u"sgCodeTabelLetters"_s).Cell(0, 4), u"e"_s);
    }
}

TEST_F(SheetFixture, RosterWalkPlacesEveryLetterNextToTheLastOne)
{
    for (std::uint32_t s = 1; s <= 20; ++s) {
        seed(s);
        TSheetGrid roster(5, 5);
        // A seed where the walk fails to hide the word is skipped.
        if (!lx::sheets::HideWordInRooster(u"vlinder"_s, roster))
            continue;
        // Seven letters, each cell a single letter; each next letter one step (also diagonal)
        // from the one before.
        int count = 0;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 5; ++col)
                if (!roster.Cell(col, row).isEmpty())
                    ++count;
        EXPECT_EQ(count, 7);
        const QString word = u"vlinder"_s;
        // Letters can repeat in a word; follow the walk by trying each start neighbour.
        std::function<bool(int, QPoint, QSet<int>)> walk = [&](int i, QPoint from, QSet<int> seen) {
            if (i == word.size())
                return true;
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 5; ++col) {
                    const int key = row * 5 + col;
                    if (seen.contains(key) || roster.Cell(col, row) != QString(word.at(i)))
                        continue;
                    if (i > 0 && (std::abs(col - from.x()) > 1 || std::abs(row - from.y()) > 1))
                        continue;
                    QSet<int> next = seen;
                    next.insert(key);
                    if (walk(i + 1, QPoint(col, row), next))
                        return true;
                }
            return false;
        };
        EXPECT_TRUE(walk(0, QPoint(), {})) << "seed " << s;
    }
}

} // namespace
