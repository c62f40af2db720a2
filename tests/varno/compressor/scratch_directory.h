/*
 * Test support for the compressor: a scratch working directory of its own holding compress/,
 * and a stand-in SAT solver script that records every call and answers from files the test
 * writes.
 *
 *   ScratchDirectory   fixture: mkdtemp, compress/, chdir in; back out and remove on tear-down
 *     set_Answer(L, text)      what the stand-in writes as the answer of an L-layer query
 *     read_Calls()             the argument lists of the stand-in's runs, one per call
 *     asked_Makespans()        the makespan of each call (layers - 1), in call order
 *     list_Compress()          the names of the files in compress/, sorted
 */
#ifndef TESTS_VARNO_COMPRESSOR_SCRATCH_DIRECTORY_H
#define TESTS_VARNO_COMPRESSOR_SCRATCH_DIRECTORY_H

#include "tests/support/files.h"
#include "tests/support/scratch.h"
#include "varno/core/statistics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace sVarnoTest
{

using sTestSupport::list_Directory;
using sTestSupport::read_File;
using sTestSupport::remove_Tree;
using sTestSupport::write_File;

// The counters of the current phase, for differences before and after a call.
struct Counters
{
    static Counters now(void)
    {
        sVarno::sPhaseStatistics::Phase *phase = sVarno::s_GlobalPhaseStatistics.get_CurrentPhase();
        return Counters{phase->m_total_SAT_Calls, phase->m_SAT_Calls, phase->m_UNSAT_Calls, phase->m_INDET_Calls};
    }
    Counters operator-(const Counters &other) const
    {
        return Counters{total - other.total, sat - other.sat, unsat - other.unsat, indet - other.indet};
    }
    bool operator==(const Counters &other) const
    {
        return total == other.total && sat == other.sat && unsat == other.unsat && indet == other.indet;
    }

    long long total, sat, unsat, indet;
};

inline std::ostream &operator<<(std::ostream &out, const Counters &counters)
{
    return out << "{total " << counters.total << ", SAT " << counters.sat << ", UNSAT " << counters.unsat << ", INDET "
               << counters.indet << "}";
}

class ScratchDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_directory.reset(new sTestSupport::ScratchDirectory("varno-compressor-test"));
        ASSERT_TRUE(m_directory->is_Ready());
        m_scratch = m_directory->path();
        ASSERT_TRUE(m_directory->make_Directory("compress"));
        ASSERT_TRUE(m_directory->make_Directory("answers"));
        ASSERT_TRUE(m_directory->enter());

        m_solver = m_scratch + "/solver.sh";
        ASSERT_TRUE(write_File(
            m_solver,
            "#!/bin/sh\n"
            "dir='"
                + m_scratch
                + "'\n"
                  "printf '%s\\n' \"$*\" >> \"$dir/calls.log\"\n"
                  "cnf=; out=\n"
                  "for a in \"$@\"; do cnf=$out; out=$a; done\n"
                  "if [ -f \"$cnf\" ]; then echo present >> \"$dir/cnf.log\"; else echo missing >> \"$dir/cnf.log\"; fi\n"
                  "L=${cnf##*_}; L=${L%%-*}\n"
                  "if [ -f \"$dir/answers/$L.dir\" ]; then mkdir \"$out\"; fi\n"
                  "if [ -f \"$dir/answers/$L.cnfdir\" ]; then rm -f \"$cnf\"; mkdir \"$cnf\"; fi\n"
                  "if [ -f \"$dir/answers/$L\" ]; then cp \"$dir/answers/$L\" \"$out\"; fi\n"
                  "exit 0\n"));
        ASSERT_EQ(chmod(m_solver.c_str(), 0755), 0);
    }

    void TearDown() override
    {
        ASSERT_TRUE(m_directory->leave());
        m_directory.reset();
    }

    void set_Answer(int N_layers, const std::string &text)
    {
        ASSERT_TRUE(write_File(m_scratch + "/answers/" + std::to_string(N_layers), text));
    }
    // The stand-in answers an L-layer query with a directory in place of the answer file.
    void set_AnswerDirectory(int N_layers)
    {
        ASSERT_TRUE(write_File(m_scratch + "/answers/" + std::to_string(N_layers) + ".dir", ""));
    }
    // The stand-in replaces the CNF file of an L-layer query with a directory.
    void set_CNFDirectory(int N_layers)
    {
        ASSERT_TRUE(write_File(m_scratch + "/answers/" + std::to_string(N_layers) + ".cnfdir", ""));
    }

    std::vector<std::string> read_Calls(void) const
    {
        std::vector<std::string> calls;
        std::string text = read_File(m_scratch + "/calls.log");
        size_t begin = 0, end;
        while ((end = text.find('\n', begin)) != std::string::npos)
        {
            calls.push_back(text.substr(begin, end - begin));
            begin = end + 1;
        }
        return calls;
    }

    std::vector<int> asked_Makespans(void) const
    {
        std::vector<int> makespans;
        for (const std::string &call : read_Calls())
        {
            // The CNF file is the second-to-last argument: ..._L-P[#T].cnf
            size_t cnf_end = call.find(".cnf ");
            size_t underscore = call.rfind('_', cnf_end);
            makespans.push_back(atoi(call.c_str() + underscore + 1) - 1);
        }
        return makespans;
    }

    // Every run of the stand-in found its CNF file in place.
    bool CNF_AlwaysPresent(void) const
    {
        std::string text = read_File(m_scratch + "/cnf.log");
        return text.find("missing") == std::string::npos;
    }

    std::vector<std::string> list_Compress(void) const { return list_Directory(m_scratch + "/compress"); }

    std::unique_ptr<sTestSupport::ScratchDirectory> m_directory;
    std::string m_scratch;
    std::string m_solver;
};

} // namespace sVarnoTest

#endif
