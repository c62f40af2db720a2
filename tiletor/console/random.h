// tiletor's own random source, with the contract of the C library's rand/srand:
//
//   SeedRandom(seed)   restart the sequence; equal seeds give equal sequences
//   NextRandom()       next value in 0 .. RANDOM_MAX
//
// Our own generator keeps random boards reproducible from a seed on every platform and keeps the
// 15-bit range that the board's scaling by 32767.0 relies on. Before any seed it behaves as if
// seeded with 1.
#ifndef TILETOR_CONSOLE_RANDOM_H
#define TILETOR_CONSOLE_RANDOM_H

#include <cstdint>

const int RANDOM_MAX = 32767;

void SeedRandom(uint32_t seed);
int NextRandom();

#endif
