#pragma once

#include <QByteArrayView>

#include <stdexcept>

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
// Fetched feed bytes give rows numbered from 1, or the one "Feed Unavailable" row, and every cell
// is plain text on one line.
void checkFeedRows(QByteArrayView bytes);

} // namespace properties
