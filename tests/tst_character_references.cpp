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

// The WHATWG list of named character references as entities.json has it ({"&amp;": {"characters":
// "&"}, ...}), read by the script that generates the table; an empty object and why when it cannot run.
std::pair<QJsonObject, QString> namedReferenceList() {
    QProcess script;
    script.start(test_paths::python(), {test_paths::sourceFile(QStringLiteral("scripts/generate_html_entities.py")),
                                        QStringLiteral("--list")});
    if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return {{},
                QStringLiteral("the list of named references could not be read (%1 scripts/"
                               "generate_html_entities.py --list: %2)")
                    .arg(test_paths::python(), QString::fromUtf8(script.readAllStandardError()).trimmed())};
    return {QJsonDocument::fromJson(script.readAllStandardOutput()).object(), QString()};
}

} // namespace

class CharacterReferencesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The table is generated from the WHATWG list: it is sorted for the binary search, and holds
    // every name of the list and nothing else, each standing for the list's characters.
    void namedTableIsSortedAndHasEveryNameOfTheList() {
        const auto [list, missing] = namedReferenceList();
        if (!missing.isEmpty()) {
            if (qEnvironmentVariable("CI") == u"true"_qs)
                QFAIL(qPrintable(missing));
            QSKIP(qPrintable(missing));
        }
        const auto table = htmlNamedReferences();
        const auto withoutSemicolon = htmlNamesWithoutSemicolon();
        QVERIFY(std::adjacent_find(table.begin(), table.end(),
                                   [](const auto& a, const auto& b) { return a.name >= b.name; }) == table.end());
        QVERIFY(std::adjacent_find(withoutSemicolon.begin(), withoutSemicolon.end(), std::greater_equal<>()) ==
                withoutSemicolon.end());

        size_t namesWithSemicolon = 0;
        for (auto entry = list.begin(); entry != list.end(); ++entry) {
            const std::string reference = entry.key().toStdString();
            const std::string characters = entry.value()[u"characters"_qs].toString().toStdString();
            const bool terminated = reference.ends_with(';');
            const std::string name = reference.substr(1, reference.size() - (terminated ? 2 : 1));
            namesWithSemicolon += terminated ? 1 : 0;
            QVERIFY2(name.size() <= (terminated ? longestHtmlReferenceName : longestHtmlNameWithoutSemicolon),
                     name.c_str());
            QVERIFY2(terminated || isHtmlNameWithoutSemicolon(name), name.c_str());
            const std::string_view text = htmlNamedReference(name);
            QCOMPARE(QByteArray(text.data(), qsizetype(text.size())), QByteArray::fromStdString(characters));
        }
        QVERIFY(namesWithSemicolon > 2000);
        QCOMPARE(table.size(), namesWithSemicolon);
        QCOMPARE(withoutSemicolon.size(), size_t(list.size()) - namesWithSemicolon);
    }
};

QTEST_APPLESS_MAIN(CharacterReferencesTest)
#include "tst_character_references.moc"
