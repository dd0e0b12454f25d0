#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The syllable-click exercises: the pupil clicks the syllables of a word, in order, among cards
// that also carry syllables of other words. This unit holds what they share: the judging of one
// click, the trace of a word, the card set and the report lines of a finished word.
namespace lx::exercise {

// The syllables of a split ("be-lo-ven"); a word the splitter cannot split is one syllable.
QStringList SyllablesOf(const QString &word, const QString &split);

// One word being clicked.
class TSyllableClick
{
public:
    enum class Click {
        Ignored,  // the card was already clicked right
        Right,    // the syllable continues the word
        Wrong,
    };

    // A new word with its split ("-" between the syllables); an empty split counts as one syllable.
    void SetWord(const QString &word, const QString &split);

    // The click on a card that shows `syllable`; `alreadyClicked` for a card clicked right before.
    Click Judge(const QString &syllable, bool alreadyClicked = false);
    // Whether a card with this syllable would be a right click now.
    bool Continues(const QString &syllable) const;
    bool Complete() const;
    // At most one wrong click or one "Zeg voor" on this word.
    bool CountsAsRight() const { return cWrong + cHelp < 2; }
    // The trace without its final "-": right syllables, wrong ones as "[syllable]".
    QString Trace() const;
    // The report lines when the word is complete: the plain word or "{w}" + trace, then the line
    // of "Zeg voor" when it was used.
    QStringList FinishedReport(const QString &firstName) const;

    QString Word;
    QString SplitWord;    // the split with "-" between the syllables
    QString Clicked;      // right syllables so far, each followed by "-"
    QString AnswerTrace;  // every click in order
    int cWrong = 0;
    int cHelp = 0;
};

// The cards for a word: its own syllables, filled up to `cards` with syllables drawn from `all`
// (repeating when `all` is short), then shuffled. `draw(n)` gives an index below n.
QStringList BuildCardSet(const QStringList &wordSyllables, const QStringList &all, int cards,
                         const std::function<int(int)> &draw, const std::function<void(QStringList &)> &shuffle);

// The first card (0-based) that "Zeg voor" points at: the first whose syllable continues the
// word and which can still be clicked; -1 when none.
int HintCard(const TSyllableClick &word, const QStringList &cardTexts, const QList<bool> &clicked);

} // namespace lx::exercise
