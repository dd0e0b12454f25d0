#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The words of one dictation run and how the run walks through them.
namespace lx::exercise {

// A word of the run: what is shown and judged, and the typing-list row it belongs to. They differ
// when the outdated-spelling rule corrected a stored word.
struct TRunWord
{
    QString word;
    QString rowWord;
    bool operator==(const TRunWord &) const = default;
};

// A typing-list row as the run reads it.
struct TTypeListRow
{
    QString wordStr;
    int typedCorrect = 0;
};

// The run list: a current word that moves on cyclically. A mastered word leaves the list and the
// word after it becomes current, so no word is skipped; an empty list has no current word.
class TRunList
{
public:
    void Assign(QList<TRunWord> words);
    int Count() const { return static_cast<int>(m_words.size()); }
    bool IsEmpty() const { return m_words.isEmpty(); }
    int CurrentIndex() const { return m_current; }
    // The current word; an empty word when the list is empty.
    TRunWord Current() const;
    // The next word (cyclically) becomes current.
    void Advance();
    // The current word leaves the list; the word after it becomes current.
    void RemoveCurrent();
    QStringList Words() const;

private:
    QList<TRunWord> m_words;
    int m_current = 0;
};

// A new typing list from the words of the exercise's list (already without bracketed and
// dropped words): each word once, shuffled, at most `maxSize` of them (all when 0), in the order
// they are drawn. That order is also the order of the first run.
QStringList NewTypeListWords(QStringList words, int maxSize);

// The run of a pupil who has a typing list: his words not yet mastered, with the outdated
// spelling corrected, shuffled.
QList<TRunWord> RunFromRows(const QList<TTypeListRow> &rows, int norm);

// How long a flashed word stays, in milliseconds: the pupil's flash time, but never so short
// that the word cannot be seen.
int FlashInterval(double flashTimeSeconds);
inline constexpr int MinimumFlashMs = 300;

} // namespace lx::exercise
