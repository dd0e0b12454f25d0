#pragma once

#include "foundation/language/lettersymbols.h"

#include <QByteArray>
#include <QString>

// Walks the words of a memory stream of Windows-1252 bytes (a word list's memo text written out
// as it is stored in the files). Positions are byte positions of the stream.
class TStreamParser
{
public:
    TStreamParser();

    // Keeps (a shared copy of) the stream and starts at its first byte.
    QString FindFirst(const QByteArray &stream);
    QString FindNext();
    void AddLetterSymbols(const QString &s);

    qsizetype StartOfWord = 0;
    qsizetype EndOfWord = 0;
    QString LastFound;
    bool Found = false;
    bool Error = false;

    const QString &LetterSymbols() const { return m_letters.Text(); }

private:
    QString FindWord();
    bool IsLetter(char byte) const;

    TLetterSymbols m_letters;
    QByteArray m_stream;
};
