/*
 * Counts characters, sentences, words and syllables of cleaned lines, then derives the reading
 * index, its AVI level and the one-decimal averages from those counts. All of it uses whole-number
 * arithmetic, and the index is rounded with halves to even.
 */
#include "admin/compose/editor/textstatistics.h"

#include "foundation/language/syllables.h"
#include "foundation/language/textparser.h"
#include "foundation/language/xstr.h"

using namespace Qt::StringLiterals;

namespace lx::admin::stats {

namespace {

bool isTerminator(QChar c)
{
    return c == u'?' || c == u'!' || c == u'.' || c == QChar(0x00A8);
}

// A "_" becomes a blank so it separates words; the other marks are dropped, so they are never
// counted as characters.
QString cleanLine(QString line)
{
    line.remove(u'-');
    line.remove(u'#');
    line.replace(u'_', u' ');
    line.remove(u'[');
    line.remove(u']');
    return line;
}

using Wide = __int128;

// num / den rounded to the nearest whole number, halves to even; den > 0.
Wide roundHalfEven(Wide num, Wide den)
{
    Wide q = num / den;
    Wide r = num % den;
    // Division truncates toward zero, so a negative num leaves a negative remainder; this step
    // turns q into the floor and r into 0..den-1. Example: -5 / 2 gives q -2 and r -1, then q -3
    // and r 1, and the odd q -3 is rounded to -2.
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && q % 2 != 0))
        ++q;
    return q;
}

} // namespace

QString SplitWord(const QString &word)
{
    TSyllables &syllables = Syllables();
    if (syllables.Active())
        return syllables.Split(word);
    QString plain = word;
    plain.remove(u'-');
    return TSyllables::SplitByRule(plain);
}

TTextCounts CountText(const QStringList &lines)
{
    TTextCounts counts;
    TTextParser parser;
    for (const QString &raw : lines) {
        const QString line = cleanLine(raw);
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (c != u' ')
                ++counts.Characters;
            if (isTerminator(c)) {
                // The end of a line counts as a blank, so a line ending in "." closes a sentence,
                // and "?!" counts once, at its last mark.
                const QChar next = i + 1 < line.size() ? line[i + 1] : QChar(u' ');
                if (!isTerminator(next))
                    ++counts.Sentences;
            }
        }
        for (QString word = parser.FindFirst(line); parser.Found; word = parser.FindNext()) {
            ++counts.Words;
            counts.Syllables += XStr::CountChar(u"-", SplitWord(word)) + 1;
        }
    }
    return counts;
}

std::optional<std::int64_t> ReadingIndex(const TTextCounts &counts)
{
    if (counts.Sentences <= 0 || counts.Words <= 0)
        return std::nullopt;
    const Wide w = counts.Words;
    const Wide s = counts.Sentences;
    const Wide syl = counts.Syllables;
    // 195 - 200 syl / (3 w) - 2 w / s over the common denominator 3 w s.
    const Wide num = 585 * w * s - 200 * syl * s - 6 * w * w;
    return std::int64_t(roundHalfEven(num, 3 * w * s));
}

int AviLevel(std::int64_t index)
{
    struct Band
    {
        int from;
        int level;
    };
    // The first band whose lower bound the index reaches gives the level: 85 is below 118 down to
    // 89 and reaches 82, so it is level 8.
    static constexpr Band bands[] = {{118, 1}, {116, 2}, {108, 3}, {101, 4}, {99, 5},
                                     {93, 6},  {89, 7},  {82, 8},  {77, 9},  {0, 10}};
    if (index < 0 || index > 195)
        return 0;
    for (const Band &band : bands) {
        if (index >= band.from)
            return band.level;
    }
    return 0;
}

QString OneDecimal(std::int64_t a, std::int64_t b)
{
    if (b == 0)
        return u"0"_s;
    const bool negative = (a < 0) != (b < 0);
    const Wide num = Wide(a < 0 ? -Wide(a) : Wide(a)) * 10;
    const Wide den = b < 0 ? -Wide(b) : Wide(b);
    // Rounds num/den with halves up: 7 / 3 gives (140 + 3) / 6 = 23, shown as "2,3". A result that
    // rounds to 0 gets no minus sign.
    const Wide tenths = (2 * num + den) / (2 * den);
    const QString text = u"%1,%2"_s.arg(qint64(tenths / 10)).arg(qint64(tenths % 10));
    return negative && tenths != 0 ? u"-"_s + text : text;
}

} // namespace lx::admin::stats
