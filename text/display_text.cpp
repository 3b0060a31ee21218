#include "text/display_text.h"

#include "text/character_references.h"
#include "text/byte_lanes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bidirectional embeddings, overrides and isolates: they can make a title read backwards.
bool isBidiControl(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isDropped(QChar c) {
    return (c.category() == QChar::Other_Control && !c.isSpace()) || isBidiControl(c.unicode());
}

// Whether displayText would change nothing: no white space but single inner spaces, nothing dropped.
// Most texts are like that; checking first spares a copy.
bool isShownAsItStands(QStringView text) {
    if (text.isEmpty())
        return true;
    if (text.front().isSpace() || text.back().isSpace())
        return false;
    bool afterSpace = false;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code > 0x20 && code < 0x7f) {
            afterSpace = false;
        } else if (code == u' ') {
            if (afterSpace)
                return false;
            afterSpace = true;
        } else if (code < 0x80 || c.isSpace() || isDropped(c)) {
            return false;
        } else {
            afterSpace = false;
        }
    }
    return true;
}

// Whether the UTF-8 sequence starting at bytes[at] (a byte of 0x80 or above) encodes a character
// displayText changes: a C1 control, a white-space character or a bidirectional control. Those are
// U+0080-U+00A0, U+1680, U+2000-U+200A, U+2028-U+202F, U+205F, U+2066-U+2069 and U+3000.
bool isChangedSequence(std::string_view bytes, size_t at) {
    const auto byte = [&bytes](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    const unsigned lead = byte(at), second = byte(at + 1), third = byte(at + 2);
    switch (lead) {
    case 0xC2:
        return second <= 0xA0;
    case 0xE1:
        return second == 0x9A && third == 0x80;
    case 0xE2:
        return (second == 0x80 && (third <= 0x8A || (third >= 0xA8 && third <= 0xAF))) ||
               (second == 0x81 && (third == 0x9F || (third >= 0xA6 && third <= 0xA9)));
    case 0xE3:
        return second == 0x80 && third == 0x80;
    default:
        return false;
    }
}

constexpr std::uint64_t everyByte = 0x0101010101010101;
constexpr std::uint64_t highBits = 0x8080808080808080;

// A high bit in some byte of the word when a byte of `word` is below `value` (at most 0x80). Which
// bytes carry it is not exact above the first: a borrow can mark its neighbour too.
constexpr std::uint64_t bytesBelow(std::uint64_t word, unsigned value) {
    return (word - everyByte * value) & ~word & highBits;
}

// The high bit of every byte of `word` equal to `value`; as with bytesBelow, the byte above a
// marked one can be marked as well, but no equal byte is ever missed.
constexpr std::uint64_t bytesEqual(std::uint64_t word, unsigned value) {
    return bytesBelow(word ^ (everyByte * value), 1);
}

bool isPrintableAsciiWord(std::uint64_t word) {
    return !((word & highBits) | bytesBelow(word, 0x20) | bytesEqual(word, 0x7f));
}

// Sixteen bytes of text, compared all at once (SSE2 on x86-64, whatever the target has elsewhere).
using Block = Signed16;
constexpr size_t blockSize = sizeof(Block);

Block blockAt(const char* bytes) {
    return lanesAt<Block>(bytes);
}

// Bit i set when byte i of `block` has its high bit set: a compare's answer, or a byte of 0x80 or above.
unsigned highBitOfEach(Block block) {
#if defined(__SSE2__)
    return unsigned(_mm_movemask_epi8(__m128i(block)));
#else
    std::uint64_t halves[2];
    std::memcpy(halves, &block, sizeof halves);
    if constexpr (std::endian::native != std::endian::little) {
        halves[0] = __builtin_bswap64(halves[0]);
        halves[1] = __builtin_bswap64(halves[1]);
    }
    // The multiply gathers the eight high bits of a half in its top byte.
    const auto gather = [](std::uint64_t half) { return unsigned(((half & highBits) * 0x0002040810204081) >> 56); };
    return gather(halves[0]) | (gather(halves[1]) << 8);
#endif
}

// Where displayText could change up to 32 bytes of text, one bit a byte, bit 0 the first.
struct ByteMarks {
    // Controls, DEL, "&" where references count, and the leads of the sequences isChangedSequence
    // looks at (0xC2 and 0xE0-0xE3), most of which change nothing.
    std::uint32_t marked = 0;
    std::uint32_t spaces = 0;
};

template <bool withReferences> ByteMarks blockMarks(Block block) {
    Block marked =
        (Bytes16(block) < 0x20) | (block == 0x7F) | (block == char(0xC2)) | ((block & char(0xFC)) == char(0xE0));
    if constexpr (withReferences)
        marked |= block == '&';
    return {highBitOfEach(marked), highBitOfEach(block == ' ')};
}

// The marks of the `length` bytes (16 to 32) at `bytes`: a block, and one that ends with them.
template <bool withReferences> ByteMarks marksOf(const char* bytes, size_t length) {
    const ByteMarks first = blockMarks<withReferences>(blockAt(bytes));
    const ByteMarks last = blockMarks<withReferences>(blockAt(bytes + length - blockSize));
    const unsigned shift = unsigned(length - blockSize);
    return {first.marked | (last.marked << shift), first.spaces | (last.spaces << shift)};
}

// The marks of the `length` bytes (8 to 15) at `bytes`, read as a block of their first eight and
// their last eight.
template <bool withReferences> ByteMarks marksOfShort(const char* bytes, size_t length) {
    std::uint64_t first, last;
    std::memcpy(&first, bytes, sizeof first);
    std::memcpy(&last, bytes + length - sizeof last, sizeof last);
    const ByteMarks lanes = blockMarks<withReferences>(Block(Words16{first, last}));
    const auto place = [length](unsigned laneBits) { return (laneBits & 0xFF) | ((laneBits >> 8) << (length - 8)); };
    return {place(lanes.marked), place(lanes.spaces)};
}

// The first byte of the bits `changed` (bytes of the text from bytes[at]) where displayText could
// change the UTF-8 text `bytes`; bytes.size() when none. The text is taken for valid UTF-8, so a
// marked byte of 0x80 and above is a lead, and only its sequence needs a closer look.
size_t firstChangedOf(std::uint32_t changed, std::string_view bytes, size_t at) {
    for (; changed; changed &= changed - 1) {
        const size_t byte = at + size_t(std::countr_zero(changed));
        if (static_cast<unsigned char>(bytes[byte]) < 0x80 || isChangedSequence(bytes, byte))
            return byte;
    }
    return bytes.size();
}

// firstChangedByte for texts of fewer than 8 bytes, a byte at a time.
template <bool withReferences> size_t firstChangedByteOfShort(std::string_view bytes, size_t from, bool afterSpace) {
    for (size_t at = from; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const bool space = byte == ' ';
        if ((byte <= 0x20 && !space) || byte == 0x7F || (space && afterSpace) || (withReferences && byte == '&') ||
            ((byte == 0xC2 || (byte & 0xFC) == 0xE0) && isChangedSequence(bytes, at)))
            return at;
        afterSpace = space;
    }
    return afterSpace ? bytes.size() - 1 : bytes.size();
}

// The first byte at or after `from` where displayText could change the UTF-8 text `bytes`, or
// where a reference may start when withReferences, bytes.size() when none: a control or white space
// but a single space after another character, DEL, an "&", or the lead of a sequence
// isChangedSequence names. A space at the end counts too, and one at `from` when `from` is 0 or
// follows a space. Up to 32 bytes at a time; where fewer than 16 are left, the block reaches back
// over bytes before them, whose marks are then dropped.
template <bool withReferences> size_t firstChangedByte(std::string_view bytes, size_t from) {
    const char* const data = bytes.data();
    const size_t size = bytes.size();
    if (from == size)
        return size;
    if (size < 8)
        return firstChangedByteOfShort<withReferences>(bytes, from, from == 0 || data[from - 1] == ' ');
    for (size_t at = size < blockSize ? 0 : std::min(from, size - blockSize);;) {
        const size_t length = std::min<size_t>(size - at, 2 * blockSize);
        const ByteMarks marks = length < blockSize ? marksOfShort<withReferences>(data, length)
                                                   : marksOf<withReferences>(data + at, length);
        const std::uint32_t afterSpace = at == 0 || data[at - 1] == ' ';
        const std::uint32_t before = (std::uint32_t(1) << (from - at)) - 1;
        const std::uint32_t changed = marks.marked | (marks.spaces & ((marks.spaces << 1) | afterSpace));
        if (const size_t first = firstChangedOf(changed & ~before, bytes, at); first != size)
            return first;
        at += length;
        if (at == size)
            return data[size - 1] == ' ' ? size - 1 : size;
        from = at;
        at = std::min(at, size - blockSize);
    }
}

} // namespace

