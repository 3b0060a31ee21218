#pragma once

#include <QByteArrayView>

// Whether the bytes are UTF-8 as Qt's decoder takes it: shortest forms only, no surrogates, nothing
// past U+10FFFF. Empty bytes are valid.
bool isValidUtf8(QByteArrayView bytes);
