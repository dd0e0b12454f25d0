#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Counts and reading level of a text, without widgets: what the statistics window shows.
namespace lx::admin::stats {

struct TTextCounts
{
    std::int32_t Characters = 0;
    std::int32_t Sentences = 0;
    std::int32_t Words = 0;
    std::int32_t Syllables = 0;
};

// Every line is cleaned first ("-" and "#" and the brackets dropped, "_" a blank); a run of
// "?", "!", "." and "¨" ends one sentence; words are runs of letters, each counted with the
// number of parts of its syllable split.
TTextCounts CountText(const QStringList &lines);

// Leesindex-A: 195 - (syllables/words x 100 x 2/3) - (words/sentences x 2), worked out on whole
// numbers so the rounding (halves to even) does not depend on the width of a floating-point
// number. Empty without sentences or words.
std::optional<std::int64_t> ReadingIndex(const TTextCounts &counts);
// The AVI level of an index: 10 (hardest) to 1; 0 below 0 or above 195.
int AviLevel(std::int64_t readingIndex);

// a / b with one decimal and a Dutch comma, rounded exactly (halves up); "0" when b is 0.
QString OneDecimal(std::int64_t a, std::int64_t b);

// The syllable split the editor and the statistics use: the stored split of the syllable table,
// or the rule alone while no table is open, so a word never vanishes.
QString SplitWord(const QString &word);

} // namespace lx::admin::stats
