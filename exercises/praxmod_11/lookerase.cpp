/*
 * Pure string rules for look-erase-type: the board text on a retry, the prompt that cuts the typed
 * answer back and adds one letter, and which keys count as typing.
 */
#include "exercises/praxmod_11/lookerase.h"

namespace lx::exercise::lookerase {

QString BoardText(const QString &word, int tries, const QString &split)
{
    if (tries == 0 || split.trimmed().isEmpty())
        return word;
    return split;
}

Prompt PromptNextLetter(const QString &typed, const QString &word)
{
    Prompt prompt{typed, false};
    if (typed == word)
        return prompt;
    prompt.counted = !typed.isEmpty();
    // Example: typed "hius", word "huis": the match stops at 1, so the answer becomes "h" plus
    // "u", giving "hu".
    qsizetype same = 0;
    while (same < typed.size() && same < word.size() && typed.at(same) == word.at(same))
        ++same;
    prompt.answer = typed.left(same);
    if (same < word.size())
        prompt.answer += word.at(same);
    return prompt;
}

bool TypedCharacter(QChar key)
{
    const char16_t code = key.unicode();
    return key == u' ' || key == u'\'' || key == u'-' || (code >= u'A' && code <= u'Z')
           || (code >= u'a' && code <= u'z') || (code >= 192 && code <= 255);
}

} // namespace lx::exercise::lookerase
