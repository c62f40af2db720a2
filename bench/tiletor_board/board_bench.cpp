// Board operations at the largest side the console accepts: "rand 100" and "print" must answer
// at once, and a 100x100 board file must load and save without a pause.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "tiletor/console/puzzle.h"
#include "tiletor/console/random.h"

namespace
{

// Seeding right before the shuffle starts each call from the same generator state, so repeated
// runs time the same board for a given n.
Puzzle RandomBoard(uint32_t n)
{
    SeedRandom(1);
    Puzzle p;
    p.Randomize(n);
    return p;
}

// The board is built before the loop, so only the check is timed, on 100 cells for side 10 and
// 10,000 for side 100.
void BM_IsSolvable(benchmark::State &state)
{
    Puzzle p = RandomBoard(uint32_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.IsSolvable());
}
BENCHMARK(BM_IsSolvable)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_Randomize(benchmark::State &state)
{
    // Seeded once, outside the loop: iterations continue one random sequence, and the time
    // averages over successive shuffles.
    SeedRandom(1);
    Puzzle p;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Randomize(uint32_t(state.range(0))));
}
BENCHMARK(BM_Randomize)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ManhattanDistance(benchmark::State &state)
{
    Puzzle p = RandomBoard(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.ManhattanDistance());
}
BENCHMARK(BM_ManhattanDistance)->Unit(benchmark::kMicrosecond);

// The board is not reset between iterations, so each move starts from the position the previous
// one left.
void BM_RandomMove(benchmark::State &state)
{
    Puzzle p = RandomBoard(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.RandomMove());
}
BENCHMARK(BM_RandomMove);

void BM_SaveLoadXml(benchmark::State &state)
{
    Puzzle p = RandomBoard(100);
    // The process id keeps benchmarks running at the same time off each other's file.
    std::string path = "/tmp/tiletor_board_bench_" + std::to_string(getpid()) + ".xml";
    Puzzle q;
    for (auto _ : state)
    {
        p.SaveXml(path);
        q.LoadXml(path);
    }
    unlink(path.c_str());
}
BENCHMARK(BM_SaveLoadXml)->Unit(benchmark::kMillisecond);

} // namespace
