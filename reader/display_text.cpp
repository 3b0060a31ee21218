#include "reader/display_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

// Eight bytes of printable ASCII at `at` were checked at once: returns false when they hold two
// spaces in a row (or one right after `afterSpace`), which a spurious mark can also claim; the caller
// then takes the careful way, which is right for every text.
bool asciiWordShownAsItStands(std::uint64_t word, bool& afterSpace) {
    const std::uint64_t spaces = bytesEqual(word, ' ');
    if ((spaces & (spaces << 8)) || (afterSpace && (spaces & 0x80)))
        return false;
    afterSpace = (word >> 56) == ' ';
    return true;
}

bool isPrintableAsciiWord(std::uint64_t word) {
    return !((word & highBits) | bytesBelow(word, 0x20) | bytesEqual(word, 0x7f));
}

// isShownAsItStands for the UTF-8 text an element holds, decided on its bytes before any decoding,
// eight bytes at a time while they are printable ASCII. Bytes that are not valid UTF-8 decode to
// U+FFFD, which displayText keeps, so only the sequences isChangedSequence names and ASCII white
// space and controls matter.
bool isUtf8ShownAsItStands(std::string_view bytes) {
    bool afterSpace = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::uint64_t word = 0;
        if (std::endian::native == std::endian::little && i + sizeof word <= bytes.size()) {
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if (isPrintableAsciiWord(word)) {
                if (!asciiWordShownAsItStands(word, afterSpace))
                    return false;
                i += sizeof word - 1;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte > 0x20 && byte < 0x7f) {
            afterSpace = false;
        } else if (byte == ' ') {
            if (afterSpace)
                return false;
            afterSpace = true;
        } else if (byte < 0xC2 || isChangedSequence(bytes, i)) {
            // ASCII controls and white space, DEL, and stray continuation bytes, which are rare
            // enough to take the careful way.
            return false;
        } else {
            while (i + 1 < bytes.size() && (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80)
                ++i;
            afterSpace = false;
        }
    }
    return !afterSpace || bytes.empty();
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

std::string_view shownUtf8(std::string_view raw, std::string& scratch) {
    if (isUtf8ShownAsItStands(raw))
        return raw;
    scratch = displayText(QString::fromUtf8(raw.data(), qsizetype(raw.size()))).toStdString();
    return scratch;
}
