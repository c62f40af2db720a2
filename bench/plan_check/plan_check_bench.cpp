// The plan checker and the parallelising routine on large plans: random walks of many robots
// on an open grid, one plan under each movement rule. Each row is the best of a few runs, with
// its ratio to applying the same plan without any check (execute_Solution), measured side by
// side; the move-by-move replay of the compressor (verify_Unfolding) is shown beside them.
// Then the refiner under each rule on one push-and-rotate plan of a random 32 x 32 instance per
// robot count: makespan and sum of costs against their lower bounds.
//
//   varno_plan_check_bench [side [robots [steps [runs]]]]   (default 100 1000 1000 3)
#include "varno/compressor/compressor.h"
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/plan_check.h"
#include "varno/core/solution.h"
#include "varno/core/instance.h"
#include "varno/core/output.h"
#include "varno/search/parallelize.h"
#include "varno/search/push_rotate.h"
#include "varno/search/refine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace sVarno;

namespace
{

// Vertices are numbered row by row, so v lies in row v / side and column v % side. Each edge is
// added once, from its left or upper end. With a side of at least 2 every vertex has two or more
// neighbours, which random_Plan relies on.
sUndirectedGraph make_Grid(int side)
{
    sUndirectedGraph grid;
    grid.add_Vertices(side * side);
    for (int v = 0; v < side * side; ++v)
    {
        // The last column gets no edge to the right: on a side of 4, v = 3 gives 4 < 4, so 3 is
        // not joined to 4, the first vertex of the next row.
        if (v % side + 1 < side)
            grid.add_Edge(v, v + 1);
        if (v + side < side * side)
            grid.add_Edge(v, v + side);
    }
    return grid;
}

// Every robot, in random order, steps to a random neighbour that is empty at the start of the
// step (or, under the standard rule, left by a robot that moved before it, not towards it)
// and that nobody entered yet; the moves of a step are listed in random order.
sMultirobotSolution random_Plan(const sUndirectedGraph &graph, const sRobotArrangement &start, int steps,
                                sMoveRule rule, std::mt19937 &random)
{
    // Robots are numbered from 1, hence the R + 1 entries of target, and 0 in occupant marks an
    // empty vertex. Both arrangement arrays are copied, so start stays as it was for the replay
    // and the checks.
    const int R = start.get_RobotCount(), V = graph.get_VertexCount();
    std::vector<int> location(start.m_robot_Locs), occupant(start.m_vertex_Occups), order(R), target(R + 1);
    // Holds the last step in which a vertex was entered. Comparing it with the current step saves
    // clearing it between steps, and -1 matches no step.
    std::vector<int> entered(V, -1);
    for (int r = 0; r < R; ++r)
        order[r] = r + 1;
    sMultirobotSolution plan;
    std::vector<sMultirobotSolution::Move> moves;
    for (int step = 0; step < steps; ++step)
    {
        std::shuffle(order.begin(), order.end(), random);
        // A target of -1 says that the robot has not chosen a move in this step, so last step's
        // targets must go before any robot draws.
        std::fill(target.begin(), target.end(), -1);
        moves.clear();
        for (int r : order)
        {
            const sVertex *vertex = graph.get_Vertex(location[r]);
            const int count = vertex->calc_NeighborCount();
            // The remainder needs a count above zero: a vertex without neighbours would divide by
            // zero here.
            const int w = vertex->calc_NeighborID((int)(random() % count));
            const int stander = occupant[w];
            // occupant still shows the start of the step. Say robot 2 stands on 6 and robot 1 on
            // 5: if 2 has already chosen 7, robot 1 may follow into 6 under the standard rule; if
            // 2 chose 5, that would be a swap and is refused. Since a robot follows only one that
            // chose earlier, no closed ring of robots can arise.
            const bool free = stander == 0
                || (rule == sMoveRule::standard && target[stander] >= 0 && target[stander] != location[r]);
            if (entered[w] != step && free)
            {
                entered[w] = step;
                target[r] = w;
                moves.push_back(sMultirobotSolution::Move(r, location[r], w));
            }
        }
        // After this the list no longer shows who chose first, so in a standard plan a move into a
        // vertex can stand before the move that empties it.
        std::shuffle(moves.begin(), moves.end(), random);
        for (const sMultirobotSolution::Move &move : moves)
        {
            plan.add_Move(step, move);
            if (occupant[move.m_src_vrtx_id] == move.m_robot_id)
                occupant[move.m_src_vrtx_id] = 0;
        }
        // Destinations are filled only after the pass above has emptied the sources, so a vertex
        // left and entered in the same step ends up with the robot that entered, whatever the
        // shuffled order.
        for (const sMultirobotSolution::Move &move : moves)
        {
            location[move.m_robot_id] = move.m_dest_vrtx_id;
            occupant[move.m_dest_vrtx_id] = move.m_robot_id;
        }
    }
    return plan;
}

// The step after which each robot never moves again, summed.
long long cost_Of(const sMultirobotSolution &plan, int robots)
{
    // Later moves overwrite earlier ones, so waits between moves count: a robot moving in steps 0
    // and 4 only costs 5. One that never moves costs 0, as does the unused entry 0.
    std::vector<int> finish(robots + 1, 0);
    for (int step = 0; step < plan.get_StepCount(); ++step)
        for (const sMultirobotSolution::Move &move : plan.m_Steps[step].m_Moves)
            finish[move.m_robot_id] = step + 1;
    long long cost = 0;
    for (int f : finish)
        cost += f;
    return cost;
}

// The generator is the one main has already drawn from, so the side, robots and steps given on the
// command line also change the instances built here, though the grid size does not follow them.
void refine_Rows(std::mt19937 &random)
{
    const int side = 32;
    const sUndirectedGraph grid = make_Grid(side);
    printf("\nrefiner, 200 rounds, on a push-and-rotate plan, %d x %d grid\n\n", side, side);
    printf("%6s  %-9s %9s %9s %9s %9s %9s  %s\n", "robots", "rule", "makespan", "bound", "soc", "bound", "seconds",
           "check");
    for (int robots : {50, 100, 200, 400})
    {
        std::vector<int> vertices(side * side);
        for (int v = 0; v < side * side; ++v)
            vertices[v] = v;
        sRobotArrangement start(side * side, robots), goal(side * side, robots);
        std::shuffle(vertices.begin(), vertices.end(), random);
        for (int r = 1; r <= robots; ++r)
            start.place_Robot(r, vertices[r - 1]);
        // The first entries of a permutation are distinct, so no two robots share a start or a
        // goal. The second shuffle draws the goals afresh, and a goal may be another robot's
        // start.
        std::shuffle(vertices.begin(), vertices.end(), random);
        for (int r = 1; r <= robots; ++r)
            goal.place_Robot(r, vertices[r - 1]);
        const sMultirobotInstance instance(grid, start, goal);
        int bound = 0;
        long long cost_bound = 0;
        for (int r = 1; r <= robots; ++r)
        {
            // A robot crosses at most one edge a step, so it needs at least d steps. Distances of
            // 3, 7 and 5 give a makespan bound of 7 and a cost bound of 15.
            const int d = grid.calc_ShortestPath(start.get_RobotLocation(r), goal.get_RobotLocation(r));
            bound = std::max(bound, d);
            cost_bound += d;
        }
        sMultirobotSolution plan;
        sMultirobotSolver_PushRotate solver;
        {
            sOutputScope quiet((FILE *)nullptr);
            solver.setup_Instance(instance);
            // A robot count without a plan prints no row at all, since there is nothing to refine.
            if (!solver.solve_Instance(plan))
                continue;
        }
        printf("%6d  %-9s %9d %9d %9lld %9lld %9s  %s\n", robots, "input", plan.get_StepCount(), bound,
               cost_Of(plan, robots), cost_bound, "", check_Plan(instance, plan).m_valid ? "valid" : "INVALID");
        for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
        {
            sPlanRefiner refiner;
            // The round count is repeated in the heading printed above; change both together.
            refiner.setup_Limits(sDeadline(), 200, 1);
            sMultirobotSolution refined;
            auto began = std::chrono::steady_clock::now();
            const int result = refiner.refine_Plan(instance, plan, refined, rule);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            // The clock has stopped by now, so the check is not timed. A nonzero result is
            // reported as INVALID without checking the plan.
            const bool valid = result == 0 && check_Plan(instance, refined, rule).m_valid;
            printf("%6d  %-9s %9d %9d %9lld %9lld %9.3f  %s\n", robots, rule_Name(rule), refined.get_StepCount(), bound,
                   cost_Of(refined, robots), cost_bound, seconds, valid ? "valid" : "INVALID");
        }
    }
}

// The minimum is taken because other load on the machine can only lengthen a run. It needs at
// least one run, or 1e300 comes back with ok still true; main refuses smaller counts.
double best_Seconds(int runs, const std::function<bool(void)> &work, bool &ok)
{
    double best = 1e300;
    ok = true;
    for (int run = 0; run < runs; ++run)
    {
        auto began = std::chrono::steady_clock::now();
        // work() stands first so that it runs even after an earlier failure. The other way round,
        // the short circuit would skip it and a near-zero time would become the best.
        ok = work() && ok;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const int side = argc > 1 ? std::atoi(argv[1]) : 100;
    const int robots = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int steps = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int runs = argc > 4 ? std::atoi(argv[4]) : 3;
    // At least one vertex must stay empty, so a side of 2 allows at most 3 robots. An argument
    // that is no number becomes 0 through atoi and is refused here, too.
    if (side < 2 || robots < 1 || robots >= side * side || steps < 1 || runs < 1)
    {
        fprintf(stderr, "usage: %s [side >= 2 [robots < side^2 [steps >= 1 [runs >= 1]]]]\n", argv[0]);
        return 1;
    }
    // The fixed seed makes runs with the same arguments and the same standard library use the same
    // plans.
    std::mt19937 random(1);
    const sUndirectedGraph grid = make_Grid(side);
    std::vector<int> vertices(side * side);
    for (int v = 0; v < side * side; ++v)
        vertices[v] = v;
    std::shuffle(vertices.begin(), vertices.end(), random);
    sRobotArrangement start(side * side, robots);
    for (int r = 1; r <= robots; ++r)
        start.place_Robot(r, vertices[r - 1]);

    printf("%d x %d grid, %d robots, %d steps, best of %d runs\n\n", side, side, robots, steps, runs);
    printf("%-9s %9s  %-37s %9s %9s  %s\n", "plan", "moves", "what", "seconds", "ratio", "result");
    for (sMoveRule plan_rule : {sMoveRule::strict, sMoveRule::standard})
    {
        const sMultirobotSolution plan = random_Plan(grid, start, steps, plan_rule, random);
        bool ok = false;
        sRobotArrangement reached;
        // This time divides all the others of the same plan, so it is measured first. The run also
        // leaves the final arrangement in reached, which later serves as the goal for the packed
        // plans.
        const double replay = best_Seconds(
            runs,
            [&] {
                plan.execute_Solution(start, reached);
                return true;
            },
            ok);
        auto row = [&](const char *what, double seconds, const char *result) {
            printf("%-9s %9d  %-37s %9.4f %9.2f  %s\n", rule_Name(plan_rule), plan.get_MoveCount(), what, seconds,
                   seconds / replay, result);
        };
        row("applied unchecked (execute_Solution)", replay, "");
        const double unfolding = best_Seconds(
            runs, [&] { return sMultirobotSolutionCompressor::verify_Unfolding(start, plan, grid); }, ok);
        row("move by move (verify_Unfolding)", unfolding, ok ? "valid" : "refused");
        // Each plan is checked under both rules. A standard plan in which a robot enters a vertex
        // left in the same step breaks the strict rule, so "refused" can be the right answer
        // there.
        for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
        {
            // A random walk has no goal to reach, hence the null goal.
            const double seconds = best_Seconds(
                runs, [&] { return check_Plan(grid, start, nullptr, plan, rule).m_valid; }, ok);
            row(rule == sMoveRule::strict ? "check_Plan, strict" : "check_Plan, standard", seconds,
                ok ? "valid" : "refused");
        }
        for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
        {
            sMultirobotSolution parallel;
            const double seconds = best_Seconds(
                runs, [&] { return parallelize_Solution(grid, start, plan, parallel, rule) == 0; }, ok);
            // The packed plan must end where the input does, under the same rule.
            std::string result = "refused";
            // The check lies outside the timed work. "refused" means that the routine itself gave
            // up in some run, "INVALID" that it reported success but its plan fails the check or
            // ends elsewhere than reached.
            if (ok)
                result = check_Plan(grid, start, &reached, parallel, rule).m_valid
                    ? "packed to " + std::to_string(parallel.get_StepCount()) + " steps"
                    : "INVALID";
            row(rule == sMoveRule::strict ? "parallelize_Solution, strict" : "parallelize_Solution, standard", seconds,
                result.c_str());
        }
    }
    refine_Rows(random);
    return 0;
}
