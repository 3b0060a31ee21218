#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// A text as the list shows it: surrounding white space trimmed, inner runs of white space as one
// space, control characters (and bidirectional overrides) dropped.
QString displayText(const QString& raw);

// displayText for UTF-8: `raw` itself when it shows as it stands (most texts, checked on the bytes
// without decoding), else the shown text written into `scratch`, which the result then views.
std::string_view shownUtf8(std::string_view raw, std::string& scratch);

// The first byte at or after `from` (0 or the end of a character) of the valid UTF-8 `text` from
// which what the list shows may differ from the text itself, text.size() when there is none: a
// control, white space but a single space after another character (a space at the end too, and at
// `from` when that is 0 or follows a space), DEL or a bidirectional control, and with
// withReferences an "&". shownUtf8 and shownCharacterData check this before copying anything.
std::size_t firstChangedByte(std::string_view text, std::size_t from, bool withReferences);

// Writes texts as the list shows them (as displayText does) into a UTF-8 string in one pass, the
// white space between two appended texts folded like any other. Its input must be valid UTF-8.
class ShownTextWriter {
public:
    explicit ShownTextWriter(std::string& out)
        : out_(out) {}

    // Appends `raw`; with decodeReferences its character references are decoded first (as
    // ReferencePolicy::Xml reads them), and what they stand for is shown like any other character.
    void append(std::string_view raw, bool decodeReferences);

private:
    void appendCharacter(std::string_view character, char32_t codePoint);

    std::string& out_;
    bool pendingSpace_ = false;
};

// What the list shows of character data (UTF-8) whose references are still as written, those
// decoded as ShownTextWriter decodes them: `raw` itself when nothing changes (most texts, checked
// without copying), else the shown text written into `scratch`, which the result then views.
std::string_view shownCharacterData(std::string_view raw, std::string& scratch);
