#include "text/display_text.h"

#include "text/character_references.h"

#include <QRandomGenerator>
#include <QtTest>

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace {

// Characters the list shows as they stand, ASCII most often; among them leads (0xC2, 0xE0-0xE3)
// of sequences that change nothing.
const QByteArrayList plainPieces = QByteArray("a|Z|0|.|;|#|~|a|b|x| | |\xC3\xA9|\xC2\xA1|\xE2\x80\x99|\xE2\x80\xA6|"
                                              "\xE2\x80\x8B|\xE2\x80\xB0|\xE2\x81\xA0|\xE1\x9A\x81|\xE3\x80\x81|"
                                              "\xE0\xA4\x85|\xE1\x80\x80|\xE3\x81\x80|\xE2\x82\xAC|\xF0\x9F\x98\x80")
                                       .split('|');
// What the list changes, references and references' look-alikes.
const QByteArrayList changingPieces =
    QByteArray("  |\t|\n|\r|\x01|\x1F|\x7F|&|&amp;|&lt;|&#32;|&nbsp;|&#x202E;|&bogus;|&#0;|&#x85;|\xC2\x80|\xC2\x85|"
               "\xC2\x9F|\xC2\xA0|\xE1\x9A\x80|\xE2\x80\x80|\xE2\x80\x8A|\xE2\x80\xA8|\xE2\x80\xAA|\xE2\x80\xAE|"
               "\xE2\x80\xAF|\xE2\x81\x9F|\xE2\x81\xA6|\xE2\x81\xA9|\xE3\x80\x80")
        .split('|');

// Random valid UTF-8 texts of a given length in bytes, from wholly plain to mostly changing.
class RandomTexts {
public:
    std::string next(size_t length) {
        static const int changingPerMille[] = {0, 0, 10, 40, 150, 500};
        const int changing = changingPerMille[random_.bounded(int(std::size(changingPerMille)))];
        std::string text;
        while (text.size() < length) {
            std::string piece = int(random_.bounded(1000)) < changing ? changingPiece() : plainPiece();
            text += text.size() + piece.size() <= length ? piece : std::string("a");
        }
        return text;
    }

private:
    std::string pick(const QByteArrayList& pieces) { return pieces[random_.bounded(int(pieces.size()))].toStdString(); }

    std::string plainPiece() { return pick(plainPieces); }

    // A listed piece, or a sequence after 0xC2 or 0xE2 0x80/0x81 with any last byte.
    std::string changingPiece() {
        switch (random_.bounded(4)) {
        case 0:
            return {char(0xC2), char(0x80 + random_.bounded(0x40))};
        case 1:
            return {char(0xE2), char(0x80 + random_.bounded(2)), char(0x80 + random_.bounded(0x40))};
        default:
            return pick(changingPieces);
        }
    }

    QRandomGenerator random_{20250602};
};

// The code point of the valid UTF-8 sequence at text[at], and its length.
std::pair<char32_t, size_t> codePointAt(std::string_view text, size_t at) {
    const auto byte = [&text](size_t i) { return char32_t(static_cast<unsigned char>(text[i])); };
    const char32_t lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    const size_t length = lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
    char32_t codePoint = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    return {codePoint, length};
}

// Whether the list changes the character wherever it stands: white space, a control or a
// bidirectional control.
bool isChangedAnywhere(char32_t c) {
    return QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// firstChangedByte read a character at a time.
size_t plainFirstChangedByte(std::string_view text, size_t from, bool withReferences) {
    if (from == text.size())
        return from;
    bool afterSpace = from == 0 || text[from - 1] == ' ';
    for (size_t at = from; at < text.size();) {
        const auto [c, length] = codePointAt(text, at);
        if (c == ' ' ? afterSpace : isChangedAnywhere(c) || (withReferences && c == '&'))
            return at;
        afterSpace = c == ' ';
        at += length;
    }
    return afterSpace ? text.size() - 1 : text.size();
}

QByteArray escaped(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size())).toPercentEncoding(" &;#");
}

// Copies of a text: in a block of its exact size (where a sanitizer sees any read past it), and
// at an offset among bytes that would change, which a read beyond the text would then find.
class PlacedText {
public:
    PlacedText(const std::string& text, size_t offset)
        : exact_(new char[text.size()])
        , padded_(std::string(offset, ' ') + text + std::string(16, '\x01')) {
        std::copy(text.begin(), text.end(), exact_.get());
        views_[0] = std::string_view(exact_.get(), text.size());
        views_[1] = std::string_view(padded_).substr(offset, text.size());
    }

    const std::array<std::string_view, 2>& views() const { return views_; }

private:
    std::unique_ptr<char[]> exact_;
    std::string padded_;
    std::array<std::string_view, 2> views_;
};

constexpr size_t longestText = 70;
constexpr int textsOfEachLength = 400;

} // namespace

class DisplayTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The check runs up to 32 bytes at a time; any length, start, alignment and mix of bytes gives
    // the byte a plain reading finds.
    void firstChangedByteIsThatOfAPlainReading() {
        RandomTexts texts;
        for (size_t length = 0; length <= longestText; ++length) {
            for (int i = 0; i < textsOfEachLength; ++i) {
                const std::string text = texts.next(length);
                const PlacedText placed(text, size_t(i) % 16);
                for (const std::string_view view : placed.views()) {
                    for (size_t from = 0; from <= length; ++from) {
                        if (from < length && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80)
                            continue;
                        for (const bool withReferences : {false, true}) {
                            const size_t found = firstChangedByte(view, from, withReferences);
                            const size_t expected = plainFirstChangedByte(text, from, withReferences);
                            if (found != expected)
                                QFAIL(qPrintable(QStringLiteral("\"%1\" from %2%3: %4, not %5")
                                                     .arg(escaped(text), QString::number(from),
                                                          withReferences ? u" with references"_qs : QString(),
                                                          QString::number(found), QString::number(expected))));
                        }
                    }
                }
            }
        }
    }

    // What the list shows is what displayText shows of the text (its references decoded for
    // character data), and the text itself, uncopied, when nothing changes.
    void shownTextsAreThoseOfDisplayText() {
        RandomTexts texts;
        std::string scratch;
        for (size_t length = 0; length <= longestText; ++length) {
            for (int i = 0; i < textsOfEachLength; ++i) {
                const std::string text = texts.next(length);
                const PlacedText placed(text, size_t(i) % 16);
                const std::string_view view = placed.views()[1];
                std::string decoded;
                appendDecodedReferences(text, ReferencePolicy::Xml, decoded);
                for (const bool withReferences : {false, true}) {
                    const std::string_view shown =
                        withReferences ? shownCharacterData(view, scratch) : shownUtf8(view, scratch);
                    const QByteArray expected =
                        displayText(QString::fromStdString(withReferences ? decoded : text)).toUtf8();
                    const bool unchanged = plainFirstChangedByte(text, 0, withReferences) == length;
                    const bool asItStands = shown.data() == view.data();
                    if (QByteArrayView(shown.data(), qsizetype(shown.size())) != expected || asItStands != unchanged)
                        QFAIL(qPrintable(QStringLiteral("\"%1\"%2 shows \"%3\"%4, not \"%5\"%6")
                                             .arg(escaped(text), withReferences ? u" with references"_qs : QString(),
                                                  escaped(shown), asItStands ? u" as it stands"_qs : QString(),
                                                  escaped(expected.toStdString()),
                                                  unchanged ? u" as it stands"_qs : QString())));
                }
            }
        }
    }
};

QTEST_APPLESS_MAIN(DisplayTextTest)
#include "tst_display_text.moc"
