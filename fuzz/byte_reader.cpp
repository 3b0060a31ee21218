#include "fuzz/byte_reader.h"

std::uint8_t ByteReader::byte() {
    return atEnd() ? 0 : std::uint8_t(bytes_[position_++]);
}

int ByteReader::smallInt(int low, int high) {
    return low + byte() % (high - low + 1);
}

QString ByteReader::text(int maxLength) {
    // Letters in both cases, the delimiters the program uses, a non-ASCII letter pair and a
    // character outside the 16-bit plane (as its surrogate pair).
    static const QString alphabet = QStringLiteral("aAbB:-\u00e9\u00c9 \U00010400");
    const int length = smallInt(0, maxLength);
    QString result;
    result.reserve(length);
    for (int i = 0; i < length && !atEnd(); ++i) {
        const std::uint8_t b = byte();
        if (b & 0x80)
            result.append(QChar(char16_t(byte() << 8 | byte())));
        else
            result.append(alphabet.at(b % alphabet.size()));
    }
    return result;
}

QByteArray ByteReader::line(qsizetype maxLength) {
    QByteArray result;
    while (!atEnd() && result.size() < maxLength) {
        const char c = char(byte());
        if (c == '\n')
            break;
        result.append(c);
    }
    return result;
}

QByteArray ByteReader::rest() {
    const QByteArray remaining = bytes_.sliced(qMin(position_, bytes_.size())).toByteArray();
    position_ = bytes_.size();
    return remaining;
}
