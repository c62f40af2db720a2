/*
 * Umbrella header: every public class, function and constant of the varno library.
 */
#ifndef VARNO_VARNO_H
#define VARNO_VARNO_H

#include "varno/core/types.h"
#include "varno/core/output.h"
#include "varno/core/statistics.h"
#include "varno/core/graph.h"
#include "varno/core/neighbours.h"
#include "varno/core/distances.h"
#include "varno/core/arrangement.h"
#include "varno/core/instance.h"
#include "varno/core/solution.h"
#include "varno/core/hierarchical.h"
#include "varno/core/analyzer.h"
#include "varno/core/plan_figures.h"
#include "varno/core/rule.h"
#include "varno/core/plan_check.h"
#include "varno/core/gecode_test.h"
#include "varno/search/solver.h"
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"
#include "varno/search/solver_catalog.h"
#include "varno/search/parallelize.h"
#include "varno/search/push_rotate.h"
#include "varno/search/serialize.h"
#include "varno/search/lacam.h"
#include "varno/cnf/identifiers.h"
#include "varno/cnf/clause_generator.h"
#include "varno/cnf/advanced_generator.h"
#include "varno/encodings/context.h"
#include "varno/compressor/compressor.h"
#include "varno/io/file_text.h"
#include "varno/io/output_file.h"
#include "varno/io/instance_file.h"
#include "varno/io/solution_file.h"
#include "varno/io/movingai.h"
#include "varno/io/grid_generator.h"
#include "varno/io/plan_formats.h"
#include "varno/io/result_table.h"

#endif
