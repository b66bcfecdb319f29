// An allocator for the large look-up tables of an export: a table of some megabytes is taken
// from the system in whole pages of 2 MiB, and the system is asked to back them with huge
// pages where it can, so look-ups that jump all over a table of a hundred megabytes do not
// also miss the processor's cache of page addresses. Smaller tables come from the heap.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace searchexport {

template <class T>
struct LargeTableAllocator {
    using value_type = T;

    static constexpr std::size_t kPage = std::size_t{2} << 20;
    static constexpr std::size_t kLarge = 2 * kPage;

    LargeTableAllocator() = default;
    template <class U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLarge)
            return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
        const std::size_t rounded = (bytes + kPage - 1) / kPage * kPage;
        void* block = std::aligned_alloc(kPage, rounded);
        if (!block)
            throw std::bad_alloc();
        madvise(block, rounded, MADV_HUGEPAGE);  // a hint: without huge pages it works the same
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kLarge)
            ::operator delete(block, std::align_val_t{alignof(T)});
        else
            std::free(block);
    }

    template <class U>
    bool operator==(const LargeTableAllocator<U>&) const noexcept
    {
        return true;
    }
};

}  // namespace searchexport
