/*
 * Keeps two vectors that mirror each other: robot number to vertex, and vertex to robot number.
 * Robot numbers start at 1 because 0 marks an empty vertex, which leaves slot 0 of the location
 * vector spare. The change operations update both vectors but do not check whether a move is
 * allowed, so verify_Move has to be asked first. Reading a section rebuilds both vectors from the
 * text in two passes, so the stream has to be seekable.
 */
#include "varno/core/arrangement.h"
#include "varno/core/output.h"

#include "varno/core/graph.h"
#include "varno/core/multirobot_scan.h"
#include "varno/core/statistics.h"
#include "varno/core/types.h"

#include <algorithm>

namespace sVarno
{

sRobotArrangement::sRobotArrangement() {}

// The extra entry is the spare slot 0: 3 robots give 4 entries. A negative count gives no entries
// at all, and get_RobotCount then answers -1.
sRobotArrangement::sRobotArrangement(int N_Vertices, int N_Robots)
    : m_robot_Locs(N_Robots >= 0 ? N_Robots + 1 : 0, -1), m_vertex_Occups(N_Vertices > 0 ? N_Vertices : 0, 0)
{
}

sRobotArrangement::sRobotArrangement(const sRobotArrangement &arrangement)
    : m_robot_Locs(arrangement.m_robot_Locs), m_vertex_Occups(arrangement.m_vertex_Occups)
{
}

sRobotArrangement &sRobotArrangement::operator=(const sRobotArrangement &arrangement)
{
    m_robot_Locs = arrangement.m_robot_Locs;
    m_vertex_Occups = arrangement.m_vertex_Occups;
    return *this;
}

bool sRobotArrangement::operator==(const sRobotArrangement &arrangement) const
{
    const Robots_vector &other = arrangement.m_robot_Locs;
    // std::equal reads as many entries from other as this object has, so a shorter other has to be
    // turned away first. {-1, 4, 7} equals {-1, 4, 7, 2}, but not the other way round.
    if (m_robot_Locs.size() > other.size())
    {
        return false;
    }
    return std::equal(m_robot_Locs.begin(), m_robot_Locs.end(), other.begin());
}

bool sRobotArrangement::operator<(const sRobotArrangement &arrangement) const
{
    // Lexicographic; for operands of one robot count this is the entry-by-entry comparison,
    // and it stays a strict order (and in bounds) for operands of different lengths.
    return std::lexicographical_compare(m_robot_Locs.begin(), m_robot_Locs.end(), arrangement.m_robot_Locs.begin(),
                                        arrangement.m_robot_Locs.end());
}

int sRobotArrangement::get_RobotCount(void) const { return (int)m_robot_Locs.size() - 1; }

int sRobotArrangement::get_VertexCount(void) const { return (int)m_vertex_Occups.size(); }

int sRobotArrangement::get_RobotLocation(int robot_id) const
{
    if (robot_id < 0 || robot_id >= (int)m_robot_Locs.size())
    {
        return -1;
    }
    return m_robot_Locs[robot_id];
}

int sRobotArrangement::get_VertexOccupancy(int vertex_id) const
{
    if (vertex_id < 0 || vertex_id >= (int)m_vertex_Occups.size())
    {
        return 0;
    }
    return m_vertex_Occups[vertex_id];
}

// Needs a robot without a vertex and an empty target, because no earlier entry is cleared. Putting
// robot 2 from vertex 5 on vertex 7 this way would leave 5 still recording it; move_Robot empties
// the old vertex.
void sRobotArrangement::place_Robot(int robot_id, int vertex_id)
{
    if (robot_id < 0 || robot_id >= (int)m_robot_Locs.size() || vertex_id < 0
        || vertex_id >= (int)m_vertex_Occups.size())
    {
        return;
    }
    m_robot_Locs[robot_id] = vertex_id;
    m_vertex_Occups[vertex_id] = robot_id;
}

void sRobotArrangement::remove_Robot(int robot_id)
{
    if (robot_id < 0 || robot_id >= (int)m_robot_Locs.size())
    {
        return;
    }
    int vertex_id = m_robot_Locs[robot_id];
    // An unplaced robot has -1 here, which must not be used as an index.
    if (vertex_id >= 0 && vertex_id < (int)m_vertex_Occups.size())
    {
        m_vertex_Occups[vertex_id] = 0;
    }
    m_robot_Locs[robot_id] = -1;
}

void sRobotArrangement::clean_Vertex(int vertex_id)
{
    if (vertex_id < 0 || vertex_id >= (int)m_vertex_Occups.size())
    {
        return;
    }
    int robot_id = m_vertex_Occups[vertex_id];
    // On an empty vertex this touches entry 0, which stays -1.
    if (robot_id >= 0 && robot_id < (int)m_robot_Locs.size())
    {
        m_robot_Locs[robot_id] = -1;
    }
    m_vertex_Occups[vertex_id] = 0;
}

void sRobotArrangement::move_Robot(int robot_id, int dest_vertex_id)
{
    if (robot_id < 0 || robot_id >= (int)m_robot_Locs.size() || dest_vertex_id < 0
        || dest_vertex_id >= (int)m_vertex_Occups.size())
    {
        return;
    }
    int src_vertex_id = m_robot_Locs[robot_id];
    // The old vertex is emptied before the new one is filled, so a move to the robot's own vertex
    // still ends with it recorded there. A robot without a vertex has nothing to empty and is
    // simply placed.
    if (src_vertex_id >= 0 && src_vertex_id < (int)m_vertex_Occups.size())
    {
        m_vertex_Occups[src_vertex_id] = 0;
    }
    m_robot_Locs[robot_id] = dest_vertex_id;
    m_vertex_Occups[dest_vertex_id] = robot_id;
    // Reached only when both numbers are in range, so ignored calls are not counted.
    s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_move_Executions);
}

