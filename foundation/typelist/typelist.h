#pragma once

#include <QString>

// The per-pupil typing list of the dictation exercise (table TYPELIST): when a word counts as
// mastered and how much of a list is. The exercise and the teacher's view share these rules, so
// a word the view marks is a word the exercise no longer asks.
namespace TypeList {

inline const QString TableName = QStringLiteral("TYPELIST");
inline const QString IndexFields = QStringLiteral("PupilNo;WordStr");

// A word is mastered once the pupil typed it right `norm` times in a row (his
// Ex8TypeCorrectNorm).
bool Mastered(int typedCorrect, int norm);

// Mastered rows of all rows, in whole percents with halves to even; 0 for an empty list.
int MasteryPercentage(int masteredRows, int rows);

// The same share with one decimal, for the teacher's summary line; 0 for an empty list.
double MasteredShare(int masteredRows, int rows);

} // namespace TypeList
