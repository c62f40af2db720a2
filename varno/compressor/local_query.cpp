#include "varno/compressor/local_query.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace sVarno
{

namespace
{

struct RobotUnion
{
    explicit RobotUnion(int N_robots) : m_parent(N_robots + 1) { std::iota(m_parent.begin(), m_parent.end(), 0); }
    int find(int robot)
    {
        while (m_parent[robot] != robot)
        {
            m_parent[robot] = m_parent[m_parent[robot]];
            robot = m_parent[robot];
        }
        return robot;
    }
    void join(int a, int b) { m_parent[find(a)] = find(b); }

    std::vector<int> m_parent;
};

bool is_Placed(int vertex, int N_vertices) { return vertex >= 0 && vertex < N_vertices; }

// Breadth-first distances up to a depth through the vertices a test lets in; the arrays are
// kept between searches and only the reached entries are reset.
struct RegionSearch
{
    explicit RegionSearch(int N_vertices) : m_depth(N_vertices, -1) {}

    template <typename Passable>
    void search(const sUndirectedGraph &graph, int source, int max_depth, Passable passable)
    {
        for (int vertex : m_reached)
            m_depth[vertex] = -1;
        m_reached.assign(1, source);
        m_depth[source] = 0;
        for (size_t head = 0; head < m_reached.size(); ++head)
        {
            int vertex = m_reached[head];
            if (m_depth[vertex] >= max_depth)
                continue;
            for (const sArc *arc : graph.m_Vertices[vertex].m_Neighbors)
            {
                int next = arc->m_target->m_id;
                if (m_depth[next] >= 0 || !passable(next))
                    continue;
                m_depth[next] = m_depth[vertex] + 1;
                m_reached.push_back(next);
            }
        }
    }

    int distance(int vertex) const { return m_depth[vertex]; }

    std::vector<int> m_depth;
    std::vector<int> m_reached;
};

} // namespace

/*----------------------------------------------------------------------------*/

void sBuild_LocalQueries(const sUndirectedGraph &graph, const sRobotArrangement &start_arrangement,
                         const sRobotArrangement &goal_arrangement, int makespan, bool free_idle,
                         sLocalQueries_vector &queries)
{
    queries.clear();
    int N_vertices = graph.get_VertexCount();
    int N_robots = std::min(start_arrangement.get_RobotCount(), goal_arrangement.get_RobotCount());

    // The robots that stand still, by the vertex they stand on; they block unless freed.
    std::vector<int> idle_at(N_vertices, 0);
    std::vector<bool> moving(N_robots + 1, false);
    for (int robot = 1; robot <= N_robots; ++robot)
    {
        int from = start_arrangement.get_RobotLocation(robot);
        int to = goal_arrangement.get_RobotLocation(robot);
        if (!is_Placed(from, N_vertices) || !is_Placed(to, N_vertices))
            continue;
        if (from != to)
            moving[robot] = true;
        else
            idle_at[from] = robot;
    }

    // A robot's region: the vertices it can stand on at some step of a plan of at most makespan
    // steps, those with distance from its start plus distance to its goal within the makespan
    // (through vertices it may enter). Each robot claims the vertices of its region that are
    // still free; a vertex claimed before joins the two robots' groups.
    std::vector<int> claim(N_vertices, 0);
    std::vector<bool> member(N_robots + 1, false);
    RobotUnion groups(N_robots);
    RegionSearch from_start(N_vertices), to_goal(N_vertices);

    auto claim_Region = [&](int robot, const std::vector<int> &region) {
        for (int vertex : region)
        {
            if (claim[vertex] == 0)
                claim[vertex] = robot;
            else
                groups.join(claim[vertex], robot);
        }
    };

    std::vector<int> region;
    auto passable_Moving = [&](int vertex) { return free_idle || idle_at[vertex] == 0; };
    for (int robot = 1; robot <= N_robots; ++robot)
    {
        if (!moving[robot])
            continue;
        member[robot] = true;
        from_start.search(graph, start_arrangement.get_RobotLocation(robot), makespan, passable_Moving);
        to_goal.search(graph, goal_arrangement.get_RobotLocation(robot), makespan, passable_Moving);
        region.clear();
        for (int vertex : from_start.m_reached)
        {
            int there = to_goal.distance(vertex);
            if (there >= 0 && from_start.distance(vertex) + there <= makespan)
            {
                region.push_back(vertex);
                if (idle_at[vertex] != 0)
                    member[idle_at[vertex]] = true;
            }
        }
        claim_Region(robot, region);
    }

    // A robot that stands still but is in some moving robot's way may step aside and come back:
    // its region is what it can leave and return to within the makespan, without entering the
    // vertex of a robot that stays fixed.
    auto passable_Idle = [&](int vertex) { return idle_at[vertex] == 0 || member[idle_at[vertex]]; };
    for (int robot = 1; robot <= N_robots; ++robot)
    {
        if (moving[robot] || !member[robot])
            continue;
        from_start.search(graph, start_arrangement.get_RobotLocation(robot), makespan / 2, passable_Idle);
        claim_Region(robot, from_start.m_reached);
    }

    // One query per group, numbered in the order of its smallest robot.
    std::vector<int> query_of_root(N_robots + 1, -1);
    for (int robot = 1; robot <= N_robots; ++robot)
    {
        if (!member[robot])
            continue;
        int root = groups.find(robot);
        if (query_of_root[root] < 0)
        {
            query_of_root[root] = (int)queries.size();
            queries.push_back(sLocalQuery());
        }
        queries[query_of_root[root]].m_robots.push_back(robot);
    }
    std::vector<int> local(N_vertices, -1);
    std::vector<int> query_of_vertex(N_vertices, -1);
    for (int vertex = 0; vertex < N_vertices; ++vertex)
    {
        if (claim[vertex] == 0)
            continue;
        int query = query_of_root[groups.find(claim[vertex])];
        query_of_vertex[vertex] = query;
        local[vertex] = (int)queries[query].m_vertices.size();
        queries[query].m_vertices.push_back(vertex);
    }

    for (int query_id = 0; query_id < (int)queries.size(); ++query_id)
    {
        sLocalQuery &query = queries[query_id];
        int N_local = (int)query.m_vertices.size();
        query.m_graph.add_Vertices(N_local);
        for (int vertex : query.m_vertices)
        {
            for (const sArc *arc : graph.m_Vertices[vertex].m_Neighbors)
            {
                int next = arc->m_target->m_id;
                if (next > vertex && query_of_vertex[next] == query_id)
                    query.m_graph.add_Edge(local[vertex], local[next]);
            }
        }
        int N_members = (int)query.m_robots.size();
        query.m_start = sRobotArrangement(N_local, N_members);
        query.m_goal = sRobotArrangement(N_local, N_members);
        bool sound = true;
        for (int i = 0; i < N_members; ++i)
        {
            int robot = query.m_robots[i];
            int from_vertex = start_arrangement.get_RobotLocation(robot);
            int to_vertex = goal_arrangement.get_RobotLocation(robot);
            int from = local[from_vertex];
            int to = local[to_vertex];
            // A goal outside the region (a plan that does not lead there in time, or a goal
            // under a robot that stays) leaves the query without a plan.
            if (query_of_vertex[to_vertex] != query_id || query.m_goal.get_VertexOccupancy(to) != 0)
            {
                sound = false;
                continue;
            }
            query.m_start.place_Robot(i + 1, from);
            query.m_goal.place_Robot(i + 1, to);
        }
        query.m_lower_Bound = 0;
        for (int i = 0; sound && i < N_members; ++i)
        {
            int distance = query.m_graph.calc_ShortestPath(query.m_start.get_RobotLocation(i + 1),
                                                           query.m_goal.get_RobotLocation(i + 1));
            if (distance < 0)
                sound = false;
            query.m_lower_Bound = std::max(query.m_lower_Bound, distance);
        }
        if (!sound)
            query.m_lower_Bound = INT_MAX;
    }
}

void sMap_LocalSolution(const sLocalQuery &query, const sMultirobotSolution &local_solution, int shift,
                        sMultirobotSolution &solution)
{
    int N_local = (int)query.m_vertices.size();
    int N_members = (int)query.m_robots.size();
    for (int step = 0; step < (int)local_solution.m_Steps.size(); ++step)
    {
        for (const sMultirobotSolution::Move &move : local_solution.m_Steps[step].m_Moves)
        {
            if (move.m_robot_id < 1 || move.m_robot_id > N_members || !is_Placed(move.m_src_vrtx_id, N_local)
                || !is_Placed(move.m_dest_vrtx_id, N_local))
                continue;
            solution.add_Move(shift + step,
                              sMultirobotSolution::Move(query.m_robots[move.m_robot_id - 1],
                                                        query.m_vertices[move.m_src_vrtx_id],
                                                        query.m_vertices[move.m_dest_vrtx_id]));
        }
    }
}

int sCompute_LocalSolution(sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                           const sRobotArrangement &goal_arrangement, const sUndirectedGraph &environment,
                           int min_makespan, int max_makespan, int &makespan, sMultirobotSolution &computed_solution,
                           int thread_id)
{
    makespan = -1;
    if (max_makespan < 0)
        return 0;
    sLocalQueries_vector queries;
    sBuild_LocalQueries(environment, start_arrangement, goal_arrangement, max_makespan,
                        compressor.m_local_Settings.m_free_Idle, queries);

    // The hardest query first: when it has no plan, the others need not be asked.
    std::vector<int> order(queries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&queries](int a, int b) { return queries[a].m_lower_Bound > queries[b].m_lower_Bound; });

    // Every query must fit the window's makespan, which is the largest of theirs: once one has
    // fixed it, the others only need some plan within it, which a first-success search finds
    // in a query or two; only when there is none does the makespan rise.
    int window_makespan = std::max(min_makespan, 0);
    bool first = true;
    sMultirobotSolution built;
    for (int query_id : order)
    {
        const sLocalQuery &query = queries[query_id];
        if (query.m_lower_Bound > max_makespan)
            return 0;
        sMultirobotSolution local_solution;
        int local_makespan = -1;
        int result = 0;
        if (!first && query.m_lower_Bound <= window_makespan)
        {
            result = compressor.compute_SuboptimalSolution(query.m_start, query.m_goal, query.m_graph,
                                                           query.m_lower_Bound, window_makespan, local_makespan,
                                                           local_solution, thread_id);
            if (result < 0)
                return result;
        }
        if (local_makespan < 0)
        {
            int low = first ? std::max(query.m_lower_Bound, 0) : std::max(query.m_lower_Bound, window_makespan + 1);
            result = compressor.compute_OptimalSolution(query.m_start, query.m_goal, query.m_graph, low, max_makespan,
                                                        local_makespan, local_solution, thread_id);
            if (result < 0)
                return result;
            if (local_makespan < 0)
                return 0;
            window_makespan = first ? local_makespan : std::max(window_makespan, local_makespan);
        }
        first = false;
        sMap_LocalSolution(query, local_solution, 0, built);
    }
    makespan = queries.empty() ? 0 : window_makespan;
    computed_solution = sMultirobotSolution(computed_solution, built);
    return 0;
}

} // namespace sVarno

namespace sVarno
{

int sMultirobotSolutionCompressor::compute_WindowSolution(const sRobotArrangement &start_arrangement,
                                                          const sRobotArrangement &final_arrangement,
                                                          const sUndirectedGraph &environment, int min_makespan,
                                                          int max_makespan, int &makespan,
                                                          sMultirobotSolution &computed_solution, int thread_id)
{
    if (m_local_Settings.m_scope == SCOPE_LOCAL)
        return sCompute_LocalSolution(*this, start_arrangement, final_arrangement, environment, min_makespan,
                                      max_makespan, makespan, computed_solution, thread_id);
    return compute_OptimalSolution(start_arrangement, final_arrangement, environment, min_makespan, max_makespan,
                                   makespan, computed_solution, thread_id);
}

} // namespace sVarno
