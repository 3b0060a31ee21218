#pragma once

#include <cstdint>
#include <cstring>

// Sixteen bytes worked on lane by lane: GCC lowers these to SSE2 on x86-64 and to the vector unit
// of other targets.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Signed16 = signed char __attribute__((vector_size(16)));
using Words16 = std::uint64_t __attribute__((vector_size(16)));

// The sixteen bytes at `at`, wherever they are aligned.
template <typename Lanes = Bytes16> Lanes lanesAt(const void* at) {
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

// Whether any lane holds a byte other than zero.
inline bool anyLaneSet(Bytes16 lanes) {
    const auto words = Words16(lanes);
    return (words[0] | words[1]) != 0;
}
