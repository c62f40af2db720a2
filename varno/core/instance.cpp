/*
 * Sets up, copies and moves a relocation problem and writes it as a readable dump or as PDDL text
 * for a planner. Three stream writers produce the text; the screen and file variants only choose
 * where it goes. A planner reads the domain and the problem together, so the domain name, the
 * predicate names and the order of their arguments must stay the same in both writers. Writing
 * changes no member, so the writers can be called in any order and more than once.
 */
#include "varno/core/instance.h"
#include "varno/core/output.h"

#include "varno/core/types.h"

#include <utility>

namespace sVarno
{

sMultirobotInstance::sMultirobotInstance() {}

// The arrangements refer to vertices by number and not by pointer, so they still fit the graph
// after it has been copied into the member.
sMultirobotInstance::sMultirobotInstance(const sUndirectedGraph &environment,
                                         const sRobotArrangement &initial_arrangement,
                                         const sRobotArrangement &goal_arrangement)
    : m_environment(environment), m_initial_arrangement(initial_arrangement), m_goal_arrangement(goal_arrangement)
{
}

sMultirobotInstance::sMultirobotInstance(const sMultirobotInstance &instance)
    : m_environment(instance.m_environment), m_initial_arrangement(instance.m_initial_arrangement),
      m_goal_arrangement(instance.m_goal_arrangement)
{
}

sMultirobotInstance &sMultirobotInstance::operator=(const sMultirobotInstance &instance)
{
    m_environment = instance.m_environment;
    m_initial_arrangement = instance.m_initial_arrangement;
    m_goal_arrangement = instance.m_goal_arrangement;
    return *this;
}

sMultirobotInstance::sMultirobotInstance(sMultirobotInstance &&instance)
    : m_environment(std::move(instance.m_environment)), m_initial_arrangement(instance.m_initial_arrangement),
      m_goal_arrangement(instance.m_goal_arrangement)
{
}

// Only the graph is moved out of the source, whose arrangements are merely read and so keep their
// values.
sMultirobotInstance &sMultirobotInstance::operator=(sMultirobotInstance &&instance)
{
    m_environment = std::move(instance.m_environment);
    m_initial_arrangement = instance.m_initial_arrangement;
    m_goal_arrangement = instance.m_goal_arrangement;
    return *this;
}

/*----------------------------------------------------------------------------*/
// Screen and file forms of the dump and the PDDL writers.

void sMultirobotInstance::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sMultirobotInstance::to_Screen_domainPDDL(const std::string &indent) const
{
    to_Stream_domainPDDL(sGet_Output(), indent);
}

void sMultirobotInstance::to_Screen_problemPDDL(const std::string &indent) const
{
    to_Stream_problemPDDL(sGet_Output(), indent);
}

int sMultirobotInstance::to_File(const std::string &filename, const std::string &indent) const
{
    // Mode "w" empties an existing file at once, so its old content is gone even if a later step
    // fails.
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
    {
        return sINSTANCE_OPEN_ERROR;
    }
    to_Stream(output, indent);
    // The results of the fprintf calls are not looked at, so this is the one place where a failed
    // write can turn into an error code.
    if (!sClose_Written(output))
    {
        return sINSTANCE_WRITE_ERROR;
    }
    return sRESULT_SUCCESS;
}

int sMultirobotInstance::to_File_domainPDDL(const std::string &filename, const std::string &indent) const
{
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
    {
        // The domain and problem writers share this code, so a caller can tell a failed PDDL file
        // from a failed dump, but not which of the two PDDL files it was.
        return sINSTANCE_PDDL_OPEN_ERROR;
    }
    to_Stream_domainPDDL(output, indent);
    if (!sClose_Written(output))
    {
        return sINSTANCE_WRITE_ERROR;
    }
    return sRESULT_SUCCESS;
}

int sMultirobotInstance::to_File_problemPDDL(const std::string &filename, const std::string &indent) const
{
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
    {
        return sINSTANCE_PDDL_OPEN_ERROR;
    }
    to_Stream_problemPDDL(output, indent);
    if (!sClose_Written(output))
    {
        return sINSTANCE_WRITE_ERROR;
    }
    return sRESULT_SUCCESS;
}

/*----------------------------------------------------------------------------*/
// The dump.

void sMultirobotInstance::to_Stream(FILE *output, const std::string &indent) const
{
    const char *in = indent.c_str();
    const char *I = sVARNO_INDENT.c_str();
    // The headings stand one level in, so the parts below them get two levels on top of the
    // caller's indentation.
    const std::string nested = indent + sVARNO_INDENT + sVARNO_INDENT;

    fprintf(output, "%sMultirobot instance: [\n", in);
    fprintf(output, "%s%sEnvironment:\n", in, I);
    m_environment.to_Stream_vertices(output, nested);
    fprintf(output, "%s%sInitial arrangement:\n", in, I);
    m_initial_arrangement.to_Stream(output, nested);
    fprintf(output, "%s%sGoal arrangement:\n", in, I);
    m_goal_arrangement.to_Stream(output, nested);
    fprintf(output, "%s]\n", in);
}

/*----------------------------------------------------------------------------*/
// PDDL. Each line starts with the caller's indentation and one sVARNO_INDENT per level.

void sMultirobotInstance::to_Stream_domainPDDL(FILE *output, const std::string &indent) const
{
    const char *in = indent.c_str();
    const char *I = sVARNO_INDENT.c_str();

    // The problem text names this domain in its :domain line; rename both together.
    fprintf(output, "%s(define (domain multirobot)\n", in);
    fprintf(output, "%s%s(:predicates\n", in, I);
    fprintf(output, "%s%s%s(adjacent ?u ?v)\n", in, I, I);
    fprintf(output, "%s%s%s(robot_location ?r ?v)\n", in, I, I);
    // Emptiness has a predicate of its own, so the move action can ask for a free target with a
    // positive condition and needs no negation or quantifier over robots.
    fprintf(output, "%s%s%s(no_robot ?v)\n", in, I, I);
    fprintf(output, "%s%s)\n", in, I);
    fprintf(output, "%s%s(:action move\n", in, I);
    fprintf(output, "%s%s%s:parameters (?r ?u ?v)\n", in, I, I);
    fprintf(output, "%s%s%s:precondition (and\n", in, I, I);
    // Moving r1 from v0 to v1 needs r1 on v0, v1 empty and the fact (adjacent v0 v1). Afterwards
    // r1 is on v1, v0 is empty and v1 no longer is, so robot_location and no_robot keep agreeing
    // after each move.
    fprintf(output, "%s%s%s%s(robot_location ?r ?u) (no_robot ?v) (adjacent ?u ?v)\n", in, I, I, I);
    fprintf(output, "%s%s%s)\n", in, I, I);
    fprintf(output, "%s%s%s:effect (and\n", in, I, I);
    // The old location is deleted: otherwise a plan could keep a robot on two vertices.
    fprintf(output, "%s%s%s%s(robot_location ?r ?v) (not (robot_location ?r ?u)) (no_robot ?u) (not (no_robot ?v))\n",
            in, I, I, I);
    fprintf(output, "%s%s%s)\n", in, I, I);
    fprintf(output, "%s%s)\n", in, I);
    fprintf(output, "%s)\n", in);
}

void sMultirobotInstance::to_Stream_problemPDDL(FILE *output, const std::string &indent) const
{
    const char *in = indent.c_str();
    const char *I = sVARNO_INDENT.c_str();
    int N_Vertices = m_environment.get_VertexCount();
    // This count also bounds the goal loop below, so the goal must place the same robots 1 to N.
    int N_Robots = m_initial_arrangement.get_RobotCount();

    fprintf(output, "%s(define (problem multirobot_instance)\n", in);
    fprintf(output, "%s%s(:domain multirobot)\n", in, I);
    fprintf(output, "%s%s(:objects\n", in, I);
    for (int v = 0; v < N_Vertices; ++v)
    {
        fprintf(output, "%s%s%sv%d\n", in, I, I, v);
    }
    // Vertices count from 0 but robots from 1, because occupancy 0 means an empty vertex.
    for (int r = 1; r <= N_Robots; ++r)
    {
        fprintf(output, "%s%s%sr%d\n", in, I, I, r);
    }
    fprintf(output, "%s%s)\n", in, I);

    fprintf(output, "%s%s(:init\n", in, I);
    for (const sEdge &edge : m_environment.m_Edges)
    {
        // Each arc knows its target, so the two ends of the edge are read from its two opposite
        // arcs.
        int u = edge.m_arc_vu.m_target->m_id;
        int v = edge.m_arc_uv.m_target->m_id;
        // The action tests adjacency in one direction only, so an undirected edge needs both
        // facts. Without the second, a robot could cross the edge 0-1 from v0 to v1 but not back.
        fprintf(output, "%s%s%s(adjacent v%d v%d)\n", in, I, I, u, v);
        fprintf(output, "%s%s%s(adjacent v%d v%d)\n", in, I, I, v, u);
    }
    for (int r = 1; r <= N_Robots; ++r)
    {
        fprintf(output, "%s%s%s(robot_location r%d v%d)\n", in, I, I, r, m_initial_arrangement.get_RobotLocation(r));
    }
    for (int v = 0; v < N_Vertices; ++v)
    {
        // PDDL takes facts missing from :init as false, so an occupied vertex is simply left out.
        // On vertices 0, 1, 2 with r1 on 0, only v1 and v2 get no_robot.
        if (m_initial_arrangement.get_VertexOccupancy(v) == 0)
        {
            fprintf(output, "%s%s%s(no_robot v%d)\n", in, I, I, v);
        }
    }
    fprintf(output, "%s%s)\n", in, I);

    fprintf(output, "%s%s(:goal (and \n", in, I);
    for (int r = 1; r <= N_Robots; ++r)
    {
        fprintf(output, "%s%s%s(robot_location r%d v%d)\n", in, I, I, r, m_goal_arrangement.get_RobotLocation(r));
    }
    for (int v = 0; v < N_Vertices; ++v)
    {
        if (m_goal_arrangement.get_VertexOccupancy(v) == 0)
        {
            fprintf(output, "%s%s%s(no_robot v%d)\n", in, I, I, v);
        }
    }
    // The first parenthesis closes the conjunction, the second the :goal; the next line closes the
    // define.
    fprintf(output, "%s%s))\n", in, I);
    fprintf(output, "%s)\n", in);
}

} // namespace sVarno
