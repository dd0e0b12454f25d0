/*
 * Tests the spelling-error classifier. It compares a typed answer with the expected word unit by
 * unit, returns the kind of mistake, and rewrites the typed string in place with the differing
 * part between asterisks. The splitter argument decides what counts as one unit: fixtureUnits
 * builds one from a group list, and an empty list gives single letters. The file also covers the
 * key built from a word and its marked answer, the remark lookup that falls back to a general
 * remark, and splitting a marked answer into its parts.
 */
#include "exercises/support/spellingerror.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// Letter units from a fixed set of groups, longest first, as the letter lists give them.
UnitSplitter fixtureUnits(const QStringList &groups)
{
    // At each position the splitter tries three, then two characters, lower-cased, against the
    // groups, and otherwise takes one character. For example, "trein" with "ei" splits as t, r,
    // ei, n.
    return [groups](const QString &word) {
        QStringList units;
        qsizetype i = 0;
        while (i < word.size()) {
            qsizetype length = 1;
            for (qsizetype n = 3; n >= 2; --n) {
                // mid returns fewer than n characters at the word's end. The size check stops such
                // a short tail, like "ei" at the end of "klei" when n is 3, from claiming three
                // characters.
                if (groups.contains(word.mid(i, n).toLower()) && word.mid(i, n).size() == n) {
                    length = n;
                    break;
                }
            }
            // The unit keeps the original case; only the lookup is lower-cased.
            units << word.mid(i, length);
            i += length;
        }
        return units;
    };
}

struct ClassifyRow
{
    QString typed;
    QString expected;
    TSpellingError kind;
    QString marked;
};

class Classify : public ::testing::TestWithParam<ClassifyRow> {};

TEST_P(Classify, SingleLetterUnits)
{
    const ClassifyRow row = GetParam();
    QString typed = row.typed;
    // typed is a copy because the classifier overwrites it with the marked form checked on the
    // next line.
    EXPECT_EQ(ClassifySpellingError(typed, row.expected, fixtureUnits({})), row.kind);
    EXPECT_EQ(typed, row.marked);
}

// A missing unit is marked as two spaces between asterisks, an extra or wrong unit by itself, and
// two swapped units together. A difference spanning more units marks the whole run and is
// unrecognized. Case counts, so "Appel" is a wrong letter. An empty answer is one letter too few
// for "u" but unrecognized for "appel".
INSTANTIATE_TEST_SUITE_P(Examples, Classify, ::testing::Values(
    ClassifyRow{u"appel"_s, u"appel"_s, TSpellingError::seNoMistake, u"appel"_s},
    ClassifyRow{u"apel"_s, u"appel"_s, TSpellingError::seLetterTooFew, u"ap*  *el"_s},
    ClassifyRow{u"appell"_s, u"appel"_s, TSpellingError::seLetterTooMany, u"appel*l*"_s},
    ClassifyRow{u"apepl"_s, u"appel"_s, TSpellingError::seLettersTurned, u"ap*ep*l"_s},
    ClassifyRow{u"apple"_s, u"appel"_s, TSpellingError::seLettersTurned, u"app*le*"_s},
    ClassifyRow{u"appal"_s, u"appel"_s, TSpellingError::seLetterWrong, u"app*a*l"_s},
    ClassifyRow{u"apol"_s, u"appel"_s, TSpellingError::seUnrecognizedMistake, u"ap*ol*"_s},
    ClassifyRow{u"Appel"_s, u"appel"_s, TSpellingError::seLetterWrong, u"*A*ppel"_s},
    ClassifyRow{QString(), u"appel"_s, TSpellingError::seUnrecognizedMistake, u"**"_s},
    ClassifyRow{QString(), u"u"_s, TSpellingError::seLetterTooFew, u"*  *"_s},
    ClassifyRow{u"e"_s, u"u"_s, TSpellingError::seLetterWrong, u"*e*"_s},
    ClassifyRow{u"apl"_s, u"appel"_s, TSpellingError::seUnrecognizedMistake, u"ap*l*"_s},
    ClassifyRow{u"apil"_s, u"appel"_s, TSpellingError::seUnrecognizedMistake, u"ap*il*"_s}),
    lx::test::NamedBy([](const ClassifyRow &r) {
        // gtest rejects empty parameter names, so an empty answer is named "nothing".
        return (r.typed.isEmpty() ? u"nothing"_s : r.typed) + u" for "_s + r.expected;
    }));

