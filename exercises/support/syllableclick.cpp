/*
 * Judges the clicks on syllable cards for one word at a time. SetWord rebuilds the target split
 * and resets the counters. Judge adds every click to the trace and, when it is right, also to
 * Clicked. Complete compares Clicked with the target. Continues is the one test of a right
 * syllable, and both Judge and HintCard use it, so a hint points at a card that Judge would take
 * as right. BuildCardSet deals cards around the word's syllables, and FinishedReport turns the
 * counters into report lines.
 */
#include "exercises/support/syllableclick.h"

#include "exercises/support/turnrules.h"

using namespace Qt::StringLiterals;

namespace lx::exercise {

QStringList SyllablesOf(const QString &word, const QString &split)
{
    // Empty parts are dropped, so "be--lo" gives ["be", "lo"] and an empty split gives nothing;
    // the word itself then becomes the only syllable, and an empty word gives an empty list.
    QStringList syllables = split.split(u'-', Qt::SkipEmptyParts);
    if (syllables.isEmpty() && !word.isEmpty())
        syllables.append(word);
    return syllables;
}

void TSyllableClick::SetWord(const QString &word, const QString &split)
{
    Word = word;
    // The target is rebuilt from the syllables, so no split (or a stray "-") can make the word
    // impossible to complete.
    SplitWord = SyllablesOf(word, split).join(u'-');
    Clicked.clear();
    AnswerTrace.clear();
    cWrong = 0;
    cHelp = 0;
}

bool TSyllableClick::Continues(const QString &syllable) const
{
    if (syllable.isEmpty())
        return false;
    // The "-" on both sides keeps part of a syllable from matching. Example: with SplitWord
    // "be-lo-ven" and Clicked "be-", "lo" tests "be-lo-" against "be-lo-ven-" and is right, while
    // "l" tests "be-l-" and is not.
    return (SplitWord + u'-').startsWith(Clicked + syllable + u'-');
}

TSyllableClick::Click TSyllableClick::Judge(const QString &syllable, bool alreadyClicked)
{
    // Once the word is complete, further clicks are ignored, so they neither add to the trace nor
    // raise cWrong.
    if (alreadyClicked || Complete())
        return Click::Ignored;
    if (Continues(syllable)) {
        AnswerTrace += syllable + u'-';
        Clicked += syllable + u'-';
        return Click::Right;
    }
    AnswerTrace += u'[' + syllable + u"]-"_s;
    ++cWrong;
    return Click::Wrong;
}

bool TSyllableClick::Complete() const
{
    // An empty SplitWord is never complete; "ka-ka-o" is complete when Clicked is "ka-ka-o-".
    return !SplitWord.isEmpty() && Clicked == SplitWord + u'-';
}

QString TSyllableClick::Trace() const
{
    return AnswerTrace.endsWith(u'-') ? AnswerTrace.chopped(1) : AnswerTrace;
}

QStringList TSyllableClick::FinishedReport(const QString &firstName) const
{
    QStringList lines;
    // One wrong click plus one hint makes 2, so the word is reported as "{w}" followed by its
    // trace.
    lines.append(CountsAsRight() ? Word : report::Wrong(Trace()));
    if (cHelp > 0)
        lines.append(report::PromptedTimes(Word, firstName, cHelp));
    return lines;
}

QStringList BuildCardSet(const QStringList &wordSyllables, const QStringList &all, int cards,
                         const std::function<int(int)> &draw, const std::function<void(QStringList &)> &shuffle)
{
    QStringList set = wordSyllables;
    // Draws are with replacement. The set never drops the word's own syllables, even when cards is
    // smaller than their count, and an empty `all` leaves just those syllables.
    while (set.size() < cards && !all.isEmpty())
        set.append(all.at(draw(static_cast<int>(all.size()))));
    // A null shuffle keeps the word's syllables first, in order.
    if (shuffle)
        shuffle(set);
    return set;
}

int HintCard(const TSyllableClick &word, const QStringList &cardTexts, const QList<bool> &clicked)
{
    for (int i = 0; i < cardTexts.size(); ++i) {
        // A card clicked before no longer reacts ("ka-ka-o"): point at its twin instead.
        if (i < clicked.size() && clicked.at(i))
            continue;
        if (word.Continues(cardTexts.at(i)))
            return i;
    }
    return -1;
}

} // namespace lx::exercise
