// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs fn(0) ... fn(n - 1) on a few threads (at most maxThreads) and returns when all are done.
// Used for file-system work that mostly waits on the file system (reading and writing files,
// renames and removals), which then overlaps instead of queueing one call after the other.
//
// The threads are made once for the process and kept: a Run hands them thousands of small jobs,
// and a thread made per job would cost more than most of them. The calling thread works on its
// own job too, so a job always progresses, and jobs of several callers share the threads.

#include <algorithm>
#include <cstddef>
#include <functional>

namespace pm {

// Enough to overlap the hashing and copying of the files in flight with the file system's waits.
inline constexpr std::size_t kFileSystemThreads = 8;

namespace detail {
void runInParallel(std::size_t n, const std::function<void(std::size_t)> &fn, std::size_t threads);
}

template <typename Fn>
void parallelFor(std::size_t n, Fn fn, std::size_t maxThreads = kFileSystemThreads)
{
    const std::size_t threads = std::min({n, maxThreads, kFileSystemThreads});
    if (threads <= 1) {
        for (std::size_t i = 0; i < n; ++i)
            fn(i);
        return;
    }
    detail::runInParallel(n, std::function<void(std::size_t)>(std::ref(fn)), threads);
}

} // namespace pm
