#include "feed/tree_arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// The huge page the system hands out for a region that asks for them (x86-64, arm64 with 4 KiB pages).
constexpr std::size_t hugePageBytes = 2 * 1024 * 1024;

// Up to this budget an arena keeps its pages as they are, and gets small pages: zeroing a whole
// huge page would cost more than the faults it saves.
constexpr std::size_t largestKeptPages = 4 * hugePageBytes;

constexpr std::size_t alignment = alignof(std::max_align_t);

std::size_t roundedUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

std::size_t pageBytes() {
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return page;
}

// The region an arena on this thread left behind, for the next arena to take.
struct SpareRegion {
    char* mapped = nullptr;
    std::size_t bytes = 0;

    ~SpareRegion() {
        if (mapped)
            munmap(mapped, bytes);
    }
};

thread_local SpareRegion spare;

thread_local std::size_t largestReservation = std::size_t(-1);

} // namespace

TreeArena::TreeArena(std::size_t budget)
    : budget_(budget) {
    const bool huge = budget > largestKeptPages;
    const std::size_t needed = budget + (huge ? hugePageBytes : 0);
    if (needed > largestReservation)
        return;
    if (spare.mapped && spare.bytes >= needed) {
        mapped_ = spare.mapped;
        mappedBytes_ = spare.bytes;
        spare = {};
    } else {
        void* const mapped =
            mmap(nullptr, needed, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        mapped_ = static_cast<char*>(mapped);
        mappedBytes_ = needed;
    }
    region_ = mapped_;
    if (huge) {
        region_ = mapped_ + roundedUp(reinterpret_cast<std::uintptr_t>(mapped_), hugePageBytes) -
                  reinterpret_cast<std::uintptr_t>(mapped_);
        // Only a hint: where the system has no huge pages the region works as it is.
        madvise(region_, budget, MADV_HUGEPAGE);
    }
}

TreeArena::~TreeArena() {
    if (!mapped_)
        return;
    reuseFrom(0);
    giveBackUnused();
    // The larger of two regions is kept: it serves any parse the smaller one would.
    if (mappedBytes_ < spare.bytes) {
        munmap(mapped_, mappedBytes_);
        return;
    }
    if (spare.mapped)
        munmap(spare.mapped, spare.bytes);
    spare.mapped = mapped_;
    spare.bytes = mappedBytes_;
}

std::size_t TreeArena::limitReservations(std::size_t largestRegion) {
    return std::exchange(largestReservation, largestRegion);
}

void* TreeArena::allocate(std::size_t size) {
    const std::size_t rounded = roundedUp(size, alignment);
    if (rounded < size || rounded > budget_ - used_)
        return nullptr;
    used_ += rounded;
    highWater_ = std::max(highWater_, used_);
    return region_ ? region_ + used_ - rounded : std::malloc(size);
}

void TreeArena::reuseFrom(std::size_t offset) {
    used_ = std::min(roundedUp(offset, alignment), used_);
}

void TreeArena::giveBackUnused() {
    if (!region_ || budget_ <= largestKeptPages)
        return;
    const std::size_t from = roundedUp(used_, pageBytes());
    if (from < highWater_)
        madvise(region_ + from, roundedUp(highWater_, pageBytes()) - from, MADV_FREE);
    highWater_ = used_;
}
