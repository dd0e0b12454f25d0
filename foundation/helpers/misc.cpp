/*
 * Small text helpers for exercises: a list shuffle, finding and replacing bracket marks through
 * XStr and a text parser, blank trimming and two fixed spelling corrections.
 */
#include "foundation/helpers/misc.h"

#include "foundation/language/textparser.h"
#include "foundation/language/xstr.h"
#include "platform/base/random.h"

using namespace Qt::StringLiterals;

namespace Misc {

void RandomizeList(QStringList &list)
{
    if (list.isEmpty())
        return;
    lx::Random::reseedFromClock();
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
        // j may be any index, earlier ones too; a draw equal to i is skipped, since swapping an
        // item with itself changes nothing.
        const int j = lx::Random::below(count);
        if (j != i)
            list.swapItemsAt(i, j);
    }
}

QString ReplaceMarkedText(const QString &text, const QString &insert)
{
    return XStr::ReplaceMarkedText(text, insert);
}

QString GetBracketText(const QString &text)
{
    return XStr::GetMarkedText(text, u"[]"_s);
}

QString GetMarkedWord(const QString &text)
{
    TTextParser parser;
    parser.AddLetterSymbols(u"[]"_s);
    // The loop runs while parser.Found stays set; a text without any word ends at once with the
    // empty result.
    for (QString word = parser.FindFirst(text); parser.Found; word = parser.FindNext()) {
        if (word.contains(u'['))
            return word;
    }
    return {};
}

// Long answers keep every character: nothing is cut at 255.
QString TrimSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Only the blank character is trimmed, not tabs or line breaks: "  ab\t " becomes "ab\t".
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

QString CorrectWordSpelling(const QString &word)
{
    if (word.compare(u"paddestoel"_s, Qt::CaseInsensitive) == 0)
        return u"paddenstoel"_s;
    if (word.compare(u"Drente"_s, Qt::CaseInsensitive) == 0)
        return u"Drenthe"_s;
    return word;
}

} // namespace Misc
