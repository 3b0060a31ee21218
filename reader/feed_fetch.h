#pragma once

#include <QString>

class clsXMLWeb;

// Whether an HTTP status is a success (2xx); an error page is never read as a feed.
constexpr bool isSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

// The feed text at `address` fetched through `web`; the empty text when the request fails or the
// response's status is not 2xx, so that the listing shows "Feed Unavailable".
QString fetchFeedText(clsXMLWeb& web, const QString& address);
