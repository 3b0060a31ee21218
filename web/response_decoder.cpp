#include "web/response_decoder.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <iconv.h>

#include <array>
#include <cerrno>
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

QString decodeResponseBody(const QByteArray& body, const QByteArray& contentType) {
    if (const std::optional<Detected> bom = detectBom(body))
        return decodeAs(*bom, QByteArrayView(body).sliced(bom->bomLength));
    if (const auto labelled = encodingForLabel(charsetOfContentType(contentType)))
        return decodeAs(*labelled, body);
    // A declaration readable as ASCII cannot be in UTF-16 or UTF-32, whatever it says.
    if (const auto declared = encodingForLabel(encodingOfXmlDeclaration(body));
        declared && (declared->encoding == Encoding::Utf8 || declared->encoding == Encoding::Windows1252 ||
                     declared->encoding == Encoding::Other))
        return decodeAs(*declared, body);
    return decodeUtf8OrWindows1252(body);
}
