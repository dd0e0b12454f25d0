/*
 * Builds the five kinds of word-list worksheet as named text grids. TWorksheet creates every grid
 * of the GridSizes table when it is constructed. Make clears the grids of one kind and runs that
 * kind's builder, which fills the word grid with fillWordGrid and then the exercise grids from the
 * current word order, shuffling m_words on the way. Grids are row-major text lists that drop
 * writes outside their size, so a builder may make more rows than a grid shows. While a word is
 * cut into cells, "ij" is swapped for IjPlaceholder, and it is swapped back in the finished grid.
 */
#include "foundation/sheets/worksheet.h"

#include "foundation/language/dice.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/syllableparser.h"
#include "foundation/language/syllables.h"
#include "foundation/language/textparser.h"
#include "platform/base/random.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"

#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lx::sheets {

namespace {

// One row of the grid table: the name of the form's control that shows the grid, the kind the grid
// belongs to, and its size in columns and rows.
struct GridSize
{
    QString name;
    int kind;
    int columns;
    int rows;
};

// The word grid of each kind first, then the kind's other grids.
const QList<GridSize> &GridSizes()
{
    // The order matters. GridNames keeps it, and fillWordGrid takes the first grid of a kind as
    // its 4 x 5 word grid, which holds MaxSheetWords words. The sizes of the other grids set how
    // many rows a kind shows, for example 8 run-together lines but 10 missing-letter rows.
    static const QList<GridSize> sizes = {
        {u"sgList3"_s, skLettersMixed, 4, 5},
        {u"sgNumbers1"_s, skLettersMixed, 1, 20},
        {u"sgInLetters"_s, skLettersMixed, 1, 20},
        {u"sgFillIn1"_s, skLettersMixed, 1, 20},
        {u"sgList7"_s, skSyllablesMixed, 4, 5},
        {u"sgNumbers2"_s, skSyllablesMixed, 1, 20},
        {u"sgInSyllables"_s, skSyllablesMixed, 1, 20},
        {u"sgFillIn2"_s, skSyllablesMixed, 1, 20},
        {u"sgList8"_s, skRunTogether, 4, 5},
        {u"sgWoordenAanElkaar"_s, skRunTogether, 1, 8},
        {u"sgFillIn3"_s, skRunTogether, 1, 8},
        {u"sgLettersWeg"_s, skRunTogether, 1, 10},
        {u"sgFillIn4"_s, skRunTogether, 1, 10},
        {u"sgList9"_s, skWordSearch, 4, 5},
        {u"sgZoeker"_s, skWordSearch, 10, 10},
        {u"sgWordsUsed"_s, skWordSearch, 1, 20},
        {u"sgZoekRooster1"_s, skWordSearch, 5, 5},
        {u"sgZoekRooster2"_s, skWordSearch, 5, 5},
        {u"sgZoekRooster3"_s, skWordSearch, 5, 5},
        {u"sgZoekRooster4"_s, skWordSearch, 5, 5},
        {u"sgList10"_s, skSumsAndCode, 4, 5},
        {u"sgLosseLettergrepen"_s, skSumsAndCode, 2, 14},
        {u"sgSommen"_s, skSumsAndCode, 1, 14},
        {u"sgFillIn5"_s, skSumsAndCode, 1, 14},
        {u"sgCodeTabelCijfers"_s, skSumsAndCode, 6, 1},
        {u"sgCodeTabelLetters"_s, skSumsAndCode, 1, 5},
        {u"sgCodeTabel"_s, skSumsAndCode, 6, 5},
        {u"sgCodes"_s, skSumsAndCode, 1, 6},
        {u"sgFillIn6"_s, skSumsAndCode, 1, 6},
    };
    return sizes;
}

void shuffle(QStringList &words)
{
    Parser::ShuffleList(words);
}

// A die over first .. last; nothing to draw from when the range is empty.
TDice dieOf(int first, int last)
{
    TDice die;
    die.SetRange(first, last);
    return die;
}

// The code of one symbol of the code table: its row letter and its column digit.
QString codeAt(int position)
{
    // Positions count from 1 across rows of six. Position 8 gives row (8 - 1) / 6 = 1, which is
    // "b", and column 7 % 6 + 1 = 2, so the code is "b2". Position 27, the "ij", gives "e3".
    static const QString rowLetters = u"abcdef"_s;
    return rowLetters.at((position - 1) / 6) + QString::number((position - 1) % 6 + 1);
}

// Allowed steps of the folding walk, by cell number (1 to 25, row by row).
const QList<int> &rosterMoves(int cell)
{
    // Steps are offsets of cell numbers in a 5-wide roster: +1 right, -1 left, +5 down, -5 up, +6
    // down-right, +4 down-left, -6 up-left and -4 up-right. Each set holds only steps that stay
    // inside the roster from its cells, so from cell 7 the step +6 lands on 13.
    static const QList<int> topLeft = {1, 5, 6};
    static const QList<int> topRight = {-1, 4, 5};
    static const QList<int> middle = {1, 4, 5, 6, -1};
    static const QList<int> leftSide = {1, 5, 6, -5};
    static const QList<int> rightSide = {-5, 5, -6, 4};
    static const QList<int> bottomLeft = {-5, 1, -4};
    static const QList<int> bottom = {1, -1, -5, -4};
    static const QList<int> bottomRight = {-1, -5, -6};
    switch (cell) {
    case 1:
        return topLeft;
    case 5:
        return topRight;
    case 6:
    case 11:
    case 16:
        return leftSide;
    case 10:
    case 15:
    case 20:
        return rightSide;
    case 21:
        return bottomLeft;
    case 22:
    case 23:
    case 24:
        return bottom;
    case 25:
        return bottomRight;
    default:
        return middle;
    }
}

// A word that keeps getting stuck (a long one) is given up after this many walks, so a list of
// nothing but long words still gives a sheet.
constexpr int MaxFoldTries = 500;
// HideWordInRooster gives up its walk at the 101st blocked step in a row.
constexpr int MaxFailuresInARow = 101;
// The number of random start cells tried for each word of the word search before the word is left
// out.
constexpr int SearchTries = 300;
// The places for syllables in the sums: two columns of 14 rows in sgLosseLettergrepen.
constexpr int MaxSyllablePlaces = 28;

} // namespace

