#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The sorting exercises: a word list divided into sections by bracketed headings ("[ei] klei
// trein [ij] wijn pijl"); the pupil picks up a word and places it in the chest (or hole) of its
// section. This unit holds what they share: the sections, the judging of a placing, the counters
// per word and the report lines.
namespace lx::exercise {

class TSorting
{
public:
    // `chests`: how many sections the scene has room for. A heading beyond them restarts the last
    // section, so the words of the section it replaces belong to no chest.
    explicit TSorting(int chests) : m_chests(chests) {}

    // The items of the list in list order, headings included ("[ei]").
    void Build(const QStringList &rawItems);

    int Chests() const { return m_chests; }
    // Every word in list order ("_" turned into a blank), headings left out.
    const QStringList &ItemList() const { return m_items; }
    // The heading of chest 1 … Chests() without "[" and "]"; "" when the list has no such section.
    QString Heading(int chest) const;
    // The chest of a word (1 … Chests()), judged by its first occurrence ignoring case; 0 when the
    // word belongs to no chest.
    int GetCorrectChest(const QString &word) const;
    // The words that can be placed, in list order: a word without a chest is never offered, as the
    // pupil could pick it up but never put it down.
    QStringList Offered() const;

    // Counters of the words on the cells, index = cell number - 1.
    void ResetCounters(int cells);
    QList<int> WrongCounts;
    QList<int> HelpCounts;

    enum class Placing {
        NoChest,  // the word has no chest: nothing happens
        Right,
        Wrong,
    };
    // The pupil puts the word of cell `cell` (0-based) into chest `clicked`. A wrong chest counts
    // against the word; a right one finishes it.
    Placing Place(int cell, const QString &word, int clicked);
    // The word was placed right without a wrong chest and without help.
    bool FirstTry(int cell) const;
    // "Zeg voor" on the word of a cell: its chest, after counting the help; 0 without a chest.
    int Hint(int cell, const QString &word);

private:
    int m_chests;
    QStringList m_items;
    QList<int> m_sectionOf;   // per word: its chest, 0 for none
    QStringList m_headings;   // per chest
};

// Report lines of the sorting exercises.
namespace sortreport {
// The help line without its tag, as the sorting exercises write it.
QString PromptedTimes(const QString &word, const QString &firstName, int times);
// The lines of a word placed right: the help line when "Zeg voor" was used, then the word.
QStringList Placed(const QString &word, const QString &firstName, int helps);
} // namespace sortreport

} // namespace lx::exercise
