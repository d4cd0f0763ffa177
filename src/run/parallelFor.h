// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs fn(0) ... fn(n - 1) on a few threads of its own (at most maxThreads) and returns when all
// are done. Used for file-system work that mostly waits on the file system (writing temporary
// files, renames and removals that free a replaced file's blocks), which then overlaps instead
// of queueing one call after the other.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace pm {

inline constexpr std::size_t kFileSystemThreads = 4;

template <typename Fn> void parallelFor(std::size_t n, Fn fn, std::size_t maxThreads = kFileSystemThreads)
{
    const std::size_t threads = std::min({n, maxThreads, kFileSystemThreads});
    if (threads <= 1) {
        for (std::size_t i = 0; i < n; ++i)
            fn(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < n; i = next++)
            fn(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
}

} // namespace pm
