/*
 * Records the pupil's wrong words as TXStringList records with the PList header, addressed through
 * the field names below. AddWord either raises the counts of an existing record and appends the
 * answer, or adds a record dated today. It then always ages the list through RemoveOldWords.
 */
#include "foundation/language/plist.h"

#include "foundation/language/xstr.h"
#include "foundation/settings/settings.h"
#include "platform/base/clock.h"

using namespace Qt::StringLiterals;

namespace {
const QString FieldErrorCount = u"ErrorCount"_s;
const QString FieldWordStr = u"WordStr"_s;
const QString FieldDate = u"Date"_s;
const QString FieldAnswerStr = u"AnswerStr"_s;
const QString FieldCAangeboden = u"CAangeboden"_s;
} // namespace

TPList::TPList()
    : TXStringList(HeaderPList)
{
}

// Blanks are reduced until no double blank is left: a gap of three (a bracketed word between
// two blanks) becomes one as well.
QString TPList::RecordedWord(const QString &word)
{
    QString recorded = XStr::ReplaceMarkedText(word, QString());
    while (recorded.contains(u"  "_s))
        recorded = XStr::ChangeInStr(recorded, u"  "_s, u" "_s);
    return recorded;
}

void TPList::AddWord(const QString &word, const QString &answer)
{
    if (DoSavePWords) {
        const QString recorded = SafeValue(RecordedWord(word));
        if (Locate(FieldWordStr, recorded)) {
            IncValueByName(FieldErrorCount, 1);
            const QString answers = GetValueAsString(FieldAnswerStr);
            // Answers pile up comma-separated: "hnd" then "hont" gives "hnd, hont".
            SetValueByName(FieldAnswerStr, answers.isEmpty() ? answer : answers + u", "_s + answer);
            IncValueByName(FieldCAangeboden, 1);
        } else {
            AddRecord();
            SetValueByName(FieldWordStr, recorded);
            SetValueByName(FieldErrorCount, 1);
            SetValueByName(FieldDate, DateText(lx::Clock::today()));
            SetValueByName(FieldAnswerStr, answer);
            SetValueByName(FieldCAangeboden, u"1"_s);
        }
    }
    // Runs even when DoSavePWords is off, so every AddWord call still drops expired lines.
    RemoveOldWords();
}

void TPList::DeleteWord(const QString &word)
{
    if (Locate(FieldWordStr, SafeValue(word)))
        DeleteCurrent();
}

// A line whose date cannot be read is not held against the list (that would break every later
// wrong answer of the pupil): it gets today's date and ages from there.
void TPList::RemoveOldWords()
{
    const int dateIndex = GetFieldIndex(FieldDate);
    // Without a Date field no line can be aged, so nothing changes.
    if (dateIndex < 0)
        return;
    const QDate today = lx::Clock::today();
    // Walked from the last record down, so removeAt does not shift records still to visit.
    for (int i = RecordCount() - 1; i >= 0; --i) {
        const QDate date = ParseDate(XStr::GetStrPartAt(at(i), SeparatorStr(), dateIndex));
        if (!date.isValid())
            (*this)[i] = XStr::SetStrPartAt(at(i), SeparatorStr(), dateIndex, DateText(today));
        else if (IsTooOld(date, today))
            removeAt(i);
    }
}

QDate TPList::ParseDate(const QString &text)
{
    const QStringList parts = text.split(u'-');
    if (parts.size() != 3)
        return {};
    int values[3];
    for (int k = 0; k < 3; ++k) {
        const QString part = parts.at(k).trimmed();
        if (!XStr::IsNumeric(part))
            return {};
        bool ok = false;
        values[k] = part.toInt(&ok);
        if (!ok)
            return {};
    }
    // Parts are read as day, month, year; a part out of range, such as month 13, makes QDate
    // invalid.
    return QDate(values[2], values[1], values[0]);
}

QString TPList::DateText(const QDate &date)
{
    // Plain integer args give no leading zeros, the form ParseDate reads back.
    return u"%1-%2-%3"_s.arg(date.day()).arg(date.month()).arg(date.year());
}

bool TPList::IsTooOld(const QDate &date, const QDate &today)
{
    return date.isValid() && date.daysTo(today) > MaxDaysPWord;
}
