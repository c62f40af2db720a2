/*
 * One relocation problem: a graph, an initial and a goal arrangement of the same robots, all
 * held by value.
 *
 *   to_Screen / to_Stream / to_File                      readable dump (no reader)
 *   to_{Screen,Stream,File}_domainPDDL / _problemPDDL    planning domain and problem
 *   to_{Screen,Stream,File}_<Encoding>CNFsat             DIMACS CNF of the seven encodings,
 *                                                        Inverse, Advanced, Differential,
 *                                                        Bijection, HeuristicDifferential,
 *                                                        HeuristicBijection, Puzzle
 *                                                        (defined in varno/encodings/)
 *
 * File writers open with mode "w" and return 0, or sINSTANCE_OPEN_ERROR (dump),
 * sINSTANCE_PDDL_OPEN_ERROR (PDDL) or sINSTANCE_CNF_OPEN_ERROR (CNF) when the file cannot be
 * opened. The robot count of the instance is that of the initial arrangement.
 */
#ifndef VARNO_CORE_INSTANCE_H
#define VARNO_CORE_INSTANCE_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"

#include <cstdio>
#include <string>

namespace sVarno
{

// A declaration is enough here, since the class appears only as a reference parameter. Code that
// creates a context or uses its members needs the full definition.
class sMultirobotEncodingContext_CNFsat;

// The graph and both arrangements are tied together by vertex number alone: the problem writer
// prints a robot's location with the same v names it gives the graph's vertices, so all three must
// share one numbering. For the dump and the PDDL texts the Stream method does the formatting, and
// the Screen and File methods reach it by a virtual call. A derived class that overrides the
// Stream method therefore changes all three outputs.
class sMultirobotInstance
{
public:
    // Must be declared, because the other constructors suppress the implicit one. The members
    // start in their own default state and can be assigned afterwards.
    sMultirobotInstance();
    // Both arrangements have the same type, so swapping them still compiles and describes the
    // reverse problem, from goal to start.
    sMultirobotInstance(const sUndirectedGraph &environment, const sRobotArrangement &initial_arrangement,
                        const sRobotArrangement &goal_arrangement);
    // The copy and move operations list the members by hand. A field added to the class has to be
    // added to all four: one left out would be default-initialised in a new copy and keep its old
    // value in an assignment.
    sMultirobotInstance(const sMultirobotInstance &instance);
    sMultirobotInstance &operator=(const sMultirobotInstance &instance);
    // The graph is moved (see sUndirectedGraph), the arrangements are copied.
    sMultirobotInstance(sMultirobotInstance &&instance);
    // The source keeps its arrangements but gives up its graph, so it no longer describes the same
    // problem; assign to it before using it again.
    sMultirobotInstance &operator=(sMultirobotInstance &&instance);

    // The Screen methods return nothing, so a caller who must know whether the output was written
    // needs the File methods. An override should repeat the default indent, since C++ takes
    // default arguments from the static type of the call and not from the override.
    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Screen_domainPDDL(const std::string &indent = "") const;
    virtual void to_Screen_problemPDDL(const std::string &indent = "") const;

