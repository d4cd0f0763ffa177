// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An allocator for the lists of names a Run holds (the directory's listing, the files a step
// found): their blocks from kMappedBytes up are mapped from the system on their own, so that a
// block let go of (a piece of a step's files once the step is past it, the listing's text when it
// grows) goes back to the system at once. From the heap, the memory of those blocks stayed with
// the process for the rest of the Run, behind whatever was allocated after them: a Run over a
// hundred thousand files kept megabytes it no longer used. Smaller blocks come from the heap.

#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace pm {

template <typename T>
struct PageAllocator {
    using value_type = T;
    static constexpr std::size_t kMappedBytes = std::size_t(8) << 10;

    PageAllocator() = default;
    template <typename U>
    PageAllocator(const PageAllocator<U> &) // as std::allocator, from an allocator of another type
    {
    }

    T *allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes) {
            if (void *p = std::malloc(bytes))
                return static_cast<T *>(p);
            throw std::bad_alloc();
        }
        void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes)
            std::free(p);
        else
            ::munmap(p, bytes);
    }

    template <typename U>
    friend bool operator==(const PageAllocator &, const PageAllocator<U> &)
    {
        return true;
    }
};

} // namespace pm
