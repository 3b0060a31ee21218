/*
 * Fetches a feed's text through clsXMLWeb; a failed request or a status outside 2xx gives an empty
 * string.
 */
#include "reader/feed_fetch.h"

#include "reader/continue_on_error.h"
#include "web/feed_accept.h"
#include "web/xml_web.h"

QString fetchFeedText(clsXMLWeb& web, const QString& address) {
    QString text;
    if (!continueOnError([&] { text = web.GetDataAsString(address, feedAcceptHeader()); }))
        return {};
    return isSuccessStatus(web.request().status()) ? text : QString();
}
