#include "tools/varno-tool/commands.h"

using sVarno::sMultirobotSolutionCompressor;

namespace varno_tool
{

const Choice<SolverKind> SOLVERS[5] = {{"whca", SolverKind::WHCA},
                                       {"hca", SolverKind::HCA},
                                       {"astar", SolverKind::ASTAR},
                                       {"idastar", SolverKind::IDASTAR},
                                       {"id", SolverKind::ID}};

const Choice<HeuristicKind> HEURISTICS[3] = {{"trivial", HeuristicKind::TRIVIAL},
                                             {"placement", HeuristicKind::PLACEMENT},
                                             {"distance", HeuristicKind::DISTANCE}};

const Choice<CompressMethod> METHODS[6] = {{"shorten", CompressMethod::SHORTEN},
                                           {"prime-shorten", CompressMethod::PRIME_SHORTEN},
                                           {"optimize", CompressMethod::OPTIMIZE},
                                           {"prime-optimize", CompressMethod::PRIME_OPTIMIZE},
                                           {"compress", CompressMethod::COMPRESS},
                                           {"deflate", CompressMethod::DEFLATE}};

const Choice<sMultirobotSolutionCompressor::Encoding> COMPRESS_ENCODINGS[6] = {
    {"inverse", sMultirobotSolutionCompressor::ENCODING_INVERSE},
    {"advanced", sMultirobotSolutionCompressor::ENCODING_ADVANCED},
    {"differential", sMultirobotSolutionCompressor::ENCODING_DIFFERENTIAL},
    {"bijection", sMultirobotSolutionCompressor::ENCODING_BIJECTION},
    {"heuristic-differential", sMultirobotSolutionCompressor::ENCODING_HEURISTIC_DIFFERENTIAL},
    {"heuristic-bijection", sMultirobotSolutionCompressor::ENCODING_HEURISTIC_BIJECTION}};

const Choice<CnfEncoding> CNF_ENCODINGS[7] = {{"inverse", CnfEncoding::INVERSE},
                                              {"advanced", CnfEncoding::ADVANCED},
                                              {"differential", CnfEncoding::DIFFERENTIAL},
                                              {"bijection", CnfEncoding::BIJECTION},
                                              {"heuristic-differential", CnfEncoding::HEURISTIC_DIFFERENTIAL},
                                              {"heuristic-bijection", CnfEncoding::HEURISTIC_BIJECTION},
                                              {"puzzle", CnfEncoding::PUZZLE}};

} // namespace varno_tool
