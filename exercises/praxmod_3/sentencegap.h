#pragma once

#include <QString>

// The rules of the sentence-gap exercise that need no screen: where the gap of a sentence lies,
// what the pupil sees while typing, which word is judged and what "Zeg voor" does.
namespace lx::exercise::sentencegap {

struct Gap
{
    QString sentence;  // as stored, "_" turned into blanks
    QString gapText;   // between the first "[" and the first "]"
    QString gapWord;   // the word holding the gap, brackets included
    QString expected;  // the gap word without "[" and "]"
    bool valid() const { return !gapText.isEmpty() && !expected.isEmpty(); }
};

// The gap word runs from the start of the word holding "[" to the end of the word holding the
// "]" after it, so a gap that spans a blank ("[is_gaan]") is judged as the words it covers.
// Words are letters with their brackets; blanks and punctuation end them.
Gap ParseSentence(const QString &sentence);

// The sentence with the gap (brackets included) as dots, one per character of the gap text.
QString DottedSentence(const Gap &gap);
// The sentence with the answer in the gap, padded with dots up to the gap's length.
QString InputText(const Gap &gap, const QString &answer);
// The text before the gap: the typing cursor stands after it and the answer.
QString TextBeforeGap(const Gap &gap);
// The word as the pupil gave it: the gap word with the answer in the gap, blanks trimmed.
QString TypedWord(const Gap &gap, const QString &answer);

// "Zeg voor": erase the answer back to its longest correct beginning, then give exactly one
// letter of the gap. It adds the letter itself, so no character of the gap can stall it.
struct Prompt
{
    int erasures = 0;  // characters taken off the end, one by one
    QString answer;    // the answer afterwards
};
// Whether "Zeg voor" acts at all: a gap to fill and an answer that differs from it.
bool PromptApplies(const Gap &gap, const QString &answer);
Prompt PromptNextLetter(const Gap &gap, const QString &answer);

// The characters a pupil may type: a blank, "'", "-", A-Z, a-z and codes 192 to 255.
bool TypedCharacter(QChar key);
constexpr int MaxAnswerLength = 100;

} // namespace lx::exercise::sentencegap
