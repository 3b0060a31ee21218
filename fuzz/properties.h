#pragma once

#include <QByteArrayView>
#include <QString>

#include <stdexcept>

struct FeedListing;

// What must hold for every input of the program's readers and text functions. Each check takes
// arbitrary bytes, runs the real code on them and throws PropertyViolation when a result is wrong;
// a crash, a hang or a sanitizer report is a failure as well. The fuzz targets and the replay of
// saved inputs in the tests call the same checks.
namespace properties {

struct PropertyViolation : std::logic_error {
    using std::logic_error::logic_error;
};

// Split/Join round trip, Replace and InStrRev against plain references, Reverse twice.
void checkTextFunctions(QByteArrayView bytes);
// The record's fields joined again by ":" give back the decoded record.
void checkBrandingRecord(QByteArrayView bytes);
// Fetched feed bytes give rows numbered from 1, or no feed and the reason why, and every cell is
// plain text on one line.
void checkFeedRows(QByteArrayView bytes);
// The same for bytes served as a JSON Feed.
void checkJsonFeed(QByteArrayView bytes);
// The lenient reading's repair of any bytes is well-formed XML (or nothing), no larger than a few
// times its input, and lists soundly.
void checkLenientXml(QByteArrayView bytes);
// A mode byte, a Content-Type line and a body: unlabelled bodies are UTF-8, or a legacy encoding
// (detected, else windows-1252) that keeps their markup; nothing is cut; a byte-order mark, and
// UTF-16 told by its first characters, win over any label.
void checkResponseDecoder(QByteArrayView bytes);
// List file bytes give entries that are single non-empty lines and that write and read back unchanged.
void checkListFile(QByteArrayView bytes);
// Whatever a link says, what the policy lets open is an absolute http(s) address with a host,
// printable ASCII, no user-info, at most 2,048 characters.
void checkLinkPolicy(QByteArrayView bytes);
// The same check for one link.
void requireSafeToOpen(const QString& link);
// A listing is sound: rows numbered from 1, each showing something in plain text with a link
// that is safe to open, or no rows and the reason there is no feed.
void requireSoundListing(const FeedListing& listing);
// A cell of the item list is one line of plain text: no control or bidirectional characters, no
// line separators, no white space at its ends.
void requireShownText(const QString& cell);

using Check = void (*)(QByteArrayView bytes);
// The check that the fuzz target of that name runs ("feed_rows" for fuzz_feed_rows); null when none.
Check checkNamed(const QString& target);

} // namespace properties