TSheetGrid::TSheetGrid(int columns, int rows)
    : m_columns(columns)
    , m_rows(rows)
{
    // Clear gives the grid its columns x rows empty cells. A default grid has no cells, so every
    // write to it is dropped.
    Clear();
}

QString TSheetGrid::Cell(int column, int row) const
{
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return {};
    // Cells are stored row by row. In a 4-column grid, column 2 of row 3 is entry 3 * 4 + 2 = 14.
    return m_cells.at(row * m_columns + column);
}

void TSheetGrid::SetCell(int column, int row, const QString &text)
{
    if (column >= 0 && column < m_columns && row >= 0 && row < m_rows)
        m_cells[row * m_columns + column] = text;
}

void TSheetGrid::AppendToCell(int column, int row, const QString &text)
{
    // Outside the grid, Cell gives empty text and SetCell drops the write, so appending there does
    // nothing.
    SetCell(column, row, Cell(column, row) + text);
}

void TSheetGrid::Clear()
{
    // Every cell becomes empty text. The builders rely on this, because AppendToCell adds to
    // whatever a cell already holds.
    m_cells = QStringList(qsizetype(m_columns) * m_rows);
}

void TSheetGrid::ReplaceInCells(QChar from, const QString &to)
{
    for (QString &cell : m_cells)
        cell.replace(from, to);
}

QString WithIjPlaceholder(const QString &word)
{
    QString result = word;
    // The replacement matches case, so only the lower-case pair becomes one character. For
    // example, "tijd" becomes three characters.
    return result.replace(u"ij"_s, QString(IjPlaceholder));
}

QString WithoutMarks(const QString &word)
{
    QString result = word;
    return result.remove(u'-');
}

