#include "tests/fuzz/fuzzsupport.h"

#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "foundation/language/wordpattern.h"

// A pattern a teacher types against a word of a list (words and patterns of the sizes they
// have: a word up to 64 characters, a pattern up to 256).
LX_FUZZ_TARGET(wordpattern)
{
    lx::fuzz::ensureApplication();
    static const bool ready = [] {
        Fonems::ReadFonemStrings(lx::fuzz::letterListFolder());
        Syllables().OpenWith({{QStringLiteral("kinderen"), QStringLiteral("kin-de-ren")}});
        return true;
    }();
    (void)ready;
    const QStringList parts = lx::fuzz::pieces(data, size, 2);
    const QString word = parts[0].left(64);
    const QString pattern = parts[1].left(256);
    const bool fits = StrMatch::MatchWordPattern(word, pattern, false);
    StrMatch::MatchWordPattern(word.left(32), pattern, true);
    lx::fuzz::check(StrMatch::MatchWordPattern(word, QStringLiteral("*"), false), "wordpattern: \"*\" fits not every word");
    // A star added at the end only widens the choice.
    const bool syllableCount = QStringLiteral("123456789").contains(pattern);
    if (fits && !syllableCount && !pattern.contains(u'*'))
        lx::fuzz::check(StrMatch::MatchWordPattern(word, pattern + u'*', false), "wordpattern: trailing star narrows");
    return 0;
}
