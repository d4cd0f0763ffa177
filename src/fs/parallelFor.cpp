// SPDX-License-Identifier: GPL-3.0-or-later
#include "fs/parallelFor.h"

#include "fs/platform.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pm::detail {

namespace {

// One call of parallelFor: its items are taken one by one by whoever works on it.
struct Job {
    std::size_t n = 0;
    const std::function<void(std::size_t)> *fn = nullptr;
    std::atomic<std::size_t> next{0};
    std::size_t helpers = 0; // pool threads that may join in (threads - 1)
    std::mutex lock;
    std::condition_variable finished;
    std::size_t working = 0; // pool threads on it now

    // Works on items until none is left.
    void work()
    {
        for (std::size_t i = next++; i < n; i = next++)
            (*fn)(i);
    }
};

class Pool {
public:
    static Pool &instance()
    {
        // Made on first use and never destroyed: its threads wait for work until the process ends.
        static Pool *pool = new Pool(kFileSystemThreads - 1);
        return *pool;
    }

    void run(Job &job)
    {
        {
            std::lock_guard guard(m_lock);
            for (std::size_t i = 0; i < job.helpers; ++i)
                m_queue.push_back(&job);
        }
        m_wake.notify_all();
        job.work();
        // No pool thread may start on the job once it returns: take back what none has taken.
        {
            std::lock_guard guard(m_lock);
            for (auto it = m_queue.begin(); it != m_queue.end();)
                it = *it == &job ? m_queue.erase(it) : it + 1;
        }
        std::unique_lock wait(job.lock);
        job.finished.wait(wait, [&] { return job.working == 0; });
    }

private:
    explicit Pool(std::size_t threads)
    {
        // Before there are threads to share the table of descriptors.
        platform::reserveDescriptors(platform::kRunDescriptors);
        for (std::size_t t = 0; t < threads; ++t)
            std::thread([this] { serve(); }).detach();
    }

    void serve()
    {
        for (;;) {
            Job *job = nullptr;
            {
                std::unique_lock wait(m_lock);
                m_wake.wait(wait, [&] { return !m_queue.empty(); });
                job = m_queue.front();
                m_queue.pop_front();
                // Counted while the queue is locked, so the caller cannot see it idle before this
                // thread has started on it.
                std::lock_guard jobGuard(job->lock);
                ++job->working;
            }
            job->work();
            std::lock_guard jobGuard(job->lock);
            if (--job->working == 0)
                job->finished.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job *> m_queue;
};

} // namespace

void runInParallel(std::size_t n, const std::function<void(std::size_t)> &fn, std::size_t threads)
{
    Job job;
    job.n = n;
    job.fn = &fn;
    job.helpers = threads - 1;
    Pool::instance().run(job);
}

} // namespace pm::detail
