/*
 * Runs clsXMLWeb against a real HTTP server on the loopback interface and compares three things:
 * what arrived on the wire, what text came back, and which address the client remembers in URL().
 * SubmitDataAsString() takes its method as a number, 1 for POST and 2 for GET; other numbers send
 * nothing. The tests share one server, started once and reset before each of them, so request
 * counts belong to a single test or data row. The final test uses a separate server that reports
 * the fields it parsed.
 */
#include "common/runtime_error.h"
#include "tests/support/hostile_server.h"
#include "tests/support/loopback_server.h"
#include "tests/support/shared_folder.h"
#include "web/form_text.h"
#include "web/xml_web.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Expected on GET submissions as well as on POST ones; a plain GetDataAsString() sends no such
// header.
const QByteArray formType = "application/x-www-form-urlencoded";

// Counts from zero: numbered("n", 3) gives n0, n1, n2, so the last text carries count - 1.
QStringList numbered(const QString& prefix, qsizetype count) {
    QStringList texts;
    texts.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        texts.append(prefix + QString::number(i));
    return texts;
}

// Reads an array of two-element arrays, keeping order and duplicates, which a map would lose. A
// missing or non-array value gives an empty list, so the comparison fails instead of the test
// crashing.
QList<QPair<QString, QString>> pairsOf(const QJsonValue& pairs) {
    QList<QPair<QString, QString>> result;
    for (const QJsonValue& pair : pairs.toArray())
        result.append({pair[0].toString(), pair[1].toString()});
    return result;
}

} // namespace

class XmlWebTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(server_.start()); }
    // Qt Test calls this before every test function and every data row, so each starts with no
    // recorded requests and with the "/form" route in place.
    void init() {
        server_.reset();
        server_.setRoute("/form", {.body = "answer"});
    }

    void aNewClientHasNoURL() { QCOMPARE(clsXMLWeb().URL(), QString()); }

    void getTrimsSpacesOnlyAndReturnsTheBody() {
        clsXMLWeb client;
        const QString address = server_.url("/form");
        QCOMPARE(client.GetDataAsString(QStringLiteral("  ") + address + QStringLiteral("  ")),
                 QStringLiteral("answer"));
        QCOMPARE(client.URL(), address);
        const QList<LoopbackRequest> seen = server_.requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, QByteArray("GET"));
        QCOMPARE(seen[0].target, QByteArray("/form"));
        QCOMPARE(seen[0].header("Content-Type"), QByteArray());
        QCOMPARE(seen[0].body, QByteArray());

        // A tab is not a space: it stays in the address, which libcurl then refuses.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, client.GetDataAsString(QStringLiteral("\t") + address));
        QCOMPARE(client.URL(), QStringLiteral("\t") + address);
    }

    // In the GET rows the form text appears twice, once inside the expected target and once on its
    // own, because the test rebuilds the full address from it.
    void submissionsGoOutEncodedWithTheFormHeader_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("wireMethod");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("form");
        const QStringList ab{"a", "b"};
        const QStringList oneTwo{"1", "2"};
        QTest::newRow("POST") << 1 << "/form" << ab << oneTwo << QByteArray("POST") << QByteArray("/form")
                              << QByteArray("a=1&b=2");
        QTest::newRow("GET with query") << 2 << "/form" << ab << oneTwo << QByteArray("GET")
                                        << QByteArray("/form?a=1&b=2") << QByteArray("a=1&b=2");
        // The client adds its own "?" without looking for one already there, so "/form?x=1"
        // becomes "/form?x=1?a=1&b=2". This row pins that behaviour.
        QTest::newRow("GET after a query") << 2 << "/form?x=1" << ab << oneTwo << QByteArray("GET")
                                           << QByteArray("/form?x=1?a=1&b=2") << QByteArray("a=1&b=2");
        QTest::newRow("extra values ignored") << 1 << "/form" << QStringList{"a"} << oneTwo << QByteArray("POST")
                                              << QByteArray("/form") << QByteArray("a=1");
        // The space becomes "+" and the "&" becomes "%26", so "x y&z" stays a single value of n.
        QTest::newRow("a value cannot add a field")
            << 1 << "/form" << QStringList{"n"} << QStringList{"x y&z"} << QByteArray("POST") << QByteArray("/form")
            << QByteArray("n=x+y%26z");
        // Names are encoded by the same rules as values. A literal "+" turns into "%2B" to keep it
        // apart from a space, "é" is escaped as its two UTF-8 bytes, and "~-._" pass unchanged.
        QTest::newRow("reserved and non-ASCII, both sides")
            << 2 << "/form" << QStringList{"k=?#"} << QStringList{QString::fromUtf8("1+1=2% é~-._")}
            << QByteArray("GET") << QByteArray("/form?k%3D%3F%23=1%2B1%3D2%25+%C3%A9~-._")
            << QByteArray("k%3D%3F%23=1%2B1%3D2%25+%C3%A9~-._");
    }
    void submissionsGoOutEncodedWithTheFormHeader() {
        QFETCH(int, method);
        QFETCH(QString, path);
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        QFETCH(QByteArray, wireMethod);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, form);
        clsXMLWeb client;
        const QString address = server_.url(path);
        QCOMPARE(client.SubmitDataAsString(address, method, names, values), QStringLiteral("answer"));
        const QList<LoopbackRequest> seen = server_.requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, wireMethod);
        QCOMPARE(seen[0].target, target);
        QCOMPARE(seen[0].header("Content-Type"), formType);
        // Only the GET rows use this. The form is already percent-encoded ASCII, so going through
        // Latin-1 loses nothing.
        const QString fullAddress = address + u'?' + QString::fromLatin1(form);
        // A GET repeats its full address as its body.
        QCOMPARE(seen[0].body, method == 1 ? form : fullAddress.toLatin1());
        QCOMPARE(client.URL(), method == 1 ? address : fullAddress);
    }

    // Unlike GetDataAsString(), which drops the outer spaces, a POST leaves them in URL().
    void postKeepsTheAddressAsGiven() {
        clsXMLWeb client;
        const QString address = u' ' + server_.url("/form") + u' ';
        try {
            client.SubmitDataAsString(address, 1, {"a"}, {"1"});
        } catch (const RuntimeError&) {
            // Whether libcurl takes the spaces is its own affair; the address is remembered as given.
        }
        QCOMPARE(client.URL(), address);
    }

    void otherMethodsSendNothingAndReturnThePreviousAnswer_data() {
        QTest::addColumn<int>("method");
        QTest::newRow("0") << 0;
        QTest::newRow("3") << 3;
    }
    // The first call, on a fresh client, finds no earlier answer and returns an empty string.
    // After a successful GET the same call returns that GET's "answer" and leaves URL() alone; the
    // single recorded request is the GET itself.
    void otherMethodsSendNothingAndReturnThePreviousAnswer() {
        QFETCH(int, method);
        clsXMLWeb client;
        QCOMPARE(client.SubmitDataAsString(server_.url("/form"), method, {"a"}, {"1"}), QString());
        QCOMPARE(client.URL(), QString());
        client.GetDataAsString(server_.url("/form"));
        QCOMPARE(client.SubmitDataAsString(server_.url("/other"), method, {"a"}, {"1"}), QStringLiteral("answer"));
        QCOMPARE(client.URL(), server_.url("/form"));
        QCOMPARE(server_.requests().size(), 1);
    }

    // The rows also fix which error wins when two apply. With 32,769 names and no values the
    // result is Overflow, but with 32,768 names and only 10 values the missing value is reported
    // first. With all 32,768 values present, that count overflows too.
    void badFieldListsFailBeforeAnythingIsSent_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("code");
        for (const int method : {1, 2}) {
            const QByteArray m = method == 1 ? "POST: " : "GET: ";
            QTest::newRow(m + "no names") << method << 0 << 0 << RuntimeError::InvalidArgument;
            QTest::newRow(m + "fewer values") << method << 3 << 2 << RuntimeError::SubscriptOutOfRange;
            QTest::newRow(m + "32,768 pairs") << method << 32'768 << 32'768 << RuntimeError::Overflow;
            QTest::newRow(m + "32,769 names, no values") << method << 32'769 << 0 << RuntimeError::Overflow;
            QTest::newRow(m + "32,768 names, values missing")
                << method << 32'768 << 10 << RuntimeError::SubscriptOutOfRange;
        }
    }
    void badFieldListsFailBeforeAnythingIsSent() {
        QFETCH(int, method);
        QFETCH(int, names);
        QFETCH(int, values);
        QFETCH(int, code);
        clsXMLWeb client;
        const QString address = server_.url("/form");
        try {
            client.SubmitDataAsString(address, method, numbered("n", names), numbered("v", values));
            // QFAIL returns from the test function, so the checks after the try block run only
            // when the expected error was thrown.
            QFAIL("no error");
        } catch (const RuntimeError& error) {
            QCOMPARE(error.domain(), RuntimeError::Domain::Runtime);
            QCOMPARE(error.code(), code);
        }
        QCOMPARE(server_.requests().size(), 0);
        // A POST has taken its address before it builds the form; a GET builds it first.
        QCOMPARE(client.URL(), method == 1 ? address : QString());
    }

    // The counterpart of the overflow rows: maxFormFields pairs must still go out. Numbering
    // starts at zero, so a last pair of n32766 means 32,767 fields.
    void theLargestFormIsSentWhole() {
        clsXMLWeb client;
        client.SubmitDataAsString(server_.url("/form"), 1, numbered("n", maxFormFields), numbered("v", maxFormFields));
        const QList<LoopbackRequest> seen = server_.requests();
        QCOMPARE(seen.size(), 1);
        const QList<QByteArray> pairs = seen[0].body.split('&');
        QCOMPARE(pairs.size(), maxFormFields);
        QCOMPARE(pairs.last(), QByteArray("n32766=v32766"));
    }

    // An HTTP error status is not an exception here: the page's body is returned like any other,
    // and the status is read separately from request(). The koi8-r row needs the charset label to
    // be honoured, as its bytes are not valid UTF-8.
    void errorPagesAndLabelledTextComeBackAsText_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing page") << 404 << QByteArray("text/html") << QByteArray("<h1>gone</h1>")
                                      << QStringLiteral("<h1>gone</h1>");
        QTest::newRow("server fault") << 500 << QByteArray("text/html") << QByteArray("oops") << QStringLiteral("oops");
        QTest::newRow("koi8-r label") << 200 << QByteArray("text/xml; charset=koi8-r")
                                      << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4") << QString::fromUtf8("Привет");
    }
    void errorPagesAndLabelledTextComeBackAsText() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        server_.setRoute("/page", {.status = status, .body = body, .headers = {{"Content-Type", contentType}}});
        clsXMLWeb client;
        QCOMPARE(client.GetDataAsString(server_.url("/page")), text);
        QCOMPARE(client.request().status(), status);
    }

    void aHostileServerSeesExactlyTheFieldsGiven_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("pairsKey");
        QTest::newRow("POST") << 1 << "body_pairs";
        QTest::newRow("GET") << 2 << "query_pairs";
    }
    void aHostileServerSeesExactlyTheFieldsGiven() {
        QFETCH(int, method);
        QFETCH(QString, pairsKey);
        REQUIRE_SHARED_FOLDER(QString::fromLatin1(hostileServerScript));
        HostileServer hostile;
        QVERIFY(hostile.start());
        // Each pair would come back different if its encoding slipped. An unescaped "x&admin=1"
        // would add a field called admin, "1+1" would be read as "1 1", and "%41" as "A". The
        // leading space and the non-ASCII texts have to survive the round trip as well.
        const QStringList names{"a&b", "c=d", "plus+", "100%", "two words", QString::fromUtf8("naïve")};
        const QStringList values{"x&admin=1", "=", "1+1", "%41", " lead", QString::fromUtf8("中文 ü")};
        clsXMLWeb client;
        const QString answer = client.SubmitDataAsString(hostile.url("/echo"), method, names, values);
        // An answer that is not JSON gives an empty object here, hence an empty pair list, which
        // cannot equal the six expected pairs.
        const QJsonObject echo = QJsonDocument::fromJson(answer.toUtf8()).object();
        QList<QPair<QString, QString>> expected;
        for (qsizetype i = 0; i < names.size(); ++i)
            expected.append({names[i], values[i]});
        QCOMPARE(pairsOf(echo.value(pairsKey)), expected);
    }

private:
    // Shared by all tests, so a route or request left behind would carry over if init() did not
    // reset it. If it fails to start in initTestCase(), Qt Test runs none of the tests.
    LoopbackServer server_;
};

QTEST_MAIN(XmlWebTest)
#include "tst_xml_web.moc"
