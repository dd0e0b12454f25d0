/*
 * Holds a level list as rows of text fields parsed from "|"-closed lines, and answers the ticking
 * and next-level questions on it. SetText splits the text into one field list per line. Field and
 * SetField are the path that every typed accessor and every ticking rule goes through, so an
 * out-of-range line reads as empty and is never written. The set given to SetUnfinished is read by
 * IsUnfinished, and the selecting and finding methods use it to pass over exercises that cannot
 * run. Lines and Text rebuild the same form, closing every field with "|".
 */
#include "foundation/levels/levellist.h"

#include "foundation/language/xstringlist.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace lx::levels {

namespace {
// Positions within a line's field list; Name (1) and Page (3) are read by number in the header.
constexpr int FieldExerciseNo = 0;
constexpr int FieldTag = 2;
constexpr int FieldSelected = 4;

// Text that is no whole number after trimming, an empty or missing field included, counts as 0, so
// a line without a Tag reads as an item and one without a Selected field as unticked.
int toInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}
} // namespace

void LevelList::SetText(const QString &text)
{
    // Only the lines are replaced; the unfinished set stays as it was.
    m_lines.clear();
    // CR LF is tried before a lone CR, so the pair is one break and not two; the static pattern is
    // compiled once.
    static const QRegularExpression lineEnd(u"\r\n|\n|\r"_s);
    for (const QString &line : text.split(lineEnd)) {
        if (line.isEmpty())
            continue;
        // "5|Les|0|12|1|" splits into six pieces, the last one empty, which the next step drops;
        // "5|Les" without a closing bar keeps both of its pieces.
        QStringList fields = line.split(u'|');
        // Every field is closed by "|": the piece after the last one is not a field.
        if (line.endsWith(u'|'))
            fields.removeLast();
        m_lines.push_back(fields);
    }
}

// Every field gets its own "|", so a line read from "a|b|" comes back the same; a line with no
// fields gives an empty string.
QStringList LevelList::Lines() const
{
    QStringList lines;
    for (const QStringList &fields : m_lines) {
        QString line;
        for (const QString &field : fields)
            line += field + u'|';
        lines.append(line);
    }
    return lines;
}

QString LevelList::Text() const
{
    QString text;
    for (const QString &line : Lines())
        text += line + u"\r\n"_s;
    return text;
}

QString LevelList::Field(int line, int field) const
{
    if (line < 0 || line >= Count())
        return {};
    // QStringList::value gives an empty string for a field number past the line's end or below
    // zero.
    return m_lines[line].value(field);
}

void LevelList::SetField(int line, int field, const QString &value)
{
    if (line < 0 || line >= Count() || field < 0)
        return;
    QStringList &fields = m_lines[line];
    // Pads with empty fields: setting field 4 on a line of three fields "a|b|c|" gives
    // "a|b|c||1|".
    while (fields.size() <= field)
        fields.append(QString());
    fields[field] = value;
}

int LevelList::ExerciseNo(int line) const
{
    return toInt(Field(line, FieldExerciseNo));
}

int LevelList::Tag(int line) const
{
    return toInt(Field(line, FieldTag));
}

bool LevelList::Selected(int line) const
{
    return toInt(Field(line, FieldSelected)) > 0;
}

bool LevelList::IsExercise(int line, int exerciseNo) const
{
    // Compares text, not numbers: a field " 5" or "05" does not match exercise 5, although
    // ExerciseNo reads both as 5.
    return Field(line, FieldExerciseNo).compare(QString::number(exerciseNo), Qt::CaseInsensitive) == 0;
}

bool LevelList::IsUnfinished(int line) const
{
    // Only items count: a heading whose number is in the set is never unfinished.
    return IsItem(line) && m_unfinished.contains(ExerciseNo(line));
}

int LevelList::IndexOf(int exerciseNo) const
{
    // The first matching line wins when an exercise stands on more than one line.
    for (int i = 0; i < Count(); ++i) {
        if (IsExercise(i, exerciseNo))
            return i;
    }
    return -1;
}

int LevelList::SelectedCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        count += Selected(i) ? 1 : 0;
    return count;
}

int LevelList::FindSelectedStartLevel(int exerciseNo) const
{
    for (int i = 0; i < Count(); ++i) {
        // Unlike IndexOf, this passes over an unselected first line of the exercise and finds a
        // later selected one of the same number.
        if (Selected(i) && IsExercise(i, exerciseNo))
            return i;
    }
    return -1;
}

int LevelList::FindFirstSelectedItem() const
{
    for (int i = 0; i < Count(); ++i) {
        if (Selected(i) && IsItem(i) && !IsUnfinished(i))
            return i;
    }
    return -1;
}

int LevelList::FindNextLevel(int currentExerciseNo) const
{
    // The search starts after the first line of the current exercise.
    const int current = IndexOf(currentExerciseNo);
    if (current < 0)
        return -1;
    for (int i = current + 1; i < Count(); ++i) {
        if (Tag(i) > 0 || !Selected(i) || IsUnfinished(i))
            continue;
        return ExerciseNo(i);
    }
    return -1;
}

bool LevelList::SetItemSelected(int line, bool selected, int currentExerciseNo)
{
    if (line < 0 || line >= Count())
        return false;
    // When the current level's field is already "0", unticking passes and writes "0" again, which
    // changes nothing.
    if (!selected && IsExercise(line, currentExerciseNo) && Field(line, FieldSelected) == u"1"_s)
        return false;
    // Unticking an unfinished exercise is allowed, so one held from before can still be cleared.
    if (selected && IsUnfinished(line))
        return false;
    SetField(line, FieldSelected, selected ? u"1"_s : u"0"_s);
    return true;
}

void LevelList::ToggleHeading(int line, int currentExerciseNo)
{
    if (line < 0 || line >= Count())
        return;
    // A field of "0" becomes "1"; any other text, an empty or missing field included, becomes "0".
    const QString value = Field(line, FieldSelected) == u"0"_s ? u"1"_s : u"0"_s;
    SetField(line, FieldSelected, value);
    // Tags are compared as text.
    const QString tag = Field(line, FieldTag);
    // A sub heading reaches to the next sub heading, passing over a main heading in between.
    for (int i = line + 1; i < Count() && Field(i, FieldTag) != tag; ++i) {
        // The current level keeps its value both ways; an unfinished exercise is skipped only when
        // ticking, so it is still unticked.
        if (!IsExercise(i, currentExerciseNo) && !(value == u"1"_s && IsUnfinished(i)))
            SetField(i, FieldSelected, value);
    }
}

void LevelList::SelectAll()
{
    for (int i = 0; i < Count(); ++i) {
        // Headings are ticked as well.
        if (!IsUnfinished(i))
            SetField(i, FieldSelected, u"1"_s);
    }
}

void LevelList::SelectNone(int currentExerciseNo)
{
    for (int i = 0; i < Count(); ++i) {
        // Headings are unticked as well.
        if (!IsExercise(i, currentExerciseNo))
            SetField(i, FieldSelected, u"0"_s);
    }
}

QString LevelList::TemplateLine(int exerciseNo, const QString &name, int tag, const QString &page)
{
    // The line form has no escape: a "|" in a name would shift every later field.
    return u"%1|%2|%3|%4|0|"_s.arg(QString::number(exerciseNo), TXStringList::SafeValue(name),
                                   QString::number(tag), page);
}

} // namespace lx::levels
