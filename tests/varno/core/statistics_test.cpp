/*
 * Checks that sPhaseStatistics keeps a tree of named phases, charges counters and time to the
 * current one, and prints the tree in a fixed layout. Every test but the last builds its own
 * object, and the tests move through the tree with enter_Phase, leave_Phase or enter_Root before
 * they inspect the nodes or the printed text. Text that is compared whole goes through
 * capture_Stream and without_Times, which masks the clock readings so that the rest can be matched
 * exactly with phase_Block.
 */
#include "varno/core/statistics.h"

#include "tests/varno/core/stream_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace sVarno;
using varno_test::capture_Stream;

namespace
{

typedef sPhaseStatistics::Phase Phase;

// The two time lines carry clock readings: replace their values by T after checking that
// they are printed with three decimals.
std::string without_Times(const std::string &text)
{
    static const char *const labels[] = {"Wall clock TIME (seconds)      = ", "CPU/machine TIME (seconds)     = "};
    std::string result;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        for (const char *label : labels)
        {
            size_t at = line.find(label);
            if (at == std::string::npos)
            {
                continue;
            }
            std::string value = line.substr(at + strlen(label));
            size_t dot = value.find('.');
            // value still ends in its newline, so three decimals mean the dot plus four
            // characters: for 0.125 the dot is at 1 and the size is 6 = 1 + 5. Anything else, such
            // as a minus sign or two decimals, is kept as printed and makes the caller's
            // comparison fail.
            bool three_decimals = dot != std::string::npos && dot > 0 && value.size() == dot + 5
                && value.find_first_not_of("0123456789.\n") == std::string::npos;
            line = line.substr(0, at + strlen(label)) + (three_decimals ? "T\n" : value);
        }
        result += line;
        start = end;
    }
    return result;
}

// Builds the expected text of one phase, with T where without_Times puts it. The header and
// closing bracket stand one step deeper than in, the value lines two steps, so four blanks give 8
// and 12. counters must hold at least eight values in the order of labels.
std::string phase_Block(const std::string &in, const std::string &name, const std::vector<long> &counters)
{
    const std::string I = "    ";
    const char *labels[] = {
        "Total SAT solver calls         = ", "Satisfiable SAT solver calls   = ", "Unsatisfiable SAT solver calls = ",
        "Indeterminate SAT solver calls = ", "Move executions                = ", "Produced CNF variables         = ",
        "Produced CNF clauses           = ", "Search steps                   = ",
    };
    std::string block = in + I + "Phase (name = '" + name + "') [\n";
    for (int i = 0; i < 8; ++i)
    {
        block += in + I + I + labels[i] + std::to_string(counters[i]) + "\n";
    }
    block += in + I + I + "Wall clock TIME (seconds)      = T\n";
    block += in + I + I + "CPU/machine TIME (seconds)     = T\n";
    block += in + I + "]\n";
    return block;
}

std::vector<std::string> child_Names(const Phase *phase)
{
    std::vector<std::string> names;
    for (const auto &child : phase->m_sub_Phases)
    {
        names.push_back(child.first);
    }
    return names;
}

} // namespace

TEST(PhaseStatistics, FreshObjectPrintsTheRootOnly)
{
    sPhaseStatistics statistics;
    const std::vector<long> zeros(8, 0);
    EXPECT_EQ(without_Times(capture_Stream([&](FILE *out) { statistics.to_Stream(out, ""); })),
              "Phase statistics (current phase = 'root_phase') [\n" + phase_Block("    ", "root_phase", zeros) + "]\n");
    EXPECT_EQ(without_Times(capture_Stream([&](FILE *out) { statistics.to_Stream(out, "  "); })),
              "  Phase statistics (current phase = 'root_phase') [\n" + phase_Block("      ", "root_phase", zeros)
                  + "  ]\n");
    EXPECT_EQ(sPhaseStatistics::ROOT_PHASE_NAME, "root_phase");
    EXPECT_EQ(sPhaseStatistics::SECONDS_UNDEFINED, 1.0);
}

// The non-zero counters all differ, so a swapped label or a count charged to the wrong node shows
// up in the text. The sub-phase list follows its parent's closing bracket at the same indent, and
// a phase without children, such as inner, prints no list.
TEST(PhaseStatistics, TreeLayoutWithCountersAndSubPhases)
{
    sPhaseStatistics statistics;
    statistics.increment_Counter(&Phase::m_total_SAT_Calls, 3);
    statistics.enter_Phase("compression");
    statistics.increment_Counter(&Phase::m_SAT_Calls);
    statistics.increment_Counter(&Phase::m_UNSAT_Calls, 2);
    statistics.increment_Counter(&Phase::m_INDET_Calls, 4);
    statistics.increment_Counter(&Phase::m_move_Executions, 5);
    statistics.increment_Counter(&Phase::m_produced_CNF_Variables, 6);
    statistics.increment_Counter(&Phase::m_produced_CNF_Clauses, 7);
    // Eight billion does not fit in 32 bits, so a counter or a print format cut to that width
    // fails here.
    statistics.increment_Counter(&Phase::m_search_Steps, 8000000000LL);
    statistics.enter_Phase("inner");
    const std::string I = "    ";
    std::string expected = "Phase statistics (current phase = 'inner') [\n"
        + phase_Block(I, "root_phase", {3, 0, 0, 0, 0, 0, 0, 0}) + I + I + "Sub-phases {\n"
        + phase_Block(I + I, "compression", {0, 1, 2, 4, 5, 6, 7, 8000000000L}) + I + I + I + "Sub-phases {\n"
        + phase_Block(I + I + I, "inner", {0, 0, 0, 0, 0, 0, 0, 0}) + I + I + I + "}\n" + I + I + "}\n" + "]\n";
    EXPECT_EQ(without_Times(capture_Stream([&](FILE *out) { statistics.to_Stream(out, ""); })), expected);
}

