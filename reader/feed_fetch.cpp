#include "reader/feed_fetch.h"

#include "reader/continue_on_error.h"
#include "web/http_status.h"
#include "web/xml_web.h"

QString fetchFeedText(clsXMLWeb& web, const QString& address) {
    QString text;
    if (!continueOnError([&] { text = web.GetDataAsString(address); }))
        return {};
    return isSuccessStatus(web.request().status()) ? text : QString();
}
