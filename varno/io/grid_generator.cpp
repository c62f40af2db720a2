/*
 * Builds a random instance from one seeded generator. One shuffle of the cells picks the
 * obstacles, the free cells become a graph, a search finds its largest connected region, and two
 * more shuffles of that region give starts and goals. The order of the draws is part of the
 * result: adding, dropping or moving one changes what a seed produces. The caller's instance is
 * assigned at the very end, so a failure leaves it as it was.
 */
#include "varno/io/grid_generator.h"

#include "varno/core/types.h"
#include "varno/io/file_text.h"

#include <cmath>
#include <random>

namespace sVarno
{

namespace
{

// Uniform in 0 … bound - 1 by rejection, independent of the library's distributions.
uint32_t draw_Below(std::mt19937 &generator, uint32_t bound)
{
    // The highest value that still leaves a whole number of runs of bound, so that the remainder
    // is not biased. For bound 6 it is 4294967291, and the 4 values above it are drawn again; a
    // bound of 4 divides 2^32, so nothing is rejected.
    uint32_t limit = uint32_t(0xFFFFFFFFu - (0xFFFFFFFFu % bound + 1) % bound);
    uint32_t value;
    do
        value = generator();
    while (value > limit);
    return value % bound;
}

template <class T> void shuffle(std::vector<T> &items, std::mt19937 &generator)
{
    // Swaps each place, from the last down, with one drawn from those up to and including itself.
    // i is at least 2 here, so draw_Below never gets a bound of 0.
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[draw_Below(generator, uint32_t(i))]);
}

} // namespace

int generate_Grid(int width, int height, double obstacle_percent, int robots, uint32_t seed, sGridInstance &instance,
                  std::string *error)
{
    if (width < 1 || height < 1 || (long long)width * height > MAX_GRID_CELLS)
        return io_Fail(error, sIO_ARGUMENT_ERROR,
                       "the grid " + std::to_string(width) + "x" + std::to_string(height) + " is not a usable size");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(obstacle_percent >= 0.0 && obstacle_percent < 100.0))
        return io_Fail(error, sIO_ARGUMENT_ERROR, "--obstacles must be a percentage from 0 up to (not including) 100");
    if (robots < 0)
        return io_Fail(error, sIO_ARGUMENT_ERROR, "--robots must be 0 or more");

    std::mt19937 generator(seed);
    const int cells = width * height;
    // Rounded to the nearest cell: 20 percent of 3x3 is 1.8, so 2 cells. A high percentage can
    // round up to the whole grid, which the vertex test below catches.
    const int obstacles = int(std::lround(cells * obstacle_percent / 100.0));
    std::vector<int> order(cells);
    for (int cell = 0; cell < cells; ++cell)
        order[cell] = cell;
    shuffle(order, generator);
    std::vector<bool> passable(cells, true);
    for (int k = 0; k < obstacles; ++k)
        passable[order[k]] = false;

    sGridInstance result;
    std::vector<int> vertex_of_cell;
    sUndirectedGraph &graph = result.m_instance.m_environment;
    build_GridGraph(width, height, passable, graph, result.m_grid, vertex_of_cell);

    // The largest region, the first found on ties.
    const int vertices = graph.get_VertexCount();
    if (vertices == 0)
        return io_Fail(error, sIO_ARGUMENT_ERROR, "every cell of the grid is blocked: lower --obstacles");
    std::vector<int> region(vertices, -1);
    std::vector<int> best;
    for (int start = 0; start < vertices; ++start)
    {
        if (region[start] >= 0)
            continue;
        std::vector<int> members(1, start);
        region[start] = start;
        // members is both the region and its search queue. It grows while k walks it, so it is
        // indexed, as push_back may move its storage.
        for (size_t k = 0; k < members.size(); ++k)
            for (const sArc *arc : graph.get_Vertex(members[k])->m_Neighbors)
                if (region[arc->m_target->m_id] < 0)
                {
                    region[arc->m_target->m_id] = start;
                    members.push_back(arc->m_target->m_id);
                }
        if (members.size() > best.size())
            best.swap(members);
    }
    if (robots > int(best.size()))
        return io_Fail(error, sIO_ARGUMENT_ERROR,
                       "the largest connected region of this " + std::to_string(width) + "x" + std::to_string(height)
                           + " grid has " + std::to_string(best.size()) + " free cells, fewer than "
                           + std::to_string(robots) + " robots");
    // With every cell taken no robot can ever move, and shuffled goals could not be reached.
    if (robots > 0 && robots == int(best.size()))
        return io_Fail(error, sIO_ARGUMENT_ERROR,
                       "the largest connected region of this " + std::to_string(width) + "x" + std::to_string(height)
                           + " grid has " + std::to_string(best.size()) + " free cells: " + std::to_string(robots)
                           + " robots would leave none empty, so no robot could move");

    std::vector<int> starts = best, goals = best;
    shuffle(starts, generator);
    shuffle(goals, generator);
    sRobotArrangement initial(vertices, robots), goal(vertices, robots);
    for (int robot = 1; robot <= robots; ++robot)
    {
        initial.place_Robot(robot, starts[robot - 1]);
        goal.place_Robot(robot, goals[robot - 1]);
    }
    result.m_instance.m_initial_arrangement = initial;
    result.m_instance.m_goal_arrangement = goal;
    instance = result;
    return sRESULT_SUCCESS;
}

} // namespace sVarno
