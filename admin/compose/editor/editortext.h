#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the word-list editor does to its text, without widgets: find, replace, split into
// syllables and mark a part. Positions are 0-based character offsets in the text as the memo
// holds it (lines joined by "\n").
namespace lx::admin::editor {

struct TFindOptions
{
    bool Down = true;
    bool MatchCase = false;
    bool WholeWord = false;
};

struct TMatch
{
    qsizetype Start = -1;
    qsizetype Length = 0;
    bool Found() const { return Start >= 0; }
};

// Down: the first occurrence at or after selEnd. Up: the nearest one that starts before
// selStart. Without MatchCase letters compare by their upper-case form; with WholeWord an
// occurrence starts at a word start and is followed by a delimiter or the end (everything but
// the ASCII letters and digits delimits).
TMatch FindText(const QString &text, const QString &what, qsizetype selStart, qsizetype selEnd,
                const TFindOptions &options);

// One replacement, as it is applied to the text at that moment.
struct TReplaceStep
{
    qsizetype Start = 0;
    qsizetype Length = 0;
};

struct TReplaceOutcome
{
    QString Text;               // the text after every step
    QList<TReplaceStep> Steps;  // in the order applied
    TMatch Next;                // the occurrence selected afterwards (single replace)
    qsizetype Caret = 0;        // where the caret stands when nothing is selected
};

// Replace: the selection is replaced when it is the searched text (case ignored), then the
// next occurrence is selected. Replace all: then every further occurrence is replaced too.
// The search goes on past what was put in, never into it, so a replacement that holds the
// searched text cannot make it run forever.
TReplaceOutcome Replace(const QString &text, qsizetype selStart, qsizetype selEnd, const QString &what,
                        const QString &replacement, const TFindOptions &options, bool all);

// "Ik heb "tekst" niet gevonden."
QString NotFoundMessage(const QString &what);

// Every word of every line split into syllables ("_" joins become blanks); earlier splits are
// taken out first, so splitting twice gives the same text.
QStringList SplitIntoSyllables(const QStringList &lines);

// The selection enclosed in one pair of brackets; empty when it is 256 characters or longer.
std::optional<QString> MarkSelection(const QString &selection);

} // namespace lx::admin::editor
