/*
 * Fuzzes letter units and syllables. It loads the letter lists and a one-entry syllable table once
 * per process, then cuts up to 512 characters of input into units and syllables. Each unit must be
 * one to three characters. Splitting by units, by rule and by table must give the word back once
 * hyphens are removed. The syllable walk must end.
 */
#include "tests/fuzz/fuzzsupport.h"

#include "foundation/language/fonemparser.h"
#include "foundation/language/syllableparser.h"
#include "foundation/language/syllables.h"

// A word cut into letter units (with the product's letter lists) and into syllables (the rule,
// and the table path with a stored split): the pieces give the word back.
LX_FUZZ_TARGET(letterunits)
{
    lx::fuzz::ensureApplication();
    // Runs on the first input only, so later inputs reuse the loaded lists and the stored split
    // for "kinderen" that Split can take.
    static const bool ready = [] {
        Fonems::ReadFonemStrings(lx::fuzz::letterListFolder());
        Syllables().OpenWith({{QStringLiteral("kinderen"), QStringLiteral("kin-de-ren")}});
        return true;
    }();
    (void)ready;
    const QString word = lx::fuzz::text(data, size).left(512);

    TFonemParser fonems;
    QString joined;
    for (QString unit = fonems.FindFirst(word); fonems.Found; unit = fonems.FindNext()) {
        lx::fuzz::check(!unit.isEmpty() && unit.size() <= 3, "letterunits: unit of no or too many characters");
        joined += unit;
        lx::fuzz::check(joined.size() <= word.size(), "letterunits: units longer than the word");
    }
    const int count = Fonems::GetFonemCount(word);
    // Indices count and count+1 ask at and past the edge of the units; only that these return is
    // tested.
    Fonems::GetFonemByIndex(word, count);
    Fonems::GetFonemByIndex(word, count + 1);
    QString split = Fonems::SplitInFonems(word);
    QString unsplit = word;
    // Hyphens are dropped from the input too, since splits mark boundaries with '-' and an input
    // hyphen cannot be told apart from one.
    unsplit.remove(u'-');
    lx::fuzz::check(split.remove(u'-') == unsplit, "letterunits: split in units loses letters");

    int last = 0;
    QString byRule = TSyllables::SplitByRule(word, &last);
    lx::fuzz::check(byRule.remove(u'-') == unsplit, "syllables: split by rule loses letters");
    QString table = Syllables().Split(word);
    lx::fuzz::check(table.remove(u'-') == unsplit, "syllables: split loses letters");
    const int syllables = Syllables().GetSyllableCount(word);
    lx::fuzz::check(syllables >= 1, "syllables: fewer than one syllable");

    TSyllableParser parser;
    int asked = 0;
    for (parser.FindFirst(word); parser.Found; parser.FindNext())
        lx::fuzz::check(++asked <= word.size() + 1, "syllables: walk does not end");
    GetSyllableByIndex(word, syllables);
    return 0;
}
