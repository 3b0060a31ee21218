/*
 * Finds the check for a fuzz target's name in a table that is built on the first call and kept.
 */
#include "fuzz/properties.h"

#include <QHash>

namespace properties {

Check checkNamed(const QString& target) {
    static const QHash<QString, Check> checks{
        {QStringLiteral("text_functions"), checkTextFunctions},
        {QStringLiteral("branding_record"), checkBrandingRecord},
        {QStringLiteral("feed_rows"), checkFeedRows},
        {QStringLiteral("json_feed"), checkJsonFeed},
        {QStringLiteral("lenient_xml"), checkLenientXml},
        {QStringLiteral("response_decoder"), checkResponseDecoder},
        {QStringLiteral("list_file"), checkListFile},
        {QStringLiteral("link_policy"), checkLinkPolicy},
    };
    // An unlisted name gives null, so callers must test the result before calling it.
    return checks.value(target, nullptr);
}

} // namespace properties
