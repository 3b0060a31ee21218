#include "web/response_decoder.h"

#include "web/encoding_detector.h"
#include "web/utf8_validation.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <initializer_list>
#include <iterator>
#include <optional>

namespace {

// Undeclared is UTF-8 that nothing names: when it does not decode, its legacy encoding is detected.
enum class Encoding {
    Utf8,
    Undeclared,
    Utf16LE,
    Utf16BE,
    Utf32LE,
    Utf32BE,
    Windows1252,
    Replacement,
    UserDefined,
    Other
};

struct Detected {
    Encoding encoding;
    QByteArray otherName{}; // the iconv name, for Encoding::Other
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

// UTF-16 without a byte-order mark, told by its first two characters as XML tells it: ASCII, each
// beside a zero byte, the first the "<" of a declaration or a tag (or "{" of JSON, or white space).
// No ASCII-compatible text starts so, and read as UTF-8 its NULs would be dropped and every
// character past ASCII shown as others.
std::optional<Detected> detectUnmarkedUtf16(const QByteArray& body) {
    if (body.size() < 4)
        return std::nullopt;
    const auto asciiAt = [&body](qsizetype at) {
        const auto byte = static_cast<unsigned char>(body[at]);
        return byte != 0 && byte < 0x80;
    };
    const auto startsText = [&body](qsizetype at) {
        const char c = body[at];
        return c == '<' || c == '{' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    };
    if (startsText(0) && body[1] == 0 && asciiAt(2) && body[3] == 0)
        return Detected{Encoding::Utf16LE};
    if (body[0] == 0 && startsText(1) && body[2] == 0 && asciiAt(3))
        return Detected{Encoding::Utf16BE};
    return std::nullopt;
}

// The labels of the web's Encoding Standard, each with the encoding a browser reads for it (iconv's
// name for the ones decoded there). Only these labels count: any other, UTF-7 and UTF-32 among
// them, is passed over as if the label were missing, so that no encoding a browser would not use
// can turn plain ASCII into markup.
struct LabelledEncoding {
    Encoding encoding;
    const char* iconvName;
    std::initializer_list<const char*> labels;
};

const LabelledEncoding labelledEncodings[] = {
    {Encoding::Utf8,
     nullptr,
     {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
    {Encoding::Other, "IBM866", {"866", "cp866", "csibm866", "ibm866"}},
    {Encoding::Other,
     "ISO-8859-2",
     {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987", "l2",
      "latin2"}},
    {Encoding::Other,
     "ISO-8859-3",
     {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3", "iso_8859-3:1988", "l3",
      "latin3"}},
    {Encoding::Other,
     "ISO-8859-4",
     {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988", "l4",
      "latin4"}},
    {Encoding::Other,
     "ISO-8859-5",
     {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5",
      "iso_8859-5:1988"}},
    {Encoding::Other,
     "ISO-8859-6",
     {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114", "iso-8859-6", "iso-8859-6-e",
      "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987"}},
    {Encoding::Other,
     "ISO-8859-7",
     {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7", "iso88597",
      "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
    {Encoding::Other,
     "ISO-8859-8",
     {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138", "iso8859-8", "iso88598",
      "iso_8859-8", "iso_8859-8:1988", "visual", "csiso88598i", "iso-8859-8-i", "logical"}},
    {Encoding::Other,
     "ISO-8859-10",
     {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
    {Encoding::Other, "ISO-8859-13", {"iso-8859-13", "iso8859-13", "iso885913"}},
    {Encoding::Other, "ISO-8859-14", {"iso-8859-14", "iso8859-14", "iso885914"}},
    {Encoding::Other, "ISO-8859-15", {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
    {Encoding::Other, "ISO-8859-16", {"iso-8859-16"}},
    {Encoding::Other, "KOI8-R", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {Encoding::Other, "KOI8-U", {"koi8-ru", "koi8-u"}},
    {Encoding::Other, "MACINTOSH", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
    {Encoding::Other, "CP874", {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {Encoding::Other, "CP1250", {"cp1250", "windows-1250", "x-cp1250"}},
    {Encoding::Other, "CP1251", {"cp1251", "windows-1251", "x-cp1251"}},
    {Encoding::Windows1252,
     nullptr,
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100", "iso8859-1",
      "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252", "x-cp1252"}},
    {Encoding::Other, "CP1253", {"cp1253", "windows-1253", "x-cp1253"}},
    {Encoding::Other,
     "CP1254",
     {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9", "iso_8859-9:1989",
      "l5", "latin5", "windows-1254", "x-cp1254"}},
    {Encoding::Other, "CP1255", {"cp1255", "windows-1255", "x-cp1255"}},
    {Encoding::Other, "CP1256", {"cp1256", "windows-1256", "x-cp1256"}},
    {Encoding::Other, "CP1257", {"cp1257", "windows-1257", "x-cp1257"}},
    {Encoding::Other, "CP1258", {"cp1258", "windows-1258", "x-cp1258"}},
    {Encoding::Other, "MAC-CYRILLIC", {"x-mac-cyrillic", "x-mac-ukrainian"}},
    // GBK is read with the decoder of its superset gb18030, as browsers do.
    {Encoding::Other,
     "GB18030",
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk",
      "gb18030"}},
    {Encoding::Other, "BIG5-HKSCS", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {Encoding::Other, "EUC-JP", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {Encoding::Other, "ISO-2022-JP", {"csiso2022jp", "iso-2022-jp"}},
    {Encoding::Other,
     "CP932",
     {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
    {Encoding::Other,
     "CP949",
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601",
      "ksc_5601", "windows-949"}},
    // Encodings whose ASCII bytes can stand for other characters: a browser shows one U+FFFD for the whole body.
    {Encoding::Replacement,
     nullptr,
     {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"}},
    {Encoding::Utf16BE, nullptr, {"unicodefffe", "utf-16be"}},
    {Encoding::Utf16LE,
     nullptr,
     {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
    {Encoding::UserDefined, nullptr, {"x-user-defined"}},
};

// The encoding a label names, compared without surrounding white space and case; nothing for any
// label the table does not hold.
std::optional<Detected> encodingForLabel(const QByteArray& label) {
    static const QHash<QByteArray, Detected> byLabel = [] {
        QHash<QByteArray, Detected> table;
        for (const LabelledEncoding& entry : labelledEncodings)
            for (const char* name : entry.labels)
                table.insert(name, Detected{entry.encoding, entry.iconvName});
        return table;
    }();
    const auto found = byLabel.constFind(label.trimmed().toLower());
    if (found == byLabel.cend())
        return std::nullopt;
    return *found;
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

// x-user-defined keeps ASCII and puts every other byte into a private-use block.
QString decodeUserDefined(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = value < 0x80 ? QChar(value) : QChar(char16_t(0xF780 + value - 0x80));
    }
    return text;
}

QString decodeUtf8OrWindows1252(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? decodeWindows1252(bytes) : text;
}

// The encodings a detector's answer may pick for text that declares none: those of scripts other
// than Latin. Among the Latin ones it guesses no better than chance on a feed's few accented letters
// (a windows-1252 "España" comes back as ISO-8859-10), so windows-1252, the commonest, stays theirs.
const char* const detectableEncodings[] = {"IBM866", "ISO-8859-5",   "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "KOI8-R",
                                           "KOI8-U", "MAC-CYRILLIC", "CP874",      "CP1251",     "CP1253",     "CP1255",
                                           "CP1256", "GB18030",      "BIG5-HKSCS", "EUC-JP",     "CP932",      "CP949"};

// The detector's names for encodings that the web labels otherwise.
struct DetectorName {
    const char* name;
    const char* label;
};
const DetectorName detectorNames[] = {{"uhc", "euc-kr"}, {"mac-cyrillic", "x-mac-cyrillic"}};

// The legacy encoding of text that declares none and is not UTF-8, when the detector names one of
// the detectable encodings.
std::optional<Detected> legacyEncodingOf(QByteArrayView bytes) {
    QByteArray label = detectedEncodingName(bytes).toLower();
    for (const DetectorName& detector : detectorNames) {
        if (label == detector.name)
            label = detector.label;
    }
    const std::optional<Detected> detected = encodingForLabel(label);
    const auto isDetectable = [&detected](const char* name) { return detected->otherName == name; };
    if (!detected || detected->encoding != Encoding::Other ||
        std::none_of(std::begin(detectableEncodings), std::end(detectableEncodings), isDetectable))
        return std::nullopt;
    return detected;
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

// UTF-8 that nothing declares: as it stands when it decodes, else in the legacy encoding detected,
// else windows-1252.
QString decodeUndeclared(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    if (const std::optional<Detected> legacy = legacyEncodingOf(bytes))
        return decodeWithIconv(legacy->otherName, bytes);
    return decodeWindows1252(bytes);
}

QString decodeAs(const Detected& detected, QByteArrayView bytes) {
    switch (detected.encoding) {
    case Encoding::Utf8:
        return decodeUtf8OrWindows1252(bytes);
    case Encoding::Undeclared:
        return decodeUndeclared(bytes);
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
    case Encoding::Replacement:
        return bytes.isEmpty() ? QString() : QString(QChar::ReplacementCharacter);
    case Encoding::UserDefined:
        return decodeUserDefined(bytes);
    case Encoding::Other:
        return decodeWithIconv(detected.otherName, bytes);
    }
    return decodeUtf8OrWindows1252(bytes);
}

} // namespace

QByteArray charsetOfContentType(const QByteArray& contentType) {
    // Read in place: every listing asks, and the header rarely holds more than one parameter.
    QByteArrayView rest(contentType);
    for (qsizetype semicolon = rest.indexOf(';'); semicolon >= 0;) {
        rest = rest.sliced(semicolon + 1);
        semicolon = rest.indexOf(';');
        const QByteArrayView parameter = (semicolon < 0 ? rest : rest.first(semicolon)).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.first(equals).trimmed().compare("charset", Qt::CaseInsensitive) != 0)
            continue;
        QByteArrayView value = parameter.sliced(equals + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.sliced(1, value.size() - 2);
        return value.trimmed().toByteArray();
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

// The encoding the body is read in: a byte-order mark or UTF-16's first bytes, else the content
// type's charset, else the XML declaration's encoding, else UTF-8 that nothing declares.
Detected detectEncoding(const QByteArray& body, const QByteArray& contentType) {
    if (const std::optional<Detected> bom = detectBom(body))
        return *bom;
    if (const std::optional<Detected> utf16 = detectUnmarkedUtf16(body))
        return *utf16;
    if (const auto labelled = encodingForLabel(charsetOfContentType(contentType)))
        return *labelled;
    // A declaration readable as ASCII cannot be in UTF-16 or UTF-32, whatever it says.
    if (const auto declared = encodingForLabel(encodingOfXmlDeclaration(body));
        declared && declared->encoding != Encoding::Utf16LE && declared->encoding != Encoding::Utf16BE)
        return *declared;
    return Detected{Encoding::Undeclared};
}

} // namespace

QString decodeResponseBody(const QByteArray& body, const QByteArray& contentType) {
    const Detected detected = detectEncoding(body, contentType);
    return decodeAs(detected, QByteArrayView(body).sliced(detected.bomLength));
}

QByteArray decodeResponseBodyToUtf8(const QByteArray& body, const QByteArray& contentType, InvalidUtf8 invalid) {
    const Detected detected = detectEncoding(body, contentType);
    QByteArrayView bytes = QByteArrayView(body).sliced(detected.bomLength);
    // The decoder drops a mark right behind the byte-order mark as well; so does this reading.
    const qsizetype marks = detected.bomLength + (detected.bomLength > 0 && bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    const bool readAsUtf8 = detected.encoding == Encoding::Utf8 || detected.encoding == Encoding::Undeclared;
    if (readAsUtf8 && (invalid == InvalidUtf8::KeepAsItStands || isValidUtf8(bytes))) {
        bytes = QByteArrayView(body).sliced(marks);
        return marks == 0 ? body : bytes.toByteArray();
    }
    return decodeAs(detected, bytes).toUtf8();
}
