/*
 * Runs the lenient XML check on each input libFuzzer supplies.
 */
#include "fuzz/properties.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    properties::checkLenientXml(QByteArrayView(data, qsizetype(size)));
    return 0;
}