TWorksheet::TWorksheet(QStringList words)
    : m_words(std::move(words))
{
    // Every grid of the table exists from the start at its proper size, so grid() finds each table
    // name already sized.
    for (const GridSize &size : GridSizes())
        m_grids.insert(size.name, TSheetGrid(size.columns, size.rows));
}

QStringList TWorksheet::WordsOfText(const QStringList &lines)
{
    TTextParser parser;
    // With "[" and "]" counted as letters, a bracketed part comes out as one word that holds "[",
    // and the loop leaves that word out.
    parser.AddLetterSymbols(u"[]"_s);
    QStringList words;
    for (const QString &line : lines) {
        for (QString word = parser.FindFirst(line); parser.Found; word = parser.FindNext()) {
            if (!word.contains(u'['))
                words << word;
        }
    }
    // Shuffling before cutting to MaxSheetWords makes the dropped words a random choice from the
    // whole list rather than its tail. The second shuffle gives the kept words a new order.
    shuffle(words);
    while (words.size() > MaxSheetWords)
        words.removeLast();
    shuffle(words);
    return words;
}

QStringList TWorksheet::WordsOfFile(const QString &fileName)
{
    QStringList lines;
    // A missing path or a folder fails in the same way as an unreadable file.
    if (!QFileInfo(fileName).isFile() || !lx::cp1252::readLines(fileName, lines))
        throw lx::ui::UserError(u"Ik kan het bestand %1 niet lezen."_s.arg(fileName));
    return WordsOfText(lines);
}

const TSheetGrid &TWorksheet::Grid(const QString &name) const
{
    // A name outside the table gives this shared empty grid, which has zero columns and rows and
    // gives empty text for every cell.
    static const TSheetGrid none;
    const auto found = m_grids.constFind(name);
    return found == m_grids.cend() ? none : *found;
}

QStringList TWorksheet::GridNames(int kind)
{
    QStringList names;
    for (const GridSize &size : GridSizes()) {
        if (size.kind == kind)
            names << size.name;
    }
    return names;
}

const QString &TWorksheet::CodeLetters()
{
    static const QString letters = u"qwertyuiopasdfghjklzxcvbnm"_s;
    return letters;
}

const QString &TWorksheet::WritingLine()
{
    static const QString line(36, u'_');
    return line;
}

void TWorksheet::Make(int kind)
{
    // Clearing first removes the previous sheet of this kind. Without it, the builders would
    // append to old text or leave old rows that they no longer fill. A kind outside 0 to 4 has no
    // grids and changes nothing.
    for (const QString &name : GridNames(kind))
        grid(name).Clear();
    switch (kind) {
    case skLettersMixed:
        makeLettersMixed();
        break;
    case skSyllablesMixed:
        makeSyllablesMixed();
        break;
    case skRunTogether:
        makeRunTogether();
        break;
    case skWordSearch:
        makeWordSearch();
        break;
    case skSumsAndCode:
        makeSumsAndCode();
        break;
    default:
        break;
    }
}

// Word k goes to column k div 5, row k mod 5, without its syllable marks.
void TWorksheet::fillWordGrid(int kind)
{
    // Word 7 goes to column 1, row 2. Words past the 20th fall outside the grid and are dropped.
    TSheetGrid &list = grid(GridNames(kind).constFirst());
    for (int k = 0; k < m_words.size(); ++k)
        list.SetCell(k / 5, k % 5, WithoutMarks(m_words.at(k)));
}

// The scrambled letter units of each word, each unit once; the marks are no letters.
void TWorksheet::makeLettersMixed()
{
    // The word grid takes the list before the shuffle, so the exercise rows come in a different
    // order from the word grid.
    fillWordGrid(skLettersMixed);
    shuffle(m_words);
    TSheetGrid &numbers = grid(u"sgNumbers1"_s);
    TSheetGrid &letters = grid(u"sgInLetters"_s);
    TSheetGrid &lines = grid(u"sgFillIn1"_s);
    const int count = std::min(int(m_words.size()), MaxSheetWords);
    for (int i = 0; i < count; ++i) {
        const QString word = WithoutMarks(m_words.at(i));
        // The units are counted and cut on the word without marks. A word with no units gets only
        // its number and its writing line.
        const int units = Fonems::GetFonemCount(word);
        if (units > 0) {
            // The loop makes as many draws as the word has units, each from 1 to the unit count,
            // and puts two spaces after each drawn unit.
            TDice die = dieOf(1, units);
            for (int u = 0; u < units; ++u)
                letters.AppendToCell(0, i, Fonems::GetFonemByIndex(word, die.GetRandom()) + u"  "_s);
        }
        numbers.SetCell(0, i, QString::number(i + 1) + u'.');
        lines.SetCell(0, i, WritingLine());
    }
}