bool sRobotArrangement::verify_Move(int robot_id, int dest_vertex_id, const sUndirectedGraph &graph) const
{
    if (robot_id < 1 || robot_id >= (int)m_robot_Locs.size())
    {
        return false;
    }
    if (dest_vertex_id < 0 || dest_vertex_id >= (int)m_vertex_Occups.size())
    {
        return false;
    }
    // The robot's own vertex is occupied too, so staying in place is not a valid move.
    if (m_vertex_Occups[dest_vertex_id] != 0)
    {
        return false;
    }
    int src_vertex_id = m_robot_Locs[robot_id];
    if (src_vertex_id < 0 || src_vertex_id >= (int)m_vertex_Occups.size() || m_vertex_Occups[src_vertex_id] != robot_id)
    {
        return false;
    }
    return graph.is_Adjacent(src_vertex_id, dest_vertex_id);
}

void sRobotArrangement::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

// Both lists print robot#vertex: robot 2 on vertex 5 shows as 2#5 in each, an unplaced robot 2 as
// 2#-1 and an empty vertex 6 as 0#6.
void sRobotArrangement::to_Stream(FILE *output, const std::string &indent) const
{
    fprintf(output, "%sRobot arrangement: (|R| = %ld, |V| = %ld) [\n", indent.c_str(), (long)get_RobotCount(),
            (long)get_VertexCount());
    fprintf(output, "%s%s robot locations: {", indent.c_str(), sVARNO_INDENT.c_str());
    for (int r = 1; r < (int)m_robot_Locs.size(); ++r)
    {
        fprintf(output, "%d#%d ", r, m_robot_Locs[r]);
    }
    fprintf(output, "}\n");
    fprintf(output, "%s%s vertex occupancy: {", indent.c_str(), sVARNO_INDENT.c_str());
    for (int v = 0; v < (int)m_vertex_Occups.size(); ++v)
    {
        fprintf(output, "%d#%d ", m_vertex_Occups[v], v);
    }
    fprintf(output, "}\n");
    fprintf(output, "%s]\n", indent.c_str());
}

int sRobotArrangement::to_File_multirobot(const std::string &filename, const std::string &indent) const
{
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
    {
        return sARRANGEMENT_OPEN_ERROR;
    }
    to_Stream_multirobot(output, indent);
    // Buffered output may be written out only at the close, so a full disk can show up here rather
    // than during the printing.
    if (!sClose_Written(output))
    {
        return sARRANGEMENT_WRITE_ERROR;
    }
    return sRESULT_SUCCESS;
}

void sRobotArrangement::to_Stream_multirobot(FILE *output, const std::string &indent) const
{
    fprintf(output, "%sV =\n", indent.c_str());
    for (int v = 0; v < (int)m_vertex_Occups.size(); ++v)
    {
        // The robot goes in the first bracket column, so from_Stream_multirobot needs column 0 to
        // read it back; the other two hold -1, which it takes as no robot.
        fprintf(output, "(%d:-1)[%d:-1:-1]\n", v, m_vertex_Occups[v]);
    }
}

int sRobotArrangement::from_File_multirobot(const std::string &filename, int robot_column)
{
    FILE *input = fopen(filename.c_str(), "r");
    if (input == nullptr)
    {
        return sARRANGEMENT_OPEN_ERROR;
    }
    int result = from_Stream_multirobot(input, robot_column);
    fclose(input);
    return result < 0 ? result : sRESULT_SUCCESS;
}

