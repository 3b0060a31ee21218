#pragma once

#include <QString>

class clsXMLWeb;

// The feed text at `address` fetched through `web`; the empty text when the request fails or the
// response's status is not 2xx (an error page is never read as a feed), so that the listing shows
// "Feed Unavailable".
QString fetchFeedText(clsXMLWeb& web, const QString& address);
