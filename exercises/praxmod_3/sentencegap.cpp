/*
 * Pure string rules of the sentence-gap exercise. ParseSentence finds the bracketed gap and the
 * word holding it. The other functions rebuild the sentence with dots or an answer in the gap,
 * give the word to judge, and work out a prompt.
 */
#include "exercises/praxmod_3/sentencegap.h"

#include "foundation/language/xstr.h"

using namespace Qt::StringLiterals;

namespace lx::exercise::sentencegap {

namespace {

bool endsWord(QChar c)
{
    return c.isSpace() || XStr::InterPunction.contains(c);
}

} // namespace

Gap ParseSentence(const QString &sentence)
{
    Gap gap;
    // Underscores become blanks before anything is searched, so "[is_gaan]" spans two words.
    gap.sentence = QString(sentence).replace(u'_', u' ');
    const qsizetype open = gap.sentence.indexOf(u'[');
    // A "[" with no later "]" leaves gapText and expected empty, so valid() is false.
    const qsizetype close = open < 0 ? -1 : gap.sentence.indexOf(u']', open + 1);
    if (open < 0 || close < 0)
        return gap;
    gap.gapText = gap.sentence.mid(open + 1, close - open - 1);
    qsizetype start = open;
    // Example: in "Hij [lo]pt weg" the start stays at the "[" after the blank and the end stops at
    // the next blank, so gapWord is "[lo]pt" and expected is "lopt".
    while (start > 0 && !endsWord(gap.sentence.at(start - 1)))
        --start;
    qsizetype end = close + 1;
    while (end < gap.sentence.size() && !endsWord(gap.sentence.at(end)))
        ++end;
    gap.gapWord = gap.sentence.mid(start, end - start);
    gap.expected = QString(gap.gapWord).remove(u'[').remove(u']');
    return gap;
}

namespace {

// The first "[" through the "]" after it replaced by insert.
QString replaceGap(const QString &text, const QString &insert)
{
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
    if (open < 0 || close < 0)
        return text;
    return text.left(open) + insert + text.mid(close + 1);
}

} // namespace

QString DottedSentence(const Gap &gap)
{
    // One dot per gap character, so the brackets themselves disappear from view.
    return replaceGap(gap.sentence, QString(gap.gapText.size(), u'.'));
}

QString InputText(const Gap &gap, const QString &answer)
{
    QString filled = answer;
    // An answer as long as the gap or longer is shown whole, with no dots.
    if (filled.size() < gap.gapText.size())
        filled += QString(gap.gapText.size() - filled.size(), u'.');
    return replaceGap(gap.sentence, filled);
}

QString TextBeforeGap(const Gap &gap)
{
    const qsizetype open = gap.sentence.indexOf(u'[');
    return open < 0 ? gap.sentence : gap.sentence.left(open);
}

QString TypedWord(const Gap &gap, const QString &answer)
{
    // Example: gap word "[lo]pt" with answer "loo" gives "loopt".
    return replaceGap(gap.gapWord, answer).trimmed();
}

bool PromptApplies(const Gap &gap, const QString &answer)
{
    return !gap.gapText.isEmpty() && answer != gap.gapText;
}

Prompt PromptNextLetter(const Gap &gap, const QString &answer)
{
    Prompt prompt{0, answer};
    // Example: gap text "loop", answer "lap": chopped to "l" with 2 erasures, then "o" is added,
    // giving "lo".
    while (!prompt.answer.isEmpty() && !gap.gapText.startsWith(prompt.answer)) {
        prompt.answer.chop(1);
        ++prompt.erasures;
    }
    // An answer already equal to the gap gets no letter; PromptApplies keeps callers out of that
    // case.
    if (prompt.answer.size() < gap.gapText.size())
        prompt.answer += gap.gapText.at(prompt.answer.size());
    return prompt;
}

bool TypedCharacter(QChar key)
{
    const char16_t code = key.unicode();
    return key == u' ' || key == u'\'' || key == u'-' || (code >= u'A' && code <= u'Z')
           || (code >= u'a' && code <= u'z') || (code >= 192 && code <= 255);
}

} // namespace lx::exercise::sentencegap
