/*
 * Clause-writing throughput of the two generators: a few million clauses of conditional
 * equalities and of the advanced all-different, written to /dev/null (or to the file named by
 * the first argument), reported as clauses per second.
 */
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "varno/cnf/advanced_generator.h"

using namespace sVarno;

namespace
{

// Measures how fast two clause generators write, one labelled standard and the other advanced,
// both drawing on a single variable store. The setup in main declares three families of state
// variables and collects identifiers for them in vectors; each measurement then hands a small
// lambda to the timing loop, which calls it until enough clauses have been counted. The lambdas
// share one running index, so successive calls use different identifiers and a later measurement
// carries on where the earlier one stopped. Both generators are given the same constraint shapes,
// which makes their rates comparable.
const int VERTICES = 64;
const int LAYERS = 16;
const int ROBOTS = 16;

double seconds_Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Repeats one generate call until at least target clauses are written.
void measure(const char *label, FILE *output, long long target, const std::function<int(FILE *)> &generate)
{
    // Sums what generate returns, so each callback has to return the number of clauses it wrote;
    // the loop ends only because that count grows. The last call may overshoot the target, which
    // is why the rate uses the real sum.
    long long clauses = 0;
    long long calls = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    while (clauses < target)
    {
        clauses += generate(output);
        ++calls;
    }
    // Flushing before the clock is read charges the text still sitting in the stdio buffer to this
    // measurement rather than to the next one.
    fflush(output);
    double seconds = seconds_Since(start);
    printf("%-52s %10lld clauses %8lld calls %8.3f s %12.0f clauses/s\n", label, clauses, calls, seconds,
           clauses / seconds);
}

} // namespace

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "/dev/null";
    FILE *output = fopen(path, "w");
    if (output == nullptr)
    {
        printf("cannot open %s\n", path);
        return 1;
    }
    const long long target = 4000000;

    sVariableStore_CNF store;
    // Occupancy-like state variables: robot (or none) per vertex and layer; actions per vertex.
    sIndexableStateIdentifier occupancy(&store, "vertex_occupancy", ROBOTS + 1, sIntegerScope(0, VERTICES - 1),
                                        sIntegerScope(0, LAYERS - 1));
    sIndexableStateIdentifier action(&store, "transition_action", 9, sIntegerScope(0, VERTICES - 1),
                                     sIntegerScope(0, LAYERS - 1));
    // Robots are numbered from 1 here while vertices and layers start at 0, so the loop filling
    // the layers runs from 1 to ROBOTS inclusive.
    sIndexableStateIdentifier location(&store, "robot_location", VERTICES, sIntegerScope(1, ROBOTS),
                                       sIntegerScope(0, LAYERS - 1));

    // Filled vertex by vertex with the layers innermost, so entry k is vertex k / 16 at layer k %
    // 16. Entry 15 is vertex 0 at layer 15 and entry 16 is vertex 1 at layer 0, for 1024 entries
    // in all.
    std::vector<sSpecifiedStateIdentifier> occ, act;
    for (int v = 0; v < VERTICES; ++v)
    {
        for (int t = 0; t < LAYERS; ++t)
        {
            occ.push_back(sSpecifiedStateIdentifier(&occupancy, sIntegerIndex(v), sIntegerIndex(t)));
            act.push_back(sSpecifiedStateIdentifier(&action, sIntegerIndex(v), sIntegerIndex(t)));
        }
    }
    std::vector<std::vector<sSpecifiedStateIdentifier>> layers(LAYERS);
    for (int t = 0; t < LAYERS; ++t)
    {
        for (int r = 1; r <= ROBOTS; ++r)
        {
            layers[t].push_back(sSpecifiedStateIdentifier(&location, sIntegerIndex(r), sIntegerIndex(t)));
        }
    }

    sStateClauseGenerator standard(&store);
    sAdvancedClauseGenerator advanced(&store);
    size_t n = occ.size();
    size_t i = 0;

    measure("standard  A = a => B = C (5 bits)", output, target, [&](FILE *f) {
        ++i;
        return standard.generate_ConditionalEquality(f, act[i % n], 8, occ[(i + 1) % n], occ[(i + 2) % n]);
    });
    measure("standard  A = a => B = b, C = c, D = d, E = F", output, target, [&](FILE *f) {
        ++i;
        // Arguments after the stream go in pairs: if act[i] is 1, then act[i+1] is 5, occ[i+2] and
        // occ[i+3] are 0, and the last two occupancies are equal.
        return standard.generate_ConditionalEquality(f, act[i % n], 1, act[(i + 1) % n], 5, occ[(i + 2) % n], 0,
                                                     occ[(i + 3) % n], 0, occ[(i + 4) % n], occ[(i + 5) % n]);
    });
    measure("advanced  A = a => B = C (5 bits)", output, target, [&](FILE *f) {
        ++i;
        return advanced.generate_ConditionalEquality(f, act[i % n], 8, occ[(i + 1) % n], occ[(i + 2) % n]);
    });
    measure("advanced  A = a => B = b, C = c, D = d, E = F", output, target, [&](FILE *f) {
        ++i;
        return advanced.generate_ConditionalEquality(f, act[i % n], 1, act[(i + 1) % n], 5, occ[(i + 2) % n], 0,
                                                     occ[(i + 3) % n], 0, occ[(i + 4) % n], occ[(i + 5) % n]);
    });
    measure("advanced  all-different, 16 robots on 64 vertices", output, target, [&](FILE *f) {
        ++i;
        return advanced.generate_AllDifferenceConstraint(f, layers[i % LAYERS]);
    });
    measure("standard  all-different, 16 robots on 64 vertices", output, target, [&](FILE *f) {
        ++i;
        return standard.generate_AllDifferenceConstraint(f, layers[i % LAYERS]);
    });

    fclose(output);
    printf("variables allocated: %d\n", store.get_Last_CNFVariable() - 1);
    return 0;
}
