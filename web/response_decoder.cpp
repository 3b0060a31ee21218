#include "web/response_decoder.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1252, Other };

struct Detected {
    Encoding encoding;
    QByteArray otherName; // the iconv name, for Encoding::Other
    qsizetype bomLength = 0;
};

// The byte-order marks, longest first so that UTF-32LE is not read as UTF-16LE.
std::optional<Detected> detectBom(const QByteArray& body) {
    if (body.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
        return Detected{Encoding::Utf32LE, {}, 4};
    if (body.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return Detected{Encoding::Utf32BE, {}, 4};
    if (body.startsWith("\xEF\xBB\xBF"))
        return Detected{Encoding::Utf8, {}, 3};
    if (body.startsWith("\xFF\xFE"))
        return Detected{Encoding::Utf16LE, {}, 2};
    if (body.startsWith("\xFE\xFF"))
        return Detected{Encoding::Utf16BE, {}, 2};
    return std::nullopt;
}

// Maps a label to the encoding a browser uses for it: ASCII and Latin-1 labels mean windows-1252,
// GB2312 means its superset GBK. Unknown labels give nothing.
std::optional<Detected> encodingForLabel(const QByteArray& label) {
    const QByteArray name = label.trimmed().toLower();
    if (name.isEmpty())
        return std::nullopt;
    if (name == "utf-8" || name == "utf8" || name == "unicode-1-1-utf-8")
        return Detected{Encoding::Utf8};
    if (name == "utf-16" || name == "utf-16le" || name == "unicode")
        return Detected{Encoding::Utf16LE};
    if (name == "utf-16be")
        return Detected{Encoding::Utf16BE};
    if (name == "utf-32" || name == "utf-32le")
        return Detected{Encoding::Utf32LE};
    if (name == "utf-32be")
        return Detected{Encoding::Utf32BE};
    if (name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1" || name == "iso8859-1" ||
        name == "us-ascii" || name == "ascii" || name == "x-cp1252")
        return Detected{Encoding::Windows1252};
    const QByteArray iconvName = (name == "gb2312" || name == "x-gbk" || name == "gbk") ? "GBK" : name;
    iconv_t probe = iconv_open("UTF-8", iconvName.constData());
    if (probe == iconv_t(-1))
        return std::nullopt;
    iconv_close(probe);
    return Detected{Encoding::Other, iconvName};
}

// windows-1252 is Latin-1 except for 0x80-0x9F; its five unassigned bytes map to the C1 controls,
// as browsers do, so every byte has a character.
QString decodeWindows1252(QByteArrayView bytes) {
    static constexpr std::array<char16_t, 32> high = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = (value >= 0x80 && value < 0xA0) ? QChar(high[value - 0x80]) : QChar(value);
    }
    return text;
}

QString decodeUtf8OrWindows1252(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? decodeWindows1252(bytes) : text;
}

QString decodeWithQt(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// Converts through iconv, one U+FFFD for every byte it cannot map.
QString decodeWithIconv(const QByteArray& iconvName, QByteArrayView bytes) {
    iconv_t converter = iconv_open("UTF-8", iconvName.constData());
    if (converter == iconv_t(-1))
        return decodeUtf8OrWindows1252(bytes);
    QByteArray utf8;
    utf8.reserve(bytes.size() * 2);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8.append(buffer, out - buffer);
        if (result != size_t(-1) || errno == E2BIG)
            continue;
        // An invalid or incomplete sequence: mark it and go on after its first byte.
        utf8.append("\xEF\xBF\xBD");
        ++in;
        --inLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return QString::fromUtf8(utf8);
}

QString decodeAs(const Detected& detected, QByteArrayView bytes) {
    switch (detected.encoding) {
    case Encoding::Utf8:
        return decodeUtf8OrWindows1252(bytes);
    case Encoding::Utf16LE:
        return decodeWithQt(QStringConverter::Utf16LE, bytes);
    case Encoding::Utf16BE:
        return decodeWithQt(QStringConverter::Utf16BE, bytes);
    case Encoding::Utf32LE:
        return decodeWithQt(QStringConverter::Utf32LE, bytes);
    case Encoding::Utf32BE:
        return decodeWithQt(QStringConverter::Utf32BE, bytes);
    case Encoding::Windows1252:
        return decodeWindows1252(bytes);
    case Encoding::Other:
        return decodeWithIconv(detected.otherName, bytes);
    }
    return decodeUtf8OrWindows1252(bytes);
}

} // namespace

QByteArray charsetOfContentType(const QByteArray& contentType) {
    const QList<QByteArray> parameters = contentType.split(';');
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value.trimmed();
    }
    return {};
}

