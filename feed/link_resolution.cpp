/*
 * Turns links and xml:base values into absolute addresses where a base allows it. The scheme test
 * decides whether any resolving is needed, and xmlBaseOf sends each nested base through the same
 * resolution, so callers apply it from the outermost element inwards.
 */
#include "feed/link_resolution.h"

#include "feed/xml_document.h"
#include "text/ascii_text.h"

#include <QUrl>

namespace {

using text::isAsciiDigit;
using text::isAsciiLetter;

// Whether the text starts with a scheme and its ":" (RFC 3986: a letter, then letters, digits, "+", "-", ".").
bool hasScheme(const QString& address) {
    if (address.isEmpty() || !isAsciiLetter(address.front()))
        return false;
    for (const QChar c : address) {
        if (c == QLatin1Char(':'))
            return true;
        // Any other character ends the search, so the colon in "a/b:c" marks no scheme.
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('+') && c != QLatin1Char('-') &&
            c != QLatin1Char('.'))
            return false;
    }
    return false;
}

} // namespace

// Does not trim: a reference with a leading space fails here, though resolveReference may still
// find its scheme.
bool startsWithScheme(std::string_view reference) {
    if (reference.empty() || !isAsciiLetter(QLatin1Char(reference.front())))
        return false;
    for (const char c : reference) {
        if (c == ':')
            return true;
        if (!isAsciiLetter(QLatin1Char(c)) && !isAsciiDigit(QLatin1Char(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

QString resolveReference(const QString& base, const QString& reference) {
    const QString trimmed = reference.trimmed();
    if (hasScheme(trimmed) || !hasScheme(base))
        return trimmed;
    return QUrl(base).resolved(QUrl(trimmed)).toString(QUrl::FullyEncoded);
}

QString xmlBaseOf(pugi::xml_node element, const QString& outerBase) {
    const pugi::xml_attribute base = element.attribute("xml:base");
    if (!base)
        return outerBase;
    std::string scratch;
    const std::string_view shown = shownAttribute(base, scratch);
    // A relative xml:base builds on the outer one: "b/" under a base ending in "/a/" gives one
    // ending in "/a/b/".
    return resolveReference(outerBase, QString::fromUtf8(shown.data(), qsizetype(shown.size())));
}
