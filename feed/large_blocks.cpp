#include "feed/large_blocks.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

// From this size on a block is mapped on its own: below it the heap serves as well.
constexpr std::size_t smallestMappedBlock = 1024 * 1024;

} // namespace

void* allocateBlock(std::size_t bytes) {
    if (bytes < smallestMappedBlock) {
        if (void* const block = std::malloc(bytes ? bytes : 1))
            return block;
        throw std::bad_alloc();
    }
    void* const block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    // Only a hint: where the system has no huge pages the block works as it is.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void freeBlock(void* block, std::size_t bytes) {
    if (!block)
        return;
    if (bytes < smallestMappedBlock)
        std::free(block);
    else
        munmap(block, bytes);
}
