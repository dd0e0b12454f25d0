/*
 * Set caches each character below 256 in the bitset that Contains tests first.
 */
#include "foundation/language/lettersymbols.h"

void TLetterSymbols::Set(const QString &symbols)
{
    m_text = symbols;
    m_latin.reset();
    for (QChar c : symbols) {
        if (c.unicode() < 256)
            m_latin.set(c.unicode());
    }
}
