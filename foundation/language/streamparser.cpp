#include "foundation/language/streamparser.h"

#include "foundation/language/xstr.h"
#include "platform/text/cp1252.h"

TStreamParser::TStreamParser()
    : m_letters(XStr::Letters)
{
}

QString TStreamParser::FindFirst(const QByteArray &stream)
{
    m_stream = stream;
    Found = false;
    StartOfWord = 0;
    EndOfWord = 0;
    return FindWord();
}

QString TStreamParser::FindNext()
{
    return FindWord();
}

void TStreamParser::AddLetterSymbols(const QString &s)
{
    m_letters.Set(m_letters.Text() + s);
}

bool TStreamParser::IsLetter(char byte) const
{
    const auto b = static_cast<unsigned char>(byte);
    // Bytes below 0x80 and from 0xA0 on are the same code in Windows-1252 and Unicode.
    if (b < 0x80 || b >= 0xA0)
        return m_letters.Contains(QChar(char16_t(b)));
    return m_letters.Contains(lx::cp1252::decode(QByteArray(1, byte)).at(0));
}

// A word longer than any fixed buffer is returned whole.
QString TStreamParser::FindWord()
{
    Found = false;
    LastFound.clear();
    const qsizetype size = m_stream.size();
    if (StartOfWord >= size)
        return {};
    qsizetype pos = EndOfWord;
    while (pos < size && !IsLetter(m_stream.at(pos)))
        ++pos;
    if (pos >= size)
        return {};
    StartOfWord = pos + 1;
    ++pos;
    while (pos < size && IsLetter(m_stream.at(pos)))
        ++pos;
    // The byte that ended the word is consumed; at the end of the stream one is counted anyway.
    EndOfWord = pos + 1;
    LastFound = lx::cp1252::decode(m_stream.mid(StartOfWord - 1, EndOfWord - StartOfWord));
    Found = true;
    return LastFound;
}
