#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace lx::sheets {

// A grid of text cells addressed as (column, row). Writes outside the grid are dropped: a sheet
// fills as many rows as its grid shows.
class TSheetGrid
{
public:
    TSheetGrid() = default;
    TSheetGrid(int columns, int rows);

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString &text);
    void AppendToCell(int column, int row, const QString &text);
    void Clear();
    // Every cell's text with one character replaced by a text.
    void ReplaceInCells(QChar from, const QString &to);

private:
    int m_columns = 0;
    int m_rows = 0;
    QStringList m_cells;
};

// The five kinds, in the order of the list of the worksheet form.
enum TSheetKind {
    skLettersMixed = 0,
    skSyllablesMixed,
    skRunTogether,
    skWordSearch,
    skSumsAndCode,
};
inline constexpr int SheetKindCount = 5;
inline constexpr int MaxSheetWords = 20;

// The words of a worksheet and the grids of its five kinds. Make builds one kind anew, with a
// new random order; the grids are named as the controls of the worksheet form that show them.
// Randomness comes from the program's one generator (lx::Random), so tests seed it.
class TWorksheet
{
public:
    explicit TWorksheet(QStringList words = {});

    // The words of a list text in text order, without the words holding "[" (section names and
    // gaps), shuffled, at most MaxSheetWords of them, shuffled again.
    static QStringList WordsOfText(const QStringList &lines);
    // WordsOfText of a text file (Windows-1252). Throws lx::ui::UserError
    // when the file cannot be read.
    static QStringList WordsOfFile(const QString &fileName);

    void Make(int kind);

    // The word list in its current order, in list form ("-" marks the syllables).
    const QStringList &Words() const { return m_words; }
    const TSheetGrid &Grid(const QString &name) const;
    // The names of the grids of one kind; the word grid comes first.
    static QStringList GridNames(int kind);

    // The 26 letters of the code table in their order; "ij" comes 27th.
    static const QString &CodeLetters();
    static const QString &WritingLine();

private:
    TSheetGrid &grid(const QString &name) { return m_grids[name]; }
    void fillWordGrid(int kind);
    void makeLettersMixed();
    void makeSyllablesMixed();
    void makeRunTogether();
    void makeWordSearch();
    void makeSumsAndCode();
    bool placeWordInGrid(TSheetGrid &search, const QString &word, int column, int row);
    void foldWords();

    QStringList m_words;
    QHash<QString, TSheetGrid> m_grids;
};

// Stands for "ij" while a word is cut into cells, so that the pair fills one cell.
inline constexpr QChar IjPlaceholder = QChar(0x01);
QString WithIjPlaceholder(const QString &word);
// The word without its syllable marks.
QString WithoutMarks(const QString &word);

// Hides the word in a 5 x 5 roster on a walk from cell to cell (also diagonally), one letter a
// cell ("ij" in one cell). False when the walk got stuck; the roster then holds a part of the
// word. A word longer than the roster is not placed and counts as hidden.
bool HideWordInRooster(const QString &word, TSheetGrid &roster);

} // namespace lx::sheets
