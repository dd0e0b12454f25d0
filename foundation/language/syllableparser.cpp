/*
 * Splits the word once with Syllables() and walks that split with a TTextParser whose letter set
 * lacks "-", copying its result and counting calls in cSyllableAsked.
 */
#include "foundation/language/syllableparser.h"

#include "foundation/language/syllables.h"
#include "foundation/language/xstr.h"

using namespace Qt::StringLiterals;

TSyllableParser::TSyllableParser()
{
    m_textParser.DeleteLetterSymbols(u"-"_s);
}

QString TSyllableParser::FindFirst(const QString &word)
{
    SplitStr = Syllables().Split(word);
    m_textParser.FindFirst(SplitStr);
    LastFound = m_textParser.LastFound;
    Found = m_textParser.Found;
    cSyllableAsked = 1;
    return LastFound;
}

QString TSyllableParser::FindNext()
{
    m_textParser.FindNext();
    LastFound = m_textParser.LastFound;
    Found = m_textParser.Found;
    ++cSyllableAsked;
    return LastFound;
}

bool TSyllableParser::IsLast() const
{
    return XStr::CountChar(u"-", SplitStr) + 1 == cSyllableAsked;
}

QString GetSyllableByIndex(const QString &word, int index)
{
    // A fresh parser on each call walks from the word's start; an index of 0 or below never
    // matches, so the whole word is walked and "" returned.
    TSyllableParser parser;
    parser.FindFirst(word);
    int count = 0;
    while (parser.Found) {
        if (++count == index)
            return parser.LastFound;
        parser.FindNext();
    }
    return {};
}
