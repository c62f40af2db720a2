// Throughput of the core model on square grids: distances, reading the multirobot format,
// copying a graph and executing a solution.
#include "varno/core/arrangement.h"
#include "varno/core/distances.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace sVarno;

namespace
{

// Times core operations on square grids with Google Benchmark: shortest paths, reading a graph and
// an arrangement back from a stream, copying a graph and executing a plan. Each benchmark prepares
// its input before the state loop, so only the loop body is timed, and passes a result to
// DoNotOptimize so the work is not discarded. The grids come from one helper that numbers vertices
// row by row and adds each edge once, from its left or upper end.
sUndirectedGraph make_Grid(int side)
{
    sUndirectedGraph grid;
    grid.add_Vertices(side * side);
    for (int row = 0; row < side; ++row)
    {
        for (int column = 0; column < side; ++column)
        {
            int v = row * side + column;
            if (column + 1 < side)
                grid.add_Edge(v, v + 1);
            if (row + 1 < side)
                grid.add_Edge(v, v + side);
        }
    }
    return grid;
}

void BM_AllPairsShortestPaths(benchmark::State &state)
{
    sUndirectedGraph grid = make_Grid((int)state.range(0));
    for (auto _ : state)
    {
        // Declared inside the loop, so every iteration starts from an empty table and pays for its
        // allocation.
        std::vector<std::vector<int>> distances;
        grid.calc_AllPairsShortestPaths(distances);
        benchmark::DoNotOptimize(distances.data());
    }
    // Counts one item per source vertex, so a 16 x 16 grid adds 256 items per iteration.
    state.SetItemsProcessed(state.iterations() * grid.get_VertexCount());
}
BENCHMARK(BM_AllPairsShortestPaths)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// Rows from 64 spread sources on a 128 x 128 grid: the graph's own search (arg 0) against the
// distance service over its neighbour view (arg 1), the view's construction included.
void BM_DistanceRows(benchmark::State &state)
{
    sUndirectedGraph grid = make_Grid(128);
    const int N_Vertices = grid.get_VertexCount();
    for (auto _ : state)
    {
        long long sum = 0;
        std::vector<int> row;
        // Built anew in each iteration and for both arguments, so no rows carry over from one
        // iteration to the next.
        sDistances distances(grid);
        // With 16384 vertices the stride is 256, which is two grid rows: the sources are 0, 256,
        // up to 16128, all in the first column.
        for (int source = 0; source < N_Vertices; source += N_Vertices / 64)
        {
            // The service's row is copied into the vector, so both arms end with the distances in
            // the same place and the second arm's time includes that copy.
            if (state.range(0) == 0)
                grid.calc_SingleSourceShortestPaths(source, row);
            else
                row.assign(distances.get_Row(source), distances.get_Row(source) + N_Vertices);
            sum += row[N_Vertices - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DistanceRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadGraphAndArrangement(benchmark::State &state)
{
    int side = (int)state.range(0);
    sUndirectedGraph grid = make_Grid(side);
    sRobotArrangement arrangement(side * side, side);
    for (int r = 1; r <= side; ++r)
        arrangement.place_Robot(r, r - 1);
    // Written once, outside the timed loop, with the arrangement ahead of the graph. Each reader
    // starts from the beginning of the file, hence the rewind before both reads.
    FILE *file = tmpfile();
    arrangement.to_Stream_multirobot(file, "");
    grid.to_Stream_multirobot(file, "");
    for (auto _ : state)
    {
        rewind(file);
        sUndirectedGraph graph;
        graph.from_Stream_multirobot(file);
        rewind(file);
        sRobotArrangement read;
        read.from_Stream_multirobot(file, 0);
        benchmark::DoNotOptimize(graph.get_EdgeCount() + read.get_RobotCount());
    }
    fclose(file);
    state.SetItemsProcessed(state.iterations() * grid.get_VertexCount());
}
BENCHMARK(BM_ReadGraphAndArrangement)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_CopyGraph(benchmark::State &state)
{
    sUndirectedGraph grid = make_Grid((int)state.range(0));
    for (auto _ : state)
    {
        sUndirectedGraph copy(grid);
        benchmark::DoNotOptimize(copy.get_EdgeCount());
    }
}
BENCHMARK(BM_CopyGraph)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ExecuteSolution(benchmark::State &state)
{
    // One robot walking back and forth along the first row: one move per step.
    const int side = 100;
    sRobotArrangement initial(side * side, 1);
    initial.place_Robot(1, 0);
    sMultirobotSolution solution;
    int steps = (int)state.range(0);
    for (int step = 0; step < steps; ++step)
    {
        // Even steps go from 0 to 1 and odd steps from 1 to 0, so every move starts where the
        // previous one ended. After 10000 steps, an even number, the robot is back at vertex 0.
        int from = step % 2 == 0 ? 0 : 1;
        solution.add_Move(step, sMultirobotSolution::Move(1, from, 1 - from));
    }
    for (auto _ : state)
    {
        sRobotArrangement result;
        solution.execute_Solution(initial, result);
        benchmark::DoNotOptimize(result.get_RobotLocation(1));
    }
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_ExecuteSolution)->Arg(10000);

} // namespace
