/*
 * Runs character reference decoding on literal cases, then checks the generated HTML name tables
 * against the list printed by the generator script. Each case row holds one text with its expected
 * result as XML and as HTML, and the two decoding helpers drive the UTF-8 and UTF-16 entry points
 * so that both must agree. The same test compares the length that referenceLengthAt reports with
 * the one appendReferenceAt returns. The table test starts a Python process, looks up every listed
 * name and finally compares counts, so a surplus name fails as well as a lacking one.
 */
#include "text/character_references.h"

#include "text/html_entities.h"
#include "tests/support/test_paths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// The text with its references decoded through the UTF-16 reading, one "&" at a time.
QString decodedUtf16(const QString& text, ReferencePolicy policy) {
    QString out;
    // The returned length, not the growth of out, decides whether a reference was read: "&#0;" as
    // XML appends nothing yet has length 4, so it vanishes. Length 0 means the "&" is plain text;
    // it is copied and the position moves by one, without which "AT&T" would loop forever.
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = text[at] == u'&' ? appendReferenceAt(text, at, policy, out) : 0;
        if (length == 0)
            out += text[at];
        at += std::max<qsizetype>(length, 1);
    }
    return out;
}

QString decodedUtf8(const QString& text, ReferencePolicy policy) {
    const std::string utf8 = text.toStdString();
    std::string out;
    appendDecodedReferences(utf8, policy, out);
    return QString::fromStdString(out);
}

// The WHATWG list of named character references as entities.json has it ({"&amp;": {"characters":
// "&"}, ...}), read by the script that generates the table; an empty object and why when it cannot run.
std::pair<QJsonObject, QString> namedReferenceList() {
    QProcess script;
    script.start(test_paths::python(), {test_paths::sourceFile(QStringLiteral("scripts/generate_html_entities.py")),
                                        QStringLiteral("--list")});
    // waitForFinished also returns false when the interpreter could not be started, so a missing
    // Python gives the reason text too. The 60 seconds bound a script that hangs.
    if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return {{},
                QStringLiteral("the list of named references could not be read (%1 scripts/"
                               "generate_html_entities.py --list: %2)")
                    .arg(test_paths::python(), QString::fromUtf8(script.readAllStandardError()).trimmed())};
    // Output that is not a JSON object yields an empty list with no reason; the count check at the
    // end of the table test catches that.
    return {QJsonDocument::fromJson(script.readAllStandardOutput()).object(), QString()};
}

} // namespace

class CharacterReferencesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each case as XML and as HTML text, read from UTF-8 and from UTF-16 alike.
    void decodesAsEachPolicyReads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("asXml");
        QTest::addColumn<QString>("asHtml");

        // For rows on which the two policies agree; rows where they differ are written out with
        // both results.
        const auto same = [](const char* name, const QString& text, const QString& decoded) {
            QTest::newRow(name) << text << decoded << decoded;
        };
        same("XML's five and HTML's names", u"&amp;&lt;&gt;&quot;&apos;&nbsp;&hellip;&eacute;"_qs,
             u"&<>\"'\u00A0\u2026\u00E9"_qs);
        same("a name for two characters", u"&NotNestedGreaterGreater;"_qs, u"\u2AA2\u0338"_qs);
        same("names are case-sensitive", u"&AMP;&Amp;"_qs, u"&&Amp;"_qs);
        // Decoding resumes after the whole reference: "&amp;" gives "&", and the "lt;" that
        // follows is copied as text, so the result "&lt;" is not read again.
        same("a reference is decoded once", u"&amp;lt;&amp;#65;"_qs, u"&lt;&#65;"_qs);
        same("decimal and hexadecimal", u"&#8217;&#x2019;&#X41;&#0065;"_qs, u"\u2019\u2019AA"_qs);
        same("long runs of digits", u"&#0000000000000000065;&#x0000000000000000041;"_qs, u"AA"_qs);
        // 99999999999 does not fit in 32 bits, so this row also guards against a number that wraps
        // round to a valid code point while its digits are added up.
        same("surrogates and numbers past the last code point", u"&#xD800;&#xDFFF;&#x110000;&#99999999999;"_qs,
             u"\uFFFD\uFFFD\uFFFD\uFFFD"_qs);
        same("other controls and noncharacters as themselves", u"&#x1b;&#x7F;&#xFFFE;"_qs, u"\u001B\u007F\uFFFE"_qs);
        same("unknown and unterminated references as written", u"&bogus; &#; &#x; &#xZZ; AT&T & &;"_qs,
             u"&bogus; &#; &#x; &#xZZ; AT&T & &;"_qs);
        same("a name longer than any", u"&abcdefghijklmnopqrstuvwxyzabcdefghij;"_qs,
             u"&abcdefghijklmnopqrstuvwxyzabcdefghij;"_qs);
        // "&nbs" is one letter short of a name HTML does read without its semicolon, so a near
        // match must not count.
        same("names HTML never reads without their ;", u"&hellip &nbs &Amp"_qs, u"&hellip &nbs &Amp"_qs);
        QTest::newRow("a reference to NUL") << u"a&#0;b&#x00;c"_qs << u"abc"_qs << u"a\uFFFDb\uFFFDc"_qs;
        // HTML reads 0x80, 0x96 and 0x9F as the Windows-1252 characters, but 0x81 has none there
        // and stays U+0081. XML keeps all four numbers as they are.
        QTest::newRow("C1 controls") << u"&#128;&#x96;&#x81;&#x9F;"_qs << u"\u0080\u0096\u0081\u009F"_qs
                                     << u"\u20AC\u2013\u0081\u0178"_qs;
        QTest::newRow("a number without its ;") << u"&#65x &#x41"_qs << u"&#65x &#x41"_qs << u"Ax A"_qs;
        // In "&notit;" no name matches as a whole, so HTML takes the prefix "not" and leaves "it;"
        // as text.
        QTest::newRow("names HTML reads without their ;, the longest taken")
            << u"&amp &copy2025 &notit; &ampx; &frac12x"_qs << u"&amp &copy2025 &notit; &ampx; &frac12x"_qs
            << u"& \u00A92025 \u00ACit; &x; \u00BDx"_qs;
    }

    void decodesAsEachPolicyReads() {
        QFETCH(QString, text);
        QFETCH(QString, asXml);
        QFETCH(QString, asHtml);
        QCOMPARE(decodedUtf8(text, ReferencePolicy::Xml), asXml);
        QCOMPARE(decodedUtf16(text, ReferencePolicy::Xml), asXml);
        QCOMPARE(decodedUtf8(text, ReferencePolicy::Html), asHtml);
        QCOMPARE(decodedUtf16(text, ReferencePolicy::Html), asHtml);
        const std::string utf8 = text.toStdString();
        // Stepping by one instead of by the reference's length visits every "&" of the text, those
        // that begin no reference included; there both functions must return the same 0.
        for (size_t at = utf8.find('&'); at != std::string::npos; at = utf8.find('&', at + 1)) {
            for (const ReferencePolicy policy : {ReferencePolicy::Xml, ReferencePolicy::Html}) {
                std::string decoded;
                QCOMPARE(referenceLengthAt(utf8, at, policy), appendReferenceAt(utf8, at, policy, decoded));
            }
        }
    }

    // The table is generated from the WHATWG list: it is sorted for the binary search, and holds
    // every name of the list and nothing else, each standing for the list's characters.
    void namedTableIsSortedAndHasEveryNameOfTheList() {
        const auto [list, missing] = namedReferenceList();
        if (!missing.isEmpty()) {
            // A developer's machine without a working Python skips the test, but on CI a skip
            // would go unnoticed, so there it fails.
            if (qEnvironmentVariable("CI") == u"true"_qs)
                QFAIL(qPrintable(missing));
            QSKIP(qPrintable(missing));
        }
        const auto table = htmlNamedReferences();
        const auto withoutSemicolon = htmlNamesWithoutSemicolon();
        // Comparing with >= rather than > rejects equal neighbours too, so passing means strictly
        // ascending order without duplicates. The count comparison at the end relies on that.
        QVERIFY(std::adjacent_find(table.begin(), table.end(),
                                   [](const auto& a, const auto& b) { return a.name >= b.name; }) == table.end());
        QVERIFY(std::adjacent_find(withoutSemicolon.begin(), withoutSemicolon.end(), std::greater_equal<>()) ==
                withoutSemicolon.end());

        size_t namesWithSemicolon = 0;
        for (auto entry = list.begin(); entry != list.end(); ++entry) {
            const std::string reference = entry.key().toStdString();
            const std::string characters = entry.value()[u"characters"_qs].toString().toStdString();
            const bool terminated = reference.ends_with(';');
            // Cuts off the "&" and, if present, the ";": "&amp;" has 5 characters and gives
            // substr(1, 3), "&amp" has 4 and also gives substr(1, 3), both "amp".
            const std::string name = reference.substr(1, reference.size() - (terminated ? 2 : 1));
            namesWithSemicolon += terminated ? 1 : 0;
            // The decoder can bound its search by these two constants only if no listed name is
            // longer, so each form is held to its own limit.
            QVERIFY2(name.size() <= (terminated ? longestHtmlReferenceName : longestHtmlNameWithoutSemicolon),
                     name.c_str());
            QVERIFY2(terminated || isHtmlNameWithoutSemicolon(name), name.c_str());
            const std::string_view text = htmlNamedReference(name);
            QCOMPARE(QByteArray(text.data(), qsizetype(text.size())), QByteArray::fromStdString(characters));
            std::string decoded;
            // The whole key must be consumed, semicolon included; an unterminated key ends
            // together with the text, so this also covers a reference at the very end of input.
            QCOMPARE(appendReferenceAt(reference, 0, ReferencePolicy::Html, decoded), reference.size());
            QCOMPARE(QByteArray::fromStdString(decoded), QByteArray::fromStdString(characters));
        }
        // With an empty list the loop above checks nothing; this makes such a run fail.
        QVERIFY(namesWithSemicolon > 2000);
        // Every listed name was found above and the table has no duplicates, so equal sizes leave
        // no room for an extra name.
        QCOMPARE(table.size(), namesWithSemicolon);
        QCOMPARE(withoutSemicolon.size(), size_t(list.size()) - namesWithSemicolon);
    }
};

QTEST_APPLESS_MAIN(CharacterReferencesTest)
#include "tst_character_references.moc"
