#pragma once

#include <QByteArray>

// Whether a numeric IPv4 or IPv6 address ("127.0.0.1", "::1") lies in the user's own machine or
// network: this host (0.0.0.0/8, ::), loopback, the private ranges (10/8, 172.16/12, 192.168/16,
// 100.64/10 and fc00::/7), link-local (169.254/16, fe80::/10) or site-local (fec0::/10), IPv4 also
// in its mapped and NAT64 forms. A text that is no address counts as local, so that a check on it
// fails closed.
bool isLocalNetworkAddress(const char* address);

// Whether the host of an address names the user's own machine or network by itself: a numeric
// address that isLocalNetworkAddress counts as local, in any form libcurl reads ("127.1", "2130706433",
// "0x7f.0.0.1", "[::1]"), or "localhost" or a name under it ("a.localhost"), in any case and with or
// without a final dot. An empty host counts too, so that a check on it fails closed.
bool isLocalHostName(const QByteArray& host);
