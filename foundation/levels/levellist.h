#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace lx::levels {

// Heading tags of exercises, word lists and level-list lines.
enum LineTag { ltItem = 0, ltSubHeading = 1, ltMainHeading = 2 };

// A pupil's level list (the "ExerciseList" memo, or a folder's level-list template): one line per
// exercise or heading, fields "ExerciseNo|Name|Tag|Page|Selected|", each closed by "|".
// The rules of ticking levels and of finding the next level live here, without widgets, so the
// teacher's level editor and the pupil launcher share them.
class LevelList
{
public:
    LevelList() = default;
    explicit LevelList(const QString &text) { SetText(text); }

    // Lines split on CR LF, LF or CR; empty lines are dropped. Text() joins with CR LF and ends
    // the last line with one, as the memo and the template file hold them.
    void SetText(const QString &text);
    QString Text() const;
    QStringList Lines() const;

    int Count() const { return int(m_lines.size()); }
    bool IsEmpty() const { return m_lines.empty(); }

    // Field values of line i by field number (0 ExerciseNo, 1 Name, 2 Tag, 3 Page, 4 Selected).
    QString Field(int line, int field) const;
    void SetField(int line, int field, const QString &value);
    int ExerciseNo(int line) const; // 0 when the field is no number
    QString Name(int line) const { return Field(line, 1); }
    int Tag(int line) const;
    QString Page(int line) const { return Field(line, 3); }
    bool Selected(int line) const; // field 4 > 0
    bool IsItem(int line) const { return Tag(line) < 1; }
    // Whether field 0, as text, is this exercise number.
    bool IsExercise(int line, int exerciseNo) const;

    // The exercises that cannot run yet (unfinished.h): ticking never selects them, and finding
    // a level passes over them.
    void SetUnfinished(const QSet<int> &exerciseNos) { m_unfinished = exerciseNos; }
    bool IsUnfinished(int line) const;

    // The first line of this exercise; -1 when none.
    int IndexOf(int exerciseNo) const;
    // Lines with field 4 > 0, headings included.
    int SelectedCount() const;
    // The selected line of the exercise; -1 when it is not in the list or not selected.
    int FindSelectedStartLevel(int exerciseNo) const;
    // The first selected item that can run; headings never count (a heading is no exercise to run).
    int FindFirstSelectedItem() const;

    // The exercise after the current one: the first later line that is a selected item that can
    // run. -1 when the current exercise is not in the list or nothing is left; the list does not wrap.
    int FindNextLevel(int currentExerciseNo) const;

    // Ticking or unticking an item's box. The current level cannot be unticked, nor an unfinished
    // exercise ticked: false, and nothing changes.
    bool SetItemSelected(int line, bool selected, int currentExerciseNo);
    // A click on a heading's box: flips the heading and sets every line after it up to the next
    // heading of the same tag to the heading's new value; the current level keeps its value, and
    // an unfinished exercise is not ticked.
    void ToggleHeading(int line, int currentExerciseNo);
    // Ticks every line but the unfinished exercises.
    void SelectAll();
    // Unticks every line but the current level.
    void SelectNone(int currentExerciseNo);

    // Every line's Selected field set to "0", as a new template has it.
    static QString TemplateLine(int exerciseNo, const QString &name, int tag, const QString &page);

private:
    std::vector<QStringList> m_lines;
    QSet<int> m_unfinished;
};

} // namespace lx::levels
