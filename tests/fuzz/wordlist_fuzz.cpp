#include "tests/fuzz/fuzzsupport.h"

#include "foundation/helpers/xdos.h"
#include "foundation/homework/stickfiles.h"
#include "pupil/home/homework.h"


// A stick's "0.txt" as lxhome reads it: what is read is written back to the same lines with the
// same checksum, every home kind's sheet is taken from the list, and a word's syllable pattern
// hides exactly one of its syllables.
LX_FUZZ_TARGET(wordlist)
{
    const QString stick = lx::fuzz::writeInputFile(QStringLiteral("0.txt"), data, size);
    if (stick.isEmpty())
        return 0;
    QStringList lines;
    QString error;
    if (!StickFiles::ReadWordList(stick, lines, &error)) {
        lx::fuzz::check(!error.isEmpty(), "wordlist: an unread list without a reason");
        return 0;
    }
    const std::uint8_t checksum = StickFiles::WriteWordList(stick, lines);
    lx::fuzz::check(checksum == XDos::WordListChecksum(lines), "wordlist: the checksum differs from the lines'");
    QStringList again;
    lx::fuzz::check(StickFiles::ReadWordList(stick, again) && again == lines, "wordlist: lines do not read back");

    for (const int kind : {7, 9, 12, 14, 15}) {
        const QStringList sheet = lx::home::PlayableWords(lines, kind);
        lx::fuzz::check(sheet.size() <= lines.size(), "wordlist: a sheet longer than the list");
        for (const QString &word : sheet)
            lx::fuzz::check(lines.contains(word), "wordlist: a sheet word not in the list");
    }
    int tried = 0;
    for (const QString &line : std::as_const(lines)) {
        if (++tried > 20)
            break;
        const QString word = QString(line).remove(u'-');
        const QString pattern = lx::home::SyllablePattern(lines, word, 1);
        if (!pattern.isEmpty())
            lx::fuzz::check(pattern.count(u'-') >= 1, "wordlist: a pattern that hides no syllable");
    }
    return 0;
}