void TWorksheet::makeSyllablesMixed()
{
    fillWordGrid(skSyllablesMixed);
    shuffle(m_words);
    TSheetGrid &numbers = grid(u"sgNumbers2"_s);
    TSheetGrid &syllables = grid(u"sgInSyllables"_s);
    TSheetGrid &lines = grid(u"sgFillIn2"_s);
    const int count = std::min(int(m_words.size()), MaxSheetWords);
    for (int i = 0; i < count; ++i) {
        const QString &word = m_words.at(i);
        // Syllables are counted and cut on the word as the list writes it, because the "-" marks
        // divide it. A word with no syllables gets no draws.
        const int parts = Syllables().GetSyllableCount(word);
        TDice die = dieOf(1, parts);
        for (int s = 0; s < parts; ++s)
            syllables.AppendToCell(0, i, GetSyllableByIndex(word, die.GetRandom()) + u"  "_s);
        numbers.SetCell(0, i, QString::number(i + 1) + u'.');
        lines.SetCell(0, i, WritingLine());
    }
}

void TWorksheet::makeRunTogether()
{
    // Unlike the other kinds, the shuffle comes first here, so the word grid shows the new order.
    shuffle(m_words);
    fillWordGrid(skRunTogether);
    const int count = int(m_words.size());
    // With no words there is nothing to draw, and the word grid stays empty.
    if (count == 0)
        return;
    TSheetGrid &together = grid(u"sgWoordenAanElkaar"_s);
    TDice words = dieOf(0, count - 1);
    // There are at most 16 draws, four to a line on rows 0, 2, 4 and 6. Draw 5, for example, goes
    // to row 2 * (5 / 4) = 2, so the odd rows of the 8-row grid stay empty.
    for (int k = 0; k < 16 && k < count; ++k)
        together.AppendToCell(0, 2 * (k / 4), m_words.at(words.GetRandom()));

    // Up to 20 rows are made, but sgFillIn3 shows 8 of them and sgLettersWeg and sgFillIn4 show
    // 10, so the grids drop the later rows.
    const int rows = std::min(count, MaxSheetWords);
    TSheetGrid &missing = grid(u"sgLettersWeg"_s);
    TDice pick = dieOf(0, rows - 1);
    for (int i = 0; i < rows; ++i) {
        grid(u"sgFillIn3"_s).SetCell(0, i, WritingLine());
        grid(u"sgFillIn4"_s).SetCell(0, i, WritingLine());
        // The placeholder keeps "ij" as one character, so the pair is shown or hidden together. A
        // letter shows only when the die over 1 to 3 draws 2; otherwise a dot takes its place.
        const QString word = WithIjPlaceholder(WithoutMarks(m_words.at(pick.GetRandom())));
        TDice third = dieOf(1, 3);
        for (const QChar letter : word)
            missing.AppendToCell(0, i, third.GetRandom() == 2 ? QString(letter) + u' ' : u". "_s);
    }
    // Turns the kept placeholders back into "ij" once all rows are cut.
    missing.ReplaceInCells(IjPlaceholder, u"ij"_s);
}

