#include "tools/varno-tool/tool_files.h"

#include "tools/varno-tool/tool_io.h"

using namespace sVarno;

namespace varno_tool
{

void require_Io(int code, const std::string &error)
{
    if (code < 0)
        throw ToolError(error);
}

sGridInstance read_Instance(const std::string &path)
{
    sGridInstance instance;
    std::string error;
    require_Io(read_InstanceFile(path, instance, &error), error);
    return instance;
}

void write_Instance(const std::string &path, const sGridInstance &instance, const std::vector<std::string> &comments,
                    const std::vector<std::string> &inputs)
{
    OutputFile file(path, inputs);
    sVarno::write_Instance(file.stream(), instance, comments);
    file.commit();
}

sMultirobotSolution read_Solution(const std::string &path)
{
    sMultirobotSolution solution;
    std::string error;
    require_Io(read_SolutionFile(path, solution, &error), error);
    return solution;
}

void write_Solution(const std::string &path, const sMultirobotSolution &solution,
                    const std::vector<std::string> &inputs)
{
    OutputFile file(path, inputs);
    solution.to_Stream_multirobot(file.stream(), "");
    file.commit();
}

sGridInstance import_MovingAI(const std::string &map_path, const std::string &scenario_path, int agents, int first)
{
    sGridInstance instance;
    std::string error;
    require_Io(sVarno::import_MovingAI(map_path, scenario_path, agents, first, instance, &error), error);
    return instance;
}

sGridInstance generate_Grid(int width, int height, double obstacle_percent, int robots, uint32_t seed)
{
    sGridInstance instance;
    std::string error;
    require_Io(sVarno::generate_Grid(width, height, obstacle_percent, robots, seed, instance, &error), error);
    return instance;
}

void check_GoalsReachable(const sMultirobotInstance &instance)
{
    std::string error;
    require_Io(sVarno::check_GoalsReachable(instance, &error), error);
}

void require_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &solution, const std::string &what,
                  sMoveRule rule)
{
    sPlanCheck check = check_Plan(instance, solution, rule);
    if (!check.m_valid)
        throw ToolError(what + " is not a plan of the instance: " + check.to_String());
}

std::vector<std::vector<std::string>> read_ResultTable(const std::string &path, bool must_exist)
{
    std::vector<std::vector<std::string>> rows;
    std::string error;
    require_Io(sVarno::read_ResultTable(path, must_exist, rows, &error), error);
    return rows;
}

} // namespace varno_tool