// Entering the current phase by its own name adds no level, so enters and leaves do not pair up by
// count: after two enters of shortening, one leave_Phase is back at the root.
TEST(PhaseStatistics, ReEnteringTheCurrentPhaseIsIgnored)
{
    sPhaseStatistics statistics;
    statistics.enter_Phase("shortening");
    Phase *shortening = statistics.get_CurrentPhase();
    statistics.enter_Phase("shortening");
    EXPECT_EQ(statistics.get_CurrentPhase(), shortening);
    EXPECT_TRUE(shortening->m_sub_Phases.empty());
    EXPECT_EQ(child_Names(statistics.m_root_Phase), (std::vector<std::string>{"shortening"}));
    statistics.leave_Phase();
    EXPECT_EQ(statistics.get_CurrentPhase(), statistics.m_root_Phase);
    // A name equal to the root's own is ignored at the root too.
    statistics.enter_Phase("root_phase");
    EXPECT_EQ(statistics.get_CurrentPhase(), statistics.m_root_Phase);
}

// A second visit under the same parent gets the same Phase pointer, and its figures go on from
// where they stood: 2 + 3 = 5 search steps. The root stays at 0 because a child's counts are not
// added to its parent.
TEST(PhaseStatistics, ReEnteringAChildReusesItsNode)
{
    sPhaseStatistics statistics;
    statistics.enter_Phase("optimization");
    Phase *first = statistics.get_CurrentPhase();
    statistics.increment_Counter(&Phase::m_search_Steps, 2);
    statistics.leave_Phase();
    double first_time = first->m_WC_Seconds;
    statistics.enter_Phase("optimization");
    EXPECT_EQ(statistics.get_CurrentPhase(), first);
    statistics.increment_Counter(&Phase::m_search_Steps, 3);
    statistics.leave_Phase();
    EXPECT_EQ(first->m_search_Steps, 5);
    EXPECT_GE(first->m_WC_Seconds, first_time);
    EXPECT_EQ(statistics.m_root_Phase->m_sub_Phases.size(), 1u);
    EXPECT_EQ(statistics.m_root_Phase->m_search_Steps, 0);
}