// Rightwards or downwards from the cell, into empty cells only; a word never shares a cell.
bool TWorksheet::placeWordInGrid(TSheetGrid &search, const QString &word, int column, int row)
{
    const QString letters = WithIjPlaceholder(word);
    // The direction is drawn before the checks, so a word that does not fit this way simply fails,
    // and the caller draws a new cell.
    const bool down = lx::Random::below(2) == 1;
    const int length = int(letters.size());
    // The word must end inside the grid. Four letters starting at column 7 of a 10-wide grid need
    // 7 + 4 = 11 > 10 and fail, while starting at column 6 they take columns 6 to 9.
    if ((down ? row : column) + length > (down ? search.Rows() : search.Columns()))
        return false;
    for (int i = 0; i < length; ++i) {
        // Every cell is checked before any is written, so a failed try leaves the grid as it was.
        if (!search.Cell(down ? column : column + i, down ? row + i : row).isEmpty())
            return false;
    }
    for (int i = 0; i < length; ++i)
        search.SetCell(down ? column : column + i, down ? row + i : row, u' ' + letters.at(i));
    return true;
}

void TWorksheet::makeWordSearch()
{
    fillWordGrid(skWordSearch);
    shuffle(m_words);
    TSheetGrid &search = grid(u"sgZoeker"_s);
    TSheetGrid &used = grid(u"sgWordsUsed"_s);
    // One die over 0 to 9 serves for both the column and the row, because the search grid is 10 x
    // 10.
    TDice die = dieOf(0, search.Columns() - 1);
    int usedRow = 0;
    for (const QString &listWord : std::as_const(m_words)) {
        // The syllable marks are no letters to find.
        const QString word = WithoutMarks(listWord);
        // Counted with "ij" as two letters, as the list writes it.
        if (word.isEmpty() || word.size() > search.Columns())
            continue;
        // A word that fits none of its random start cells is left out and never reaches
        // sgWordsUsed. That list therefore names only placed words, written with their marks.
        for (int tries = 0; tries < SearchTries; ++tries) {
            const int column = die.GetRandom();
            const int row = die.GetRandom();
            if (placeWordInGrid(search, word, column, row)) {
                used.SetCell(0, usedRow++, listWord);
                break;
            }
        }
    }
    // Placeholders turn back into "ij" only after all words are placed, so each "ij" sits in one
    // cell.
    search.ReplaceInCells(IjPlaceholder, u"ij"_s);
    foldWords();
}

void TWorksheet::foldWords()
{
    // With no words, no roster is filled and nothing is drawn.
    if (m_words.isEmpty())
        return;
    for (int n = 1; n <= 4; ++n) {
        TSheetGrid &roster = grid(u"sgZoekRooster%1"_s.arg(n));
        bool hidden = false;
        for (int tries = 0; tries < MaxFoldTries && !hidden; ++tries) {
            // Each try starts on an empty roster with a new random word, so no letters from a
            // stuck walk remain.
            roster.Clear();
            hidden = HideWordInRooster(WithoutMarks(m_words.at(lx::Random::below(int(m_words.size())))), roster);
        }
        // After MaxFoldTries stuck walks, the roster is left empty rather than holding part of a
        // word.
        if (!hidden)
            roster.Clear();
    }
}

bool HideWordInRooster(const QString &word, TSheetGrid &roster)
{
    const QString letters = WithIjPlaceholder(word);
    const int cells = roster.Columns() * roster.Rows();
    if (letters.size() > cells)
        return true;
    // The walk starts from cell 1 without filling it, so the first letter goes to cell 2, 6 or 7.
    int cell = 1;
    int placed = 0;
    int failures = 0;
    while (placed < letters.size()) {
        const QList<int> &moves = rosterMoves(cell);
        // Cell numbers map to the grid row by row. Step +6 from cell 1 gives target 7, which is
        // column (7 - 1) % 5 = 1 and row (7 - 1) / 5 = 1.
        const int target = cell + moves.at(lx::Random::below(int(moves.size())));
        const int column = (target - 1) % roster.Columns();
        const int row = (target - 1) / roster.Columns();
        // A taken target counts as a failed step. The walk stays on its cell and draws again, so a
        // walk whose every step is blocked ends only through this count.
        if (!roster.Cell(column, row).isEmpty()) {
            if (++failures > MaxFailuresInARow - 1)
                break;
            continue;
        }
        roster.SetCell(column, row, QString(letters.at(placed++)));
        cell = target;
        // A placed letter resets the count, so only failures in a row end the walk.
        failures = 0;
    }
    roster.ReplaceInCells(IjPlaceholder, u"ij"_s);
    // The comparison uses the placeholder length, so "ij" counts as one letter.
    return placed == letters.size();
}

