#pragma once

#include <cstddef>
#include <new>

// Memory for a large array straight from the system, in huge pages where it offers them, and given
// back to it whole when freed; smaller blocks come from the heap. A large list then costs the same
// whatever the heap held before, where the heap would have it faulted in page by page after a trim.
void* allocateBlock(std::size_t bytes);
void freeBlock(void* block, std::size_t bytes);

// The allocator for standard containers that hold a list's rows.
template <typename T> struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(allocateBlock(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) { freeBlock(block, count * sizeof(T)); }

    template <typename U> bool operator==(const LargeBlockAllocator<U>&) const { return true; }
};
