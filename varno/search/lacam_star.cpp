/*
 * Searches depth-first over whole-team configurations for a plan, then keeps shortening that plan
 * until a limit, the bound or an empty stack ends it. Each visit to the top of the stack uses up
 * one lazily added constraint and asks the generator for a successor that obeys it. A new
 * successor becomes a node; a known one gets another link, and any cheaper cost spreads along the
 * links. Node k and the store's configuration k belong together, so both grow only in add_Node.
 * setup_Graph must precede search_Plan.
 */
#include "varno/search/lacam_star.h"

#include "varno/core/memory_budget.h"
#include "varno/core/types.h"

#include <algorithm>
#include <cmath>

namespace sVarno
{

namespace
{

// After the first plan, the chance per visit that the search starts again from the start
// configuration: the depth-first order otherwise stays in one region of the space.
const double RESTART_CHANCE = 0.001;

// Bytes the refinement may store after the first plan (configurations, their nodes,
// constraints and links, the stack); the plan in hand is returned when they run out.
const size_t REFINE_BYTE_CAP = (size_t)384 << 20;
// A state of the state cap in bytes: a configuration, its node, its first constraints and
// links.
const size_t STATE_EXTRA_BYTES = 8 * 16 + 4 * sizeof(int);

} // namespace

sLaCAMStar::sLaCAMStar()
    : m_goals(nullptr), m_stop_at_bound(false), m_stop(sLaCAMStarStop::EXHAUSTED), m_goal(-1), m_first_seconds(-1.0),
      m_first_steps(-1)
{
}

// Search and generator read the same graph and distances through these pointers, so the caller's
// vectors must outlive the search.
void sLaCAMStar::setup_Graph(const std::vector<int> *begin, const std::vector<int> *adjacency,
                             const std::vector<const int *> *distances, int vertices, int robots)
{
    set_Graph(begin, adjacency, distances, vertices, robots);
    m_generator.setup_Graph(begin, adjacency, distances, vertices, robots);
}

void sLaCAMStar::setup_Swap(bool behind, bool aside) { m_generator.setup_Swap(behind, aside); }

void sLaCAMStar::setup_Guide(const sGuidePaths *guide) { m_generator.setup_Guide(guide); }
void sLaCAMStar::setup_Chains(int longest) { m_generator.setup_Chains(longest); }

// Counts only until a first plan is found; after that the search's own deadline governs.
void sLaCAMStar::setup_GiveUp(const sDeadline &give_up) { m_give_up = give_up; }

void sLaCAMStar::setup_StopAtBound(bool enabled) { m_stop_at_bound = enabled; }

sLaCAMStarStop sLaCAMStar::get_Stop(void) const { return m_stop; }

double sLaCAMStar::get_FirstPlanSeconds(void) const { return m_first_seconds; }

// Keeps the length of the first plan found, even when later relaxing shortens it.
int sLaCAMStar::get_FirstPlanSteps(void) const { return m_first_steps; }

int sLaCAMStar::get_NodeCount(void) const { return (int)m_nodes.size(); }

// No plan can need fewer steps than the longest distance, nor less loss than the sum of distances.
// Distances 4, 2 and 0 give 4 steps and loss 6.
sLaCAMStar::Cost sLaCAMStar::lower_Bound(const int *vertices) const
{
    Cost h{0, 0};
    for (int r = 0; r < m_N_Robots; ++r)
    {
        int64_t d = (*m_distances)[r][vertices[r]];
        h.m_steps = std::max(h.m_steps, d);
        h.m_loss += d;
    }
    return h;
}

// A robot is free of loss only when it rests on its goal at both ends, so arriving and leaving
// each cost 1. With three robots, one of them resting, the step costs 1 step and loss 2.
sLaCAMStar::Cost sLaCAMStar::step_Cost(int from, int to) const
{
    const int *a = config(from);
    const int *b = config(to);
    const std::vector<int> &goals = *m_goals;
    Cost cost{1, 0};
    for (int r = 0; r < m_N_Robots; ++r)
    {
        cost.m_loss += (a[r] == goals[r] && b[r] == goals[r]) ? 0 : 1;
    }
    return cost;
}

int sLaCAMStar::add_Node(const int *vertices, const float *priorities, int parent, const Cost &g)
{
    int index = (int)m_nodes.size();
    Node node;
    node.m_parent = parent;
    node.m_g = g;
    node.m_h = lower_Bound(vertices);
    node.m_next_constraint = 0;
    // The root constraint fixes no robot, so a configuration's first visit leaves the generator
    // free.
    node.m_constraints.push_back(Constraint{-1, -1, -1, 0});
    m_store.account((long long)(node.m_constraints.capacity() * sizeof(Constraint)));
    m_nodes.push_back(std::move(node));
    m_store.add(vertices, priorities);
    return index;
}

// Appends one child per next vertex, waiting included, of the next robot in m_order, which must
// already be sorted for this node. Children go to the end of the pool, so shallower constraints
// are used first. A robot with three neighbours turns the root into four constraints at indices 1
// to 4.
void sLaCAMStar::expand_Constraint(int node, int constraint)
{
    Node &top = m_nodes[node];
    // A copy, because the appends below may move the pool.
    Constraint parent = top.m_constraints[constraint];
    if (parent.m_depth >= m_N_Robots)
    {
        return;
    }
    int robot = m_order[parent.m_depth];
    int here = config(node)[robot];
    size_t first = top.m_constraints.size();
    const size_t capacity = top.m_constraints.capacity();
    top.m_constraints.push_back(Constraint{constraint, robot, here, parent.m_depth + 1});
    for (int a = (*m_begin)[here]; a < (*m_begin)[here + 1]; ++a)
    {
        top.m_constraints.push_back(Constraint{constraint, robot, (*m_adjacency)[a], parent.m_depth + 1});
    }
    // Shuffles only the new children; the order of depths and the parent indices of earlier
    // entries stay intact.
    std::shuffle(top.m_constraints.begin() + first, top.m_constraints.end(), m_random);
    m_store.account((long long)((top.m_constraints.capacity() - capacity) * sizeof(Constraint)));
}

// Walks the chain up to the root and writes its vertices into m_next; -1 marks robots left to the
// generator.
void sLaCAMStar::fix_Constraint(int node, int constraint)
{
    m_next.assign(m_N_Robots, -1);
    const std::vector<Constraint> &constraints = m_nodes[node].m_constraints;
    for (int c = constraint; constraints[c].m_depth > 0; c = constraints[c].m_parent)
    {
        m_next[constraints[c].m_robot] = constraints[c].m_vertex;
    }
}

void sLaCAMStar::add_Link(int from, int to)
{
    std::vector<int> &links = m_nodes[from].m_successors;
    const size_t capacity = links.capacity();
    links.push_back(to);
    m_store.account((long long)((links.capacity() - capacity) * sizeof(int)));
}

// The goal node never beats itself, as its bound is zero, so it is dropped from the stack when
// visited.
bool sLaCAMStar::beats_Goal(int node) const
{
    return m_goal < 0 || m_nodes[node].m_g + m_nodes[node].m_h < m_nodes[m_goal].m_g;
}

// Spreads a cheaper cost through stored links until nothing improves, changing parent and cost
// together so that parent chains stay the best known paths. If a node costing 10 steps is reached
// from one costing 6, it drops to 7 and its own successors are checked again.
void sLaCAMStar::relax_From(int node, std::vector<int> &open)
{
    std::vector<int> pending(1, node);
    while (!pending.empty())
    {
        int from = pending.back();
        pending.pop_back();
        for (int to : m_nodes[from].m_successors)
        {
            Cost g = m_nodes[from].m_g + step_Cost(from, to);
            if (g < m_nodes[to].m_g)
            {
                m_nodes[to].m_g = g;
                m_nodes[to].m_parent = from;
                pending.push_back(to);
                // A node dropped earlier as too costly may now lead to a shorter plan, so it
                // returns to the stack.
                if (m_goal >= 0 && beats_Goal(to))
                {
                    open.push_back(to);
                }
            }
        }
    }
}

// Returns success with the best plan found, even when a limit ended the refinement. Without a plan
// it returns a state limit, a time limit or no plan, and leaves the output untouched.
int sLaCAMStar::search_Plan(const std::vector<int> &start, const std::vector<int> &goals, uint32_t seed,
                            const sDeadline &deadline, sStateLimit state_limit,
                            std::chrono::steady_clock::time_point started, std::vector<std::vector<int>> &plan)
{
    m_goals = &goals;
    m_nodes.clear();
    m_store.reset(m_N_Robots);
    m_goal = -1;
    m_first_seconds = -1.0;
    m_first_steps = -1;
    m_stop = sLaCAMStarStop::EXHAUSTED;
    m_random.seed(seed);

    std::vector<float> priorities(m_N_Robots);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        // Below one, so the first step's order is by distance and waiting soon outweighs it.
        priorities[r] = (float)(*m_distances)[r][start[r]] / (float)(m_N_Vertices + 1);
    }
    add_Node(start.data(), priorities.data(), -1, Cost{0, 0});
    if (start == goals)
    {
        m_goal = 0;
        m_first_steps = 0;
        m_first_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    const size_t byte_limit = sSearch_ByteLimit(
        state_limit, sConfigStore::get_ConfigBytes(m_N_Robots) + sizeof(Node) + STATE_EXTRA_BYTES);
    // A byte limit of 0 means none before the first plan, but refinement stays capped either way.
    const size_t refine_limit = byte_limit != 0 ? std::min(byte_limit, REFINE_BYTE_CAP) : REFINE_BYTE_CAP;
    std::vector<int> open(1, 0);
    uint64_t visits = 0, first_visits = 0;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    while (!open.empty())
    {
        if (deadline.is_Passed() || (m_goal < 0 && m_give_up.is_Passed()))
        {
            m_stop = sLaCAMStarStop::TIME;
            break;
        }
        ++visits;
        const size_t bytes = m_store.get_Bytes() + m_nodes.capacity() * sizeof(Node) + open.capacity() * sizeof(int);
        if (m_goal < 0 && byte_limit != 0 && bytes >= byte_limit)
        {
            m_stop = sLaCAMStarStop::BYTES;
            return sSEARCH_STATE_LIMIT;
        }
        if (m_goal >= 0)
        {
            // The root's bound is the longest distance; the goal's cost falls through relaxed
            // links as well as through a new arrival.
            if (m_stop_at_bound && m_nodes[m_goal].m_g.m_steps <= m_nodes[0].m_h.m_steps)
            {
                m_stop = sLaCAMStarStop::BOUND;
                break;
            }
            // Without a deadline the visits bound the refinement: a first plan at visit 500 ends
            // it at visit 2001.
            if (!deadline.is_Set() && visits > 2 * first_visits + 1000)
            {
                m_stop = sLaCAMStarStop::VISITS;
                break;
            }
            if (bytes >= refine_limit)
            {
                m_stop = sLaCAMStarStop::BYTES;
                break;
            }
            if (chance(m_random) < RESTART_CHANCE)
            {
                open.push_back(0);
            }
        }
        int node = open.back();
        Node &top = m_nodes[node];
        // Before the first plan, a node leaves the stack only once its constraints are used up.
        // Later, one that cannot beat the goal leaves with its constraints kept, in case relaxing
        // makes it cheaper.
        if (!beats_Goal(node) || top.m_next_constraint >= top.m_constraints.size())
        {
            open.pop_back();
            if (top.m_next_constraint >= top.m_constraints.size())
            {
                m_store.account(-(long long)(top.m_constraints.capacity() * sizeof(Constraint)));
                // Frees the pool for good; if the node is pushed again, its size of 0 gets it
                // popped at once.
                std::vector<Constraint>().swap(top.m_constraints);
            }
            continue;
        }
        // Advanced before generating, so a constraint the generator cannot satisfy is not tried
        // again.
        int constraint = (int)top.m_next_constraint++;
        m_store.sort_Robots(node, m_order);
        expand_Constraint(node, constraint);
        fix_Constraint(node, constraint);
        if (!m_generator.generate(config(node), m_order.data(), m_next, m_random))
        {
            continue;
        }
        int known = m_store.find(m_next.data());
        if (known >= 0)
        {
            // The link must exist before relaxing, which starts from this node and follows its
            // links.
            add_Link(node, known);
            relax_From(node, open);
            open.push_back(known);
            continue;
        }
        m_store.next_Priorities(node, m_next.data(), goals.data(), priorities.data());
        // The index add_Node is about to hand out. That call may move m_nodes, so top must not be
        // used after it.
        int child = (int)m_nodes.size();
        add_Link(node, child);
        // The child's cost needs its configuration stored; it is set right after.
        add_Node(m_next.data(), priorities.data(), node, Cost{0, 0});
        m_nodes[child].m_g = m_nodes[node].m_g + step_Cost(node, child);
        open.push_back(child);
        // Set once: the goal configuration has a single node, and later improvements lower its
        // cost through relax_From.
        if (m_goal < 0 && m_next == goals)
        {
            m_goal = child;
            m_first_steps = (int)m_nodes[child].m_g.m_steps;
            first_visits = visits;
            m_first_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        }
    }
    if (m_goal < 0)
    {
        // An empty stack without a goal means every stored configuration ran out of constraints;
        // otherwise time ended the loop.
        return open.empty() ? sSEARCH_NO_PLAN_EXISTS : sSEARCH_TIME_LIMIT;
    }
    plan.clear();
    // Parents lead from goal to start, hence the reversal; a plan of 3 steps holds 4
    // configurations.
    for (int node = m_goal; node >= 0; node = m_nodes[node].m_parent)
    {
        plan.push_back(std::vector<int>(config(node), config(node) + m_N_Robots));
    }
    std::reverse(plan.begin(), plan.end());
    return sRESULT_SUCCESS;
}

} // namespace sVarno
