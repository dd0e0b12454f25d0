#pragma once

#include <QString>

// The pattern language in which a teacher describes the words he wants:
//   a-z, à-ö, ù-ý, ÿ, "-"  exactly that character of the word ("A"-"Z" of the word lower-cased)
//   K / M / G              one vowel / consonant / own unit of the letter lists, longest first
//   ?                      one vowel unit or, when there is none, one consonant unit
//   *                      any run of units, also none
//   any other character    fits nothing
// The pattern "*" alone fits every word; a pattern found inside "123456789" is a syllable count
// (its position there: "2" and "23" both mean two syllables).
namespace StrMatch {

// With splitFirst the word is first split into syllables by Syllables(); otherwise its "-" are
// removed.
bool MatchWordPattern(const QString &word, const QString &pattern, bool splitFirst);

} // namespace StrMatch
