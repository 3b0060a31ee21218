/*
 * Turns the links of an XML document into full addresses: each element's own base is resolved
 * against the one around it, and a reference is then resolved against the base in force.
 */
#include "reader/link_resolution.h"

#include "reader/xml_document.h"

#include <QUrl>

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Whether the text starts with a scheme and its ":" (RFC 3986: a letter, then letters, digits, "+", "-", ".").
bool hasScheme(const QString& address) {
    if (address.isEmpty() || !isAsciiLetter(address.front()))
        return false;
    for (const QChar c : address) {
        if (c == QLatin1Char(':'))
            return true;
        if (!isAsciiLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('+') &&
            c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    // No colon was met: "feed.xml" has only characters a scheme allows, yet counts as relative.
    return false;
}

} // namespace

QString resolveReference(const QString& base, const QString& reference) {
    const QString trimmed = reference.trimmed();
    // A reference with its own scheme needs no base, and a base without one cannot complete it;
    // either way only the outer spaces go.
    if (hasScheme(trimmed) || !hasScheme(base))
        return trimmed;
    // The base's last path segment is replaced: "/a/b.xml" with "c.png" gives "/a/c.png".
    return QUrl(base).resolved(QUrl(trimmed)).toString(QUrl::FullyEncoded);
}

QString xmlBaseOf(pugi::xml_node element, const QString& outerBase) {
    const pugi::xml_attribute base = element.attribute("xml:base");
    if (!base)
        return outerBase;
    std::string scratch;
    const std::string_view shown = shownAttribute(base, scratch);
    return resolveReference(outerBase, QString::fromUtf8(shown.data(), qsizetype(shown.size())));
}
