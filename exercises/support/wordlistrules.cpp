/*
 * Builds per-module word-list rules and applies them to a word-list text. RulesForModule picks the
 * parser's extra letter symbols and decides how bracketed, outdated and overlong words are
 * treated. WordListItems runs the parser over the CP1252-encoded text and passes each found word
 * through ApplyWordRule, keeping the survivors in list order. ItemCountFor separately caps how
 * many of those items one run uses. The rules struct is the only state passed between these steps,
 * so callers build it with RulesForModule before reading a list.
 */
#include "exercises/support/wordlistrules.h"

#include "exercises/support/spellingerror.h"
#include "foundation/helpers/misc.h"
#include "foundation/language/streamparser.h"
#include "platform/text/cp1252.h"

using namespace Qt::StringLiterals;

namespace lx::exercise {

namespace {

// The letter symbols that the typing and clicking modules add to the default letter set.
QString commonSymbols()
{
    return u"éëèï_?[]0123456789!&()-:;,.\""_s;
}

// A case-insensitive match against four fixed spellings; only the Drop policy consults it.
bool isOutdated(const QString &word)
{
    for (const QString &old : {u"paddenstoel"_s, u"paddestoel"_s, u"Drenthe"_s, u"Drente"_s}) {
        if (word.compare(old, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

WordListRules RulesForModule(int module, int exercisePageNo)
{
    WordListRules rules;
    // Every module starts from the common symbols, but modules 3, 1 and 13 replace them outright
    // rather than adding to them.
    rules.extraSymbols = commonSymbols();
    switch (module) {
    case 3:
        rules.extraSymbols = u"_[]`!&():;\",.?\u00BF"_s;
        rules.keepBracketed = true;
        break;
    case 5:
        rules.shuffle = WordListRules::Shuffle::RandomizeList;
        break;
    case 6:
        break;
    case 4:
        rules.outdated = WordListRules::Outdated::Drop;
        rules.shuffle = WordListRules::Shuffle::RandomizeList;
        break;
    case 10:
    case 8:
        rules.outdated = WordListRules::Outdated::Drop;
        break;
    case 11:
        rules.outdated = WordListRules::Outdated::Correct;
        break;
    case 7:
        // Module 7 chooses by page: page 7 caps words at 15 letter units and keeps outdated words
        // as they are, and every other page corrects their spelling instead.
        if (exercisePageNo == 7)
            rules.maxLetterUnits = 15;
        else
            rules.outdated = WordListRules::Outdated::Correct;
        break;
    case 1:
    case 13:
        rules.extraSymbols = u"*?[]"_s;
        rules.keepBracketed = true;
        rules.outdated = WordListRules::Outdated::Drop;
        rules.shuffle = WordListRules::Shuffle::None;
        break;
    default:
        break;
    }
    return rules;
}

std::optional<QString> ApplyWordRule(const WordListRules &rules, const QString &word)
{
    QString item = word;
    // Underscores become spaces before any test, so the bracket and outdated checks see the joined
    // item, e.g. "[x_y]" is tested as "[x y]".
    item.replace(u'_', u' ');
    if (!rules.keepBracketed && item.startsWith(u'['))
        return std::nullopt;
    switch (rules.outdated) {
    case WordListRules::Outdated::Keep:
        break;
    case WordListRules::Outdated::Drop:
        if (isOutdated(item))
            return std::nullopt;
        break;
    case WordListRules::Outdated::Correct:
        item = Misc::CorrectWordSpelling(item);
        break;
    }
    // The limit counts letter units rather than characters, and it applies to the word after any
    // spelling correction.
    if (rules.maxLetterUnits > 0 && LetterUnits(item).size() > rules.maxLetterUnits)
        return std::nullopt;
    return item;
}

QStringList WordListItems(const QString &lines, const WordListRules &rules)
{
    QStringList items;
    TStreamParser parser;
    parser.AddLetterSymbols(rules.extraSymbols);
    // The loop stops when parser.Found turns false after FindFirst or FindNext, so an empty text
    // yields an empty list.
    for (QString word = parser.FindFirst(lx::cp1252::encode(lines)); parser.Found; word = parser.FindNext()) {
        if (const auto item = ApplyWordRule(rules, word))
            items.append(*item);
    }
    return items;
}

int ItemCountFor(int module, int words, int maxItemsSetting)
{
    switch (module) {
    case 1:
    case 3:
        return qMin(10, words);
    case 13:
        return qMin(12, words);
    case 5:
        return qMin(14, words);
    case 7:
        return qMin(16, words);
    case 4:
    case 6:
    case 10:
    case 11:
        // Setting-driven modules clamp to the list length and never go below zero, e.g. with 20
        // words a setting of 50 gives 20, and a setting of -3 gives 0.
        return qMax(0, qMin(maxItemsSetting, words));
    default:
        return words;
    }
}

} // namespace lx::exercise