void TWorksheet::makeSumsAndCode()
{
    // This runs before the shuffle below, so the word grid and the chosen words follow the same
    // list order.
    fillWordGrid(skSumsAndCode);
    // Words of more than one syllable, as long as their syllables fit in the syllable grid.
    QList<int> taken;
    // Words are taken in list order. A word too large for the places left is passed over, and a
    // shorter later word may still fit. Since each taken word has at least two syllables, the 28
    // places allow at most 14 words, which matches the 14 rows of sgSommen.
    int total = 0;
    for (int w = 0; w < m_words.size(); ++w) {
        const int parts = Syllables().GetSyllableCount(m_words.at(w));
        if (parts > 1 && total + parts <= MaxSyllablePlaces) {
            taken << w;
            total += parts;
        }
    }
    if (total > 0) {
        TSheetGrid &syllables = grid(u"sgLosseLettergrepen"_s);
        TSheetGrid &sums = grid(u"sgSommen"_s);
        TDice die = dieOf(1, total);
        int row = 0;
        for (const int w : std::as_const(taken)) {
            const QString &word = m_words.at(w);
            const int parts = Syllables().GetSyllableCount(word);
            QStringList numbers;
            for (int s = 1; s <= parts; ++s) {
                const int n = die.GetRandom();
                const QString text = QString::number(n) + u". "_s + GetSyllableByIndex(word, s);
                // Places 1 to 14 fill the first column and places 15 to 28 the second, so place 17
                // goes to column 1, row 2.
                syllables.SetCell(n <= 14 ? 0 : 1, n <= 14 ? n - 1 : n - 15, text);
                numbers << QString::number(n);
            }
            // A word whose two syllables got places 3 and 17 gives the sum "3 + 17 = ".
            sums.SetCell(0, row, numbers.join(u" + "_s) + u" = "_s);
            grid(u"sgFillIn5"_s).SetCell(0, row, WritingLine());
            ++row;
        }
    }

    // The code words come from the list in a new order.
    shuffle(m_words);
    TSheetGrid &digits = grid(u"sgCodeTabelCijfers"_s);
    for (int c = 0; c < 6; ++c)
        digits.SetCell(c, 0, QString::number(c + 1));
    TSheetGrid &rowLetters = grid(u"sgCodeTabelLetters"_s);
    for (int r = 0; r < 5; ++r)
        rowLetters.SetCell(0, r, QString(QChar(u'a' + r)));
    // The 26 code letters are followed by the placeholder as the 27th symbol. The table shows the
    // placeholder as "ij" in column 2 of row 4, the "e" row.
    const QString symbols = CodeLetters() + IjPlaceholder;
    TSheetGrid &table = grid(u"sgCodeTabel"_s);
    for (int p = 0; p < symbols.size(); ++p)
        table.SetCell(p % 6, p / 6, symbols.at(p) == IjPlaceholder ? u"ij"_s : QString(symbols.at(p)));

    // Only the first six words get codes, because sgCodes has six rows.
    const int count = std::min(int(m_words.size()), 6);
    for (int i = 0; i < count; ++i) {
        QStringList codes;
        // The syllable marks are no letters: they get no code.
        for (const QChar letter : WithIjPlaceholder(WithoutMarks(m_words.at(i)))) {
            // indexOf gives -1 for a character outside the table, such as a capital or an accented
            // letter, and that character gets "a0". The letter "a" is at position 11 and gets
            // "b5".
            const int position = int(symbols.indexOf(letter)) + 1;
            codes << (position > 0 ? codeAt(position) : u"a0"_s);
        }
        grid(u"sgCodes"_s).SetCell(0, i, codes.join(u' '));
        grid(u"sgFillIn6"_s).SetCell(0, i, WritingLine());
    }
}

} // namespace lx::sheets
