#include "web/encoding_detector.h"

#include <uchardet.h>

#include <algorithm>
#include <memory>

namespace {

// Enough text for the detector to tell the scripts apart; its cost stays a few tens of milliseconds.
constexpr qsizetype bytesRead = 64 * 1024;
// How much text before the first byte past ASCII is read too, for the letters next to it.
constexpr qsizetype bytesBefore = 256;

struct DetectorDeleter {
    void operator()(uchardet* detector) const { uchardet_delete(detector); }
};

} // namespace

QByteArray detectedEncodingName(QByteArrayView bytes) {
    const auto pastAscii = std::find_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    if (pastAscii == bytes.end())
        return {};
    const qsizetype start = std::max<qsizetype>(0, (pastAscii - bytes.begin()) - bytesBefore);
    const QByteArrayView read = bytes.sliced(start, std::min(bytesRead, bytes.size() - start));
    const std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), read.data(), size_t(read.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return QByteArray(uchardet_get_charset(detector.get()));
}
