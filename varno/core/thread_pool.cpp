/*
 * Runs jobs on threads that write to the starting thread's output, and reports failure to start,
 * join or finish as false. An exception in a pooled job only sets m_job_Failed, which join_All
 * reads and resets.
 */
#include "varno/core/thread_pool.h"

#include "varno/core/output.h"

#include <new>
#include <system_error>

namespace sVarno
{

// Destroying a std::thread that is still joinable would terminate the process.
sThreadPool::~sThreadPool() { join_All(); }

bool sThreadPool::start(std::function<void()> job, std::thread::native_handle_type *handle)
{
    FILE *output = sGet_Output();
    try
    {
        m_workers.emplace_back([this, output, job]() {
            sOutputScope scope(output);
            // An exception that leaves a thread's function ends the whole process.
            try
            {
                job();
            }
            catch (...)
            {
                m_job_Failed = true;
            }
        });
    }
    catch (const std::system_error &)
    {
        return false;
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    if (handle != nullptr)
        *handle = m_workers.back().native_handle();
    return true;
}

bool sThreadPool::join_All(void)
{
    bool joined = true;
    for (std::thread &worker : m_workers)
    {
        try
        {
            worker.join();
        }
        catch (const std::system_error &)
        {
            joined = false;
        }
    }
    m_workers.clear();
    return joined && !m_job_Failed.exchange(false);
}

bool sRun_Workers(int N_workers, const std::function<void(int)> &job)
{
    if (N_workers <= 1)
    {
        // Runs in the calling thread, so an exception from job reaches the caller here instead of
        // becoming false.
        job(0);
        return true;
    }
    sThreadPool pool;
    bool started = true;
    for (int t = 0; t < N_workers && started; ++t)
        started = pool.start([&job, t]() { job(t); });
    // join_All stands first so that a failed start cannot skip it: workers already running hold a
    // reference to job.
    return pool.join_All() && started;
}

} // namespace sVarno
