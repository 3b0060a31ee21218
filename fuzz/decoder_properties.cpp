#include "fuzz/properties.h"

#include "fuzz/byte_reader.h"
#include "fuzz/require.h"
#include "web/response_decoder.h"
#include "web/utf8_validation.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace properties {

namespace {

struct MarkedEncoding {
    QStringConverter::Encoding encoding;
    // Empty for UTF-16 told by its first characters, "<?".
    QByteArray byteOrderMark;
};

const MarkedEncoding markedEncodings[] = {
    {QStringConverter::Utf8, QByteArray("\xEF\xBB\xBF")},
    {QStringConverter::Utf16LE, QByteArray("\xFF\xFE")},
    {QStringConverter::Utf16BE, QByteArray("\xFE\xFF")},
    {QStringConverter::Utf32LE, QByteArray("\xFF\xFE\x00\x00", 4)},
    {QStringConverter::Utf32BE, QByteArray("\x00\x00\xFE\xFF", 4)},
    {QStringConverter::Utf16LE, QByteArray()},
    {QStringConverter::Utf16BE, QByteArray()},
};

// The characters that make markup, which no legacy encoding of the web uses within a multi-byte character.
constexpr char markupCharacters[] = {'<', '>', '&', '"', '\'', '='};

bool decodesAsUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

// A body that declares no encoding and is not UTF-8 is read in a legacy encoding, detected or
// windows-1252: whichever it is, every markup character stays itself and no other becomes one, so
// that detection can neither make markup nor take it away; and both readings of the body agree.
void checkUndeclaredLegacyBody(const QByteArray& body, const QByteArray& contentType, const QString& text) {
    for (const char markup : markupCharacters)
        require(text.count(QLatin1Char(markup)) == body.count(markup), "detection keeps every markup character",
                QString::fromLatin1(body.toHex()));
    require(decodeResponseBodyToUtf8(body, contentType) == text.toUtf8(), "both readings of a body agree",
            QString::fromLatin1(body.toHex()));
}

// A body with no byte-order mark, charset or declared encoding is UTF-8 when it decodes as UTF-8
// and holds no zero byte among its first four (which would make it UTF-16), and otherwise keeps
// its markup (checkUndeclaredLegacyBody); in no case is anything cut.
void checkUnlabelledBody(ByteReader& in) {
    const QByteArray contentType = in.line(200);
    const QByteArray body = in.rest();
    const QString text = decodeResponseBody(body, contentType);
    const QString withoutLabel = decodeResponseBody(body, QByteArray());
    for (const char* outsideTheStandard : {"text/xml; charset=utf-7", "text/xml; charset=UTF-32BE"})
        require(decodeResponseBody(body, outsideTheStandard) == withoutLabel,
                "a label outside the web's encodings reads as no label", QString::fromLatin1(outsideTheStandard));
    const bool unlabelled = !body.startsWith("\xEF\xBB\xBF") && !body.startsWith("\xFF\xFE") &&
                            !body.startsWith("\xFE\xFF") && !body.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)) &&
                            charsetOfContentType(contentType).isEmpty() && encodingOfXmlDeclaration(body).isEmpty();
    if (!unlabelled || body.first(std::min<qsizetype>(4, body.size())).contains('\0'))
        return;
    if (decodesAsUtf8(body))
        require(text == QString::fromUtf8(body), "an unlabelled UTF-8 body is read as UTF-8");
    else
        checkUndeclaredLegacyBody(body, contentType, text);
}

// Text written in a Unicode encoding behind its byte-order mark, or in UTF-16 starting with "<?",
// comes back whole, whatever the Content-Type claims; only a zero-width no-break space right behind
// a mark is taken for a second mark and dropped, as Qt's decoders drop a leading one.
void checkMarkedBody(ByteReader& in) {
    const MarkedEncoding& marked = markedEncodings[in.byte() % std::size(markedEncodings)];
    const QByteArray contentType = in.line(200);
    const QString text = (marked.byteOrderMark.isEmpty() ? u"<?"_s : QString()) + QString::fromUtf8(in.rest());
    if (marked.encoding == QStringConverter::Utf16LE && text.startsWith(QChar(0)))
        return; // FF FE 00 00 is the UTF-32LE mark
    QStringEncoder encoder(marked.encoding, QStringConverter::Flag::Stateless);
    const QByteArray body = marked.byteOrderMark + QByteArray(encoder.encode(text));
    const QString decoded = decodeResponseBody(body, contentType);
    const QString expected = text.startsWith(QChar::ByteOrderMark) ? text.mid(1) : text;
    require(decodeResponseBodyToUtf8(body, contentType) == decoded.toUtf8(), "both readings of a body agree");
    require(decoded == expected, "a byte-order mark decides the encoding",
            QString::fromLatin1(body.toHex()) + u" gave "_s + QString::fromLatin1(decoded.toUtf8().toHex()));
}

} // namespace

void checkResponseDecoder(QByteArrayView bytes) {
    // The fast check that lets a UTF-8 body through unconverted says what Qt's decoder says.
    require(isValidUtf8(bytes) == decodesAsUtf8(bytes), "the UTF-8 check agrees with the decoder");
    ByteReader in(bytes);
    if (in.byte() % 2)
        checkMarkedBody(in);
    else
        checkUnlabelledBody(in);
}

} // namespace properties
