#pragma once

#include "foundation/language/textparser.h"

#include <QString>

// Walks the syllables of one word as Syllables() splits it. A syllable is a run of letters of
// the split word: "-" and every character outside the letter set separate syllables.
class TSyllableParser
{
public:
    TSyllableParser();

    QString FindFirst(const QString &word);
    QString FindNext();
    // The number of "-" in the split plus 1 equals the syllables asked for.
    bool IsLast() const;

    bool Found = false;
    QString SplitStr;
    QString LastFound;
    int cSyllableAsked = 0;

private:
    TTextParser m_textParser;
};

// The index-th syllable (1-based) of the word; "" when there is none.
QString GetSyllableByIndex(const QString &word, int index);
