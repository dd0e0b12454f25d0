#pragma once

#include "foundation/language/xstringlist.h"

#include <QDate>
#include <QString>

// The pupil's personal word list: the words he spelt wrong in the typing exercises, one record
// "ErrorCount|WordStr|Date|AnswerStr|CAangeboden|" per word, kept in his settings row. A word
// drops out once more than MaxDaysPWord whole days have passed since it entered the list.
class TPList : public TXStringList
{
public:
    TPList();

    // Counts one wrong answer for the word (when the settings say to record them), then drops
    // the words that are too old.
    void AddWord(const QString &word, const QString &answer);
    // Deletes the line of this word (ignoring case), if there is one.
    void DeleteWord(const QString &word);
    // Drops every line older than MaxDaysPWord days on today's date (the clock).
    void RemoveOldWords();

    // The word as it is recorded: its first bracketed part removed, double blanks made single.
    static QString RecordedWord(const QString &word);
    // A "Date" field, "d-M-yyyy" without leading zeros; an invalid date when it is not one.
    static QDate ParseDate(const QString &text);
    static QString DateText(const QDate &date);
    // Whether a line of this date has passed the window on the given day. A date that cannot
    // be read is never too old (the line is stamped with today's date by RemoveOldWords).
    static bool IsTooOld(const QDate &date, const QDate &today);

    static constexpr int MaxDaysPWord = 28;
};
