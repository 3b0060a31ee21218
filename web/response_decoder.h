#pragma once

#include <QByteArray>
#include <QString>

// Decodes a response body to text the way a browser's request object does: the charset named by
// contentType, else a byte-order mark, else the encoding an XML declaration names, else UTF-8.
// A byte-order mark always wins over a label that contradicts it, and so does UTF-16 without a mark
// told by its first bytes ("<\0?\0", "\0<\0?"). Nothing is ever cut or fatal: UTF-8 that does not
// decode is read as windows-1252, unless nothing declares an encoding and a detector finds the text
// in one of another script (EUC-JP, Shift_JIS, GB18030, windows-1251...); bytes that another
// encoding cannot map become U+FFFD. Only the labels of the web's Encoding Standard count, with the
// encodings browsers read for them: any other (UTF-7, UTF-32, a name only iconv knows) is passed
// over as if it were absent.
QString decodeResponseBody(const QByteArray& body, const QByteArray& contentType);

// What becomes of a body read as UTF-8 that does not decode: read as decodeResponseBody reads it,
// or kept as it stands, for a reader that replaces what is not UTF-8 within each text it reads
// (JSON, which is UTF-8 whatever the server says, so that one bad byte spoils only its own text).
enum class InvalidUtf8 { ReadAsLegacy, KeepAsItStands };

// decodeResponseBody's reading of the body as UTF-8 bytes: a body that is valid UTF-8 and read as
// UTF-8 comes back as it stands (a byte-order mark dropped), any other is transcoded once.
QByteArray decodeResponseBodyToUtf8(const QByteArray& body, const QByteArray& contentType,
                                    InvalidUtf8 invalid = InvalidUtf8::ReadAsLegacy);

// The charset parameter of a Content-Type value ("text/xml; charset=\"GB2312\"" gives GB2312); empty when none.
QByteArray charsetOfContentType(const QByteArray& contentType);

// The encoding named by an XML declaration at the start of body; empty when none.
QByteArray encodingOfXmlDeclaration(const QByteArray& body);
