#pragma once

#include <cstdint>
#include <vector>

// Draws every value of a range once, in random order; when all are drawn a new round starts by
// itself. The numbers come from the program's one generator (lx::Random).
class TDice
{
public:
    TDice() = default;

    // A range of 1 to 65535 values (aMax >= aMin); anything else throws std::invalid_argument.
    void SetRange(int aMin, int aMax);
    void Reset();
    // Values drawn so far in this round.
    int GetTotalList() const { return m_drawn; }
    // Throws std::logic_error while no range is set.
    std::uint16_t GetRandom();

    int Min = 0;
    int Max = -1;
    int Range = 0;
    std::uint16_t LastSelected = 0;

private:
    std::vector<std::uint8_t> m_list; // one flag per value: 1 = drawn in this round
    int m_drawn = 0;
};
