#pragma once

#include <QString>
#include <QStringList>

// Text helpers for word lists and typed answers, and the list shuffle of the exercises.
namespace Misc {

// Reseeds the generator from the clock (tests keep their seed), then swaps every item with one
// drawn from the whole list.
void RandomizeList(QStringList &list);
// The part from the first "[" through the "]" after it replaced by the insert; else unchanged.
QString ReplaceMarkedText(const QString &text, const QString &insert);
// The text between the first "[" and the first "]"; "" when either is missing.
QString GetBracketText(const QString &text);
// The first word holding "[", with "[" and "]" counted as letters; "" when there is none.
QString GetMarkedWord(const QString &text);
// Leading and trailing blanks removed.
QString TrimSpaces(const QString &text);
// "paddestoel" becomes "paddenstoel" and "Drente" "Drenthe" (any case); other words stay.
QString CorrectWordSpelling(const QString &word);

} // namespace Misc
