/*
 * Decides mastery for the typing list: a word by its right typings against the norm, a list by its
 * share of mastered rows.
 */
#include "foundation/typelist/typelist.h"

#include "platform/text/numbers.h"

namespace TypeList {

bool Mastered(int typedCorrect, int norm)
{
    return typedCorrect >= norm;
}

int MasteryPercentage(int masteredRows, int rows)
{
    if (rows <= 0)
        return 0;
    return lx::percentage(masteredRows, rows);
}

double MasteredShare(int masteredRows, int rows)
{
    if (rows <= 0)
        return 0.0;
    // The result is not rounded, so 1 of 3 rows gives 33.33….
    return 100.0 * masteredRows / rows;
}

} // namespace TypeList
