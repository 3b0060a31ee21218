#include "window/link_policy.h"

#include <QUrl>

#include <algorithm>

namespace {

bool isAsciiSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Control characters could end or split the address on its way to a program; inner white space
// means a link broken across lines or a second word riding along.
bool hasUnsafeCharacter(QStringView link) {
    return std::any_of(link.begin(), link.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control || c.isSpace(); });
}

QStringView trimmedAscii(QStringView text) {
    while (!text.isEmpty() && isAsciiSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isAsciiSpace(text.back()))
        text.chop(1);
    return text;
}

// A browser takes anything that ends in '@' before the host for user-info, an empty one included
// ("http://@evil.test/"); QUrl drops an empty one, so the check is on the text itself.
bool hasUserInfo(QStringView address) {
    const qsizetype authority = address.indexOf(u"//");
    if (authority < 0)
        return false;
    for (const QChar c : address.sliced(authority + 2)) {
        if (c == u'@')
            return true;
        if (c == u'/' || c == u'?' || c == u'#' || c == u'\\')
            return false;
    }
    return false;
}

} // namespace

std::optional<QString> openableLink(const QString& link) {
    const QStringView address = trimmedAscii(link);
    if (address.isEmpty() || address.size() > maximumLinkLength || hasUnsafeCharacter(address) || hasUserInfo(address))
        return std::nullopt;
    // Tolerant parsing percent-encodes characters such as '"' and '<'; the checks below are on the result.
    const QUrl url(address.toString(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty())
        return std::nullopt;
    const QString encoded = url.toString(QUrl::FullyEncoded);
    // What tolerant parsing wrote must stand as an address on its own: an IPv6 literal with a
    // garbled zone, for one, does not.
    const QUrl strict(encoded, QUrl::StrictMode);
    if (encoded.size() > maximumLinkLength || !strict.isValid() || strict.host().isEmpty())
        return std::nullopt;
    return encoded;
}
