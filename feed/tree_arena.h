#pragma once

#include <cstddef>

// Memory for one parse's tree: a region reserved whole for the tree's budget and handed out from
// its front. A tree built this way costs no heap bookkeeping and its time does not depend on what
// the heap held before; a large one is faulted in huge pages where the system offers them. When the
// tree goes, the texts kept of it can be copied into the same pages (reuseFrom), so that they cost
// no new memory. Pages that hold nothing in use are handed to the system as free to take when it
// needs them, and the region is kept for the next parse on this thread, which usually finds those
// pages still in place: listing a feed again costs no page faults.
class TreeArena {
public:
    // Reserves address space for `budget` bytes; memory is taken from the system only as it is
    // used. Where no region can be reserved, the arena hands out heap memory within the budget.
    explicit TreeArena(std::size_t budget);
    ~TreeArena();
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;

    // From now on, arenas made on this thread reserve no region of more than `largestRegion` bytes:
    // a larger budget is handed out from the heap, as where the system has no address space to give.
    // Returns the limit there was (none: the largest size). A seam for the tests of that fallback.
    static std::size_t limitReservations(std::size_t largestRegion);

    // Whether the arena hands out memory of its own region (else of the heap).
    bool hasRegion() const { return region_ != nullptr; }
    // `size` bytes aligned for any object; null when the budget has no room left.
    void* allocate(std::size_t size);
    // Whether `memory` lies in the arena's region (and goes back with it, not to the heap).
    bool holds(const void* memory) const {
        const char* const at = static_cast<const char*>(memory);
        return region_ && at >= region_ && at < region_ + budget_;
    }
    // Hands out memory again from `offset` on: nothing past it is in use any more.
    void reuseFrom(std::size_t offset);
    // Hands the pages that hold nothing in use to the system, free to take when it needs them.
    void giveBackUnused();

private:
    char* region_ = nullptr;
    std::size_t budget_ = 0;
    // What is in use lies before used_; pages up to highWater_ have been written.
    std::size_t used_ = 0;
    std::size_t highWater_ = 0;
    // What was mapped, from mapped_, for the region to start on a huge-page boundary.
    char* mapped_ = nullptr;
    std::size_t mappedBytes_ = 0;
};