// The place in the tree identifies a node, not the name alone: B under A and B under the root are
// separate nodes.
TEST(PhaseStatistics, EnterRootAndSameNamesUnderDifferentParents)
{
    sPhaseStatistics statistics;
    statistics.enter_Phase("A");
    Phase *a = statistics.get_CurrentPhase();
    statistics.enter_Phase("B");
    Phase *b_under_a = statistics.get_CurrentPhase();
    EXPECT_EQ(b_under_a->m_parent_Phase, a);
    statistics.enter_Root();
    EXPECT_EQ(statistics.get_CurrentPhase(), statistics.m_root_Phase);
    statistics.enter_Root();
    EXPECT_EQ(statistics.get_CurrentPhase(), statistics.m_root_Phase);
    statistics.enter_Phase("B");
    Phase *b_under_root = statistics.get_CurrentPhase();
    EXPECT_NE(b_under_root, b_under_a);
    EXPECT_EQ(b_under_root->m_parent_Phase, statistics.m_root_Phase);
    EXPECT_EQ(child_Names(statistics.m_root_Phase), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(child_Names(a), (std::vector<std::string>{"B"}));
}

TEST(PhaseStatistics, LeavingTheRootKeepsTheRoot)
{
    sPhaseStatistics statistics;
    statistics.leave_Phase();
    statistics.leave_Phase();
    EXPECT_EQ(statistics.get_CurrentPhase(), statistics.m_root_Phase);
    EXPECT_EQ(statistics.m_root_Phase->m_parent_Phase, nullptr);
    EXPECT_GE(statistics.m_root_Phase->m_WC_Seconds, 0.0);
}

// Upper case sorts before lower case, so Zeta precedes compression, and a name precedes its own
// extensions, so prime_shortening comes before prime_shortening_MT. The names are entered in a
// different order on purpose.
TEST(PhaseStatistics, ChildrenPrintInByteWiseOrder)
{
    sPhaseStatistics statistics;
    for (const char *name :
         {"prime_shortening_MT", "deflation", "prime_shortening", "compression", "Zeta", "WHCA*_solving"})
    {
        statistics.enter_Phase(name);
        statistics.leave_Phase();
    }
    const std::vector<std::string> expected = {
        "WHCA*_solving", "Zeta", "compression", "deflation", "prime_shortening", "prime_shortening_MT"};
    EXPECT_EQ(child_Names(statistics.m_root_Phase), expected);

    std::string text = capture_Stream([&](FILE *out) { statistics.to_Stream(out, ""); });
    size_t position = 0;
    for (const std::string &name : expected)
    {
        // The closing quote keeps prime_shortening from matching prime_shortening_MT, and
        // searching from just past the previous hit fails the test when a name is printed out of
        // order.
        size_t found = text.find("Phase (name = '" + name + "') [", position);
        ASSERT_NE(found, std::string::npos) << name;
        position = found + 1;
    }
}

// The phase is still running when it is printed, so its time may grow between the two prints but
// must not fall back or jump.
TEST(PhaseStatistics, PrintingChangesNoCounterAndLosesNoTime)
{
    sPhaseStatistics statistics;
    statistics.enter_Phase("printing");
    statistics.increment_Counter(&Phase::m_move_Executions, 9);
    Phase *phase = statistics.get_CurrentPhase();
    std::string first = without_Times(capture_Stream([&](FILE *out) { statistics.to_Stream(out, ""); }));
    double after_first = phase->m_WC_Seconds;
    std::string second = without_Times(capture_Stream([&](FILE *out) { statistics.to_Stream(out, ""); }));
    EXPECT_EQ(first, second);
    EXPECT_EQ(phase->m_move_Executions, 9);
    EXPECT_GE(phase->m_WC_Seconds, after_first);
    EXPECT_LT(phase->m_WC_Seconds - after_first, 5.0);
}

// The first sleep lies between suspend and restart and must not be charged; the second lies
// between restart and leave_Phase and must be. The limit of 0.09 is just under the 0.1 second
// sleep, which tells the two cases apart.
TEST(PhaseStatistics, SuspendedTimeIsNotCharged)
{
    sPhaseStatistics statistics;
    statistics.enter_Phase("paused");
    Phase *phase = statistics.get_CurrentPhase();
    statistics.suspend_CurrentPhase();
    double charged = phase->m_WC_Seconds;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Without this restart and suspend, a sleep charged by mistake might not yet show in
    // m_WC_Seconds, and the check below would prove nothing.
    statistics.restart_CurrentPhase();
    statistics.suspend_CurrentPhase();
    EXPECT_LT(phase->m_WC_Seconds - charged, 0.09);
    statistics.restart_CurrentPhase();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    statistics.leave_Phase();
    EXPECT_GE(phase->m_WC_Seconds - charged, 0.09);
}

// All workers add to the one current phase, so it must not change while they run. Each adds 2
// clauses per round, and half of them add a move where the others add a search step: 2 * 8 * 20000
// = 320000 clauses, and 4 * 20000 = 80000 of each of the others.
TEST(PhaseStatistics, ConcurrentIncrementsLoseNoCount)
{
    sPhaseStatistics statistics;
    statistics.enter_Phase("threads");
    const int THREADS = 8;
    const int INCREMENTS = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t)
    {
        workers.emplace_back([&statistics, t]() {
            for (int i = 0; i < INCREMENTS; ++i)
            {
                statistics.increment_Counter(&Phase::m_produced_CNF_Clauses, 2);
                statistics.increment_Counter(t % 2 == 0 ? &Phase::m_move_Executions : &Phase::m_search_Steps);
            }
        });
    }
    // The owning thread prints meanwhile; that must not disturb the counts either.
    for (int i = 0; i < 20; ++i)
    {
        capture_Stream([&](FILE *out) { statistics.to_Stream(out, ""); });
    }
    for (std::thread &worker : workers)
    {
        // The joins order every increment before the plain reads below. They are also needed
        // before workers goes away, since destroying a joinable std::thread terminates the
        // program.
        worker.join();
    }
    Phase *phase = statistics.get_CurrentPhase();
    EXPECT_EQ(phase->m_produced_CNF_Clauses, 2LL * THREADS * INCREMENTS);
    EXPECT_EQ(phase->m_move_Executions, (long long)THREADS / 2 * INCREMENTS);
    EXPECT_EQ(phase->m_search_Steps, (long long)THREADS / 2 * INCREMENTS);
    EXPECT_EQ(statistics.m_root_Phase->m_produced_CNF_Clauses, 0);
}

// The object is shared by the whole process, so this holds only if whatever ran earlier has
// returned it to the root.
TEST(PhaseStatistics, GlobalObjectStartsAtTheRoot)
{
    Phase *current = s_GlobalPhaseStatistics.get_CurrentPhase();
    EXPECT_EQ(current, s_GlobalPhaseStatistics.m_root_Phase);
    EXPECT_EQ(current->m_name, "root_phase");
    EXPECT_EQ(current->m_parent_Phase, nullptr);
}