    // The context is a non-const reference, so it must be a named object, and the encoder may
    // change it although the instance is const. As names follows indent, turning it on means
    // passing both, as in (context, "", true).
    virtual void to_Screen_InverseCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                         const std::string &indent = "", bool names = false) const;
    virtual void to_Screen_AdvancedCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                          const std::string &indent = "", bool names = false) const;
    virtual void to_Screen_DifferentialCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                              const std::string &indent = "", bool names = false) const;
    virtual void to_Screen_BijectionCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                           const std::string &indent = "", bool names = false) const;
    virtual void to_Screen_HeuristicDifferentialCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                                       const std::string &indent = "", bool names = false) const;
    virtual void to_Screen_HeuristicBijectionCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                                    const std::string &indent = "", bool names = false) const;
    virtual void to_Screen_PuzzleCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                        const std::string &indent = "", bool names = false) const;

    // Besides the open error, this and the two PDDL writers return sINSTANCE_WRITE_ERROR when
    // closing the file reports a failure; the file then exists but its content cannot be relied
    // on.
    virtual int to_File(const std::string &filename, const std::string &indent = "") const;
    // The domain text uses no member of the instance, so one domain file serves all instances and
    // only the problem file has to be written for each.
    virtual int to_File_domainPDDL(const std::string &filename, const std::string &indent = "") const;
    virtual int to_File_problemPDDL(const std::string &filename, const std::string &indent = "") const;

    virtual int to_File_InverseCNFsat(const std::string &filename, sMultirobotEncodingContext_CNFsat &encoding_context,
                                      const std::string &indent = "", bool names = false) const;
    virtual int to_File_AdvancedCNFsat(const std::string &filename, sMultirobotEncodingContext_CNFsat &encoding_context,
                                       const std::string &indent = "", bool names = false) const;
    virtual int to_File_DifferentialCNFsat(const std::string &filename,
                                           sMultirobotEncodingContext_CNFsat &encoding_context,
                                           const std::string &indent = "", bool names = false) const;
    virtual int to_File_BijectionCNFsat(const std::string &filename,
                                        sMultirobotEncodingContext_CNFsat &encoding_context,
                                        const std::string &indent = "", bool names = false) const;
    virtual int to_File_HeuristicDifferentialCNFsat(const std::string &filename,
                                                    sMultirobotEncodingContext_CNFsat &encoding_context,
                                                    const std::string &indent = "", bool names = false) const;
    virtual int to_File_HeuristicBijectionCNFsat(const std::string &filename,
                                                 sMultirobotEncodingContext_CNFsat &encoding_context,
                                                 const std::string &indent = "", bool names = false) const;
    virtual int to_File_PuzzleCNFsat(const std::string &filename, sMultirobotEncodingContext_CNFsat &encoding_context,
                                     const std::string &indent = "", bool names = false) const;
    // The compact encoding (compressor/compact.h), strict rule; names are not written.
    int to_File_CompactCNFsat(const std::string &filename, sMultirobotEncodingContext_CNFsat &encoding_context,
                              const std::string &indent = "", bool names = false) const;

    // The dump and PDDL writers only print to output and leave it open. The caller opens and
    // closes it and can put several texts into one stream.
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;
    virtual void to_Stream_domainPDDL(FILE *output, const std::string &indent = "") const;
    virtual void to_Stream_problemPDDL(FILE *output, const std::string &indent = "") const;

    virtual void to_Stream_InverseCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                         const std::string &indent = "", bool names = false) const;
    virtual void to_Stream_AdvancedCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                          const std::string &indent = "", bool names = false) const;
    virtual void to_Stream_DifferentialCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                              const std::string &indent = "", bool names = false) const;
    virtual void to_Stream_BijectionCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                           const std::string &indent = "", bool names = false) const;
    virtual void to_Stream_HeuristicDifferentialCNFsat(FILE *output,
                                                       sMultirobotEncodingContext_CNFsat &encoding_context,
                                                       const std::string &indent = "", bool names = false) const;
    virtual void to_Stream_HeuristicBijectionCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                                    const std::string &indent = "", bool names = false) const;
    virtual void to_Stream_PuzzleCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                        const std::string &indent = "", bool names = false) const;
    // Not virtual, like its File form: a derived class can only hide it, and a call through a
    // sMultirobotInstance reference runs this version. It has no Screen form.
    void to_Stream_CompactCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                 const std::string &indent = "", bool names = false) const;

public:
    // Its vertex count, not that of an arrangement, decides which vertices the problem text lists
    // and tests for being empty.
    sUndirectedGraph m_environment;
    // With 2 robots here, the problem text declares r1 and r2 and asks the goal arrangement for
    // just these two, whatever its own count is.
    sRobotArrangement m_initial_arrangement;
    // Robots are not interchangeable: the PDDL goal asks for r1 on the vertex given for robot 1
    // here, so having the right set of vertices occupied is not enough.
    sRobotArrangement m_goal_arrangement;
};

} // namespace sVarno

#endif
