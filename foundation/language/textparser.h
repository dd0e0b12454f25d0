#pragma once

#include "foundation/language/lettersymbols.h"

#include <QString>
#include <QStringList>

// Walks the words of a text, or line by line the words of a text file (Windows-1252). A word is a
// maximal run of characters from LetterSymbols (XStr::Letters unless changed).
// Positions are 1-based; StartOfWord/EndOfWord are the first and last letter of the last word.
class TTextParser
{
public:
    TTextParser();

    QString FindFirst(const QString &text);
    QString FindNext();
    // Replaces the text without touching the positions.
    void SetTextStr(const QString &text);

    const QString &LetterSymbols() const { return m_letters.Text(); }
    void SetLetterSymbols(const QString &symbols) { m_letters.Set(symbols); }
    void AddLetterSymbols(const QString &s);
    // Removes every occurrence of s from the letter set.
    void DeleteLetterSymbols(const QString &s);

    // Opens the file and yields the first word of its first line only. A missing, unreadable or
    // empty file sets Error.
    QString FindFirstWordFile(const QString &fileName);
    // The next word, reading on through later lines until one holds a word or the file ends.
    QString FindNextWordFile();

    QString TextStr;
    int LengthTextStr = 0;
    int StartOfWord = 0;
    int EndOfWord = 0;
    QString LastFound;
    bool Found = false;
    bool FileOpened = false;
    bool Error = false;
    int CurrentLine = 0; // lines of the file read so far

private:
    QString FindWord();

    TLetterSymbols m_letters;
    QStringList m_fileLines;
    qsizetype m_lineIndex = 0; // next line of the file to read
};

namespace Parser {

// Reseeds the generator from the clock (tests keep their seed), then swaps item i with a random
// item at or after i, for every i.
void ShuffleList(QStringList &list);

} // namespace Parser
