/*
 * Grows a tree of configurations depth first, using the generator to turn one configuration into
 * the next. The newest configuration on a stack is expanded with its next unused constraint; a new
 * result becomes a child and goes on top, and a known one is pushed again so that its own
 * constraints get a turn. Node records, stored configurations, priorities and pulls are parallel
 * arrays under one node index, so they must grow and be cleared together. Both setup methods only
 * store their arguments, and the generator has to be set before a search starts.
 */
#include "varno/search/pibt_strict_search.h"

#include <algorithm>

namespace sVarno
{

sStrictConfigSearch::sStrictConfigSearch()
    : m_generator(nullptr), m_begin(nullptr), m_adjacency(nullptr), m_distances(nullptr), m_N_Robots(0), m_byte_cap(0),
      m_stall_cap(0)
{
}

// The neighbours of vertex v are adjacency[begin[v]] up to, but excluding, adjacency[begin[v +
// 1]], so begin needs one entry past the last vertex.
void sStrictConfigSearch::setup_Generator(sStrictPIBT *generator, const std::vector<int> *begin,
                                          const std::vector<int> *adjacency, const std::vector<const int *> *distances,
                                          int robots)
{
    m_generator = generator;
    m_begin = begin;
    m_adjacency = adjacency;
    m_distances = distances;
    m_N_Robots = robots;
}

void sStrictConfigSearch::setup_Limits(size_t bytes, uint64_t stall)
{
    m_byte_cap = bytes;
    m_stall_cap = stall;
}

// Reads priorities and pulls from the generator as it stands, so call it right after the reset or
// step that produced config.
int sStrictConfigSearch::add_Node(const std::vector<int> &config, int parent)
{
    int index = (int)m_nodes.size();
    Node node;
    node.m_parent = parent;
    node.m_next_constraint = 0;
    // The root constraint has depth 0 and fixes nobody, so the first expansion of a node leaves
    // the generator free.
    node.m_constraints.push_back(Constraint{-1, -1, -1, 0});
    m_store.account((long long)(node.m_constraints.capacity() * sizeof(Constraint)));
    m_nodes.push_back(std::move(node));
    // The store's own priorities are floats, too coarse for the generator's tie-breaking
    // nudges on long roll-outs: the generator's state is kept beside them.
    const std::vector<double> &priorities = m_generator->get_Priorities();
    m_float_priorities.assign(priorities.begin(), priorities.end());
    m_store.add(config.data(), m_float_priorities.data());
    m_priorities.insert(m_priorities.end(), priorities.begin(), priorities.end());
    const std::vector<int> &pulls = m_generator->get_Pulls();
    m_pulls.insert(m_pulls.end(), pulls.begin(), pulls.end());
    return index;
}

size_t sStrictConfigSearch::get_Bytes(void) const
{
    return m_store.get_Bytes() + m_priorities.capacity() * sizeof(double) + m_pulls.capacity() * sizeof(int)
        + m_nodes.capacity() * sizeof(Node);
}

// Parents always have smaller indices than their children, so the walk ends at the root's -1.
void sStrictConfigSearch::trace_Path(int node, std::vector<std::vector<int>> &configs) const
{
    configs.clear();
    for (int n = node; n >= 0; n = m_nodes[n].m_parent)
    {
        const int *stored = m_store.get_Vertices(n);
        configs.push_back(std::vector<int>(stored, stored + m_N_Robots));
    }
    std::reverse(configs.begin(), configs.end());
}

bool sStrictConfigSearch::search(const std::vector<int> &start, const std::function<bool(void)> &stop,
                                 std::mt19937 &random, std::vector<std::vector<int>> &configs)
{
    m_nodes.clear();
    m_store.reset(m_N_Robots);
    m_priorities.clear();
    m_pulls.clear();
    const std::vector<const int *> &distances = *m_distances;
    auto at_goal = [this, &distances](const std::vector<int> &config) {
        int count = 0;
        for (int r = 0; r < m_N_Robots; ++r)
        {
            count += distances[r][config[r]] == 0 ? 1 : 0;
        }
        return count;
    };
    m_generator->reset(start);
    add_Node(start, -1);
    int best = 0;
    int most = at_goal(start);
    if (most == m_N_Robots)
    {
        trace_Path(0, configs);
        return true;
    }
    std::vector<int> open(1, 0);
    std::vector<int> order(m_N_Robots), current(m_N_Robots), next(m_N_Robots);
    uint64_t since_best = 0;
    int found = -1;
    while (!open.empty() && found < 0)
    {
        if ((stop && stop()) || (m_byte_cap != 0 && get_Bytes() + open.capacity() * sizeof(int) >= m_byte_cap)
            || (m_stall_cap != 0 && since_best >= m_stall_cap))
        {
            break;
        }
        // Counts every pass, including those that only drop an exhausted node or whose step fails.
        ++since_best;
        int node = open.back();
        Node &top = m_nodes[node];
        // The emptied node stays in m_nodes, because paths still run through it. If it is pushed
        // again, its empty pool makes it drop out at once.
        if (top.m_next_constraint >= top.m_constraints.size())
        {
            open.pop_back();
            m_store.account(-(long long)(top.m_constraints.capacity() * sizeof(Constraint)));
            std::vector<Constraint>().swap(top.m_constraints);
            continue;
        }
        int constraint = (int)top.m_next_constraint++;
        const size_t base = (size_t)node * m_N_Robots;
        const int *stored = m_store.get_Vertices(node);
        current.assign(stored, stored + m_N_Robots);

        // Widen lazily: the next robot in priority order, fixed to each of its next vertices.
        Constraint parent = top.m_constraints[constraint];
        // The pool is consumed in index order, so constraints fixing fewer robots come first. The
        // constraint was copied because the push_backs below may reallocate the pool.
        if (parent.m_depth < m_N_Robots)
        {
            const double *priority = &m_priorities[base];
            for (int r = 0; r < m_N_Robots; ++r)
            {
                order[r] = r;
            }
            // Ties go to the lower index, which keeps the ranking identical on each visit, so the
            // ranks before m_depth are the robots the chain already fixes. With priorities 0.5,
            // 2.0, 0.5 the ranking is 1, 0, 2, and depth 1 picks robot 0.
            std::nth_element(order.begin(), order.begin() + parent.m_depth, order.end(), [priority](int a, int b) {
                return priority[a] > priority[b] || (priority[a] == priority[b] && a < b);
            });
            int robot = order[parent.m_depth];
            int here = current[robot];
            size_t first = top.m_constraints.size();
            size_t capacity = top.m_constraints.capacity();
            // Staying put is a choice too: a vertex with three neighbours yields four constraints.
            top.m_constraints.push_back(Constraint{constraint, robot, here, parent.m_depth + 1});
            for (int a = (*m_begin)[here]; a < (*m_begin)[here + 1]; ++a)
            {
                top.m_constraints.push_back(Constraint{constraint, robot, (*m_adjacency)[a], parent.m_depth + 1});
            }
            // Shuffles only the new entries; moving older ones would break the m_parent indices.
            std::shuffle(top.m_constraints.begin() + (long)first, top.m_constraints.end(), random);
            m_store.account((long long)((top.m_constraints.capacity() - capacity) * sizeof(Constraint)));
        }

        next.assign(m_N_Robots, -1);
        for (int c = constraint; top.m_constraints[c].m_depth > 0; c = top.m_constraints[c].m_parent)
        {
            next[top.m_constraints[c].m_robot] = top.m_constraints[c].m_vertex;
        }
        // The generator still holds the state of its latest step, which may belong to another
        // node.
        m_generator->set_State(&m_priorities[base], &m_pulls[base]);
        if (!m_generator->step_Fixed(current, next, random))
        {
            continue;
        }
        int known = m_store.find(next.data());
        if (known >= 0)
        {
            open.push_back(known);
            continue;
        }
        // May reallocate m_nodes, so top must not be used from here on.
        int child = add_Node(next, node);
        open.push_back(child);
        int count = at_goal(next);
        if (count == m_N_Robots)
        {
            found = child;
        }
        if (count > most)
        {
            most = count;
            best = child;
            since_best = 0;
        }
    }
    trace_Path(found >= 0 ? found : best, configs);
    return found >= 0;
}

} // namespace sVarno
