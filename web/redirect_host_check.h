#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whether the environment names a proxy for requests to an address of this scheme, as libcurl reads
// it: http_proxy for http, https_proxy or HTTPS_PROXY for https, all_proxy or ALL_PROXY for any.
// no_proxy is not read: taking a proxy for used where it is not only makes the check below stricter.
bool proxyConfiguredFor(const QByteArray& scheme);

// Follows one request and its redirects by the hosts their addresses name. Through a proxy, the
// address a connection reaches is always the proxy's, so that check cannot tell where a redirect
// leads; the host written in the address can. Once the chain has named a host that is not local by
// itself (see isLocalHostName), a later address whose host is local by itself is refused.
class RedirectHostCheck {
public:
    // Nothing when `url`, the next address of the chain, may be requested; otherwise its host and
    // port as "host:port", to name what was refused.
    std::optional<QString> refusal(const QByteArray& url);

private:
    bool reachedPublicName_ = false;
};
