#include "feed/html_text.h"

#include "text/ascii_text.h"
#include "text/character_references.h"

#include <QStringView>

#include <algorithm>

namespace {

using text::isAsciiDigit;
using text::isAsciiLetter;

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
            const qsizetype length = appendReferenceAt(html, at, ReferencePolicy::Html, text);
            if (length == 0)
                text += c;
            at += std::max<qsizetype>(length, 1);
        } else {
            text += c;
            ++at;
        }
    }
    return text;
}
