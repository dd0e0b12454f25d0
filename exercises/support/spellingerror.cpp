/*
 * Splits words into letter units with TFonemParser and classifies a misspelling by comparing typed
 * and expected units up to the first difference, then trying one edit there: insert, remove, swap
 * or replace a unit. A recognised edit rewrites typed with "*" marks around the mistake; anything
 * else marks from the first difference to the end. UnmarkedAnswer and SplitMarkedAnswer take the
 * marks back out, and LookUpRemark picks a remark text by key, falling back to the kind.
 */
#include "exercises/support/spellingerror.h"

#include "foundation/language/fonemparser.h"

using namespace Qt::StringLiterals;

namespace lx::exercise {

QStringList LetterUnits(const QString &word)
{
    QStringList units;
    TFonemParser parser;
    parser.FindFirst(word);
    while (parser.Found) {
        units.append(parser.LastFound);
        parser.FindNext();
    }
    return units;
}

QString JoinStrings(const QStringList &list)
{
    return list.join(QString());
}

namespace {

QString joinWithStars(QStringList units, qsizetype first, qsizetype second)
{
    units.insert(first, u"*"_s);
    units.insert(qMin(second, units.size()), u"*"_s);
    return JoinStrings(units);
}

} // namespace

TSpellingError ClassifySpellingError(QString &typed, const QString &expected,
                                     const UnitSplitter &units)
{
    if (typed == expected)
        return TSpellingError::seNoMistake;

    QStringList t = units(typed);
    const QStringList e = units(expected);
    const QStringList original = t;

    qsizetype i = 0;
    const qsizetype shorter = qMin(t.size(), e.size());
    // i ends at the first differing unit: units b,oo,d against b,r,oo,d give i = 1.
    while (i < shorter && t[i] == e[i])
        ++i;

    const qsizetype d = e.size() - t.size();
    if (d == 1) {
        // Here e is one unit longer, so e[i] exists; inserting r gives "brood", and typed becomes
        // "b*  *ood".
        t.insert(i, e[i]);
        if (JoinStrings(t) == expected) {
            QStringList o = original;
            o.insert(i, u"*  *"_s);
            typed = JoinStrings(o);
            return TSpellingError::seLetterTooFew;
        }
    } else if (d == -1) {
        // Here t is one unit longer, so t[i] exists; units a,x,b against a,b give "a*x*b".
        t.removeAt(i);
        if (JoinStrings(t) == expected) {
            // The first star shifts the extra unit to i + 1, so the second goes at i + 2.
            typed = joinWithStars(original, i, i + 2);
            return TSpellingError::seLetterTooMany;
        }
    } else if (d == 0 && i < t.size()) {
        if (i < t.size() - 1) {
            t.swapItemsAt(i, i + 1);
            if (JoinStrings(t) == expected) {
                // Stars at i and i + 3 enclose both swapped units: a,c,b against a,b,c give
                // "a*cb*".
                typed = joinWithStars(original, i, i + 3);
                return TSpellingError::seLettersTurned;
            }
        }
        // The swap changed t, so the replacement is tried on the unchanged units.
        t = original;
        t[i] = e[i];
        if (JoinStrings(t) == expected) {
            typed = joinWithStars(original, i, i + 2);
            return TSpellingError::seLetterWrong;
        }
    }

    QStringList o = original;
    // When the typed units match the start of the expected ones, i equals the size and the first
    // star goes at the end.
    o.insert(qMin(i, o.size()), u"*"_s);
    o.append(u"*"_s);
    typed = JoinStrings(o);
    return TSpellingError::seUnrecognizedMistake;
}

QString UnmarkedAnswer(const QString &marked)
{
    QString text = marked;
    // The padded marker goes first so its blanks are not left behind.
    text.remove(u"*  *"_s);
    text.remove(u'*');
    return text;
}

QString SpellingKey(const QString &expected, const QString &marked, QChar separator)
{
    return expected + separator + UnmarkedAnswer(marked);
}

std::optional<QString> LookUpRemark(const RemarkSource &source, const QString &key,
                                    TSpellingError kind)
{
    if (source.spellingRemark) {
        // A remark found by key wins only when its text is present and non-empty.
        if (const auto remark = source.spellingRemark(key)) {
            if (source.remarkText) {
                const auto text = source.remarkText(*remark);
                if (text && !text->isEmpty())
                    return text;
            }
        }
    }
    if (source.remarkText)
        return source.remarkText(static_cast<int>(kind));
    return std::nullopt;
}

MarkedParts SplitMarkedAnswer(const QString &marked)
{
    MarkedParts parts;
    parts.shown = marked;
    parts.shown.remove(u'*');
    const qsizetype p1 = marked.indexOf(u'*');
    if (p1 < 0)
        return parts;
    const qsizetype p2 = marked.indexOf(u'*', p1 + 1);
    parts.before = marked.left(p1);
    // With one star the marked part runs to the end; shown is always the text without stars.
    parts.marked = p2 < 0 ? marked.mid(p1 + 1) : marked.mid(p1 + 1, p2 - p1 - 1);
    return parts;
}

} // namespace lx::exercise
