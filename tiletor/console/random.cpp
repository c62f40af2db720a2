#include "tiletor/console/random.h"

namespace
{

// 64-bit linear congruential step; the low bits of such a generator are weak, so the result is
// taken from the top 15 bits.
uint64_t state = 1;

} // namespace

void SeedRandom(uint32_t seed) { state = seed; }

int NextRandom()
{
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return int(state >> 49);
}
