#include "foundation/language/wordpattern.h"

#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "foundation/language/xstr.h"

#include <QSet>
#include <QStringView>

using namespace Qt::StringLiterals;

namespace StrMatch {
namespace {

bool IsPatternLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xF6) || (u >= 0xF9 && u <= 0xFD)
        || u == 0xFF || u == u'-';
}

// A pattern that stands for a syllable count: its 1-based position inside "123456789", else 0.
int SyllableCountPattern(QStringView pattern)
{
    if (pattern.isEmpty())
        return 0;
    return int(QStringView(u"123456789").indexOf(pattern) + 1);
}

// The (rest of word, rest of pattern) pairs of one prepared word that are known not to fit, by
// their lengths: every "*" tries each rest of the word, so without them a run of stars would
// try the same pairs over and over (exponential in the number of stars).
using FailedRests = QSet<quint64>;

bool MatchPrepared(QStringView word, QStringView pattern, FailedRests &failed);

// The whole-pattern forms, then the word as the matcher sees it: no "-", "A"-"Z" lower-cased.
bool MatchWhole(const QString &word, QStringView pattern, bool splitFirst)
{
    if (pattern == u"*")
        return true;
    if (const int count = SyllableCountPattern(pattern))
        return Syllables().GetSyllableCount(word) % 256 == count;
    QString prepared = splitFirst ? Syllables().Split(word) : word;
    if (!splitFirst)
        prepared.remove(u'-');
    FailedRests failed;
    return MatchPrepared(XStr::LowerAZ(std::move(prepared)), pattern, failed);
}

// The rest of a word after a "*": the same rules as a whole word, without copying the rest when
// it is already prepared (it only holds "-" when the word was split first).
bool MatchRest(QStringView rest, QStringView pattern, FailedRests &failed)
{
    if (pattern == u"*")
        return true;
    if (SyllableCountPattern(pattern) != 0 || rest.contains(u'-'))
        return MatchWhole(rest.toString(), pattern, false);
    const quint64 key = (quint64(rest.size()) << 32) | quint64(pattern.size());
    if (failed.contains(key))
        return false;
    if (MatchPrepared(rest, pattern, failed))
        return true;
    failed.insert(key);
    return false;
}

// One unit at the word position: the characters tested (3, 2 or 1), 0 when none is listed.
int ListedUnit(const TLetterGroups &groups, QStringView word, qsizetype a)
{
    return groups.ListedLength(word.data() + a, int(word.size() - a));
}

// Steps over the unit at b while a "*" looks for the rest: two-character groups are tried
// before three-character ones here.
qsizetype SkipUnit(QStringView word, qsizetype b)
{
    const TLetterGroups &vowels = Fonems::VowelGroups();
    const TLetterGroups &consonants = Fonems::ConsonantGroups();
    const int remaining = int(word.size() - b);
    const QChar *s = word.data() + b;
    const int two = qMin(remaining, 2);
    if (consonants.ListedLowered(s, two) || vowels.ListedLowered(s, two))
        return b + 2;
    const int three = qMin(remaining, 3);
    if (consonants.ListedLowered(s, three) || vowels.ListedLowered(s, three))
        return b + 3;
    return b + 1;
}

bool MatchPrepared(QStringView word, QStringView pattern, FailedRests &failed)
{
    const qsizetype wordLength = word.size();
    const qsizetype patternLength = pattern.size();
    const bool trailingStar = patternLength > 0 && pattern.back() == u'*';
    qsizetype i = 0;
    qsizetype a = 0;
    bool ok = true;
    while (i < patternLength && a < wordLength && ok) {
        const QChar c = pattern[i];
        ok = false;
        if (IsPatternLetter(c)) {
            if (word[a] == c) {
                ok = true;
                ++i;
                ++a;
            }
        } else if (c == u'K' || c == u'M' || c == u'G') {
            const TLetterGroups &groups = c == u'K' ? Fonems::VowelGroups()
                : c == u'M'                         ? Fonems::ConsonantGroups()
                                                    : Fonems::UserDefGroups();
            if (const int n = ListedUnit(groups, word, a)) {
                ok = true;
                ++i;
                a += n;
            }
        } else if (c == u'?') {
            ++i;
            int n = ListedUnit(Fonems::VowelGroups(), word, a);
            if (n == 0)
                n = ListedUnit(Fonems::ConsonantGroups(), word, a);
            if (n != 0) {
                ok = true;
                a += n;
            }
        } else if (c == u'*') {
            const QStringView rest = pattern.mid(i + 1);
            for (qsizetype b = a;;) {
                if (MatchRest(word.mid(b), rest, failed))
                    return true;
                b = SkipUnit(word, b);
                if (b >= wordLength)
                    return false;
            }
        }
        // A trailing "*" takes the rest of the word.
        if (i == patternLength - 1 && trailingStar) {
            i = patternLength;
            a = wordLength;
        }
    }
    return a >= wordLength && i >= patternLength;
}

} // namespace

// Texts handed on to the rest of the pattern are not cut, so long words match to their end.
bool MatchWordPattern(const QString &word, const QString &pattern, bool splitFirst)
{
    return MatchWhole(word, pattern, splitFirst);
}

} // namespace StrMatch
