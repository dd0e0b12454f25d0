#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// The rules of the word-puzzle exercise that do not depend on the screen: how many dots a line
// shows, which keys it takes, which line comes next, what puzzle a word gives, which typed words
// are accepted and when an answer counts as correct.
namespace lx::exercise::puzzle {

// The exercise pages the module serves.
constexpr int UpAndDownPage = 7;
constexpr int FindTheWordPage = 9;
constexpr int FindThisSyllablePage = 12;
constexpr int FindTheVowelsPage = 14;

// The dots of an unanswered line: as many as the word has characters on pages 7 and 9, 25 on
// pages 12 and 14 (where the length would give the answer away).
QString Dots(int page, const QString &word);

// Keys that are typed into the answer: blank, apostrophe, "-", A to Z, a to z and every
// character from code 192 upward.
bool TypedCharacter(QChar key);
constexpr int MaxAnswerLength = 30;

// The line after `active` (1-based) that is still open, wrapping after the last used line to
// line 1; the active line itself when it is the only open one; 0 when none is open.
int NextLine(int active, const QList<bool> &open);

// The puzzle of a word on page 12: the syllable `hiddenNo` (1-based) of its split replaced by "-".
QString SyllablePuzzle(const QString &split, int hiddenNo);
// The puzzle of a word on page 14: "ij" as `ijWidth` glyphs, each of "a", "e", "i", "o", "u" as
// one glyph.
QString VowelPuzzle(const QString &word, QChar glyph, int ijWidth);

// Whether the typed word solves the puzzle of `word`: it is the word itself, or another word of
// the list that gives the same puzzle. `puzzleOf` gives the puzzle of any word.
template <typename PuzzleOf>
bool Accepted(const QString &typed, const QString &word, const QStringList &list, PuzzleOf puzzleOf)
{
    if (typed == word)
        return true;
    return !typed.isEmpty() && list.contains(typed) && puzzleOf(typed) == puzzleOf(word);
}

// After an accepted answer on line `line` (0-based) on pages 12 and 14 the lines may take the
// fitting words in any order: the first other line that held the typed word gets the answered
// line's own, and the answered line's entry is emptied, so the typed word fits no later puzzle.
// Only the answered line's own entry is emptied: a word that stands on two lines stays with the
// line not yet answered.
void TakeWord(QStringList &list, int line, const QString &typed);

// A right answer counts as correct: on page 7 without mistakes, on the other pages without
// mistakes and with less than two presses of help.
bool CountsAsCorrect(int page, int mistakes, int helps);

} // namespace lx::exercise::puzzle
