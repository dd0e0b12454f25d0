/*
 * Rules for the word-puzzle pages that involve no widgets: dot strings, key filtering, the choice
 * of the next open line, puzzle text for pages 12 and 14, word swapping among lines and the
 * correctness test.
 */
#include "exercises/praxmod_7/puzzlerules.h"

using namespace Qt::StringLiterals;

namespace lx::exercise::puzzle {

QString Dots(int page, const QString &word)
{
    if (page == FindThisSyllablePage || page == FindTheVowelsPage)
        return QString(25, u'.');
    return QString(word.size(), u'.');
}

bool TypedCharacter(QChar key)
{
    const char16_t code = key.unicode();
    return key == u' ' || key == u'\'' || key == u'-' || (code >= u'A' && code <= u'Z')
           || (code >= u'a' && code <= u'z') || code >= 192;
}

int NextLine(int active, const QList<bool> &open)
{
    const int count = static_cast<int>(open.size());
    // Starts one past the active line and wraps, so the active line itself is tried last. With
    // active 3 and four entries, step 1 gives (3-1+1)%4+1 = 4 and step 2 gives (3-1+2)%4+1 = 1.
    for (int step = 1; step <= count; ++step) {
        const int line = (active - 1 + step) % count + 1;
        if (open.at(line - 1))
            return line;
    }
    return 0;
}

QString SyllablePuzzle(const QString &split, int hiddenNo)
{
    QStringList syllables = split.split(u'-');
    if (hiddenNo >= 1 && hiddenNo <= syllables.size())
        syllables[hiddenNo - 1] = u"-"_s;
    return syllables.join(QString());
}

QString VowelPuzzle(const QString &word, QChar glyph, int ijWidth)
{
    QString puzzle = word;
    // "ij" is replaced before the single vowels; if the loop ran first, its "i" would become a
    // glyph on its own. A width of 0 or less drops "ij" entirely.
    puzzle.replace(u"ij"_s, QString(qMax(0, ijWidth), glyph));
    for (const QChar vowel : {u'a', u'e', u'i', u'o', u'u'})
        puzzle.replace(vowel, glyph);
    return puzzle;
}

void TakeWord(QStringList &list, int line, const QString &typed)
{
    if (line < 0 || line >= list.size())
        return;
    const QString word = list.at(line);
    if (typed != word) {
        const qsizetype other = list.indexOf(typed);
        if (other >= 0)
            list[other] = word;
    }
    list[line].clear();
}

bool CountsAsCorrect(int page, int mistakes, int helps)
{
    if (page == UpAndDownPage)
        return mistakes == 0;
    return mistakes == 0 && helps < 2;
}

} // namespace lx::exercise::puzzle
