/*
 * Yields the words of a string one at a time, or of a Windows-1252 file line by line, keeping all
 * state in the public fields. FindFirst stores the text and zeroes the positions, and FindWord
 * always resumes just after EndOfWord, so FindNext needs a prior FindFirst on the same text. The
 * file calls read every line into m_fileLines at once and feed the lines one by one to FindFirst,
 * moving on while a line yields no word.
 */
#include "foundation/language/textparser.h"

#include "foundation/language/xstr.h"
#include "platform/base/random.h"
#include "platform/text/cp1252.h"

#include <QFileInfo>

TTextParser::TTextParser()
    : m_letters(XStr::Letters)
{
}

QString TTextParser::FindFirst(const QString &text)
{
    TextStr = text;
    LengthTextStr = int(text.size());
    Found = false;
    StartOfWord = 0;
    EndOfWord = 0;
    return FindWord();
}

QString TTextParser::FindNext()
{
    return FindWord();
}

void TTextParser::SetTextStr(const QString &text)
{
    TextStr = text;
    LengthTextStr = int(text.size());
}

void TTextParser::AddLetterSymbols(const QString &s)
{
    m_letters.Set(m_letters.Text() + s);
}

void TTextParser::DeleteLetterSymbols(const QString &s)
{
    if (s.isEmpty())
        return;
    QString symbols = m_letters.Text();
    symbols.remove(s);
    m_letters.Set(symbols);
}

// Positions are plain ints, so texts longer than 65535 characters are walked to their end too.
QString TTextParser::FindWord()
{
    Found = false;
    LastFound.clear();
    if (StartOfWord >= LengthTextStr)
        return {};
    const QChar *text = TextStr.constData();
    // EndOfWord is the 1-based last letter of the previous word (0 at the start), so the scan
    // begins just after it; text[StartOfWord - 1] turns the position into a 0-based index.
    StartOfWord = EndOfWord + 1;
    while (StartOfWord <= LengthTextStr && !m_letters.Contains(text[StartOfWord - 1]))
        ++StartOfWord;
    if (StartOfWord > LengthTextStr)
        return {};
    EndOfWord = StartOfWord;
    while (EndOfWord <= LengthTextStr && m_letters.Contains(text[EndOfWord - 1]))
        ++EndOfWord;
    LastFound = TextStr.mid(StartOfWord - 1, EndOfWord - StartOfWord);
    Found = true;
    // The loop stops one past the word, and stepping back makes EndOfWord inclusive. For "ab cd"
    // the first call gives "ab" with StartOfWord 1 and EndOfWord 2, the second gives "cd" with 4
    // and 5, and the third gives an empty string.
    --EndOfWord;
    return LastFound;
}

QString TTextParser::FindFirstWordFile(const QString &fileName)
{
    m_fileLines.clear();
    FileOpened = false;
    Error = true;
    Found = false;
    LastFound.clear();
    if (fileName.isEmpty())
        return {};
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() == 0)
        return {};
    QStringList lines;
    if (!lx::cp1252::readLines(fileName, lines) || lines.isEmpty())
        return {};
    m_fileLines = lines;
    m_lineIndex = 1;
    ++CurrentLine;
    FileOpened = true;
    Error = false;
    return FindFirst(m_fileLines.at(0));
}

QString TTextParser::FindNextWordFile()
{
    QString word = FindNext();
    while (!Found && FileOpened && m_lineIndex < m_fileLines.size()) {
        ++CurrentLine;
        word = FindFirst(m_fileLines.at(m_lineIndex++));
    }
    return word;
}

namespace Parser {

void ShuffleList(QStringList &list)
{
    lx::Random::reseedFromClock();
    const int count = int(list.size());
    for (int i = 0; i < count; ++i)
        list.swapItemsAt(i, i + lx::Random::below(count - i));
}

} // namespace Parser