void sRobotArrangement::clear_Arrangement(void)
{
    m_robot_Locs.clear();
    m_vertex_Occups.clear();
}

namespace
{
// One vertex line after its "(": the vertex number and, when the line has it, the robot
// of the selected column (0 when there is none).
struct VertexLine
{
    bool m_has_Vertex;
    // Wider than int so that the range checks see the number as written: 4294967297 cut to 32 bits
    // would pass as 1.
    long long m_vertex;
    long long m_robot;
};

const char *const COLUMN_FORMATS[] = {
    "%lld:%lld)[%lld",
    "%lld:%lld)[%lld:%lld",
    "%lld:%lld)[%lld:%lld:%lld",
};

VertexLine scan_VertexLine(FILE *input, int robot_column, std::string &line)
{
    sScan_RestOfLine(input, line);
    long long values[5] = {0, 0, 0, 0, 0};
    int scanned = sscanf(line.c_str(), COLUMN_FORMATS[robot_column], &values[0], &values[1], &values[2], &values[3],
                         &values[4]);
    VertexLine result;
    result.m_has_Vertex = scanned >= 1;
    result.m_vertex = values[0];
    // Two numbers stand before the bracket, so column c is value 2 + c and needs 3 + c numbers
    // scanned. For 4:-1)[7:2:9 and column 1, four are scanned and the robot is 2; a line that ends
    // too early yields 0.
    result.m_robot = scanned >= 3 + robot_column ? values[2 + robot_column] : 0;
    return result;
}
}

int sRobotArrangement::from_Stream_multirobot(FILE *input, int robot_column)
{
    // Emptied first, so a bad column or a missing section leaves no old robots behind. A missing
    // section still counts as success, with get_RobotCount at -1.
    clear_Arrangement();
    if (robot_column < 0 || robot_column > 2)
    {
        return sARRANGEMENT_COLUMN_ERROR;
    }
    if (!sScan_SectionStart(input, 'V'))
    {
        return sRESULT_SUCCESS;
    }
    if (fscanf(input, " = ") == EOF)
    {
        return sRESULT_SUCCESS;
    }
    long start = ftell(input);

    // First pass: size the vectors.
    std::string line;
    int line_count = 0;
    int robot_count = 0;
    while (fgetc(input) == '(')
    {
        VertexLine vertex_line = scan_VertexLine(input, robot_column, line);
        ++line_count;
        // Lines with a robot are counted, not the highest number, so the robots must be numbered 1
        // to N without gaps.
        if (vertex_line.m_robot > 0)
        {
            ++robot_count;
        }
    }
    // A pipe cannot be rewound; ftell gives -1 for it.
    if (start < 0 || fseek(input, start, SEEK_SET) != 0)
    {
        return sARRANGEMENT_SEEK_ERROR;
    }
    m_robot_Locs.assign(robot_count + 1, -1);
    m_vertex_Occups.assign(line_count, 0);

    // Second pass: place the robots at the vertex numbers their lines give.
    for (int i = 0; i < line_count && fgetc(input) == '('; ++i)
    {
        VertexLine vertex_line = scan_VertexLine(input, robot_column, line);
        // Lines may come in any order, but their numbers must stay below the line count: with 3
        // lines, vertex 3 is refused.
        if (vertex_line.m_has_Vertex && (vertex_line.m_vertex < 0 || vertex_line.m_vertex >= line_count))
        {
            clear_Arrangement();
            return sARRANGEMENT_VERTEX_ERROR;
        }
        if (vertex_line.m_robot <= 0)
        {
            continue;
        }
        // The bound is tested first because the number is then used as an index. Robots 1, 2 and 5
        // on three lines fail at 5 > 3, and 1, 2, 2 fail at the second 2, so success leaves each
        // robot from 1 to N with a vertex.
        if (vertex_line.m_robot > robot_count || m_robot_Locs[vertex_line.m_robot] != -1)
        {
            clear_Arrangement();
            return sARRANGEMENT_ROBOT_ERROR;
        }
        // A vertex listed twice with a robot each would leave the first robot recorded on a
        // vertex that records the second.
        if (m_vertex_Occups[vertex_line.m_vertex] != 0)
        {
            clear_Arrangement();
            return sARRANGEMENT_VERTEX_ERROR;
        }
        m_robot_Locs[vertex_line.m_robot] = (int)vertex_line.m_vertex;
        m_vertex_Occups[vertex_line.m_vertex] = (int)vertex_line.m_robot;
    }
    return sRESULT_SUCCESS;
}

} // namespace sVarno
