/*
 * Parses an address or host text into binary form and tests it against fixed ranges, without
 * looking any name up. Both public functions share the same two range checks, and IPv6 forms that
 * carry an IPv4 address are judged by that address. They differ on text that does not parse: one
 * answers local, the other not local, since it may be an ordinary name.
 */
#include "web/server_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <initializer_list>

namespace {

bool inIpv4Range(std::uint32_t address, std::uint32_t network, int prefixLength) {
    const std::uint32_t mask = ~std::uint32_t(0) << (32 - prefixLength);
    return (address & mask) == network;
}

bool isLocalIpv4(std::uint32_t address) {
    return inIpv4Range(address, 0x00000000, 8) ||  // this network: 0.0.0.0 reaches this host
           inIpv4Range(address, 0x0A000000, 8) ||  // 10/8
           inIpv4Range(address, 0x64400000, 10) || // 100.64/10, carrier-grade NAT
           inIpv4Range(address, 0x7F000000, 8) ||  // loopback
           inIpv4Range(address, 0xA9FE0000, 16) || // link-local
           inIpv4Range(address, 0xAC100000, 12) || // 172.16/12
           inIpv4Range(address, 0xC0A80000, 16);   // 192.168/16
}

std::uint32_t embeddedIpv4(const in6_addr& address) {
    const unsigned char* bytes = address.s6_addr;
    // The shifts already yield host byte order, so no ntohl is needed.
    return std::uint32_t(bytes[12]) << 24 | std::uint32_t(bytes[13]) << 16 | std::uint32_t(bytes[14]) << 8 | bytes[15];
}

bool startsWith(const in6_addr& address, std::initializer_list<unsigned char> prefix) {
    const unsigned char* bytes = address.s6_addr;
    for (const unsigned char byte : prefix)
        if (*bytes++ != byte)
            return false;
    return true;
}

bool isLocalIpv6(const in6_addr& address) {
    const unsigned char first = address.s6_addr[0];
    const unsigned char second = address.s6_addr[1];
    if (IN6_IS_ADDR_UNSPECIFIED(&address) || IN6_IS_ADDR_LOOPBACK(&address))
        return true;
    if ((first & 0xFE) == 0xFC) // fc00::/7, unique local
        return true;
    // The mask keeps two bits: 0x80 means fe80::/10, 0xC0 means fec0::/10.
    if (first == 0xFE && (second & 0xC0) >= 0x80) // fe80::/10 link-local, fec0::/10 site-local
        return true;
    if (IN6_IS_ADDR_V4MAPPED(&address) || startsWith(address, {0x00, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0}))
        return isLocalIpv4(embeddedIpv4(address));
    return false;
}

} // namespace

bool isLocalNetworkAddress(const char* address) {
    in_addr ipv4{};
    if (inet_pton(AF_INET, address, &ipv4) == 1)
        return isLocalIpv4(ntohl(ipv4.s_addr));
    in6_addr ipv6{};
    if (inet_pton(AF_INET6, address, &ipv6) == 1)
        return isLocalIpv6(ipv6);
    return true;
}

bool isLocalHostName(const QByteArray& host) {
    QByteArray name = host.toLower();
    if (name.endsWith('.'))
        name.chop(1);
    if (name.startsWith('[') && name.endsWith(']'))
        name = name.mid(1, name.size() - 2);
    // An IPv6 zone ("fe80::1%eth0") names an interface, not another address.
    if (const qsizetype zone = name.indexOf('%'); zone >= 0 && name.contains(':'))
        name.truncate(zone);
    // The leading dot keeps "mylocalhost" from matching.
    if (name.isEmpty() || name == "localhost" || name.endsWith(".localhost"))
        return true;
    in_addr ipv4{};
    // inet_aton, unlike inet_pton, reads the shortened, decimal, octal and hexadecimal forms that
    // resolvers and libcurl take for IPv4 addresses.
    if (inet_aton(name.constData(), &ipv4) != 0)
        return isLocalIpv4(ntohl(ipv4.s_addr));
    in6_addr ipv6{};
    if (inet_pton(AF_INET6, name.constData(), &ipv6) == 1)
        return isLocalIpv6(ipv6);
    return false;
}
