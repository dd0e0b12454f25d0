/*
 * Turns a raw word list into words tagged with the chest of their section, then judges placings
 * and keeps per-cell wrong and help counts. Build must run before any lookup, and ResetCounters
 * before Place or Hint can count anything. GetCorrectChest is the single lookup behind Offered,
 * Place and Hint, so a word always gets the chest of its first case-insensitive match. The
 * sortreport helpers shape the report lines written for a right placing.
 */
#include "exercises/support/sorting.h"

#include "exercises/support/turnrules.h"

using namespace Qt::StringLiterals;

namespace lx::exercise {

void TSorting::Build(const QStringList &rawItems)
{
    m_items.clear();
    m_sectionOf.clear();
    // One empty heading per chest, so Heading returns "" for a section the list never names.
    m_headings = QStringList(m_chests, QString());
    int section = 0;  // 0: before the first heading
    for (const QString &raw : rawItems) {
        if (raw.startsWith(u'[')) {
            // With two chests, "[a] x [b] y [c] z" gives x chest 1 and y chest 2; "[c]" then turns
            // y to 0, renames heading 2 to "c", and z gets chest 2.
            if (section < m_chests) {
                ++section;
            } else if (section > 0) {
                // The last section starts again: what it held belongs to no chest any more.
                for (int &of : m_sectionOf) {
                    if (of == section)
                        of = 0;
                }
            }
            // With zero chests the section stays 0, so every heading is dropped and every word
            // gets no chest.
            if (section > 0) {
                QString heading = raw.mid(1);
                // The closing bracket is optional; it is chopped only when present.
                if (heading.endsWith(u']'))
                    heading.chop(1);
                m_headings[section - 1] = heading;
            }
            continue;
        }
        // Words before the first heading keep section 0 and are never offered.
        m_items.append(QString(raw).replace(u'_', u' '));
        m_sectionOf.append(section);
    }
}

QString TSorting::Heading(int chest) const
{
    return chest >= 1 && chest <= m_headings.size() ? m_headings.at(chest - 1) : QString();
}

int TSorting::GetCorrectChest(const QString &word) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        // The first match wins, so a word listed again in a later section still gets the earlier
        // chest.
        if (m_items.at(i).compare(word, Qt::CaseInsensitive) == 0)
            return m_sectionOf.at(i);
    }
    return 0;
}

QStringList TSorting::Offered() const
{
    QStringList offered;
    for (const QString &word : m_items) {
        // Duplicates are kept, so a word listed twice is offered twice.
        if (GetCorrectChest(word) != 0)
            offered.append(word);
    }
    return offered;
}

void TSorting::ResetCounters(int cells)
{
    // Both lists are sized by cells, not by words; Place and Hint check the index, so an
    // out-of-range cell counts nothing.
    WrongCounts = QList<int>(cells, 0);
    HelpCounts = QList<int>(cells, 0);
}

TSorting::Placing TSorting::Place(int cell, const QString &word, int clicked)
{
    const int chest = GetCorrectChest(word);
    if (chest == 0)
        return Placing::NoChest;
    if (chest == clicked)
        return Placing::Right;
    if (cell >= 0 && cell < WrongCounts.size())
        ++WrongCounts[cell];
    return Placing::Wrong;
}

bool TSorting::FirstTry(int cell) const
{
    // Reads HelpCounts at the same index, relying on ResetCounters giving both lists the same
    // size.
    return cell >= 0 && cell < WrongCounts.size() && WrongCounts.at(cell) == 0 && HelpCounts.at(cell) == 0;
}

int TSorting::Hint(int cell, const QString &word)
{
    const int chest = GetCorrectChest(word);
    // A hint on a word without a chest is not counted.
    if (chest != 0 && cell >= 0 && cell < HelpCounts.size())
        ++HelpCounts[cell];
    return chest;
}

namespace sortreport {

QString PromptedTimes(const QString &word, const QString &firstName, int times)
{
    // Drops the first three characters of the shared report line.
    return report::PromptedTimes(word, firstName, times).mid(3);
}

QStringList Placed(const QString &word, const QString &firstName, int helps)
{
    QStringList lines;
    // The help line, when any, comes before the word.
    if (helps > 0)
        lines.append(PromptedTimes(word, firstName, helps));
    lines.append(word);
    return lines;
}

} // namespace sortreport

} // namespace lx::exercise
