/*
 * Tests the link policy from its results. checkLinkPolicy makes a link out of a chosen beginning
 * and the remaining input, and requireSafeToOpen passes it to openableLink. A refused link ends
 * the check; an accepted address is examined both as raw text and as QUrl parses it.
 */
#include "fuzz/properties.h"

#include "fuzz/byte_reader.h"
#include "fuzz/require.h"
#include "window/link_policy.h"

#include <QUrl>

#include <optional>

namespace properties {

void requireSafeToOpen(const QString& link) {
    const std::optional<QString> address = openableLink(link);
    if (!address)
        return;
    require(address->size() <= maximumLinkLength, "an opened address has at most 2,048 characters", link);
    for (const QChar c : *address)
        require(c.unicode() > 0x20 && c.unicode() < 0x7f, "an opened address is printable ASCII", *address);
    require(address->startsWith(u"http://") || address->startsWith(u"https://"), "only http and https open", *address);
    // StrictMode reports malformed text as invalid, where the default mode would try to mend it
    // first.
    const QUrl url(*address, QUrl::StrictMode);
    require(url.isValid() && !url.host().isEmpty(), "an opened address has a host", *address);
    require(url.userInfo().isEmpty(), "an opened address has no user-info", *address);
    const qsizetype hostStart = address->indexOf(u"://") + 3;
    qsizetype hostEnd = hostStart;
    while (hostEnd < address->size() && !QStringView(u"/?#").contains(address->at(hostEnd)))
        ++hostEnd;
    const QStringView authority = QStringView(*address).sliced(hostStart, hostEnd - hostStart);
    require(!authority.contains(u'@'), "an opened address has no '@' before its host", *address);
    // Compares two optionals, so refusing the address on the second pass fails as well.
    require(openableLink(*address) == address, "an opened address opens as itself", *address);
}

void checkLinkPolicy(QByteArrayView bytes) {
    // Most links worth trying begin like an address the policy might accept.
    static const QString beginnings[] = {QString(),
                                         QStringLiteral("http://"),
                                         QStringLiteral("https://"),
                                         QStringLiteral("HTTP://"),
                                         QStringLiteral(" http://"),
                                         QStringLiteral("http://a@"),
                                         QStringLiteral("http://["),
                                         QStringLiteral("//")};
    ByteReader in(bytes);
    const QString& beginning = beginnings[in.byte() % std::size(beginnings)];
    requireSafeToOpen(beginning + QString::fromUtf8(in.rest()));
}

} // namespace properties
