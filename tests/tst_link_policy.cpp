#include "window/link_policy.h"

#include <QtTest>

class LinkPolicyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensOnlyAbsoluteWebAddresses_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened"); // empty: refused

        QTest::newRow("https") << u"https://blog.example/posts/1"_qs << u"https://blog.example/posts/1"_qs;
        QTest::newRow("http with port and query")
            << u"http://blog.example:8080/a?b=1&c=2#top"_qs << u"http://blog.example:8080/a?b=1&c=2#top"_qs;
        QTest::newRow("upper-case scheme") << u"HTTPS://BLOG.EXAMPLE/Up"_qs << u"https://blog.example/Up"_qs;
        QTest::newRow("surrounding white space")
            << u"  \n https://blog.example/w \n "_qs << u"https://blog.example/w"_qs;
        QTest::newRow("shell metacharacters stay one encoded address")
            << u"https://blog.example/$(touch%20x)`y`';z'"_qs << u"https://blog.example/$(touch%20x)%60y%60';z'"_qs;
        QTest::newRow("quotes and angle brackets are encoded")
            << u"https://blog.example/a\"b<c>d"_qs << u"https://blog.example/a%22b%3Cc%3Ed"_qs;

        const QString refused;
        QTest::newRow("empty") << QString() << refused;
        QTest::newRow("Feed Unavailable text") << u"Feed Unavailable"_qs << refused;
        QTest::newRow("file") << u"file:///etc/passwd"_qs << refused;
        QTest::newRow("FILE upper case") << u"FILE:///etc/passwd"_qs << refused;
        QTest::newRow("bare absolute path") << u"/tmp/evil.desktop"_qs << refused;
        QTest::newRow("relative path") << u"posts/relative"_qs << refused;
        QTest::newRow("home path") << u"~/evil.sh"_qs << refused;
        QTest::newRow("protocol-relative") << u"//blog.example/p"_qs << refused;
        QTest::newRow("UNC path") << u"\\\\127.0.0.1\\share\\evil.exe"_qs << refused;
        QTest::newRow("javascript") << u"JaVaScRiPt:alert(1)"_qs << refused;
        QTest::newRow("javascript split by a tab") << u"java\tscript:alert(1)"_qs << refused;
        QTest::newRow("data") << u"data:text/html;base64,PHNjcmlwdD4="_qs << refused;
        QTest::newRow("vbscript") << u"vbscript:msgbox(1)"_qs << refused;
        QTest::newRow("ftp") << u"ftp://127.0.0.1/pub/file"_qs << refused;
        QTest::newRow("smb") << u"smb://127.0.0.1/share/x"_qs << refused;
        QTest::newRow("mailto") << u"mailto:attacker@evil.example?subject=hi"_qs << refused;
        QTest::newRow("custom scheme") << u"x-evil-handler://cmd?arg=1"_qs << refused;
        QTest::newRow("scheme with a space") << u"ms-msdt:/id PCWDiagnostic"_qs << refused;
        QTest::newRow("option-like") << u"--help"_qs << refused;
        QTest::newRow("no host") << u"https:blog.example"_qs << refused;
        QTest::newRow("empty host") << u"http:///path"_qs << refused;
        QTest::newRow("bad port") << u"https://blog.example:99999/"_qs << refused;
        QTest::newRow("user and password") << u"https://user:pass@blog.example/"_qs << refused;
        QTest::newRow("empty user-info") << u"http://@evil.test/"_qs << refused;
        QTest::newRow("empty user and password") << u"http://:@evil.test/"_qs << refused;
        QTest::newRow("user-info behind a backslash") << u"http://blog.example\\@evil.test/"_qs << refused;
        QTest::newRow("@ in the path is no user-info")
            << u"https://blog.example/@user?at=a@b#c@d"_qs << u"https://blog.example/@user?at=a@b#c@d"_qs;
        QTest::newRow("user-info phishing form") << u"https://blog.example@evil.example/"_qs << refused;
        QTest::newRow("line break inside") << u"https://blog.example/line1\nfile:///etc/passwd"_qs << refused;
        QTest::newRow("space inside") << u"https://blog.example/line1 file:///etc/passwd"_qs << refused;
        QTest::newRow("NUL inside") << QStringLiteral("https://blog.example/a\0b") << refused;
        QTest::newRow("escape inside") << u"https://blog.example/\x1b[31m"_qs << refused;
        QTest::newRow("C1 control inside") << u"https://blog.example/\u0085x"_qs << refused;
        const QString longest = u"https://blog.example/"_qs + QString(maximumLinkLength - 21, u'a');
        QTest::newRow("2,048 characters") << longest << longest;
        QTest::newRow("2,049 characters") << longest + u'a' << refused;
        QTest::newRow("longer than 2,048 once encoded") << u"https://blog.example/"_qs + QString(700, u'"') << refused;
    }

    void opensOnlyAbsoluteWebAddresses() {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        QCOMPARE(openableLink(link).value_or(QString()), opened);
    }
};

QTEST_APPLESS_MAIN(LinkPolicyTest)
#include "tst_link_policy.moc"
