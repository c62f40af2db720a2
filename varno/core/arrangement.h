/*
 * Where the robots stand: a two-way mapping between robot numbers 1 … N and vertex numbers,
 * at most one robot per vertex.
 *
 *   sRobotArrangement(N_Vertices, N_Robots)        every robot unplaced, every vertex empty
 *   operator== / operator<                         by the robot-location vectors (lexicographic)
 *   get_RobotCount / get_VertexCount
 *   get_RobotLocation (-1 = unplaced) / get_VertexOccupancy (0 = empty)
 *   place_Robot / remove_Robot / clean_Vertex / move_Robot (counts "Move executions")
 *   verify_Move                                    the one validating operation
 *   to_Screen / to_Stream                          readable dump
 *   to/from_{File,Stream}_multirobot               the "V =" section of the multirobot format
 *
 * The change operations trust the caller's numbers as far as the invariant goes; a number
 * outside the vectors makes them do nothing, and the queries answer -1 / 0 for it.
 */
#ifndef VARNO_CORE_ARRANGEMENT_H
#define VARNO_CORE_ARRANGEMENT_H

#include <cstdio>
#include <string>
#include <vector>

namespace sVarno
{

class sUndirectedGraph;

class sRobotArrangement
{
public:
    typedef std::vector<int> Robots_vector;
    typedef std::vector<int> Vertices_vector;

public:
    sRobotArrangement();
    // Vertex count first, robot count second; a robot count of -1 leaves no location entries.
    sRobotArrangement(int N_Vertices, int N_Robots);
    sRobotArrangement(const sRobotArrangement &arrangement);
    sRobotArrangement &operator=(const sRobotArrangement &arrangement);

    // Compare the robot locations over this object's length (an empty arrangement equals
    // anything); the vertex occupancy follows from them and is not compared.
    bool operator==(const sRobotArrangement &arrangement) const;
    bool operator<(const sRobotArrangement &arrangement) const;

    int get_RobotCount(void) const;
    int get_VertexCount(void) const;
    int get_RobotLocation(int robot_id) const;
    int get_VertexOccupancy(int vertex_id) const;

    void place_Robot(int robot_id, int vertex_id);
    void remove_Robot(int robot_id);
    void clean_Vertex(int vertex_id);
    void move_Robot(int robot_id, int dest_vertex_id);

    // True when the robot exists and stands where the vectors agree, the target is an empty
    // vertex of the arrangement and adjacent to the robot's vertex in the graph.
    bool verify_Move(int robot_id, int dest_vertex_id, const sUndirectedGraph &graph) const;

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;

    // sARRANGEMENT_OPEN_ERROR when the file cannot be opened.
    virtual int to_File_multirobot(const std::string &filename, const std::string &indent = "") const;
    virtual void to_Stream_multirobot(FILE *output, const std::string &indent = "") const;
    // Reads the robots of bracket column robot_column (0, 1 or 2). Besides the open and seek
    // errors: sARRANGEMENT_COLUMN_ERROR, sARRANGEMENT_ROBOT_ERROR, sARRANGEMENT_VERTEX_ERROR,
    // each leaving the arrangement empty.
    virtual int from_File_multirobot(const std::string &filename, int robot_column);
    virtual int from_Stream_multirobot(FILE *input, int robot_column);

private:
    void clear_Arrangement(void);

public:
    Robots_vector m_robot_Locs;
    Vertices_vector m_vertex_Occups;
};

} // namespace sVarno

#endif
