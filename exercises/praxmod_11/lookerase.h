#pragma once

#include <QString>

// The rules of look-erase-type that need no screen: what the board shows on a retry and what
// "Zeg voor" makes of the typed answer.
namespace lx::exercise::lookerase {

// The board on a retry: the word in syllables, or the word itself when the splitter gives nothing
// (no syllable table), so the board is never blank.
QString BoardText(const QString &word, int tries, const QString &split);

// "Zeg voor": the answer cut back to before its first wrong character, then the next letter of
// the word added; an answer that already holds the whole word gets nothing past it.
struct Prompt
{
    QString answer;
    bool counted = false;  // help on an empty answer is not counted
};
Prompt PromptNextLetter(const QString &typed, const QString &word);

// The characters a pupil may type: a blank, "'", "-", A-Z, a-z and codes 192 to 255.
bool TypedCharacter(QChar key);

} // namespace lx::exercise::lookerase
