#pragma once

#include <QString>

// The Accept header of every request for the feed: the feed formats first, any XML next, anything
// else last, so that a server with several versions of the address sends the feed.
inline QString feedAcceptHeader() {
    return QStringLiteral("application/rss+xml, application/atom+xml, application/feed+json, application/xml;q=0.9, "
                          "*/*;q=0.8");
}