QString displayText(const QString& raw) {
    if (isShownAsItStands(raw))
        return raw;
    QString shown;
    shown.reserve(raw.size());
    bool pendingSpace = false;
    for (const QChar c : raw) {
        if (c.isSpace()) {
            pendingSpace = !shown.isEmpty();
        } else if (!isDropped(c)) {
            if (pendingSpace)
                shown += QLatin1Char(' ');
            pendingSpace = false;
            shown += c;
        }
    }
    return shown;
}

size_t firstChangedByte(std::string_view text, size_t from, bool withReferences) {
    return withReferences ? firstChangedByte<true>(text, from) : firstChangedByte<false>(text, from);
}

std::string_view shownUtf8(std::string_view raw, std::string& scratch) {
    if (firstChangedByte<false>(raw, 0) == raw.size())
        return raw;
    scratch.clear();
    ShownTextWriter(scratch).append(raw, false);
    return scratch;
}

namespace {

// Whether the text a reference stands for shows as it stands wherever it lies: no white space, no
// control, nothing empty.
bool isShownAnywhere(std::string_view decoded) {
    // Most references stand for one printable ASCII character ("&amp;", "&lt;").
    if (decoded.size() == 1)
        return static_cast<unsigned char>(decoded[0]) > ' ' && static_cast<unsigned char>(decoded[0]) < 0x7F;
    return !decoded.empty() && firstChangedByte<false>(decoded, 0) == decoded.size() &&
           decoded.find(' ') == std::string_view::npos;
}

} // namespace

