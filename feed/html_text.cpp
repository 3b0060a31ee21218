#include "feed/html_text.h"

#include "text/html_entities.h"
#include "text/ascii_text.h"

#include <QStringView>

#include <algorithm>
#include <string_view>

namespace {

constexpr char32_t lastCodePoint = 0x10FFFF;

using text::isAsciiDigit;
using text::isAsciiLetter;

bool isHexDigit(QChar c) {
    return isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

QString codePointText(char32_t codePoint) {
    const bool valid = codePoint != 0 && codePoint <= lastCodePoint && (codePoint < 0xD800 || codePoint > 0xDFFF);
    const char32_t shown = valid ? codePoint : char32_t(0xFFFD);
    return QString::fromUcs4(&shown, 1);
}

// The value of a run of digits, held at just past the last code point once it is larger.
char32_t numberValue(QStringView digits, int base) {
    char32_t value = 0;
    for (const QChar digit : digits) {
        const char32_t d = isAsciiDigit(digit) ? digit.unicode() - u'0' : (digit.unicode() | 0x20) - u'a' + 10;
        value = std::min<char32_t>(value * char32_t(base) + d, lastCodePoint + 1);
    }
    return value;
}

// A numeric reference ("&#38;", "&#x26;", the ";" optional) starting at `at`: its text and length; 0 if none.
std::pair<QString, qsizetype> numericReference(QStringView html, qsizetype at) {
    qsizetype digitsStart = at + 2;
    const bool hex = digitsStart < html.size() && html[digitsStart].toLower() == QLatin1Char('x');
    if (hex)
        ++digitsStart;
    qsizetype end = digitsStart;
    while (end < html.size() && (hex ? isHexDigit(html[end]) : isAsciiDigit(html[end])))
        ++end;
    if (end == digitsStart)
        return {};
    const char32_t codePoint = numberValue(html.mid(digitsStart, end - digitsStart), hex ? 16 : 10);
    if (end < html.size() && html[end] == QLatin1Char(';'))
        ++end;
    return {codePointText(codePoint), end - at};
}

// A named reference ("&amp;", the ";" required) starting at `at`: its text and length; 0 if none or unknown.
std::pair<QString, qsizetype> namedReference(QStringView html, qsizetype at) {
    qsizetype end = at + 1;
    while (end < html.size() && end - at <= qsizetype(longestHtmlReferenceName) &&
           (isAsciiLetter(html[end]) || isAsciiDigit(html[end])))
        ++end;
    if (end >= html.size() || html[end] != QLatin1Char(';'))
        return {};
    const QByteArray name = html.mid(at + 1, end - at - 1).toLatin1();
    const std::string_view decoded = htmlNamedReference(std::string_view(name.constData(), size_t(name.size())));
    if (decoded.empty())
        return {};
    return {QString::fromUtf8(decoded.data(), qsizetype(decoded.size())), end + 1 - at};
}

// The reference starting with "&" at `at`: its text and how many characters it spans; 0 characters if none.
std::pair<QString, qsizetype> characterReference(QStringView html, qsizetype at) {
    const bool numeric = at + 1 < html.size() && html[at + 1] == QLatin1Char('#');
    return numeric ? numericReference(html, at) : namedReference(html, at);
}

// Whether a tag (its text between "<" and ">") breaks the line, so that the words on either side stay apart.
bool breaksLine(QStringView tag) {
    if (tag.startsWith(QLatin1Char('/')))
        tag = tag.mid(1);
    qsizetype nameEnd = 0;
    while (nameEnd < tag.size() && (isAsciiLetter(tag[nameEnd]) || isAsciiDigit(tag[nameEnd])))
        ++nameEnd;
    const QStringView name = tag.left(nameEnd);
    for (const char* breaking : {"br", "p", "div", "li"}) {
        if (name.compare(QLatin1String(breaking), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Where the tag opened at `at` ends: its ">", passing over any ">" inside quoted attribute values; -1 if none.
qsizetype tagEnd(QStringView html, qsizetype at) {
    QChar quote;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i;
        }
    }
    return -1;
}

// The name of the element whose start tag (its text between "<" and ">") this is, when that element
// holds raw text a browser never shows ("script", "style"); empty for any other tag.
QLatin1String rawTextElementOf(QStringView tag) {
    for (const QLatin1String name : {QLatin1String("script"), QLatin1String("style")}) {
        if (tag.startsWith(name, Qt::CaseInsensitive) &&
            (tag.size() == name.size() || !(isAsciiLetter(tag[name.size()]) || isAsciiDigit(tag[name.size()]))))
            return name;
    }
    return {};
}

// Where the raw text of `element`, starting at `from`, ends: past the ">" of its end tag, or the end
// of the text when it has none (a browser then shows nothing of the rest).
qsizetype rawTextEnd(QStringView html, qsizetype from, QLatin1String element) {
    const QString endTag = QLatin1String("</") + element;
    for (qsizetype at = html.indexOf(endTag, from, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(endTag, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + endTag.size();
        if (after < html.size() && (isAsciiLetter(html[after]) || isAsciiDigit(html[after])))
            continue;
        const qsizetype close = tagEnd(html, at);
        return close < 0 ? html.size() : close + 1;
    }
    return html.size();
}

bool opensMarkup(QStringView html, qsizetype at) {
    if (at + 1 >= html.size())
        return false;
    const QChar next = html[at + 1];
    return isAsciiLetter(next) || next == QLatin1Char('/') || next == QLatin1Char('!') || next == QLatin1Char('?');
}

} // namespace

QString htmlToText(const QString& html) {
    QString text;
    text.reserve(html.size());
    qsizetype at = 0;
    while (at < html.size()) {
        const QChar c = html[at];
        if (c == QLatin1Char('<') && opensMarkup(html, at)) {
            const bool comment = QStringView(html).mid(at, 4) == QLatin1String("<!--");
            const qsizetype close = comment ? html.indexOf(QLatin1String("-->"), at + 4) : tagEnd(html, at);
            // Markup that is never closed is no markup: the rest is shown as written, and the scan stays linear.
            if (close < 0) {
                text += QStringView(html).mid(at);
                break;
            }
            const QStringView tag = QStringView(html).mid(at + 1, close - at - 1);
            if (!comment && breaksLine(tag))
                text += QLatin1Char(' ');
            at = close + (comment ? 3 : 1);
            if (const QLatin1String element = comment ? QLatin1String() : rawTextElementOf(tag); !element.isEmpty())
                at = rawTextEnd(html, at, element);
        } else if (c == QLatin1Char('&')) {
            const auto [decoded, length] = characterReference(html, at);
            text += length > 0 ? decoded : QString(c);
            at += std::max<qsizetype>(length, 1);
        } else {
            text += c;
            ++at;
        }
    }
    return text;
}
