/*
 * Hands out each value from Min to Max once per round: SetRange sizes one flag per value,
 * GetRandom retries random indices until it hits an unflagged one, and a full round clears the
 * flags first.
 */
#include "foundation/language/dice.h"

#include "platform/base/random.h"

#include <algorithm>
#include <stdexcept>

void TDice::SetRange(int aMin, int aMax)
{
    // Worked in long long so aMax - aMin cannot overflow int: SetRange(1, 6) gives 6, while
    // SetRange(5, 4) gives 0 and throws.
    const long long range = static_cast<long long>(aMax) - aMin + 1;
    if (range < 1 || range > 65535)
        throw std::invalid_argument("TDice::SetRange: het bereik moet 1 tot 65535 waarden hebben");
    Min = aMin;
    Max = aMax;
    Range = static_cast<int>(range);
    m_list.assign(static_cast<size_t>(Range), 0);
    m_drawn = 0;
}

void TDice::Reset()
{
    std::fill(m_list.begin(), m_list.end(), std::uint8_t(0));
    m_drawn = 0;
}

std::uint16_t TDice::GetRandom()
{
    if (Range < 1)
        throw std::logic_error("TDice::GetRandom: geen bereik ingesteld");
    if (m_drawn >= Range)
        Reset();
    int index;
    do {
        index = lx::Random::below(Range);
    } while (m_list[static_cast<size_t>(index)] != 0);
    m_list[static_cast<size_t>(index)] = 1;
    ++m_drawn;
    LastSelected = static_cast<std::uint16_t>(Min + index);
    return LastSelected;
}
