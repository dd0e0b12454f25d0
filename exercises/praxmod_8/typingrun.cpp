#include "exercises/praxmod_8/typingrun.h"

#include "foundation/helpers/misc.h"
#include "foundation/language/dice.h"
#include "foundation/language/textparser.h"
#include "foundation/typelist/typelist.h"
#include "platform/base/random.h"

#include <QSet>

#include <climits>
#include <cmath>

namespace lx::exercise {

void TRunList::Assign(QList<TRunWord> words)
{
    m_words = std::move(words);
    m_current = 0;
}

TRunWord TRunList::Current() const
{
    return m_words.isEmpty() ? TRunWord{} : m_words.at(m_current);
}

void TRunList::Advance()
{
    if (m_words.isEmpty())
        return;
    m_current = (m_current + 1) % Count();
}

void TRunList::RemoveCurrent()
{
    if (m_words.isEmpty())
        return;
    m_words.removeAt(m_current);
    if (m_current >= Count())
        m_current = 0;
}

QStringList TRunList::Words() const
{
    QStringList words;
    for (const TRunWord &w : m_words)
        words << w.word;
    return words;
}

QStringList NewTypeListWords(QStringList words, int maxSize)
{
    // Rows are found by word: a word listed twice would share one row and could never leave
    // the run, so it is taken once.
    QSet<QString> seen;
    QStringList unique;
    for (const QString &word : std::as_const(words)) {
        if (!seen.contains(word)) {
            seen.insert(word);
            unique << word;
        }
    }
    if (unique.isEmpty())
        return {};
    Parser::ShuffleList(unique);
    const int count = static_cast<int>(unique.size());
    const int take = maxSize > 0 ? qMin(maxSize, count) : count;
    TDice dice;
    dice.SetRange(0, take - 1);
    QStringList drawn;
    for (int i = 0; i < take; ++i)
        drawn << unique.at(dice.GetRandom());
    return drawn;
}

QList<TRunWord> RunFromRows(const QList<TTypeListRow> &rows, int norm)
{
    QList<TRunWord> run;
    for (const TTypeListRow &row : rows) {
        if (!TypeList::Mastered(row.typedCorrect, norm))
            run << TRunWord{Misc::CorrectWordSpelling(row.wordStr), row.wordStr};
    }
    // The word lists' shuffle: each place exchanged with one at or after it.
    lx::Random::reseedFromClock();
    const int count = static_cast<int>(run.size());
    for (int i = 0; i < count; ++i)
        run.swapItemsAt(i, i + lx::Random::below(count - i));
    return run;
}

int FlashInterval(double flashTimeSeconds)
{
    const double ms = std::nearbyint(flashTimeSeconds * 1000.0);
    if (!(ms >= MinimumFlashMs))  // also a value that is no number
        return MinimumFlashMs;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

} // namespace lx::exercise
