#include "tests/fuzz/fuzzsupport.h"

#include "foundation/language/streamparser.h"
#include "foundation/language/textparser.h"

// The word walkers over a text and over a word list's stream: every word found is a non-empty
// run of the text at the positions given, and the walk ends.
LX_FUZZ_TARGET(textparsers)
{
    lx::fuzz::ensureApplication();
    const QStringList parts = lx::fuzz::pieces(data, size, 3);
    const QString &text = parts[0];

    TTextParser parser;
    if (!parts[1].isEmpty())
        parser.AddLetterSymbols(parts[1].left(64));
    if (!parts[2].isEmpty())
        parser.DeleteLetterSymbols(parts[2].left(8));
    qsizetype words = 0;
    for (QString word = parser.FindFirst(text); parser.Found; word = parser.FindNext()) {
        lx::fuzz::check(!word.isEmpty(), "textparser: empty word found");
        lx::fuzz::check(parser.StartOfWord >= 1 && parser.EndOfWord <= text.size()
                            && text.mid(parser.StartOfWord - 1, parser.EndOfWord - parser.StartOfWord + 1) == word,
                        "textparser: word not at its position");
        lx::fuzz::check(++words <= text.size(), "textparser: walk does not end");
    }

    TStreamParser stream;
    if (!parts[1].isEmpty())
        stream.AddLetterSymbols(parts[1].left(64));
    const QByteArray raw = lx::fuzz::bytes(data, size);
    words = 0;
    for (QString word = stream.FindFirst(raw); stream.Found; word = stream.FindNext()) {
        lx::fuzz::check(!word.isEmpty(), "streamparser: empty word found");
        // The byte after a word is counted in EndOfWord, also past the end of the stream.
        lx::fuzz::check(stream.StartOfWord >= 1 && stream.EndOfWord <= raw.size() + 1
                            && stream.EndOfWord > stream.StartOfWord,
                        "streamparser: position outside");
        lx::fuzz::check(++words <= raw.size(), "streamparser: walk does not end");
    }
    return 0;
}
