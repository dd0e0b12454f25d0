#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How each exercise module reads the word list of its exercise: which symbols belong to a word,
// what happens to bracketed and outdated words, and how the list is shuffled.
namespace lx::exercise {

struct WordListRules
{
    enum class Outdated { Keep, Drop, Correct };
    enum class Shuffle { None, RandomizeList, ParserShuffle };

    QString extraSymbols;       // added to the default letter set of the parser
    bool keepBracketed = false; // words beginning with "[" stay
    Outdated outdated = Outdated::Keep;
    int maxLetterUnits = 0;     // words with more letter units are dropped; 0 = no limit
    Shuffle shuffle = Shuffle::ParserShuffle;
};

// The rules of module `module`; praxmod_7 also needs its exercise page.
WordListRules RulesForModule(int module, int exercisePageNo = 0);

// One word of the list after the module's rules: "_" joins the words of an item; nullopt when
// the word is dropped.
std::optional<QString> ApplyWordRule(const WordListRules &rules, const QString &word);

// The items of a word-list text in list order (not yet shuffled).
QStringList WordListItems(const QString &lines, const WordListRules &rules);

// The items of one run: the module's maximum, or fewer when the list is shorter.
int ItemCountFor(int module, int words, int maxItemsSetting = 0);

} // namespace lx::exercise
