/*
 * The library's files (varno/io) as the subcommands use them: the same readers and writers,
 * their message turned into a ToolError.
 *
 *   require_Io(code, error)          a ToolError with the message for a negative code
 *   read_Instance / write_Instance   the instance file (written through an OutputFile)
 *   read_Solution / write_Solution   the solution file
 *   import_MovingAI / generate_Grid  grid instances from a MovingAI map and scenario, or random
 *   read_Problem(instance_or_map, scenario, agents, first)
 *                                    the instance file, or with a scenario the map and scenario
 *                                    imported on the fly; a ".map" alone is refused with the hint
 *                                    to name its scenario
 *   import_Comment / imported_Sources   the comment import leaves in the instance file, naming
 *                                    the map and scenario, and the two names read back from it
 *                                    (false for an instance made otherwise)
 *   check_GoalsReachable(instance)   every robot's goal lies in the component of its start
 *   require_Plan(instance, solution, what, rule)   a ToolError "WHAT is not a plan of the
 *                                    instance: …" unless the solution is one under the rule
 *   read_ResultTable(path, must_exist)   the rows of a result table
 */
#ifndef VARNO_TOOL_TOOL_FILES_H
#define VARNO_TOOL_TOOL_FILES_H

#include "varno/core/plan_check.h"
#include "varno/io/grid_generator.h"
#include "varno/io/instance_file.h"
#include "varno/io/movingai.h"
#include "varno/io/result_table.h"
#include "varno/io/solution_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varno_tool
{

using sVarno::BENCH_COLUMN_COUNT;
using sVarno::BENCH_COLUMNS;
using sVarno::BENCH_KEY_COLUMNS;
using sVarno::BENCH_RULE_COLUMN;
using sVarno::csv_Line;
using sVarno::key_Of;
using sVarno::sGridGeometry;
using sVarno::sGridInstance;
using sVarno::table_Text;

void require_Io(int code, const std::string &error);

sGridInstance read_Instance(const std::string &path);
// comments: extra lines written before "V =", each prefixed with "# ".
// inputs: the files the command read, which the output may not replace.
void write_Instance(const std::string &path, const sGridInstance &instance, const std::vector<std::string> &comments,
                    const std::vector<std::string> &inputs = {});

sVarno::sMultirobotSolution read_Solution(const std::string &path);
void write_Solution(const std::string &path, const sVarno::sMultirobotSolution &solution,
                    const std::vector<std::string> &inputs = {});

sGridInstance import_MovingAI(const std::string &map_path, const std::string &scenario_path, int agents, int first);
sGridInstance read_Problem(const std::string &instance_or_map, const std::string &scenario, int agents, int first);
sGridInstance generate_Grid(int width, int height, double obstacle_percent, int robots, uint32_t seed);
std::string import_Comment(const std::string &map_path, const std::string &scenario_path, int agents, int first);
bool imported_Sources(const std::string &instance_path, std::string &map_path, std::string &scenario_path);

void check_GoalsReachable(const sVarno::sMultirobotInstance &instance);
void require_Plan(const sVarno::sMultirobotInstance &instance, const sVarno::sMultirobotSolution &solution,
                  const std::string &what, sVarno::sMoveRule rule = sVarno::sMoveRule::strict);

std::vector<std::vector<std::string>> read_ResultTable(const std::string &path, bool must_exist);

} // namespace varno_tool

#endif
