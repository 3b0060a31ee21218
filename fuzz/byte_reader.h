#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// Takes a fuzzer's bytes apart into the arguments of one call. Reading past the end gives zeros
// and empty texts, so every input, however short, makes a complete call.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes)
        : bytes_(bytes) {}

    bool atEnd() const { return position_ >= bytes_.size(); }
    // The next byte; 0 past the end.
    std::uint8_t byte();
    // An integer in [low, high], from one byte.
    int smallInt(int low, int high);
    // A text of up to maxLength 16-bit characters, mostly from a small alphabet so that searches
    // find something, with now and then a raw 16-bit unit (lone surrogates included).
    QString text(int maxLength);
    // Raw bytes up to the next line feed (which is read but not returned), at most maxLength of them.
    QByteArray line(qsizetype maxLength);
    // Everything not read yet.
    QByteArray rest();

private:
    QByteArrayView bytes_;
    qsizetype position_ = 0;
};