TEST(Classify, LetterGroupsAreOneUnit)
{
    // With these groups, "ij" typed for "ei" is one wrong unit, and the missing "oe" in "bken" is
    // a single unit too few.
    const UnitSplitter units = fixtureUnits({u"ei"_s, u"ij"_s, u"sch"_s, u"oe"_s});
    QString typed = u"trijn"_s;
    EXPECT_EQ(ClassifySpellingError(typed, u"trein"_s, units), TSpellingError::seLetterWrong);
    EXPECT_EQ(typed, u"tr*ij*n"_s);

    typed = u"sip"_s;  // "sch" missing is one unit too few only when "s" is not its start
    EXPECT_EQ(ClassifySpellingError(typed, u"schip"_s, units), TSpellingError::seLetterWrong);
    EXPECT_EQ(typed, u"*s*ip"_s);

    typed = u"bken"_s;
    EXPECT_EQ(ClassifySpellingError(typed, u"boeken"_s, units), TSpellingError::seLetterTooFew);
    EXPECT_EQ(typed, u"b*  *ken"_s);
}

TEST(SpellingKey, ModulesAndStickSeparators)
{
    // The key is the expected word, the separator ('=' unless one is given) and the typed answer
    // with the asterisks and the marked spaces removed: "ap*  *el" gives "apel". JoinStrings
    // concatenates without a separator and gives an empty string for an empty list.
    EXPECT_EQ(SpellingKey(u"appel"_s, u"ap*  *el"_s), u"appel=apel"_s);
    EXPECT_EQ(SpellingKey(u"appel"_s, u"app*le*"_s), u"appel=apple"_s);
    EXPECT_EQ(SpellingKey(u"appel"_s, u"ap*  *el"_s, u'-'), u"appel-apel"_s);
    EXPECT_EQ(JoinStrings({}), QString());
    EXPECT_EQ(JoinStrings({u"ap"_s, u"*"_s, u"el"_s}), u"ap*el"_s);
}

struct RemarkRow
{
    const char *name;
    std::map<QString, int> spelling;
    std::map<int, QString> remarks;
    std::optional<QString> text;
};

class Remarks : public ::testing::TestWithParam<RemarkRow> {};

TEST_P(Remarks, LookUpChain)
{
    const RemarkRow row = GetParam();
    RemarkSource source;
    // Both callbacks return nullopt for a key or number that is missing from the row's map, so
    // each step of the lookup can come up empty.
    source.spellingRemark = [&](const QString &key) -> std::optional<int> {
        const auto it = row.spelling.find(key);
        return it == row.spelling.end() ? std::nullopt : std::optional<int>(it->second);
    };
    source.remarkText = [&](int remark) -> std::optional<QString> {
        const auto it = row.remarks.find(remark);
        return it == row.remarks.end() ? std::nullopt : std::optional<QString>(it->second);
    };
    // The rows show the order. The remark number stored under the exact, case-sensitive key is
    // used when its text exists and is non-empty. Otherwise remark 4's text is returned. With
    // neither, the result is nullopt.
    EXPECT_EQ(LookUpRemark(source, u"trein=trijn"_s, TSpellingError::seLetterWrong), row.text) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, Remarks, ::testing::Values(
    RemarkRow{"own remark", {{u"trein=trijn"_s, 1017}}, {{1017, u"ei"_s}, {4, u"fout"_s}}, u"ei"_s},
    RemarkRow{"own remark empty", {{u"trein=trijn"_s, 1017}}, {{1017, QString()}, {4, u"fout"_s}}, u"fout"_s},
    RemarkRow{"own remark row missing", {{u"trein=trijn"_s, 1017}}, {{4, u"fout"_s}}, u"fout"_s},
    RemarkRow{"no spelling row", {}, {{4, u"fout"_s}}, u"fout"_s},
    RemarkRow{"key is case-sensitive", {{u"Trein=trijn"_s, 1017}}, {{1017, u"ei"_s}, {4, u"fout"_s}}, u"fout"_s},
    RemarkRow{"nothing at all", {}, {}, std::nullopt}),
    lx::test::RowName());

TEST(MarkedAnswer, Parts)
{
    // shown drops the asterisks but keeps the marked spaces. before is the text up to the first
    // asterisk, and marked is what lies between the asterisks.
    MarkedParts parts = SplitMarkedAnswer(u"ap*  *el"_s);
    EXPECT_EQ(parts.shown, u"ap  el"_s);
    EXPECT_EQ(parts.before, u"ap"_s);
    EXPECT_EQ(parts.marked, u"  "_s);
    parts = SplitMarkedAnswer(u"*A*ppel"_s);
    EXPECT_EQ(parts.shown, u"Appel"_s);
    EXPECT_EQ(parts.before, QString());
    EXPECT_EQ(parts.marked, u"A"_s);
}

} // namespace
