/*
 * The solution compressor: replaces stretches of a long multirobot plan with sub-plans of the
 * smallest makespan a SAT solver can prove. Each concern is a base of its own, every name
 * reached as sMultirobotSolutionCompressor::name:
 *
 *   sCompressorRecords        its records and enumerations        compressor_records.h
 *   sCompressorArrangements   plans as arrangements, lower bound  compressor_arrangements.h
 *   sCompressorSetup          configuration, file names, answers  compressor_setup.h
 *   sCompressorDecoding       models read back into moves         compressor_decode.h
 *   sCompressorQueries        one query, the back ends            compressor_queries.h
 *   sCompressorSearches       the makespan searches               compressor_searches.h
 *   sCompressorPasses         shortening, optimisation, compression, deflation
 *                                                                 compressor_passes.h
 *
 * This class answers the passes' two hooks. Failures are negative codes: sCOMPRESSOR_*
 * (varno/core/types.h) or the CNF writer's sINSTANCE_CNF_OPEN_ERROR.
 */
#ifndef VARNO_COMPRESSOR_COMPRESSOR_H
#define VARNO_COMPRESSOR_COMPRESSOR_H

#include "varno/compressor/compressor_passes.h"
#include "varno/core/types.h"

#include <string>

namespace sVarno
{

// Copies keep the configuration but not the attempt database (compressor_passes.h).
class sMultirobotSolutionCompressor : public sCompressorPasses
{
public:
    sMultirobotSolutionCompressor(const std::string &sat_solver_path, int sat_timeout, int total_timeout,
                                  int max_makespan, int N_threads, Encoding encoding)
        : sCompressorPasses(sat_solver_path, sat_timeout, total_timeout, max_makespan, N_threads, encoding)
    {
    }

    // The passes' hooks; the window query lives with the local queries (local_query.cpp).
    int compute_WindowSolution(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                               const sUndirectedGraph &environment, int min_makespan, int max_makespan, int &makespan,
                               sMultirobotSolution &computed_solution, int thread_id = -1) override;

protected:
    sMultirobotSolutionCompressor &get_Compressor(void) override { return *this; }
};

} // namespace sVarno

#endif
