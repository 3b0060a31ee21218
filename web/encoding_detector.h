#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The name a statistical detector (uchardet) gives the encoding of text that declares none and is
// not UTF-8, as iconv names it ("EUC-JP", "SHIFT_JIS", "WINDOWS-1251"); empty when it knows none.
// Only a bounded stretch of the text is read, from just before its first byte past ASCII: the
// detector takes about half a microsecond a byte, and markup before that byte tells it nothing.
QByteArray detectedEncodingName(QByteArrayView bytes);
