/*
 * The one way the library runs work on several threads: a small pool of std::thread workers
 * that the threaded passes and the improvement pass start and join within one call. A worker
 * writes to the output sink of the thread that started it, and an exception that leaves its job
 * is caught (a job that must report one catches it itself) instead of ending the process.
 *
 *   sThreadPool
 *     start(job, handle)     runs job() on a new worker, handle (optional) receiving its
 *                            native handle; false when no thread could be made
 *     join_All()             waits for every started worker in start order; false when a join
 *                            failed or a job threw (every worker is waited for all the same)
 *     get_Size()             workers started and not yet joined
 *     ~sThreadPool()         joins what still runs
 *   sRun_Workers(N, job)     job(t) for t = 0 .. N - 1 on N workers, on the calling thread
 *                            alone when N is 1; false when a worker could not be started or
 *                            joined (those started are joined first)
 */
#ifndef VARNO_CORE_THREAD_POOL_H
#define VARNO_CORE_THREAD_POOL_H

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace sVarno
{

class sThreadPool
{
public:
    sThreadPool() = default;
    ~sThreadPool();

    sThreadPool(const sThreadPool &) = delete;
    sThreadPool &operator=(const sThreadPool &) = delete;

    bool start(std::function<void()> job, std::thread::native_handle_type *handle = nullptr);
    bool join_All(void);
    int get_Size(void) const { return (int)m_workers.size(); }

private:
    std::vector<std::thread> m_workers;
    std::atomic<bool> m_job_Failed{false};
};

bool sRun_Workers(int N_workers, const std::function<void(int)> &job);

} // namespace sVarno

#endif
