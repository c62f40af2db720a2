// The size of a formula before writing it, and the guard that refuses oversized queries.
#include "varno/compressor/cnf_size.h"
#include "varno/compressor/optimal.h"
#include "local_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sLocalTest;

namespace
{

class CNFSize : public PassScratch
{
protected:
    void make_Instance(int width, int N_robots, unsigned seed)
    {
        std::mt19937 random(seed);
        build_Grid(width, width, m_graph);
        m_start = random_Arrangement(width * width, N_robots, random);
        m_goal = random_Arrangement(width * width, N_robots, random);
    }

    sUndirectedGraph m_graph;
    sRobotArrangement m_start, m_goal;
};

// The counts are those of the written header, and the byte estimate is never below the file.
TEST_F(CNFSize, CountsEqualTheHeaderAndBytesBoundTheFile)
{
    make_Instance(5, 6, 3);
    sMultirobotInstance instance(m_graph, m_start, m_goal);
    for (int encoding = Compressor::ENCODING_INVERSE; encoding <= Compressor::ENCODING_HEURISTIC_BIJECTION; ++encoding)
    {
        for (int layers : {1, 2, 5})
        {
            SCOPED_TRACE("encoding " + std::to_string(encoding) + ", layers " + std::to_string(layers));
            Compressor compressor("minisat", -1, -1, 4, 1, Compressor::Encoding(encoding));
            sMultirobotEncodingContext_CNFsat context(layers);
            std::string path = "compress/written.cnf";
            ASSERT_EQ(compressor.m_encoding, encoding);
            int result = -1;
            switch (encoding)
            {
            case Compressor::ENCODING_INVERSE:
                result = instance.to_File_InverseCNFsat(path, context);
                break;
            case Compressor::ENCODING_ADVANCED:
                result = instance.to_File_AdvancedCNFsat(path, context);
                break;
            case Compressor::ENCODING_DIFFERENTIAL:
                result = instance.to_File_DifferentialCNFsat(path, context);
                break;
            case Compressor::ENCODING_BIJECTION:
                result = instance.to_File_BijectionCNFsat(path, context);
                break;
            case Compressor::ENCODING_HEURISTIC_DIFFERENTIAL:
                result = instance.to_File_HeuristicDifferentialCNFsat(path, context);
                break;
            default:
                result = instance.to_File_HeuristicBijectionCNFsat(path, context);
                break;
            }
            ASSERT_EQ(result, 0);
            std::string text = read_File(path);
            size_t header = text.find("\np cnf ");
            ASSERT_NE(header, std::string::npos);
            long long V = 0, C = 0;
            ASSERT_EQ(sscanf(text.c_str() + header, "\np cnf %lld %lld", &V, &C), 2);

            sCNFSize size;
            ASSERT_EQ(sEstimate_CNFSize(instance, Compressor::Encoding(encoding), layers, size), 0);
            EXPECT_EQ(size.m_variables, V);
            EXPECT_EQ(size.m_clauses, C);
            EXPECT_GE(size.m_bytes, (long long)text.size());
            EXPECT_LE(size.m_bytes, 3 * (long long)text.size() + 4096);
            unlink(path.c_str());
        }
    }
    sCNFSize size;
    EXPECT_EQ(sEstimate_CNFSize(instance, Compressor::Encoding(17), 2, size), sCOMPRESSOR_ENCODING_ERROR);
}

// Counts past the range of int are refused under any limit, even where the bytes would pass
// (a count that wrapped round once let a formula of hundreds of GB through).
TEST(CNFSizeLimit, Decisions)
{
    struct Case
    {
        long long variables, clauses, bytes, limit;
        bool fits;
    } cases[] = {
        {10, 20, 1000, 1000, true},
        {10, 20, 1001, 1000, false},
        {10, 20, 1LL << 40, sCNF_SIZE_UNLIMITED, true},
        {10, 3000000000LL, 100, 1LL << 50, false},
        {3000000000LL, 10, 100, 1LL << 50, false},
        {-5, 10, 100, 1LL << 50, false},
        {INT_MAX, INT_MAX, 100, 1000, true},
    };
    for (const Case &c : cases)
    {
        sCNFSize size;
        size.m_variables = c.variables;
        size.m_clauses = c.clauses;
        size.m_bytes = c.bytes;
        EXPECT_EQ(sFits_CNFLimit(size, c.limit), c.fits) << c.variables << " " << c.clauses << " " << c.bytes;
    }
}

// A query above the limit is never written and never reaches the solver: the search finds no
// makespan, the optimal solver says why, and nothing is left in compress/.
TEST_F(CNFSize, GuardRefusesWithoutWriting)
{
    make_Instance(4, 3, 5);
    sMultirobotInstance instance(m_graph, m_start, m_goal);
    sCNFSize size;
    ASSERT_EQ(sEstimate_CNFSize(instance, Compressor::ENCODING_HEURISTIC_DIFFERENTIAL, 9, size), 0);

    Compressor compressor = make_Compressor(counting_Minisat());
    compressor.m_local_Settings.m_max_CNF_Bytes = size.m_bytes - 1;
    EXPECT_FALSE(compressor.is_QueryWithinLimit(instance, 9));
    int makespan = 0;
    sMultirobotSolution plan;
    ASSERT_EQ(compressor.compute_OptimalSolution(m_start, m_goal, m_graph, 8, 8, makespan, plan), 0);
    EXPECT_EQ(makespan, -1);
    EXPECT_EQ(count_Runs(), 0);
    EXPECT_TRUE(list_Compress().empty());

    for (Compressor::Scope scope : {Compressor::SCOPE_FULL, Compressor::SCOPE_LOCAL})
    {
        // Even one layer is too much for a limit of one byte.
        Compressor tiny = make_Compressor(counting_Minisat());
        tiny.m_local_Settings.m_scope = scope;
        tiny.m_local_Settings.m_max_CNF_Bytes = 1;
        ASSERT_EQ(tiny.compute_WindowSolution(m_start, m_goal, m_graph, 0, 10, makespan, plan), 0);
        EXPECT_EQ(makespan, -1);

        sMultirobotSolver_SAT solver;
        solver.setup_Solver(tiny, -1);
        solver.setup_Instance(instance);
        EXPECT_FALSE(solver.solve_Instance(plan));
        EXPECT_EQ(solver.get_Result(), sCOMPRESSOR_CNF_SIZE_LIMIT);
    }
    EXPECT_EQ(count_Runs(), 0);
    EXPECT_TRUE(list_Compress().empty());

    // The in-process back end builds no formula above the limit either.
    Compressor in_process = make_Compressor(sSAT_BACKEND_CADICAL);
    in_process.m_local_Settings.m_max_CNF_Bytes = size.m_bytes - 1;
    sMultirobotSolution none;
    ASSERT_EQ(in_process.compute_OptimalSolution(m_start, m_goal, m_graph, 8, 8, makespan, none), 0);
    EXPECT_EQ(makespan, -1);
    in_process.m_local_Settings.m_max_CNF_Bytes = size.m_bytes;
    ASSERT_EQ(in_process.compute_OptimalSolution(m_start, m_goal, m_graph, 8, 8, makespan, none), 0);
    EXPECT_EQ(makespan, 8);

    // Just at the estimate, the query is asked.
    compressor.m_local_Settings.m_max_CNF_Bytes = size.m_bytes;
    EXPECT_TRUE(compressor.is_QueryWithinLimit(instance, 9));
    ASSERT_EQ(compressor.compute_OptimalSolution(m_start, m_goal, m_graph, 8, 8, makespan, plan), 0);
    EXPECT_EQ(count_Runs(), 1);
}

} // namespace
