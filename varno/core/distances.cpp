#include "varno/core/distances.h"

#include "varno/core/types.h"

#include <algorithm>
#include <new>

namespace sVarno
{

namespace
{

// Vertices taken from the queue between two stop checks: a row of a million vertices asks a
// few hundred times, a small one once at its start.
const size_t STOP_INTERVAL = 4096;

} // namespace

sDistances::sDistances(const sUndirectedGraph &graph, size_t byte_limit)
    : m_graph(graph), m_byte_Limit(byte_limit), m_row_Count(0), m_Result(sRESULT_SUCCESS)
{
}

void sDistances::set_Stop(std::function<bool(void)> stop) { m_stop = std::move(stop); }

const int *sDistances::get_Row(int source)
{
    const int N_Vertices = m_graph.get_VertexCount();
    if (source < 0 || source >= N_Vertices)
    {
        return nullptr;
    }
    if (m_rows.empty())
    {
        // The view and the row index are built with the first row, so a service nobody asks
        // costs nothing.
        m_rows.resize(N_Vertices);
        m_neighbours = sNeighbourView(m_graph);
    }
    if (m_rows[source])
    {
        return m_rows[source].get();
    }
    if (get_Bytes() + sizeof(int) * (size_t)N_Vertices > m_byte_Limit)
    {
        m_Result = sGRAPH_DISTANCE_SIZE_LIMIT;
        return nullptr;
    }
    // A row the machine cannot give is refused like one beyond the limit.
    std::unique_ptr<int[]> row(new (std::nothrow) int[N_Vertices]);
    if (!row)
    {
        m_Result = sGRAPH_DISTANCE_SIZE_LIMIT;
        return nullptr;
    }
    if (!fill_Row(source, row.get()))
    {
        m_Result = sGRAPH_DISTANCE_STOPPED;
        return nullptr;
    }
    m_rows[source] = std::move(row);
    ++m_row_Count;
    return m_rows[source].get();
}

int sDistances::get_Distance(int source, int target)
{
    if (target < 0 || target >= m_graph.get_VertexCount())
    {
        return -1;
    }
    const int *row = get_Row(source);
    return row == nullptr ? -1 : row[target];
}

void sDistances::drop_Row(int source)
{
    if (source >= 0 && source < (int)m_rows.size() && m_rows[source])
    {
        m_rows[source].reset();
        --m_row_Count;
    }
}

int sDistances::get_Result(void) const { return m_Result; }

int sDistances::get_RowCount(void) const { return m_row_Count; }

size_t sDistances::get_Bytes(void) const { return sizeof(int) * (size_t)m_graph.get_VertexCount() * m_row_Count; }

bool sDistances::fill_Row(int source, int *row)
{
    const int N_Vertices = m_graph.get_VertexCount();
    if (m_stop && m_stop())
    {
        return false;
    }
    std::fill(row, row + N_Vertices, -1);
    m_queue.resize(N_Vertices);
    size_t head = 0, tail = 0;
    row[source] = 0;
    m_queue[tail++] = source;
    while (head < tail)
    {
        if ((head + 1) % STOP_INTERVAL == 0 && m_stop && m_stop())
        {
            return false;
        }
        int u = m_queue[head++];
        for (int w : m_neighbours[u])
        {
            if (row[w] < 0)
            {
                row[w] = row[u] + 1;
                m_queue[tail++] = w;
            }
        }
    }
    return true;
}

int sFill_DistanceRows(const sUndirectedGraph &graph, const std::vector<sRobotArrangement> &arrangements,
                       std::vector<std::vector<int>> &table, size_t byte_limit)
{
    const int N_Vertices = graph.get_VertexCount();
    table.assign(N_Vertices, std::vector<int>());
    // The table keeps the rows, so the service holds one at a time and the limit is counted here.
    sDistances distances(graph, byte_limit);
    size_t bytes = 0;
    for (const sRobotArrangement &arrangement : arrangements)
    {
        for (int robot_id = 1; robot_id <= arrangement.get_RobotCount(); ++robot_id)
        {
            int source = arrangement.get_RobotLocation(robot_id);
            if (source < 0 || source >= N_Vertices || !table[source].empty())
            {
                continue;
            }
            bytes += sizeof(int) * (size_t)N_Vertices;
            if (bytes > byte_limit)
            {
                return sGRAPH_DISTANCE_SIZE_LIMIT;
            }
            const int *row = distances.get_Row(source);
            if (row == nullptr)
            {
                return distances.get_Result();
            }
            table[source].assign(row, row + N_Vertices);
            distances.drop_Row(source);
        }
    }
    return sRESULT_SUCCESS;
}

} // namespace sVarno
