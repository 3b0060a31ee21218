/*
 * Checks two predicates against tables: one takes the text of a numeric address, the other a host,
 * which may be a name, a bracketed IPv6 address or a shortened IPv4 one. Qt Test runs each _data
 * function first, then the test of the same name once per row. True means this machine or its
 * network, and input that holds no usable address or host is expected to be true as well. An
 * ordinary name is expected to be false.
 */
#include "web/server_address.h"

#include <QtTest>

class ServerAddressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void localAddressesAreThisMachineAndItsNetwork_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("local");
        const bool local = true;
        const bool outside = false;
        QTest::newRow("loopback") << QByteArray("127.0.0.1") << local;
        QTest::newRow("anywhere in 127/8") << QByteArray("127.255.0.9") << local;
        QTest::newRow("this host") << QByteArray("0.0.0.0") << local;
        QTest::newRow("10/8") << QByteArray("10.20.30.40") << local;
        // A /12 fixes the upper four bits of the second byte, so 16 (0001 0000) to 31 (0001 1111)
        // are inside, while 15 and 32 fall just outside.
        QTest::newRow("172.16/12 low end") << QByteArray("172.16.0.1") << local;
        QTest::newRow("172.16/12 high end") << QByteArray("172.31.255.254") << local;
        QTest::newRow("just above 172.16/12") << QByteArray("172.32.0.1") << outside;
        QTest::newRow("just below 172.16/12") << QByteArray("172.15.255.255") << outside;
        QTest::newRow("192.168/16") << QByteArray("192.168.1.1") << local;
        QTest::newRow("192.169 is public") << QByteArray("192.169.0.1") << outside;
        QTest::newRow("link-local, the cloud metadata address") << QByteArray("169.254.169.254") << local;
        QTest::newRow("carrier-grade NAT") << QByteArray("100.64.0.1") << local;
        QTest::newRow("just above carrier-grade NAT") << QByteArray("100.128.0.1") << outside;
        QTest::newRow("public IPv4") << QByteArray("93.184.216.34") << outside;
        QTest::newRow("IPv6 loopback") << QByteArray("::1") << local;
        QTest::newRow("IPv6 unspecified") << QByteArray("::") << local;
        QTest::newRow("IPv6 link-local") << QByteArray("fe80::1") << local;
        QTest::newRow("IPv6 site-local") << QByteArray("fec0::1") << local;
        QTest::newRow("IPv6 unique local") << QByteArray("fd12:3456::1") << local;
        QTest::newRow("IPv4-mapped loopback") << QByteArray("::ffff:127.0.0.1") << local;
        // The same kind of address with its IPv4 part in hexadecimal: c0a8:101 is c0.a8.01.01, or
        // 192.168.1.1.
        QTest::newRow("IPv4-mapped private") << QByteArray("::ffff:c0a8:101") << local;
        QTest::newRow("IPv4-mapped public") << QByteArray("::ffff:93.184.216.34") << outside;
        // NAT64 carries the IPv4 address in the last 32 bits, so the embedded address decides, not
        // the prefix.
        QTest::newRow("NAT64 of a private address") << QByteArray("64:ff9b::192.168.0.1") << local;
        QTest::newRow("NAT64 of a public address") << QByteArray("64:ff9b::93.184.216.34") << outside;
        QTest::newRow("public IPv6") << QByteArray("2606:2800:220:1::1") << outside;
        QTest::newRow("link-local with a zone: not an address, fails closed") << QByteArray("fe80::1%eth0") << local;
        QTest::newRow("empty text fails closed") << QByteArray("") << local;
    }
    void localAddressesAreThisMachineAndItsNetwork() {
        QFETCH(QByteArray, address);
        QFETCH(bool, local);
        // For the empty row, constData() points to a terminating zero, so the function gets an
        // empty string and not a null pointer.
        QCOMPARE(isLocalNetworkAddress(address.constData()), local);
    }

    void hostsNamingThisMachineOrItsNetworkByThemselves_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("local");
        QTest::newRow("loopback") << QByteArray("127.0.0.1") << true;
        // In the short form the last number fills the remaining 24 bits, so 127.1 is 127.0.0.1.
        QTest::newRow("shortened loopback") << QByteArray("127.1") << true;
        // 127 × 16777216 + 1 = 2130706433, the 32-bit value of 127.0.0.1.
        QTest::newRow("loopback as one number") << QByteArray("2130706433") << true;
        QTest::newRow("loopback in hexadecimal") << QByteArray("0x7f.0.0.1") << true;
        QTest::newRow("private") << QByteArray("192.168.1.1") << true;
        QTest::newRow("link-local") << QByteArray("169.254.169.254") << true;
        QTest::newRow("IPv6 loopback in brackets") << QByteArray("[::1]") << true;
        QTest::newRow("IPv6 link-local with a zone") << QByteArray("[fe80::1%eth0]") << true;
        QTest::newRow("localhost") << QByteArray("localhost") << true;
        QTest::newRow("LOCALHOST with a final dot") << QByteArray("LOCALHOST.") << true;
        QTest::newRow("a name under localhost") << QByteArray("app.localhost") << true;
        QTest::newRow("no host") << QByteArray() << true;
        QTest::newRow("public address") << QByteArray("93.184.216.34") << false;
        QTest::newRow("public IPv6") << QByteArray("[2606:2800:220:1::1]") << false;
        // The text alone does not tell where a name leads, so false here says nothing about the
        // address it resolves to.
        QTest::newRow("a name") << QByteArray("blog.example") << false;
        QTest::newRow("a name that starts like an address") << QByteArray("127.0.0.1.example") << false;
        // The dot matters: app.localhost is under localhost, while this name merely ends in the
        // same letters.
        QTest::newRow("a name that ends in localhost") << QByteArray("notlocalhost") << false;
    }
    void hostsNamingThisMachineOrItsNetworkByThemselves() {
        QFETCH(QByteArray, host);
        QFETCH(bool, local);
        QCOMPARE(isLocalHostName(host), local);
    }
};

QTEST_APPLESS_MAIN(ServerAddressTest)
#include "tst_server_address.moc"
