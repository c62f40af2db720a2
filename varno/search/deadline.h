/*
 * When a search must stop: a wall-clock deadline, an optional stop flag that another thread or
 * a signal handler may raise, and a cap on the states a search keeps.
 *
 *   sDeadline()                      never passes
 *   sDeadline::after_Seconds(s)      passes s seconds from now (s <= 0: at once)
 *   set_StopFlag(&flag)              also passes once flag is true (flag outlives the deadline)
 *   within_Seconds(s)                the earlier of this deadline and s seconds from now, same flag
 *   is_Passed()                      checks the clock and the flag
 *   remaining_Seconds()              what is left (a large number without a deadline; 0 passed)
 *   sStateLimit                      a count of states; 0 = no cap
 *
 * The clock is monotonic, so a change of the system time neither ends a run early nor
 * lengthens it. is_Passed reads the clock; a search that expands millions of states a second
 * asks every few hundred expansions (see is_Passed_Every).
 */
#ifndef VARNO_SEARCH_DEADLINE_H
#define VARNO_SEARCH_DEADLINE_H

#include <atomic>
#include <chrono>
#include <cstdint>

namespace sVarno
{

class sDeadline
{
public:
    typedef std::chrono::steady_clock Clock;

    sDeadline() : m_set(false), m_stop(nullptr) {}

    static sDeadline after_Seconds(double seconds)
    {
        sDeadline deadline;
        deadline.m_set = true;
        if (seconds < 0)
            seconds = 0;
        // Beyond a century is no deadline at all, and the conversion below cannot overflow.
        if (seconds > 3.0e9)
            deadline.m_set = false;
        else
            deadline.m_at = Clock::now()
                + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        return deadline;
    }

    void set_StopFlag(const std::atomic<bool> *flag) { m_stop = flag; }

    sDeadline within_Seconds(double seconds) const
    {
        sDeadline sooner = after_Seconds(seconds);
        if (!sooner.m_set || (m_set && m_at <= sooner.m_at))
            sooner = *this;
        sooner.m_stop = m_stop;
        return sooner;
    }

    bool is_Set(void) const { return m_set || m_stop != nullptr; }

    bool is_Passed(void) const
    {
        if (m_stop != nullptr && m_stop->load(std::memory_order_relaxed))
            return true;
        return m_set && Clock::now() >= m_at;
    }

    // Reads the clock only every 256th call through the given counter.
    bool is_Passed_Every(uint64_t &counter) const
    {
        if ((++counter & 255) != 0)
            return m_stop != nullptr && m_stop->load(std::memory_order_relaxed);
        return is_Passed();
    }

    double remaining_Seconds(void) const
    {
        if (m_stop != nullptr && m_stop->load(std::memory_order_relaxed))
            return 0.0;
        if (!m_set)
            return 1.0e18;
        double left = std::chrono::duration<double>(m_at - Clock::now()).count();
        return left > 0.0 ? left : 0.0;
    }

private:
    bool m_set;
    Clock::time_point m_at;
    const std::atomic<bool> *m_stop;
};

// A cap on the states a search stores (open and closed lists, memo tables); 0 means none.
typedef uint64_t sStateLimit;

} // namespace sVarno

#endif