std::string_view shownCharacterData(std::string_view raw, std::string& scratch) {
    size_t changed = firstChangedByte<true>(raw, 0);
    if (changed == raw.size())
        return raw;
    // Most texts that change only hold references, between runs that show as they stand: the runs
    // are copied and each reference is decoded in place of itself.
    scratch.clear();
    size_t from = 0;
    while (changed < raw.size() && raw[changed] == '&') {
        scratch.append(raw.data() + from, changed - from);
        const size_t before = scratch.size();
        const size_t length = appendReferenceAt(raw, changed, ReferencePolicy::Xml, scratch);
        if (length == 0) {
            scratch += '&';
            from = changed + 1;
        } else if (isShownAnywhere(std::string_view(scratch).substr(before))) {
            from = changed + length;
        } else {
            break;
        }
        changed = firstChangedByte<true>(raw, from);
        if (changed == raw.size()) {
            scratch.append(raw.data() + from, raw.size() - from);
            return scratch;
        }
    }
    // Anything else takes the careful way, from the start.
    scratch.clear();
    ShownTextWriter(scratch).append(raw, true);
    return scratch;
}

namespace {

// The code point of the valid UTF-8 sequence at text[at] and its length.
std::pair<char32_t, size_t> codePointAt(std::string_view text, size_t at) {
    const auto byte = [&text](size_t i) { return char32_t(static_cast<unsigned char>(text[i])); };
    const char32_t lead = byte(at);
    const size_t length = lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
    if (at + length > text.size())
        return {0xFFFD, text.size() - at};
    char32_t codePoint = lead & (length == 2 ? 0x1F : (length == 3 ? 0x0F : 0x07));
    for (size_t i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    return {codePoint, length};
}

bool isWhiteSpace(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isDroppedCodePoint(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

void ShownTextWriter::appendCharacter(std::string_view character, char32_t codePoint) {
    if (isWhiteSpace(codePoint)) {
        pendingSpace_ = !out_.empty();
    } else if (!isDroppedCodePoint(codePoint)) {
        if (pendingSpace_)
            out_ += ' ';
        pendingSpace_ = false;
        out_ += character;
    }
}

void ShownTextWriter::append(std::string_view raw, bool decodeReferences) {
    std::string decoded;
    for (size_t at = 0; at < raw.size();) {
        // A run of characters shown as they stand goes out at once.
        const auto shownAsIs = [&](size_t i) {
            const auto c = static_cast<unsigned char>(raw[i]);
            return c < 0x80 ? c > 0x20 && c < 0x7F && !(c == '&' && decodeReferences) : !isChangedSequence(raw, i);
        };
        size_t run = at;
        while (run < raw.size()) {
            // Eight bytes of printable ASCII at once, while they hold no "&" and no two spaces in a
            // row (a spurious mark only sends the bytes the careful way below).
            if (run > at && run + 8 < raw.size()) {
                std::uint64_t word;
                std::memcpy(&word, raw.data() + run, sizeof word);
                const std::uint64_t spaces = bytesEqual(word, ' ');
                if (isPrintableAsciiWord(word) && !(decodeReferences && bytesEqual(word, '&')) &&
                    !(spaces & (spaces << 8)) && !((spaces & 0x80) && raw[run - 1] == ' ')) {
                    run += sizeof word;
                    continue;
                }
            }
            // A single space between two such characters belongs to the run.
            if (shownAsIs(run) ||
                (raw[run] == ' ' && run > at && raw[run - 1] != ' ' && run + 1 < raw.size() && shownAsIs(run + 1)))
                ++run;
            else
                break;
        }
        // A space the run ends with waits for what follows it.
        const bool endsWithSpace = raw[run - (run > at ? 1 : 0)] == ' ' && run > at;
        if (endsWithSpace)
            --run;
        if (run > at) {
            if (pendingSpace_)
                out_ += ' ';
            pendingSpace_ = false;
            out_.append(raw.data() + at, run - at);
            pendingSpace_ = endsWithSpace;
            at = run + (endsWithSpace ? 1 : 0);
            continue;
        }
        const auto byte = static_cast<unsigned char>(raw[at]);
        if (byte == '&' && decodeReferences) {
            // A reference's text (at most two characters) is decoded apart, then shown like the rest.
            decoded.clear();
            if (const size_t length = appendReferenceAt(raw, at, ReferencePolicy::Xml, decoded)) {
                append(decoded, false);
                at += length;
                continue;
            }
        }
        if (byte < 0x80) {
            appendCharacter(raw.substr(at, 1), byte);
            ++at;
        } else {
            const auto [codePoint, length] = codePointAt(raw, at);
            appendCharacter(raw.substr(at, length), codePoint);
            at += length;
        }
    }
}
