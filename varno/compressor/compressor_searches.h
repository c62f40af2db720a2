/*
 * The compressor's searches over makespans, each a sequence of queries (compressor_queries.h):
 *
 *   compute_OptimalMakespan (max)          linear descent from max to 1
 *   compute_OptimalMakespan (min, max)     bisection for the smallest satisfiable makespan
 *   compute_SuboptimalMakespan (min, max)  bisection that stops at the first satisfiable one
 *   compute_OptimalSolution / compute_SuboptimalSolution
 *                                          the same searches, followed by the decoder
 *
 * The bisections assume satisfiability to be monotone in the makespan. makespan receives the
 * makespan found, -1 when none was established; thread_id is -1 outside worker threads. A search
 * keeps at most the answer file of the query whose context it hands back in final_context; the
 * decoder removes it, the forms without a context remove it themselves, and a search that
 * returns -1 or an error leaves no file it created (unless removing it is what failed).
 */
#ifndef VARNO_COMPRESSOR_COMPRESSOR_SEARCHES_H
#define VARNO_COMPRESSOR_COMPRESSOR_SEARCHES_H

#include "varno/compressor/compressor_queries.h"

namespace sVarno
{

class sCompressorSearches : public sCompressorQueries
{
public:
    using sCompressorQueries::sCompressorQueries;

    int compute_OptimalMakespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int max_makespan, int &makespan,
                                sMultirobotEncodingContext_CNFsat &final_context, int thread_id = -1);
    int compute_OptimalMakespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int max_makespan, int &makespan,
                                int thread_id = -1);
    int compute_OptimalMakespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int min_makespan, int max_makespan, int &makespan,
                                sMultirobotEncodingContext_CNFsat &final_context, int thread_id = -1);
    int compute_OptimalMakespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int min_makespan, int max_makespan, int &makespan,
                                int thread_id = -1);
    int compute_SuboptimalMakespan(const sRobotArrangement &start_arrangement,
                                   const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment,
                                   int min_makespan, int max_makespan, int &makespan,
                                   sMultirobotEncodingContext_CNFsat &final_context, int thread_id = -1);
    int compute_SuboptimalMakespan(const sRobotArrangement &start_arrangement,
                                   const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment,
                                   int min_makespan, int max_makespan, int &makespan, int thread_id = -1);

    // With makespan -1 the result is 0 and computed_solution is left untouched. Under the
    // standard rule (m_local_Settings.m_rule) they ask the compact encoding in process
    // (standard_query.h).
    int compute_OptimalSolution(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int max_makespan, int &makespan,
                                sMultirobotSolution &computed_solution, int thread_id = -1);
    int compute_OptimalSolution(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int min_makespan, int max_makespan, int &makespan,
                                sMultirobotSolution &computed_solution, int thread_id = -1);
    int compute_SuboptimalSolution(const sRobotArrangement &start_arrangement,
                                   const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment,
                                   int min_makespan, int max_makespan, int &makespan,
                                   sMultirobotSolution &computed_solution, int thread_id = -1);

private:
    // The answer file a search keeps for its decoder; removed on every way out unless released.
    class KeptAnswer
    {
    public:
        KeptAnswer(const sCompressorSearches &compressor, int thread_id);
        ~KeptAnswer();

        KeptAnswer(const KeptAnswer &) = delete;
        KeptAnswer &operator=(const KeptAnswer &) = delete;

        // The answer of N_layers is kept instead of the one before.
        int keep(int N_layers);
        // The kept answer goes now.
        int drop(void);
        // It stays for the decoder.
        void release(void) { m_layers = 0; }

    private:
        const sCompressorSearches &m_compressor;
        int m_thread_id;
        int m_layers;
    };

    // Both bisections: first_success stops at the first satisfiable makespan.
    int bisect_Makespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                        const sUndirectedGraph &environment, int min_makespan, int max_makespan, int &makespan,
                        sMultirobotEncodingContext_CNFsat &final_context, int thread_id, bool first_success);
};

} // namespace sVarno

#endif
