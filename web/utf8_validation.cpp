#include "web/utf8_validation.h"

#include "text/byte_lanes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t chunkBytes = 64;

Bytes16 larger(Bytes16 a, Bytes16 b) {
    return a > b ? a : b;
}

// The lanes of the 16 bytes at `at` that break UTF-8, given the three bytes before them, when
// neither they nor those three hold a byte from 0xE0 up: only two-byte sequences can occur.
Bytes16 twoByteFormErrors(const unsigned char* at) {
    const Bytes16 block = lanesAt(at), back1 = lanesAt(at - 1);
    // As signed bytes, continuation bytes (0x80-0xBF) are the ones below -64.
    const Signed16 continuation = Signed16(block) < -64;
    const Signed16 afterLead = (back1 & 0xC0) == 0xC0;
    const Signed16 neverUsed = (block & 0xFE) == 0xC0;
    return Bytes16((continuation ^ afterLead) | neverUsed);
}

// The lanes of the 16 bytes at `at` that break UTF-8, given the three bytes before them: a
// continuation byte where none belongs or none where one does, a byte no shortest form uses, and
// a second byte that makes an overlong form, a surrogate or a code point past U+10FFFF.
Bytes16 blockErrors(const unsigned char* at) {
    const Bytes16 block = lanesAt(at), back1 = lanesAt(at - 1), back2 = lanesAt(at - 2), back3 = lanesAt(at - 3);
    const Signed16 value = Signed16(block);
    const Signed16 continuation = value < -64;
    const Signed16 expected = ((back1 & 0xC0) == 0xC0) | ((back2 & 0xE0) == 0xE0) | ((back3 & 0xF0) == 0xF0);
    const Signed16 neverUsed = ((block & 0xFE) == 0xC0) | ((value > -12) & (value < 0)); // C0, C1, F5-FF
    const Signed16 belowA0 = value < -96, below90 = value < -112;
    const Signed16 outOfRange = ((back1 == 0xE0) & belowA0) | ((back1 == 0xED) & ~belowA0) |
                                ((back1 == 0xF0) & below90) | ((back1 == 0xF4) & ~below90);
    return Bytes16((continuation ^ expected) | neverUsed | outOfRange);
}

// The lanes of the 64 bytes at `at` that break UTF-8, given the three bytes before them. Text with
// only two-byte sequences (accented Latin, Cyrillic, Greek) takes the shorter check.
Bytes16 chunkErrors(const unsigned char* at) {
    const Bytes16 highest = larger(larger(larger(lanesAt(at - 3), lanesAt(at)), lanesAt(at + 16)),
                                   larger(lanesAt(at + 32), lanesAt(at + 48)));
    if (!anyLaneSet(Bytes16((highest & 0xE0) == 0xE0)))
        return twoByteFormErrors(at) | twoByteFormErrors(at + 16) | twoByteFormErrors(at + 32) |
               twoByteFormErrors(at + 48);
    return blockErrors(at) | blockErrors(at + 16) | blockErrors(at + 32) | blockErrors(at + 48);
}

} // namespace

// Runs of ASCII, most of a feed, are passed over 64 bytes at a time; a chunk with other bytes is
// checked whole, without branching on each sequence. The first and the last chunk are checked in a
// copy with zero bytes around them, so that no read leaves the bytes and a sequence cut short at
// the end meets a zero byte where its continuation belongs.
bool isValidUtf8(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return true;
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = std::size_t(bytes.size());
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    constexpr std::size_t before = 3;
    Bytes16 errors = {};
    // Whether the chunk before `at` ends in non-ASCII bytes, whose sequence the next chunk may end.
    bool openEnd = false;
    std::size_t at = 0;
    for (; size - at >= chunkBytes; at += chunkBytes) {
        const auto words =
            Words16(lanesAt(data + at) | lanesAt(data + at + 16) | lanesAt(data + at + 32) | lanesAt(data + at + 48));
        if (!openEnd && ((words[0] | words[1]) & highBits) == 0)
            continue;
        if (at == 0) {
            unsigned char first[before + chunkBytes] = {};
            std::memcpy(first + before, data, chunkBytes);
            errors |= chunkErrors(first + before);
        } else {
            errors |= chunkErrors(data + at);
        }
        openEnd = ((data[at + chunkBytes - 3] | data[at + chunkBytes - 2] | data[at + chunkBytes - 1]) & 0x80) != 0;
    }
    unsigned char last[before + chunkBytes] = {};
    const std::size_t kept = std::min(at, before);
    std::memcpy(last + before - kept, data + at - kept, kept);
    std::memcpy(last + before, data + at, size - at);
    errors |= chunkErrors(last + before);
    return !anyLaneSet(errors);
}
