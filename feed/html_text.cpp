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
            if (!comment && breaksLine(QStringView(html).mid(at + 1, close - at - 1)))
                text += QLatin1Char(' ');
            at = close + (comment ? 3 : 1);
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