QByteArray encodingOfXmlDeclaration(const QByteArray& body) {
    // A declaration stands at the very start and is short; look no further than its end.
    if (!body.startsWith("<?xml"))
        return {};
    const qsizetype end = body.indexOf("?>");
    if (end < 0 || end > 1024)
        return {};
    static const QRegularExpression encoding(QStringLiteral(R"(\sencoding\s*=\s*["']([A-Za-z][A-Za-z0-9._-]*)["'])"));
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(body.left(end)));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

namespace {

// The encoding the body is read in: a byte-order mark, else the content type's charset, else the
// XML declaration's encoding, else UTF-8 (read as windows-1252 when it does not decode).
Detected detectEncoding(const QByteArray& body, const QByteArray& contentType) {
    if (const std::optional<Detected> bom = detectBom(body))
        return *bom;
    if (const auto labelled = encodingForLabel(charsetOfContentType(contentType)))
        return *labelled;
    // A declaration readable as ASCII cannot be in UTF-16 or UTF-32, whatever it says.
    if (const auto declared = encodingForLabel(encodingOfXmlDeclaration(body));
        declared && (declared->encoding == Encoding::Utf8 || declared->encoding == Encoding::Windows1252 ||
                     declared->encoding == Encoding::Other))
        return *declared;
    return Detected{Encoding::Utf8};
}

// Whether the bytes are UTF-8 as the decoder takes it: shortest forms only, no surrogates, nothing
// past U+10FFFF.
bool isValidUtf8(QByteArrayView bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    while (at < end) {
        // Runs of ASCII, most of a feed, are passed over 32 bytes and then 8 bytes at a time.
        while (end - at >= 32) {
            std::uint64_t words[4];
            std::memcpy(words, at, sizeof words);
            if (((words[0] | words[1] | words[2] | words[3]) & highBits) != 0)
                break;
            at += 32;
        }
        if (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            if ((word & highBits) == 0) {
                at += 8;
                continue;
            }
        }
        const unsigned lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int length = 0;
        unsigned low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - at < length || at[1] < low || at[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (at[i] < 0x80 || at[i] > 0xBF)
                return false;
        }
        at += length;
    }
    return true;
}

} // namespace

QString decodeResponseBody(const QByteArray& body, const QByteArray& contentType) {
    const Detected detected = detectEncoding(body, contentType);
    return decodeAs(detected, QByteArrayView(body).sliced(detected.bomLength));
}

QByteArray decodeResponseBodyToUtf8(const QByteArray& body, const QByteArray& contentType) {
    const Detected detected = detectEncoding(body, contentType);
    QByteArrayView bytes = QByteArrayView(body).sliced(detected.bomLength);
    // The decoder drops a mark right behind the byte-order mark as well; so does this reading.
    const qsizetype marks = detected.bomLength + (detected.bomLength > 0 && bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    if (detected.encoding == Encoding::Utf8 && isValidUtf8(bytes)) {
        bytes = QByteArrayView(body).sliced(marks);
        return marks == 0 ? body : bytes.toByteArray();
    }
    return decodeAs(detected, bytes).toUtf8();
}
